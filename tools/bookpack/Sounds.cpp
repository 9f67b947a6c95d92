/*
 * Makes the book's audio as 16-bit mono WAV data. Effects and the music loop are synthesised:
 * addNote sums notes into a buffer of doubles, toSamples turns it into integers, and wavFile puts
 * the header in front. Recordings are either silence whose length follows the text, or speech from
 * espeak-ng, which findEspeak looks up and speakAll runs as several child processes at once.
 * speakAll starts, polls and reaps these children from the calling thread.
 */
#include "tools/bookpack/Sounds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "runtime/base/Utf8.h"

extern char** environ;

namespace fs = std::filesystem;

namespace bookpack {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

void put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Reads exactly four characters, which is why the format tag is written "fmt " with a space.
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(tag[i]));
}

/// A note: a soft sine with a little second harmonic, shaped by a short attack and an exponential decay.
void addNote(std::vector<double>& mix, double start, double length, double freq, double level, double decay) {
    // Adds to what is already in the mix, so notes may overlap. The buffer is never extended:
    // whatever runs past its end is dropped.
    size_t first = size_t(start * kRate), count = size_t(length * kRate);
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / 0.005) * std::exp(-t * decay);
        // Falls to nearly zero over the last 10 ms, about 220 samples, because the decay alone may
        // leave the note audible where it stops.
        double tail = std::min(1.0, double(count - i) / (0.01 * kRate)); // no click at the end
        double s = std::sin(2 * kPi * freq * t) + 0.25 * std::sin(4 * kPi * freq * t);
        mix[first + i] += level * env * tail * s;
    }
}

std::vector<int16_t> toSamples(const std::vector<double>& mix) {
    std::vector<int16_t> out(mix.size());
    // Overlapping notes can add up to more than 1, so the sum is clamped before scaling: 1.3
    // becomes 32000, which still fits in 16 bits.
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32000.0));
    return out;
}

double midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

} // namespace

Bytes wavFile(const std::vector<int16_t>& samples, int sampleRate) {
    Bytes b;
    b.reserve(44 + samples.size() * 2);
    // The RIFF size leaves out the first 8 bytes of the file: 1000 samples give 2000 bytes of
    // data, a RIFF size of 2036 and a file of 2044 bytes.
    uint32_t data = uint32_t(samples.size() * 2);
    putTag(b, "RIFF");
    put32(b, 36 + data);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 1); // mono
    put32(b, uint32_t(sampleRate));
    put32(b, uint32_t(sampleRate * 2));
    put16(b, 2);
    put16(b, 16);
    putTag(b, "data");
    put32(b, data);
    for (int16_t s : samples)
        put16(b, uint16_t(s));
    return b;
}

// Ten characters give about 1.1 seconds; an empty text still gives 0.4.
Bytes silentRecording(const std::string& text) {
    double seconds = 0.4 + 0.07 * double(rt::utf8::length(text));
    return wavFile(std::vector<int16_t>(size_t(seconds * kRate), 0), kRate);
}

// An unknown name gives no bytes at all, not even a header. In each branch the buffer ends where
// the last note ends, as in 0.12 + 0.33 = 0.45.
Bytes effect(const std::string& name) {
    std::vector<double> mix;
    if (name == "fx_click") {
        mix.assign(size_t(0.08 * kRate), 0.0);
        addNote(mix, 0, 0.08, 1318.5, 0.5, 60);
    } else if (name == "fx_check") {
        mix.assign(size_t(0.45 * kRate), 0.0);
        addNote(mix, 0, 0.2, midi(72), 0.45, 12);
        addNote(mix, 0.12, 0.33, midi(79), 0.45, 9);
    } else if (name == "fx_restart") {
        mix.assign(size_t(0.4 * kRate), 0.0);
        addNote(mix, 0, 0.2, midi(76), 0.4, 12);
        addNote(mix, 0.1, 0.3, midi(69), 0.4, 10);
    } else if (name == "fx_page") {
        mix.assign(size_t(0.12 * kRate), 0.0);
        addNote(mix, 0, 0.12, midi(84), 0.3, 35);
    } else {
        return {};
    }
    return wavFile(toSamples(mix), kRate);
}

Bytes musicLoop() {
    // Eight bars of a pentatonic tune over a simple bass, 100 beats a minute.
    const double beat = 0.6;
    // One entry per beat, 0 being a rest. Melody notes last one and a half beats, so the rest at
    // the end lets the last one finish before the loop starts over; a note there would be cut off.
    const int melody[] = {67, 69, 72, 69, 74, 72, 69, 67, 64, 67, 69, 72, 69, 67, 64, 62,
                          64, 67, 69, 67, 72, 74, 76, 74, 72, 69, 67, 69, 72, 69, 67, 0};
    const int bass[] = {48, 45, 41, 43, 48, 45, 41, 43};
    std::vector<double> mix(size_t(32 * beat * kRate), 0.0);
    for (int i = 0; i < 32; ++i)
        if (melody[i]) addNote(mix, i * beat, beat * 1.5, midi(melody[i]), 0.22, 3.5);
    for (int bar = 0; bar < 8; ++bar)
        addNote(mix, bar * 4 * beat, 4 * beat, midi(bass[bar]), 0.18, 1.2);
    return wavFile(toSamples(mix), kRate);
}

// Returns the first executable match in PATH order, or an empty string if there is none. Empty
// PATH entries are skipped.
std::string findEspeak() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty()) {
            fs::path candidate = fs::path(dir) / "espeak-ng";
            if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

// After the first error no further jobs start, but those already running are still waited for, and
// that first error is the one returned. The text files stay in workDir.
rt::Result<void> speakAll(const std::string& program, const std::vector<SpeechJob>& jobs,
                          const fs::path& workDir, const std::function<void(size_t done)>& progress) {
    struct Running {
        pid_t pid;
        size_t job;
        std::chrono::steady_clock::time_point started;
    };
    std::error_code ec;
    fs::create_directories(workDir, ec);
    // hardware_concurrency() may return 0, so at least one job is allowed.
    const size_t parallel = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<Running> running;
    std::string firstError;
    size_t next = 0, finished = 0;

    auto launch = [&](size_t i) -> bool {
        fs::path textFile = workDir / ("speech" + std::to_string(i) + ".txt");
        {
            std::ofstream t(textFile, std::ios::binary);
            t << jobs[i].text << "\n";
            if (!t) return firstError = "cannot write " + textFile.string(), false;
        }
        fs::create_directories(jobs[i].out.parent_path(), ec);
        std::string out = jobs[i].out.string(), text = textFile.string();
        // British English, a little slower than the default, for learners.
        std::vector<std::string> args = {program, "-v", "en-gb", "-s", "140", "-w", out, "-f", text};
        // argv points into the strings of args, so args must not change or go away before the
        // spawn.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // posix_spawn returns the error number itself, so rc and not errno goes to strerror.
        int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return firstError = "cannot start " + program + ": " + std::strerror(rc), false;
        running.push_back({pid, i, std::chrono::steady_clock::now()});
        return true;
    };

    while ((next < jobs.size() && firstError.empty()) || !running.empty()) {
        while (running.size() < parallel && next < jobs.size() && firstError.empty())
            launch(next++);
        // k advances only past a job that is still running: after an erase the next one has moved
        // into position k.
        for (size_t k = 0; k < running.size();) {
            int status = 0;
            pid_t done = waitpid(running[k].pid, &status, WNOHANG);
            if (done == running[k].pid) {
                const fs::path& out = jobs[running[k].job].out;
                // A WAV header takes 44 bytes, so a file no larger than that holds no sound.
                bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::is_regular_file(out, ec) &&
                          fs::file_size(out, ec) > 44;
                if (!ok && firstError.empty())
                    firstError = "espeak-ng failed on \"" + jobs[running[k].job].text + "\"";
                running.erase(running.begin() + long(k));
                if (progress) progress(++finished);
                continue;
            }
            if (std::chrono::steady_clock::now() - running[k].started > std::chrono::seconds(30)) {
                kill(running[k].pid, SIGKILL);
                // Waits for the killed child as well, so that it does not stay behind as a zombie.
                waitpid(running[k].pid, &status, 0);
                if (firstError.empty())
                    firstError = "espeak-ng took too long on \"" + jobs[running[k].job].text + "\"";
                running.erase(running.begin() + long(k));
                continue;
            }
            ++k;
        }
        if (!running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!firstError.empty()) return rt::fail(firstError);
    return {};
}

} // namespace bookpack
