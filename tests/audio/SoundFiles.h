#pragma once
// Sound files made on the spot: WAV with a header written here, Ogg Vorbis through libvorbisenc.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace test {

struct WavShape {
    double seconds = 1.0;
    int rate = 44100;
    int channels = 1;
    int bits = 16;
    bool listChunkFirst = false; // a metadata chunk before the format chunk, as some editors write
    long long cutDataBytes = 0;  // bytes cut off the end of the data, leaving the header's size as it was
};

inline void putLe(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

/// A 440 Hz tone (8- or 16-bit PCM) in a RIFF/WAVE file.
inline std::vector<std::uint8_t> makeWav(const WavShape& s) {
    const std::uint64_t frames = std::uint64_t(std::llround(s.seconds * s.rate));
    const int sampleBytes = s.bits / 8;
    const std::uint64_t dataBytes = frames * std::uint64_t(s.channels * sampleBytes);
    std::vector<std::uint8_t> out;
    out.reserve(64 + std::size_t(dataBytes));
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    putLe(out, 4 + (s.listChunkFirst ? 8 + 4 : 0) + 8 + 16 + 8 + dataBytes, 4);
    tag("WAVE");
    if (s.listChunkFirst) {
        tag("LIST");
        putLe(out, 4, 4);
        tag("INFO");
    }
    tag("fmt ");
    putLe(out, 16, 4);
    putLe(out, 1, 2); // PCM
    putLe(out, std::uint64_t(s.channels), 2);
    putLe(out, std::uint64_t(s.rate), 4);
    putLe(out, std::uint64_t(s.rate * s.channels * sampleBytes), 4);
    putLe(out, std::uint64_t(s.channels * sampleBytes), 2);
    putLe(out, std::uint64_t(s.bits), 2);
    tag("data");
    putLe(out, dataBytes, 4);
    for (std::uint64_t f = 0; f < frames; ++f) {
        double v = 0.3 * std::sin(2 * std::numbers::pi * 440.0 * double(f) / s.rate);
        for (int c = 0; c < s.channels; ++c) {
            if (s.bits == 8)
                out.push_back(std::uint8_t(128 + std::lround(v * 127)));
            else
                putLe(out, std::uint64_t(std::uint16_t(std::int16_t(std::lround(v * 32767)))), 2);
        }
    }
    out.resize(out.size() - std::size_t(s.cutDataBytes));
    return out;
}

inline std::vector<std::uint8_t> makeWav(double seconds, int rate = 22050) {
    WavShape s;
    s.seconds = seconds;
    s.rate = rate;
    return makeWav(s);
}

/// A tone encoded as Ogg Vorbis; the last page's granule position is exactly seconds * rate.
std::vector<std::uint8_t> makeOggVorbis(double seconds, int rate, int channels);

} // namespace test
