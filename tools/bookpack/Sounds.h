#pragma once
// The sample book's sounds: recordings spoken by espeak-ng, silent stand-ins when it is missing, and
// short effects and a music loop synthesised by code. All are 16-bit mono WAV.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/base/Result.h"

namespace bookpack {

using Bytes = std::vector<uint8_t>;

/// 16-bit mono PCM samples as a WAV file.
Bytes wavFile(const std::vector<int16_t>& samples, int sampleRate);
/// Silence long enough to stand for `text` spoken.
Bytes silentRecording(const std::string& text);

/// Effects: "fx_click", "fx_check", "fx_restart", "fx_page". Empty for an unknown name.
Bytes effect(const std::string& name);
/// A gentle loop of a few seconds for the background music.
Bytes musicLoop();

struct SpeechJob {
    std::string text;
    std::filesystem::path out; // the WAV file to write
};

/// The espeak-ng program on PATH, or empty.
std::string findEspeak();
/// Speaks every job's text with `program` into its file, a few processes at a time. The text goes
/// through a file, never the command line, so no text can be read as an option. Each process gets
/// at most 30 seconds.
rt::Result<void> speakAll(const std::string& program, const std::vector<SpeechJob>& jobs,
                          const std::filesystem::path& workDir,
                          const std::function<void(size_t done)>& progress = {});

} // namespace bookpack
