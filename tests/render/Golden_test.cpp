// Screenshots compared with small stored pictures: a sliced button and a turned tile.

#include <gtest/gtest.h>

#include "runtime/render/ImageGeometry.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"
#include "tests/render/Headless.h"

using namespace rt;

namespace {

// 24x24: a dark 6-pixel frame with rounded corners around a light centre.
TexturePtr buttonTexture() {
    // Four bytes a pixel, red, green, blue, alpha, row after row.
    std::vector<std::uint8_t> px(24 * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            std::uint8_t* p = &px[(y * 24 + x) * 4];
            bool frame = x < 6 || y < 6 || x >= 18 || y >= 18;
            // Distance from the pixel's centre to the inner edge of the frame, zero between the
            // borders: both x = 0 and x = 23 give 5.5.
            float cx = x < 6 ? 5.5f - x : (x >= 18 ? x - 17.5f : 0),
                  cy = y < 6 ? 5.5f - y : (y >= 18 ? y - 17.5f : 0);
            // Both distances are above zero only in the four corner squares, which are cut to a
            // radius of 6. Pixel (1, 1) gives 4.5² + 4.5² = 40.5 and turns transparent; (2, 2)
            // gives 24.5 and stays.
            bool outside = cx > 0 && cy > 0 && cx * cx + cy * cy > 36;
            p[0] = frame ? 0x20 : 0x90;
            p[1] = frame ? 0x50 : 0xc0;
            p[2] = frame ? 0xa0 : 0xf0;
            p[3] = outside ? 0 : 255;
        }
    return Texture::fromPixels(24, 24, px, KeepAlpha::No, "button");
}

TexturePtr checkerTexture() {
    std::vector<std::uint8_t> px(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = &px[(y * 32 + x) * 4];
            // Squares of 8 pixels: (8, 0) sums to 1 and is dark, (8, 8) sums to 2 and is light.
            bool dark = ((x / 8) + (y / 8)) % 2;
            p[0] = dark ? 0xc0 : 0xf8;
            p[1] = dark ? 0x30 : 0xe0;
            p[2] = dark ? 0x30 : 0x60;
            p[3] = 255;
        }
    return Texture::fromPixels(32, 32, px, KeepAlpha::No, "checker");
}

} // namespace

TEST(Golden, SlicedButton) {
    auto r = test::offscreen(200, 80);
    TexturePtr tex = buttonTexture();
    Mesh mesh;
    // The 6-pixel borders keep their size while the 12-pixel centre stretches to 148 by 36.
    buildSliced(mesh, {0, 0, 160, 48}, Color::white(), SpriteFrame{{0, 0, 1, 1}, {24, 24}, 6, 6, 6, 6});
    r->beginFrame(Color::bytes(250, 248, 240));
    r->drawMesh(Mat4::translation({20, 16, 0}), mesh, tex.get());
    r->endFrame();
    test::expectMatchesGolden(r->readPixels(), "sliced_button");
}

TEST(Golden, TurnedTile) {
    auto r = test::offscreen(120, 120);
    TexturePtr tex = checkerTexture();
    // The quad spans -32 to 32 around its own origin, so it turns about its middle, which lands at
    // (60, 60), the centre of the canvas.
    Mat4 world = Mat4::translation({60, 60, 0}) * Mat4::rotationEuler({0, 50, 30});
    r->beginFrame(Color::bytes(40, 40, 60));
    r->drawQuad(world, {-32, -32, 64, 64}, Color::white(), tex.get());
    r->endFrame();
    // Edge pixels of rasterised triangles may move by one between SDL versions.
    test::expectMatchesGolden(r->readPixels(), "turned_tile", 16, 60);
}
