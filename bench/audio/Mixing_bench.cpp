// The mixer's cost on SDL's dummy device: the audio thread's CPU time per buffer beside the buffer's
// duration (the real-time ratio: 1 would leave no time to spare).
//   Mixing_MusicAndWord          the peer: the streamed background music and a word recording.
//   Mixing_MusicWordAnd16Effects the same, with 16 effects started in one frame.
// The thread's CPU time is read at the end of every mix (the post-mix hook), so sleeping between
// buffers does not count.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include <SDL_mixer.h>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSystem.h"
#include "tests/audio/SoundFiles.h"

namespace {

std::atomic<long long> g_cpuNanos{0};
std::atomic<long long> g_buffers{0};
std::atomic<int> g_frames{0};

void postMix(void*, Uint8*, int len) {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    g_cpuNanos = (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
    g_frames = len / 4; // 16-bit stereo
    ++g_buffers;
}

rt::AudioClipPtr clip(double seconds, const char* path) {
    auto c = rt::AudioClip::decode(test::makeWav(seconds, 44100), path);
    return c ? *c : nullptr;
}

bool openDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static bool open = [] {
        if (!rt::AudioSystem::instance().ensureOpen()) return false;
        Mix_SetPostMix(postMix, nullptr);
        return true;
    }();
    return open;
}

void mixing(benchmark::State& state, int effects) {
    if (!openDevice()) return state.SkipWithError("no dummy audio device");
    auto& audio = rt::AudioSystem::instance();
    auto music = clip(30, "music/theme.wav");
    auto word = clip(3, "audio/L1W1.wav");
    std::vector<rt::AudioClipPtr> fx;
    for (int i = 0; i < effects; ++i)
        fx.push_back(clip(0.4, "sounds/fx_click.wav"));
    rt::Voice m = audio.start(*music, 0, true, 0.8f);
    double cpuPerBuffer = 0, bufferSeconds = 0;
    long long rounds = 0;
    for (auto _ : state) {
        rt::Voice w = audio.start(*word, 0, false, 1.0f);
        std::vector<rt::Voice> voices;
        for (auto& c : fx)
            voices.push_back(audio.start(*c, 0, false, 1.0f));
        long long cpu0 = g_cpuNanos, n0 = g_buffers;
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // while the effects sound
        long long cpu1 = g_cpuNanos, n1 = g_buffers;
        for (auto& v : voices)
            audio.stop(v);
        audio.stop(w);
        if (n1 > n0) {
            cpuPerBuffer += double(cpu1 - cpu0) / double(n1 - n0) / 1e9;
            bufferSeconds += double(g_frames.load()) / double(audio.frequency());
            ++rounds;
        }
    }
    audio.stop(m);
    if (rounds == 0) return state.SkipWithError("the device mixed nothing");
    state.counters["cpu_per_buffer_us"] = cpuPerBuffer / double(rounds) * 1e6;
    state.counters["buffer_us"] = bufferSeconds / double(rounds) * 1e6;
    state.counters["realtime_ratio"] = cpuPerBuffer / bufferSeconds;
}

void Mixing_MusicAndWord(benchmark::State& state) {
    mixing(state, 0);
}
void Mixing_MusicWordAnd16Effects(benchmark::State& state) {
    mixing(state, 16);
}

} // namespace

BENCHMARK(Mixing_MusicAndWord)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Mixing_MusicWordAnd16Effects)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
