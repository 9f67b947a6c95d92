/*
 * Keeps a picture in memory and uploads it on demand, once for each SDL renderer that draws it.
 * The factories fill m_pixels; prepare(), called when a batch or blit is drawn, finds or creates
 * the upload for the given renderer. Decoded pictures give up their pixels after an upload and
 * keep the encoded bytes, to decode again for another renderer. Textures made from raw pixels keep
 * theirs, and updates mark an area of each upload as dirty, which the next prepare() sends.
 */
#include "runtime/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/base/Log.h"
#include "runtime/render/Backend.h"
#include "runtime/render/PictureDecoding.h"

namespace rt {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes to tightly packed RGBA rows, top row first. The header's size is checked before anything is
// decoded, and the pixels in flight are taken from the decoding budget, so a small file that claims a
// huge picture costs nothing and parallel decoders cannot add up to more than the budget.
Result<std::vector<std::uint8_t>> decodeRgba(std::span<const std::uint8_t> bytes, int& width, int& height) {
    if (bytes.empty()) return fail("empty picture data");
    auto size = readPictureSize(bytes);
    if (!size) return fail("not a PNG, JPEG or WebP picture (or its header is cut short)");
    if (size->width > kMaxPictureSide || size->height > kMaxPictureSide ||
        std::int64_t(size->width) * size->height > kMaxPicturePixels)
        return fail(concat("picture size ", size->width, "x", size->height, " is too large (at most ",
                           kMaxPicturePixels, " pixels, ", kMaxPictureSide, " a side)"));
    initPictureDecoders();
    // The decoded surface and our copy of it; a conversion lives only between the two.
    const std::size_t pixelBytes = std::size_t(size->width) * size->height * 4;
    // A 1000x1000 picture has 4,000,000 pixel bytes, so 8,000,000 are requested. This comes before
    // decoding, which is where the memory is first used.
    auto hold = DecodeBudget::pictures().acquire(2 * pixelBytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail(std::string("cannot read picture data: ") + SDL_GetError());
    // The 1 makes SDL_image close rw, also when decoding fails, so no return below has to.
    SurfacePtr decoded(IMG_Load_RW(rw, 1));
    if (!decoded) return fail(std::string("cannot decode picture: ") + IMG_GetError());
    // The budget and the output buffer were sized from the header, so a surface of another size
    // must not reach the copy loop.
    if (decoded->w != size->width || decoded->h != size->height)
        return fail(concat("picture decodes to ", decoded->w, "x", decoded->h, ", not the ", size->width, "x",
                           size->height, " its header declares"));
    if (decoded->format->format != SDL_PIXELFORMAT_RGBA32) {
        // The conversion finishes before reset() frees the surface it reads from.
        decoded.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!decoded) return fail(std::string("cannot convert picture: ") + SDL_GetError());
    }
    width = decoded->w;
    height = decoded->h;
    std::vector<std::uint8_t> out(pixelBytes);
    SDL_LockSurface(decoded.get());
    // Rows are copied one at a time because the surface's pitch may include padding that the
    // packed output leaves out.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + std::size_t(y) * width * 4,
                    static_cast<const std::uint8_t*>(decoded->pixels) + y * decoded->pitch,
                    std::size_t(width) * 4);
    SDL_UnlockSurface(decoded.get());
    return out;
}

} // namespace

Texture::Texture(Token, int width, int height, std::string name)
    : m_width(width), m_height(height), m_name(std::move(name)) {}

Texture::~Texture() {
    // Queued quads are drawn first, while the uploads they need still exist. Only uploads of live
    // renderers are then destroyed, since SDL_DestroyRenderer has already freed the others.
    backend::flushUsesOf(this);
    for (Upload& u : m_uploads)
        if (backend::rendererAlive(u.renderer)) SDL_DestroyTexture(u.texture);
}

Result<std::shared_ptr<Texture>> Texture::decode(std::span<const std::uint8_t> bytes, KeepAlpha keep,
                                                 std::string name) {
    int w = 0, h = 0;
    auto pixels = decodeRgba(bytes, w, h);
    if (!pixels) return fail((name.empty() ? std::string("picture") : name) + ": " + pixels.error());
    auto t = std::make_shared<Texture>(Token{}, w, h, std::move(name));
    // A copy of its own, so the caller's bytes may go away; prepare() decodes from it once
    // m_pixels has been released.
    t->m_encoded = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    t->m_pixels = std::move(pixels.value());
    // Taken now, because alphaAt() must still work after the first upload has released m_pixels.
    if (keep == KeepAlpha::Yes) t->keepAlphaOf(t->m_pixels.data());
    return t;
}

Result<std::shared_ptr<Texture>> Texture::load(const std::string& path, KeepAlpha keep) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open picture " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes, keep, path);
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::span<const std::uint8_t> rgba,
                                             KeepAlpha keep, std::string name) {
    VERIFY(width > 0 && height > 0 && rgba.size() == std::size_t(width) * height * 4);
    auto t = std::make_shared<Texture>(Token{}, width, height, std::move(name));
    // Marks m_pixels as the only source of the picture: prepare() then keeps it after uploading,
    // and updatePixels() may change it.
    t->m_pixelSource = true;
    t->m_pixels.assign(rgba.begin(), rgba.end());
    if (keep == KeepAlpha::Yes) t->keepAlphaOf(t->m_pixels.data());
    return t;
}

std::shared_ptr<Texture> Texture::blank(int width, int height, std::string name) {
    VERIFY(width > 0 && height > 0);
    auto t = std::make_shared<Texture>(Token{}, width, height, std::move(name));
    t->m_pixelSource = true;
    t->m_pixels.assign(std::size_t(width) * height * 4, 0);
    return t;
}

std::shared_ptr<Texture> Texture::yuv(int width, int height, std::string name) {
    // Both sides must be even because each chroma plane has half the width and half the height.
    VERIFY(width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0);
    auto t = std::make_shared<Texture>(Token{}, width, height, std::move(name));
    t->m_pixelSource = true;
    t->m_yuv = true;
    std::size_t luma = std::size_t(width) * height;
    // A full-size Y plane is followed by U and V planes of a quarter of its size: 4x2 takes 8 + 2
    // + 2 = 12 bytes. The value 128 is neutral chroma.
    t->m_pixels.assign(luma + luma / 2, 128);
    std::memset(t->m_pixels.data(), 16, luma); // video black
    return t;
}

void Texture::updateYuv(const std::uint8_t* y, int yPitch, const std::uint8_t* u, int uPitch,
                        const std::uint8_t* v, int vPitch) {
    VERIFY(m_yuv);
    const int w = m_width, h = m_height;
    std::uint8_t* out = m_pixels.data();
    // Copies one plane without its source padding and moves `out` past it, so the calls below must
    // keep the order Y, U, V that prepare() finds its offsets by.
    auto plane = [&](const std::uint8_t* src, int pitch, int pw, int ph) {
        for (int row = 0; row < ph; ++row)
            std::memcpy(out + std::size_t(row) * pw, src + std::size_t(row) * pitch, std::size_t(pw));
        out += std::size_t(pw) * ph;
    };
    plane(y, yPitch, w, h);
    plane(u, uPitch, w / 2, h / 2);
    plane(v, vPitch, w / 2, h / 2);
    // Each existing upload needs the whole new picture. A renderer without one gets it all from
    // m_pixels at its first prepare().
    for (Upload& up : m_uploads)
        up.dirty = {0, 0, w, h};
}

void Texture::keepAlphaOf(const std::uint8_t* rgba) {
    std::size_t n = std::size_t(m_width) * m_height;
    m_alpha.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_alpha[i] = rgba[i * 4 + 3];
}

float Texture::alphaAt(float u, float v) const {
    // Written as a negated range test so that NaN, which fails every comparison, also gives 0.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return 0;
    // Without a kept alpha plane the whole picture counts as opaque.
    if (m_alpha.empty()) return 1;
    // u = 1 or v = 0 would land one past the last column or row, so both are held back. In a 4x4
    // picture, u 1 and v 1 read column 3 of row 0, the top right.
    int x = std::min(int(u * m_width), m_width - 1);
    int y = std::min(int((1 - v) * m_height), m_height - 1);
    return m_alpha[std::size_t(y) * m_width + x] / 255.0f;
}

void Texture::updatePixels(int x, int y, int w, int h, const std::uint8_t* rgba, int pitch) {
    // Here y counts rows from the top, unlike v in alphaAt(). YUV textures are refused because
    // their planes do not have four bytes per pixel.
    VERIFY(m_pixelSource && !m_yuv);
    VERIFY(x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= m_width && y + h <= m_height);
    for (int row = 0; row < h; ++row)
        std::memcpy(m_pixels.data() + (std::size_t(y + row) * m_width + x) * 4,
                    rgba + std::size_t(row) * pitch, std::size_t(w) * 4);
    // The kept alpha is a separate copy, so it is updated along with the pixels for alphaAt() to
    // agree with what is drawn.
    if (!m_alpha.empty())
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                m_alpha[std::size_t(y + row) * m_width + x + col] =
                    rgba[std::size_t(row) * pitch + col * 4 + 3];
    for (Upload& u : m_uploads) {
        Dirty& d = u.dirty;
        // Each upload tracks one box with exclusive right and bottom edges, grown to cover both
        // areas: {0, 0, 2, 2} and a 2x2 change at (6, 6) give {0, 0, 8, 8}. The unchanged pixels
        // between are just sent again from m_pixels.
        if (d.empty())
            d = {x, y, x + w, y + h};
        else
            d = {std::min(d.x0, x), std::min(d.y0, y), std::max(d.x1, x + w), std::max(d.y1, y + h)};
    }
}

void Texture::setFilter(TextureFilter filter) {
    // Stored for uploads still to come; the loop changes those that already exist.
    m_filter = filter;
    for (Upload& u : m_uploads)
        if (backend::rendererAlive(u.renderer))
            SDL_SetTextureScaleMode(u.texture, filter == TextureFilter::Linear ? SDL_ScaleModeLinear
                                                                               : SDL_ScaleModeNearest);
}

SDL_Texture* Texture::prepare(void* sdlRenderer, std::uint64_t rendererId) const {
    // Uploads of renderers that are gone died with them.
    std::erase_if(m_uploads, [](const Upload& u) { return !backend::rendererAlive(u.renderer); });
    for (Upload& u : m_uploads) {
        if (u.renderer != rendererId) continue;
        if (!u.dirty.empty() && m_yuv) {
            const std::size_t luma = std::size_t(m_width) * m_height;
            // The U plane starts after the luma bytes and the V plane a quarter of that further
            // on. All planes are sent, as updateYuv() marks the full picture.
            SDL_UpdateYUVTexture(u.texture, nullptr, m_pixels.data(), m_width, m_pixels.data() + luma,
                                 m_width / 2, m_pixels.data() + luma + luma / 4, m_width / 2);
            u.dirty = {};
        } else if (!u.dirty.empty()) {
            const Dirty& d = u.dirty;
            SDL_Rect r{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
            // The source starts at the box's first pixel and steps by full picture rows. At width
            // 100, a box starting at (10, 5) begins at byte (5 * 100 + 10) * 4 = 2040.
            SDL_UpdateTexture(u.texture, &r, m_pixels.data() + (std::size_t(d.y0) * m_width + d.x0) * 4,
                              m_width * 4);
            u.dirty = {};
        }
        return u.texture;
    }
    // A failure is remembered, so it is logged once and not retried every frame. The test comes
    // after the search, so renderers that already have an upload go on using it.
    if (m_failedUpload) return nullptr;

    std::vector<std::uint8_t> decoded;
    const std::uint8_t* pixels = m_pixels.data();
    if (m_pixels.empty()) {
        // A decoded picture dropped its pixels after its first upload; decode again for this renderer.
        int w = 0, h = 0;
        auto again = decodeRgba(*m_encoded, w, h);
        // The SDL texture below is made with m_width and m_height and filled from this buffer, so
        // its size must match them.
        if (!again || w != m_width || h != m_height) {
            logError("texture ", m_name, ": cannot decode again for a new renderer");
            m_failedUpload = true;
            return nullptr;
        }
        decoded = std::move(again.value());
        pixels = decoded.data();
    }
    auto* renderer = static_cast<SDL_Renderer*>(sdlRenderer);
    SDL_Texture* tex = m_yuv ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING,
                                                 m_width, m_height)
                             : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 m_width, m_height);
    if (!tex) {
        logError("texture ", m_name, " (", m_width, "x", m_height, "): cannot upload: ", SDL_GetError());
        m_failedUpload = true;
        return nullptr;
    }
    if (m_yuv) {
        const std::size_t luma = std::size_t(m_width) * m_height;
        SDL_UpdateYUVTexture(tex, nullptr, pixels, m_width, pixels + luma, m_width / 2,
                             pixels + luma + luma / 4, m_width / 2);
    } else {
        SDL_UpdateTexture(tex, nullptr, pixels, m_width * 4);
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex,
                            m_filter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // The new upload starts with nothing dirty, because the whole picture has just been sent.
    m_uploads.push_back({rendererId, tex, {}});
    if (!m_pixelSource) {
        // clear() alone keeps the vector's capacity, so shrink_to_fit() asks for the memory back.
        // The empty vector is what tells a later prepare() to decode again.
        m_pixels.clear();
        m_pixels.shrink_to_fit();
    }
    return tex;
}

} // namespace rt
