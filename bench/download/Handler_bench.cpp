// Appending a body to a package file: the download handler with the 4 KiB buffer of a plain design and
// with its 256 KiB write block, fed 4 KiB pieces, against raw write() calls of 256 KiB (the peer).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "content/download/DownloadFileHandler.h"
#include "tests/support/TempDir.h"

namespace {

constexpr size_t kTotal = 64 << 20;
constexpr size_t kPiece = 4096;

const std::vector<uint8_t>& bytes() {
    static std::vector<uint8_t> b(256 * 1024, 0x5a);
    return b;
}

void BM_HandlerAppend(benchmark::State& state) {
    test::TempDir dir;
    const std::string path = (dir / "package.bin").string();
    rt::net::Headers none;
    for (auto _ : state) {
        ::unlink(path.c_str());
        DownloadFileHandler h(path, size_t(state.range(0)), FileShare::ReadWrite);
        h.receiveHeaders(200, none);
        for (size_t done = 0; done < kTotal; done += kPiece)
            h.ReceiveData(bytes().data(), kPiece);
        h.CloseStream();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}

void BM_PeerWrite256K(benchmark::State& state) {
    test::TempDir dir;
    const std::string path = (dir / "package.bin").string();
    for (auto _ : state) {
        ::unlink(path.c_str());
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        for (size_t done = 0; done < kTotal; done += bytes().size())
            if (::write(fd, bytes().data(), bytes().size()) < 0) state.SkipWithError("write failed");
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}

BENCHMARK(BM_HandlerAppend)->Arg(4096)->Arg(256 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerWrite256K)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
