// The media player playing a 1080p 30 fps H.264 + AAC clip for 20 s on the real clock, window-less,
// with the sound through the (dummy) audio device as the master clock; beside it the ffmpeg program
// decoding the same file with one thread (the decode-only lower bound) and ffplay without display.
// compare.sh prints the ratios and the player's figures: frames dropped, drift between sound and
// picture, seek latency (request to the new picture presented).
//
// Every run plays in real time, so each benchmark runs one iteration; the clip is made once by ffmpeg
// into a temporary folder.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/base/Log.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/video/MediaPlayer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double kSeconds = 20;
constexpr double kFrameSeconds = 1.0 / 60.0; // the loop's pace, as a 60 Hz display would set it

double cpuSeconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double selfCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuSeconds(u);
}

/// Runs a program (no shell) and returns its CPU seconds, -1 when it could not run or failed.
double childCpu(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int e = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) return -1;
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return cpuSeconds(u);
}

struct BenchDir {
    fs::path path;
    BenchDir() {
        std::string tmpl = (fs::temp_directory_path() / "video-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

const fs::path& clip() {
    static BenchDir dir;
    if (dir.path.empty()) {
        static fs::path none;
        return none;
    }
    static fs::path file = [] {
        fs::path out = dir.path / "clip1080.mp4";
        // A moving test pattern and a tone, at the bit rate of an ordinary 1080p stream.
        double cpu = childCpu({"ffmpeg",
                               "-nostdin",
                               "-y",
                               "-f",
                               "lavfi",
                               "-i",
                               "testsrc2=s=1920x1080:r=30:d=" + std::to_string(int(kSeconds)),
                               "-f",
                               "lavfi",
                               "-i",
                               "sine=frequency=440:sample_rate=48000:d=" + std::to_string(int(kSeconds)),
                               "-c:v",
                               "libx264",
                               "-preset",
                               "veryfast",
                               "-crf",
                               "23",
                               "-g",
                               "60",
                               "-pix_fmt",
                               "yuv420p",
                               "-c:a",
                               "aac",
                               "-b:a",
                               "128k",
                               out.string()});
        return cpu < 0 ? fs::path() : out;
    }();
    return file;
}

void pace(std::chrono::steady_clock::time_point& next) {
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kFrameSeconds));
    std::this_thread::sleep_until(next);
}

void Play1080p_Player(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    rt::setLogToStderr(false);
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    for (auto _ : state) {
        rt::Runtime runtime(rt::ClockMode::Real);
        auto op = runtime.loadScene(std::make_unique<rt::Scene>("Video"), rt::LoadMode::Add);
        rt::MediaPlayer& player = op->scene()->addRoot("Player").add<rt::MediaPlayer>();
        player.setPath(clip().string());
        player.play();
        auto next = std::chrono::steady_clock::now();
        for (auto until = next + std::chrono::seconds(10); player.shownFrameMs() < 0 && next < until;) {
            runtime.frame();
            pace(next);
        }
        if (!player.isReady()) return state.SkipWithError("the player did not open the clip");
        double cpu0 = selfCpu();
        auto start = std::chrono::steady_clock::now();
        std::int64_t lastShown = -1, maxDrift = 0;
        double driftSum = 0;
        int driftCount = 0;
        while (player.isPlaying() && player.timeMs() < std::int64_t(kSeconds * 1000) - 100) {
            runtime.frame();
            if (player.shownFrameMs() != lastShown) {
                lastShown = player.shownFrameMs();
                std::int64_t drift = std::abs(player.lastDriftMs());
                maxDrift = std::max(maxDrift, drift);
                driftSum += double(drift);
                ++driftCount;
            }
            pace(next);
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = selfCpu() - cpu0;
        double played = double(player.timeMs()) / 1000.0;
        state.SetIterationTime(wall);
        state.counters["cpu_per_video_s"] = cpu / played;
        state.counters["dropped"] = double(player.droppedFrames());
        state.counters["drift_max_ms"] = double(maxDrift);
        state.counters["drift_mean_ms"] = driftCount ? driftSum / driftCount : 0;

        // Seeks back and forth while playing: the time from the request to its picture presented.
        double worst = 0, sum = 0;
        int seeks = 0;
        player.play();
        for (std::int64_t target : {15300, 2100, 9900, 600, 18100, 4700, 12500, 7300}) {
            auto asked = std::chrono::steady_clock::now();
            player.setTimeMs(target);
            for (;;) {
                runtime.frame();
                std::int64_t shown = player.shownFrameMs();
                if (shown >= target - 40 && shown <= target + 100) break;
                if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(5)) break;
                pace(next);
            }
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
            worst = std::max(worst, ms);
            sum += ms;
            ++seeks;
            for (int i = 0; i < 20; ++i) {
                runtime.frame();
                pace(next);
            }
            next = std::chrono::steady_clock::now();
        }
        state.counters["seek_max_ms"] = worst;
        state.counters["seek_mean_ms"] = sum / seeks;
        runtime.shutdown();
    }
}
BENCHMARK(Play1080p_Player)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void Play1080p_FfmpegDecodeOnly(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    for (auto _ : state) {
        double cpu =
            childCpu({"ffmpeg", "-nostdin", "-threads", "1", "-i", clip().string(), "-f", "null", "-"});
        if (cpu < 0) return state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(cpu);
        state.counters["cpu_per_video_s"] = cpu / kSeconds;
    }
}
BENCHMARK(Play1080p_FfmpegDecodeOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same decode paced at the clip's own rate (-re), spread over 20 s as playing is.
void Play1080p_FfmpegDecodePaced(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    for (auto _ : state) {
        double cpu = childCpu(
            {"ffmpeg", "-nostdin", "-re", "-threads", "1", "-i", clip().string(), "-f", "null", "-"});
        if (cpu < 0) return state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(cpu);
        state.counters["cpu_per_video_s"] = cpu / kSeconds;
    }
}
BENCHMARK(Play1080p_FfmpegDecodePaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void Play1080p_Ffplay(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    for (auto _ : state) {
        double cpu = childCpu({"ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet", clip().string()});
        if (cpu < 0) return state.SkipWithError("ffplay did not run");
        state.SetIterationTime(cpu);
        state.counters["cpu_per_video_s"] = cpu / kSeconds;
    }
}
BENCHMARK(Play1080p_Ffplay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
