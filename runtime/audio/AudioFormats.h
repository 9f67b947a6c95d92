#pragma once
// What a sound file's headers say: its kind, rate, channels and length. Read without decoding a sample,
// so a clip knows its length on a machine without an audio device and before the mixer ever sees it.

#include <cstdint>
#include <span>

#include "runtime/base/Result.h"

namespace rt {

enum class AudioEncoding { Silent, Wav, OggVorbis, OggOpus };

struct AudioInfo {
    AudioEncoding encoding = AudioEncoding::Silent;
    int frequency = 0; // samples a second of one channel
    int channels = 0;
    double seconds = 0;
};

/// RIFF/WAVE (PCM, float or any format that states its byte rate) or Ogg with Vorbis or Opus. Fails with
/// a short reason ("not a WAV or Ogg file", "WAV: no data chunk") on anything else or on broken headers.
Result<AudioInfo> probeAudio(std::span<const std::uint8_t> bytes);

} // namespace rt
