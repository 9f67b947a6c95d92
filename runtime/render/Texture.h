#pragma once
// Texture: an immutable-size picture shared by reference count. It is not tied to one renderer:
// each renderer that draws it gets its own upload on first use, and a renderer that is re-created
// (a lost device, a new window) simply uploads again. For that the texture keeps what it needs to
// upload again: the encoded file bytes for decoded pictures, the pixels for pixel textures.
//
// Texture coordinates and alphaAt run y up: (0, 0) is the lower left corner.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/base/Result.h"

struct SDL_Texture;

namespace rt {

class Renderer;

enum class KeepAlpha { No, Yes };
enum class TextureFilter { Linear, Nearest };

class Texture {
    struct Token {};

public:
    /// Decodes PNG or JPEG (any format SDL_image reads) from memory.
    static Result<std::shared_ptr<Texture>> decode(std::span<const std::uint8_t> bytes,
                                                   KeepAlpha keep = KeepAlpha::No, std::string name = "");
    static Result<std::shared_ptr<Texture>> load(const std::string& path, KeepAlpha keep = KeepAlpha::No);
    /// RGBA pixels, 4 bytes each, rows from the top row down (the order of picture files).
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::span<const std::uint8_t> rgba,
                                               KeepAlpha keep = KeepAlpha::No, std::string name = "");
    /// Transparent pixels, to be filled with updatePixels (atlases).
    static std::shared_ptr<Texture> blank(int width, int height, std::string name = "");
    /// A streaming picture in planar YUV 4:2:0 (video frames), black until updateYuv fills it; renderers
    /// convert to RGB while drawing, so the decoder's planes are copied, never converted. Even sizes only.
    static std::shared_ptr<Texture> yuv(int width, int height, std::string name = "");

    Texture(Token, int width, int height, std::string name);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::string& name() const { return m_name; }

    /// Alpha 0..1 at texture coordinates (y up); 0 outside 0..1. Textures made without KeepAlpha::Yes
    /// answer 1 everywhere inside, so a hit test without alpha data hits the whole rectangle.
    float alphaAt(float u, float v) const;
    bool keepsAlpha() const { return !m_alpha.empty(); }

    /// Replaces a rectangle of a pixel texture (fromPixels or blank); rows from the top down, `pitch`
    /// bytes apart. Renderers upload only the changed rectangle, on their next draw of this texture.
    void updatePixels(int x, int y, int w, int h, const std::uint8_t* rgba, int pitch);
    /// Replaces the whole picture of a yuv() texture: three planes, rows from the top down.
    void updateYuv(const std::uint8_t* y, int yPitch, const std::uint8_t* u, int uPitch,
                   const std::uint8_t* v, int vPitch);
    bool isYuv() const { return m_yuv; }
    /// The pixels of a pixel texture, rows from the top down (for yuv(): the Y, U and V planes in turn).
    std::span<const std::uint8_t> pixels() const { return m_pixels; }

    void setFilter(TextureFilter filter);
    TextureFilter filter() const { return m_filter; }

    /// How many renderers hold an upload of this texture (for tests).
    int uploadCount() const { return int(m_uploads.size()); }

private:
    friend class Renderer;
    struct Dirty {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // empty when x0 >= x1
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    struct Upload {
        std::uint64_t renderer = 0;
        SDL_Texture* texture = nullptr;
        Dirty dirty;
    };

    /// The upload for one renderer incarnation, created or brought up to date; null when it cannot be.
    SDL_Texture* prepare(void* sdlRenderer, std::uint64_t rendererId) const;
    void keepAlphaOf(const std::uint8_t* rgba);

    int m_width = 0, m_height = 0;
    std::string m_name;
    TextureFilter m_filter = TextureFilter::Linear;
    bool m_pixelSource = false;                                 // pixels are the source of truth
    bool m_yuv = false;                                         // m_pixels holds Y, U, V planes
    std::shared_ptr<const std::vector<std::uint8_t>> m_encoded; // file bytes of a decoded picture
    // The upload cache is not part of the picture: drawing a const texture fills it.
    mutable std::vector<std::uint8_t> m_pixels; // RGBA, top row first
    std::vector<std::uint8_t> m_alpha;          // one byte a pixel, top row first
    mutable std::vector<Upload> m_uploads;
    mutable bool m_failedUpload = false;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace rt
