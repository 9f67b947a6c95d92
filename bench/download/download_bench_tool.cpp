// Driver for compare.sh: the download manager against curl on the same nginx (loopback) and the same
// disk, all in one process so the figures are side by side.
//
//   download_bench_tool WORK RUNS
//     WORK/served/Android/bench/pkg.bin   a large package file (made by compare.sh)
//     WORK/served/Android/bench/L9.zip    a lesson-like zip package
//
// Rows: download throughput (median of RUNS, interleaved with curl -s -o), the same at a 60 frames/s
// pace (the client is polled each frame and served while the loop waits for the next, as the window's), peak
// resident memory growth during a download, nginx's body bytes over the missing bytes when resuming after a
// cut at 50 %, and a whole install (download, unpack, flush) against curl + bsdtar + sync.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "content/download/DownloadFileManager.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Runtime.h"
#include "settings/connection/ConnectionHandler.h"
#include "settings/main/MainSettings.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/Nginx.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Handed to posix_spawnp in run(), so curl and bsdtar start with this process's environment, PATH
// included.
extern char** environ;

namespace {

// Opens isBusy to App::download, whose loop needs it to know when the transfer has ended.
class BenchDownloader : public DownloadFileManager {
public:
    bool busy() const { return isBusy; }
};

// Gives the number on the first line that starts with `field`, or -1 if there is none. atoll skips
// the blanks after the name and stops at the unit, so "VmRSS:   5120 kB" gives 5120. Pass the
// colon too, or a longer name with the same start could match.
int64_t statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
    return -1;
}

// Writing 5 here makes the kernel lower VmHWM to the present resident size. Without it the peak
// would still hold whatever an earlier run reached.
bool resetPeakRss() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out);
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs a program to its end and is true only for a normal exit with status 0; a failed spawn, a
// signal or another status gives false. No shell is involved, so a path with spaces stays one
// argument. `args` is a copy because argv needs writable strings that outlive the spawn.
bool run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: of 4 values, the third. The list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The two pointers refer to components owned by the node tree. Handing the tree to the root scene
// moves only the unique_ptr, not the node, so they stay valid afterwards.
struct App {
    rt::Runtime runtime{rt::ClockMode::Virtual};
    BenchDownloader* downloader = nullptr;
    SaveLoadManager* saves = nullptr;

    explicit App(const fs::path& data) {
        // The settings are filled in before the scene adopts the node and the first frame runs, so
        // they are there for whatever the components read on starting.
        auto node = std::make_unique<rt::Node>("Managers");
        auto& settings = node->add<MainSettings>();
        settings.BOOK_TITLE = "Bench";
        settings.DEFAULT_PATH = data.string();
        settings.DLC_FOLDER = "bench/";
        saves = &node->add<SaveLoadManager>();
        downloader = &node->add<BenchDownloader>();
        runtime.rootScene().adoptRoot(std::move(node));
        runtime.frame();
    }
    ~App() { runtime.shutdown(); }

    /// One download run of `url`, from nothing on disk. `frameSeconds` > 0 paces frames like a display.
    bool download(const std::string& url, double frameSeconds, const std::function<void()>& eachFrame = {}) {
        DLC d;
        d.URL = url;
        saves->DeleteDLC(lastPathSegment(url));
        downloader->files = {d};
        downloader->startDownload();
        // A stalled transfer ends the loop after two minutes instead of hanging the run; the
        // result is then whatever isReady() says.
        auto deadline = Clock::now() + std::chrono::minutes(2);
        while (downloader->busy() && Clock::now() < deadline) {
            auto frameStart = Clock::now();
            // A paced frame only polls here, because its waiting is done after the frame; an
            // unpaced one waits briefly for network activity so the loop does not spin.
            rt::net::defaultClient().waitForActivity(frameSeconds > 0 ? 0 : 2);
            runtime.frame();
            // Called after the frame, so the callback sees the state that frame left behind.
            if (eachFrame) eachFrame();
            // As the window's loop waits for its next frame: serving the transfer meanwhile.
            if (frameSeconds > 0) {
                // Counted from the start of the frame, so its own work uses up part of the budget:
                // at 1/60 s, a frame that took 5 ms leaves about 11.7 ms. A frame that overruns
                // skips the wait, and the next starts at once.
                const auto due = frameStart + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(frameSeconds));
                while (Clock::now() < due) {
                    // Rounds down to whole milliseconds, and the clamp below keeps each wait
                    // within 0 to 2: 11.7 ms left becomes 11, then 2. If `due` passes between the
                    // two clock readings, the negative value becomes 0.
                    const int ms = int(
                        std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count());
                    if (!rt::net::serviceDefaultClient(std::clamp(ms, 0, 2)))
                        std::this_thread::sleep_until(due);
                }
            }
        }
        return downloader->isReady();
    }
};

// Compares in 1 MiB pieces. Files of different length differ in gcount at some piece, and a file
// that cannot be opened never reaches eof, so both cases give false.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> bx(1 << 20), by(1 << 20);
    while (x && y) {
        x.read(bx.data(), std::streamsize(bx.size()));
        y.read(by.data(), std::streamsize(by.size()));
        if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin()))
            return false;
    }
    return x.eof() && y.eof();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WORK RUNS\n", argv[0]);
        return 2;
    }
    const fs::path work = argv[1];
    // atoi gives 0 for text that is not a number; at least one run is needed for median() to have
    // a value.
    const int runs = std::max(1, std::atoi(argv[2]));
    const fs::path served = work / "served";
    const fs::path package = served / "Android" / "bench" / "pkg.bin";
    const fs::path lesson = served / "Android" / "bench" / "L9.zip";
    const fs::path data = work / "data";
    const fs::path peer = work / "peer";
    fs::create_directories(data);
    fs::create_directories(peer);
    rt::setLogToStderr(false);
    Storage::setDatabasePath(work / "preferences.sqlite");
    rt::platform().kind = "Linux";
    // The temporary stream closes at the end of this statement, so the probe file is complete
    // before nginx starts.
    std::ofstream(served / "probe.txt") << "ok";

    test::NginxServer nginx(served);
    ConnectionHandler::probeURL = nginx.filesUrl() + "probe.txt";
    const std::string url = nginx.filesUrl() + "platform_OSpkg.bin";
    const std::string directUrl = nginx.filesUrl() + "Android/bench/pkg.bin";
    const double size = double(fs::file_size(package));
    const double MiB = 1 << 20;
    App app(data);

    // Warm the page cache, and check the result once.
    if (!run({"curl", "-s", "-o", (peer / "pkg.bin").string(), directUrl}) || !app.download(url, 0) ||
        !sameBytes(data / "pkg.bin", package)) {
        std::fprintf(stderr, "warm-up download failed or differs from the source\n");
        return 1;
    }

    std::vector<double> curlTimes, ourTimes;
    int64_t rssGrowthKiB = 0;
    for (int r = 0; r < runs; ++r) {
        // Deleting and syncing come before the clock starts, so writes left by the previous run
        // are not charged to this one.
        fs::remove(peer / "pkg.bin");
        ::sync();
        auto t = Clock::now();
        if (!run({"curl", "-s", "-o", (peer / "pkg.bin").string(), directUrl})) return 1;
        curlTimes.push_back(seconds(t));
        fs::remove(peer / "pkg.bin");

        app.saves->DeleteDLC("pkg.bin");
        ::sync();
        // The baseline is taken before the download, and the largest growth of all runs is kept:
        // 40960 KiB before and a peak of 43008 give 2048.
        int64_t before = statusKiB("VmRSS:");
        bool peakReset = resetPeakRss();
        t = Clock::now();
        if (!app.download(url, 0)) return 1;
        ourTimes.push_back(seconds(t));
        if (peakReset) rssGrowthKiB = std::max(rssGrowthKiB, statusKiB("VmHWM:") - before);
    }
    std::vector<double> pacedTimes;
    Clock::time_point t;
    for (int r = 0; r < runs; ++r) {
        app.saves->DeleteDLC("pkg.bin");
        ::sync();
        t = Clock::now();
        if (!app.download(url, 1.0 / 60)) return 1;
        pacedTimes.push_back(seconds(t));
    }
    const double pacedTime = median(pacedTimes);

    // Resume: the first GET is cut at 50 % by the proxy; the manager resumes from the bytes on disk.
    double resumeRatio = 0;
    {
        test::FaultProxy proxy(nginx.port());
        app.saves->DeleteDLC("pkg.bin");
        proxy.setFaults({.cutAfterBodyBytes = int64_t(size) / 2});
        // Entries up to here belong to earlier downloads and are left out of the sum.
        size_t logBefore = nginx.accessLog().size();
        int64_t afterCut = -1;
        bool sawGet = false;
        if (!app.download(proxy.filesUrl() + "platform_OSpkg.bin", 0, [&] {
                // A request that was seen and is now gone means the cut has happened. afterCut
                // starts at -1, so this is acted on once.
                if (app.downloader->request) sawGet = true;
                if (sawGet && !app.downloader->request && afterCut < 0) {
                    // The size is read before the fault is lifted, while no request is adding to
                    // the file; later GETs then pass through uncut.
                    afterCut = int64_t(fs::file_size(data / "pkg.bin"));
                    proxy.clearFaults();
                }
            }))
            return 1;
        // nginx logs a request when it finishes, which can be slightly after the client is done,
        // hence the wait.
        auto log = nginx.waitForLogEntries(logBefore + 3);
        int64_t sentAfterCut = 0;
        int gets = 0;
        for (size_t i = logBefore; i < log.size(); ++i)
            if (log[i].method == "GET" && log[i].uri.ends_with("pkg.bin") && ++gets > 1)
                sentAfterCut += log[i].bodyBytesSent;
        // With 100 MiB in all and 50 on disk at the cut, sending 50 more gives 1.0, while starting
        // over would give 2.0.
        resumeRatio = double(sentAfterCut) / (size - double(afterCut));
        std::printf("resume: cut at %.1f %% of the file, %d GETs\n", 100.0 * double(afterCut) / size, gets);
    }
    app.saves->DeleteDLC("pkg.bin");

    // A whole install of a lesson-like package: download, unpack, everything on the disk.
    std::vector<double> peerInstall, ourInstall;
    const std::string lessonUrl = nginx.filesUrl() + "platform_OSL9.zip";
    for (int r = 0; r < runs; ++r) {
        fs::remove_all(peer / "L9");
        ::sync();
        // The peer's clock stops after its sync, so its time includes getting the unpacked files
        // to the disk.
        t = Clock::now();
        if (!run({"curl", "-s", "-o", (peer / "L9.zip").string(),
                  nginx.filesUrl() + "Android/bench/L9.zip"}) ||
            !run({"bsdtar", "-xf", (peer / "L9.zip").string(), "-C", peer.string()}))
            return 1;
        ::sync();
        peerInstall.push_back(seconds(t));
        fs::remove(peer / "L9.zip");

        app.saves->DeleteDLC("L9.zip");
        ::sync();
        t = Clock::now();
        if (!app.download(lessonUrl, 0)) return 1;
        ourInstall.push_back(seconds(t));
    }

    // The last column divides the peer's time by ours, so above 1 means faster than the peer: 0.5
    // s against 0.4 s prints 1.25.
    double curlS = median(curlTimes), ourS = median(ourTimes);
    const std::string title = "download of a " + std::to_string(int(size / MiB)) + " MiB package";
    std::printf("\n%-44s %10s %10s %12s\n", title.c_str(), "median s", "MiB/s", "vs curl");
    std::printf("%-44s %10.3f %10.0f %12.2f\n", "curl -s -o (peer)", curlS, size / MiB / curlS, 1.0);
    std::printf("%-44s %10.3f %10.0f %12.2f\n", "DownloadFileManager, frames unpaced", ourS,
                size / MiB / ourS, curlS / ourS);
    std::printf("%-44s %10.3f %10.0f %12.2f\n", "DownloadFileManager, 60 frames/s", pacedTime,
                size / MiB / pacedTime, curlS / pacedTime);
    std::printf("\n%-44s %10.1f MiB (target: under 16)\n", "peak resident memory growth",
                double(rssGrowthKiB) / 1024);
    std::printf("%-44s %10.4f     (target: at most 1.01)\n", "resume at 50 %: bytes sent / bytes missing",
                resumeRatio);
    double peerI = median(peerInstall), ourI = median(ourInstall);
    std::printf("\n%-44s %10s %12s\n", "install of L9.zip (download, unpack, flush)", "median s", "vs peer");
    std::printf("%-44s %10.3f %12.2f\n", "curl -s -o && bsdtar -xf && sync (peer)", peerI, 1.0);
    std::printf("%-44s %10.3f %12.2f\n", "DownloadFileManager", ourI, peerI / ourI);
    return 0;
}
