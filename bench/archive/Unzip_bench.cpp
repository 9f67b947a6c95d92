// unpackZip against the plainest possible libzip loop (no checks, one thread, no temporary folder),
// in the same process on the same archive: what the safety checks and the threads cost or gain.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zip.h>

#include "runtime/archive/Unzip.h"
#include "runtime/base/Log.h"

namespace fs = std::filesystem;

namespace {

// 64 MiB in 100 files: mostly incompressible media, some text, deflated by libzip's default.
struct Package {
    fs::path dir;
    fs::path archive;
    // Total size before compression, which run() uses to report throughput.
    uint64_t bytes = 0;

    Package() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string and not a
        // temporary.
        std::string pattern = (fs::temp_directory_path() / "tetradio-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        archive = dir / "L9.zip";
        // The fixed seed gives the same file contents on every run.
        std::mt19937 gen(7);
        // Holds every file until zip_close: libzip borrows these buffers when entries are added
        // and reads them only on closing. All contents are therefore built before the first one is
        // added.
        std::vector<std::string> data;
        for (int i = 0; i < 100; ++i) {
            std::string content;
            // Every fifth file is text: 20 files of just over 300,000 bytes beside 80 of 800,000,
            // about 70 million bytes in all.
            if (i % 5 == 0) {
                for (int line = 0; content.size() < 300000; ++line)
                    content +=
                        "{\"lesson\": 9, \"line\": " + std::to_string(line) + ", \"word\": \"example\"}\n";
            } else {
                content.resize(800000);
                for (auto& c : content)
                    c = char(gen());
            }
            bytes += content.size();
            data.push_back(std::move(content));
        }
        int code = 0;
        zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (size_t i = 0; i < data.size(); ++i) {
            std::string name = "L9/" + std::string(i % 5 == 0 ? "text/" : "media/") + std::to_string(i);
            zip_file_add(za, name.c_str(), zip_source_buffer(za, data[i].data(), data[i].size(), 0), 0);
        }
        // Compression and writing happen here, so this is where a failure to produce the archive
        // shows.
        if (zip_close(za) != 0) std::abort();
    }
    ~Package() { fs::remove_all(dir); }
};

// Built on the first call and shared by all the benchmarks; the folder is removed when the program
// exits.
Package& package() {
    static Package p;
    return p;
}

void rawLibzip(const fs::path& archive, const fs::path& dest) {
    int code = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    // One buffer serves all entries. At 1 MiB it is larger than any file in the package.
    std::vector<char> buffer(1 << 20);
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        fs::path out = dest / zip_get_name(za, zip_uint64_t(i), 0);
        fs::create_directories(out.parent_path());
        zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        FILE* f = std::fopen(out.c_str(), "wb");
        // Zero marks the end of the entry and a negative count a read error; both end the loop.
        for (zip_int64_t n; (n = zip_fread(zf, buffer.data(), buffer.size())) > 0;)
            std::fwrite(buffer.data(), 1, size_t(n), f);
        std::fclose(f);
        zip_fclose(zf);
    }
    // Closes the archive without writing anything back, which suits a read-only handle.
    zip_discard(za);
}

template <class Unpack>
void run(benchmark::State& state, Unpack unpack) {
    Package& p = package();
    rt::setLogToStderr(false);
    int round = 0;
    for (auto _ : state) {
        // Each round unpacks into a folder that does not exist yet. Its removal is kept out of the
        // timing, and it also stops unpacked copies from piling up on the disk.
        fs::path dest = p.dir / ("out" + std::to_string(round++));
        unpack(p.archive, dest);
        state.PauseTiming();
        fs::remove_all(dest);
        state.ResumeTiming();
    }
    // Counts unpacked bytes, so the rate is output written and not archive read.
    state.SetBytesProcessed(int64_t(state.iterations() * p.bytes));
}

void BM_RawLibzipLoop(benchmark::State& state) {
    run(state, rawLibzip);
}

void BM_UnpackZip(benchmark::State& state) {
    rt::archive::UnpackLimits limits;
    limits.maxThreads = int(state.range(0));
    limits.syncToDisk = false; // the peer does not flush either
    run(state, [&](const fs::path& archive, const fs::path& dest) {
        if (!rt::archive::unpackZip(archive, dest, limits).ok()) state.SkipWithError("unpack failed");
    });
}

} // namespace

// Wall time is the basis for both benchmarks, because the main thread's CPU time would leave out
// work done on worker threads.
BENCHMARK(BM_RawLibzipLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackZip)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
