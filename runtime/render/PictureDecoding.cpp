#include "runtime/render/PictureDecoding.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "runtime/base/Log.h"

namespace rt {

namespace {

std::uint32_t be16(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 8 | p[1];
}
std::uint32_t be32(const std::uint8_t* p) {
    return be16(p) << 16 | be16(p + 2);
}
std::uint32_t le16(const std::uint8_t* p) {
    return std::uint32_t(p[1]) << 8 | p[0];
}
std::uint32_t le24(const std::uint8_t* p) {
    return std::uint32_t(p[2]) << 16 | le16(p);
}
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[3]) << 24 | le24(p);
}

std::optional<PictureSize> sized(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return std::nullopt;
    return PictureSize{int(width), int(height)};
}

std::optional<PictureSize> pngSize(std::span<const std::uint8_t> b) {
    // Signature, then the first chunk, which must be IHDR: width and height, 4 bytes each, big-endian.
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    return sized(be32(b.data() + 16), be32(b.data() + 20));
}

std::optional<PictureSize> jpegSize(std::span<const std::uint8_t> b) {
    // Markers after the start of image until a start of frame, which holds height, then width.
    size_t pos = 2;
    while (pos + 4 <= b.size()) {
        if (b[pos] != 0xFF) return std::nullopt;
        std::uint8_t marker = b[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            pos += 2;
            continue;
        }
        size_t length = be16(b.data() + pos + 2);
        if (length < 2) return std::nullopt;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (pos + 9 > b.size()) return std::nullopt;
            return sized(be16(b.data() + pos + 7), be16(b.data() + pos + 5));
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

std::optional<PictureSize> webpSize(std::span<const std::uint8_t> b) {
    if (b.size() < 30) return std::nullopt;
    const std::uint8_t* chunk = b.data() + 12;
    const std::uint8_t* data = b.data() + 20;
    if (std::memcmp(chunk, "VP8 ", 4) == 0) { // lossy: a key frame's start code, then 14-bit sizes
        if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return std::nullopt;
        return sized(le16(data + 6) & 0x3FFF, le16(data + 8) & 0x3FFF);
    }
    if (std::memcmp(chunk, "VP8L", 4) == 0) { // lossless: a signature, then 14-bit sizes less one
        if (data[0] != 0x2F) return std::nullopt;
        std::uint32_t bits = le32(data + 1);
        return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (std::memcmp(chunk, "VP8X", 4) == 0) // extended: the canvas, 24-bit sizes less one
        return sized(std::uint64_t(le24(data + 4)) + 1, std::uint64_t(le24(data + 7)) + 1);
    return std::nullopt;
}

} // namespace

std::optional<PictureSize> readPictureSize(std::span<const std::uint8_t> bytes) {
    static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return pngSize(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return jpegSize(bytes);
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return webpSize(bytes);
    return std::nullopt;
}

DecodeBudget& DecodeBudget::pictures() {
    // Four full-screen pictures decoding side by side, or one of the largest accepted.
    static DecodeBudget budget(std::size_t(256) << 20);
    return budget;
}

DecodeBudget::Hold DecodeBudget::acquire(std::size_t bytes) {
    std::unique_lock lock(m_mutex);
    m_freed.wait(lock, [&] { return fits(bytes); });
    m_held += bytes;
    return Hold(*this, bytes);
}

std::optional<DecodeBudget::Hold> DecodeBudget::tryAcquire(std::size_t bytes) {
    std::lock_guard lock(m_mutex);
    if (!fits(bytes)) return std::nullopt;
    m_held += bytes;
    return Hold(*this, bytes);
}

std::size_t DecodeBudget::held() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

void DecodeBudget::release(std::size_t bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_held -= bytes;
    }
    m_freed.notify_all();
}

void initPictureDecoders() {
    // SDL_image starts a format's decoder on its first use, unguarded; decoder threads must not race it.
    static const bool started = [] {
        const int wanted = IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP;
        int got = IMG_Init(wanted);
        if ((got & wanted) != wanted) logWarning("pictures: not every decoder started: ", IMG_GetError());
        // SDL shares one description per pixel format among all surfaces, made by the first surface
        // that needs it under a lock of SDL's own. Made here, once, before any decoder runs, and held for
        // good, they are never made, or freed and made again, while decoders on other threads read them.
        for (Uint32 format : {SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24,
                              SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888})
            if (!SDL_AllocFormat(format)) logWarning("pictures: no pixel format: ", SDL_GetError());
        return true;
    }();
    (void)started;
}

void endDecoderThread() {
    SDL_TLSCleanup();
}

} // namespace rt
