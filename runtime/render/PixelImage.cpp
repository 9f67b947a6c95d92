/*
 * Moves RGBA pixels between PNG files and memory and compares them, as tightly packed four-byte
 * pixels with the top row first. Loading converts whatever SDL_image decodes to that layout;
 * saving wraps the same bytes in a temporary surface. File and conversion failures come back as a
 * Result with SDL's error text.
 */
#include "runtime/render/PixelImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/render/PictureDecoding.h"

namespace rt {

PixelImage::Pixel PixelImage::at(int x, int yUp) const {
    VERIFY(x >= 0 && x < width && yUp >= 0 && yUp < height);
    // Rows are stored top first, so yUp is mirrored: in an image 10 high, yUp 0 reads stored row
    // 9.
    const std::uint8_t* p = rgba.data() + (std::size_t(height - 1 - yUp) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Result<PixelImage> loadPng(const std::string& path) {
    initPictureDecoders();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return fail("cannot read " + path + ": " + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail("cannot convert " + path + ": " + SDL_GetError());
    PixelImage image{rgba->w, rgba->h, std::vector<std::uint8_t>(std::size_t(rgba->w) * rgba->h * 4)};
    // Copied row by row because the surface's pitch may be larger than width * 4, while the vector
    // has no padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + std::size_t(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    std::size_t(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

Result<void> savePng(const PixelImage& image, const std::string& path) {
    if (image.empty()) return fail("no pixels to write to " + path);
    // The surface borrows the pixels; IMG_SavePNG only reads them.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fail(std::string("cannot wrap pixels: ") + SDL_GetError());
    initPictureDecoders();
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return fail("cannot write " + path + ": " + IMG_GetError());
    return {};
}

ImageDifference compareImages(const PixelImage& a, const PixelImage& b, int tolerance) {
    // Pixels cannot be paired, so the larger area is reported: 4x4 against 2x10 gives 20.
    if (a.width != b.width || a.height != b.height)
        return {255, std::max(a.width * a.height, b.width * b.height)};
    ImageDifference d;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        d.maxChannel = std::max(d.maxChannel, worst);
        // A pixel counts once, by its worst channel, and a difference equal to the tolerance
        // passes.
        if (worst > tolerance) ++d.pixelsOver;
    }
    return d;
}

} // namespace rt
