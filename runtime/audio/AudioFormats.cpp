/*
 * Works out the format, rate, channels and length of a sound from its headers alone. probeAudio
 * picks the parser by the first four bytes. probeWav walks the chunks and divides the data size by
 * the frame size and rate, while probeOgg reads the first page for the codec and then searches
 * from the end for the last sample position.
 */
#include "runtime/audio/AudioFormats.h"

#include <algorithm>
#include <cstring>

namespace rt {

namespace {

// Checks no bounds: callers make sure that at + bytes lies within the span.
uint64_t readLe(std::span<const uint8_t> b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + size_t(i)];
    return v;
}

// False when the tag would run past the end, so callers may ask at any offset inside the data.
bool startsWith(std::span<const uint8_t> b, size_t at, const char* tag) {
    size_t n = std::strlen(tag);
    return b.size() >= at + n && std::memcmp(b.data() + at, tag, n) == 0;
}

Result<AudioInfo> probeWav(std::span<const uint8_t> b) {
    // The size test keeps the walk below from starting beyond the data.
    if (b.size() < 12 || !startsWith(b, 8, "WAVE")) return fail("WAV: not a WAVE file");
    int format = 0, channels = 0, blockAlign = 0;
    uint64_t rate = 0, byteRate = 0;
    bool haveFormat = false;
    // Chunks follow the 12-byte header, each padded to an even size. A data chunk whose size runs past
    // the end of the file (a recording cut short) counts only the bytes that are there.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint64_t size = readLe(b, at + 4, 4);
        size_t body = at + 8;
        if (startsWith(b, at, "fmt ")) {
            if (size < 16 || body + 16 > b.size()) return fail("WAV: format chunk too short");
            format = int(readLe(b, body, 2));
            channels = int(readLe(b, body + 2, 2));
            rate = readLe(b, body + 4, 4);
            byteRate = readLe(b, body + 8, 4);
            blockAlign = int(readLe(b, body + 12, 2));
            haveFormat = true;
        } else if (startsWith(b, at, "data")) {
            if (!haveFormat) return fail("WAV: data before the format chunk");
            if (channels <= 0 || rate == 0 || rate > 1'000'000) return fail("WAV: bad channel count or rate");
            uint64_t bytes = std::min<uint64_t>(size, b.size() - body);
            AudioInfo info{AudioEncoding::Wav, int(rate), channels, 0};
            bool pcmLike = format == 1 || format == 3 || format == 0xFFFE;
            // Counts whole frames only: 176403 bytes with 4 bytes a frame at 44100 Hz are 44100
            // frames, exactly 1 s, and the 3 odd bytes are dropped. Other formats have no fixed
            // bytes per sample, so the stated byte rate must serve.
            if (pcmLike && blockAlign > 0)
                info.seconds = double(bytes / uint64_t(blockAlign)) / double(rate);
            else if (byteRate > 0)
                info.seconds = double(bytes) / double(byteRate);
            else
                return fail("WAV: no byte rate for a compressed format");
            return info;
        }
        // No later chunk can follow one larger than the file.
        if (size > b.size()) break;
        // An odd size has a padding byte after it: a chunk of 5 bytes moves on by 6.
        at = body + size + (size & 1);
    }
    return fail(haveFormat ? "WAV: no data chunk" : "WAV: no format chunk");
}

// An Ogg page: "OggS", version, flags, granule position (8), serial (4), sequence (4), CRC (4), segment
// count, segment table, then the packet bytes.
struct OggPage {
    size_t at = 0;
    uint64_t granule = 0;
    uint32_t serial = 0;
    size_t headerSize = 0;
    size_t bodySize = 0;
};

// Fills page only when it returns true. The header and segment table are known to be in the data
// then, but the body may still run past the end, which probeOgg checks for the first page.
bool readPage(std::span<const uint8_t> b, size_t at, OggPage& page) {
    if (!startsWith(b, at, "OggS") || at + 27 > b.size() || b[at + 4] != 0) return false;
    size_t segments = b[at + 26];
    if (at + 27 + segments > b.size()) return false;
    page.at = at;
    page.granule = readLe(b, at + 6, 8);
    page.serial = uint32_t(readLe(b, at + 14, 4));
    page.headerSize = 27 + segments;
    page.bodySize = 0;
    // The body is the sum of the segment table: 255, 255 and 10 make 520 bytes.
    for (size_t i = 0; i < segments; ++i)
        page.bodySize += b[at + 27 + i];
    return true;
}

Result<AudioInfo> probeOgg(std::span<const uint8_t> b) {
    OggPage first;
    if (!readPage(b, 0, first)) return fail("Ogg: broken first page");
    size_t packet = first.at + first.headerSize;
    if (packet + first.bodySize > b.size()) return fail("Ogg: first page cut short");
    auto body = b.subspan(packet, first.bodySize);
    AudioInfo info;
    uint64_t preSkip = 0;
    if (body.size() >= 30 && startsWith(body, 0, "\x01vorbis")) {
        info.encoding = AudioEncoding::OggVorbis;
        info.channels = body[11];
        info.frequency = int(readLe(body, 12, 4));
    } else if (body.size() >= 19 && startsWith(body, 0, "OpusHead")) {
        info.encoding = AudioEncoding::OggOpus;
        info.channels = body[9];
        // Opus positions include these leading samples, which are not heard, so they come off the
        // length below.
        preSkip = readLe(body, 10, 2);
        info.frequency = 48000; // Opus always decodes at 48 kHz; the header's rate is informational
    } else {
        return fail("Ogg: neither Vorbis nor Opus");
    }
    if (info.channels <= 0 || info.frequency <= 0 || info.frequency > 1'000'000)
        return fail("Ogg: bad channel count or rate");

    // The length is the granule position of the stream's last page: search backwards for it.
    constexpr uint64_t NoGranule = ~uint64_t(0);
    // Starts where a 27-byte page header could still fit. Offset 0 is left out, as the page there
    // holds the codec header and not sound.
    for (size_t at = b.size() >= 27 ? b.size() - 27 : 0; at > 0; --at) {
        OggPage page;
        if (b[at] != 'O' || !readPage(b, at, page)) continue;
        // Pages of another stream in the same file do not count, nor do pages on which no packet
        // ends, which carry all ones as position.
        if (page.serial != first.serial || page.granule == NoGranule) continue;
        // An Opus position of 96312 with a pre-skip of 312 gives 96000 samples, or 2 s. A position
        // inside the pre-skip gives 0 instead of wrapping.
        uint64_t samples = page.granule > preSkip ? page.granule - preSkip : 0;
        info.seconds = double(samples) / double(info.frequency);
        return info;
    }
    return fail("Ogg: no page with a sample position");
}

} // namespace

Result<AudioInfo> probeAudio(std::span<const uint8_t> bytes) {
    if (startsWith(bytes, 0, "RIFF")) return probeWav(bytes);
    if (startsWith(bytes, 0, "OggS")) return probeOgg(bytes);
    return fail("not a WAV or Ogg file");
}

} // namespace rt
