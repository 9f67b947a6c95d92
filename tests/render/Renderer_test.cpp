/*
 * Draws quads and meshes through the renderer, reads the frame back, and compares pixels, opaque
 * counts or whole images with values worked out by hand. A frame runs in order: beginFrame clears,
 * clips and draws follow, endFrame finishes what is queued, and only then are the pixels and frame
 * counters read. Positions and texture coordinates count from the bottom left, while texture bytes
 * are given top row first. Textures live apart from renderers and hold one upload for each
 * renderer that uses them, so several tests re-create a renderer or draw with a second one.
 */
#include "runtime/render/Renderer.h"

#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "runtime/render/ImageGeometry.h"
#include "runtime/render/Texture.h"
#include "tests/render/Headless.h"
#include "tests/support/TempDir.h"

using namespace rt;

namespace {

using Px = PixelImage::Pixel;
const Color kRed{1, 0, 0, 1};

// A 2x2 texture: top row red, green; bottom row blue, white.
TexturePtr quadrants() {
    // Four bytes a pixel, red, green, blue, alpha, with the top row first: the opposite of the
    // bottom-up rows that PixelImage::at counts.
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto t = Texture::fromPixels(2, 2, px, KeepAlpha::No, "quadrants");
    // Nearest keeps each quadrant one flat colour when four pixels are stretched over a whole
    // target; smoothing would mix neighbours and break the exact comparisons.
    t->setFilter(TextureFilter::Nearest);
    return t;
}

// Runs one complete frame holding a single quad, so frameStats afterwards describes just that
// quad. Without a texture the quad is filled with the tint; the default uv covers the whole
// texture.
PixelImage drawOne(Renderer& r, const Mat4& world, RectF local, Color tint, const Texture* tex = nullptr,
                   RectF uv = {0, 0, 1, 1}) {
    // The clear background has alpha 0, so a non-zero alpha in the result marks a pixel the quad
    // covered.
    r.beginFrame(Color::clear());
    r.drawQuad(world, local, tint, tex, uv);
    r.endFrame();
    return r.readPixels();
}

} // namespace

TEST(Renderer, ColouredQuadLandsOnItsPixelsCountedFromTheBottom) {
    auto r = test::offscreen(100, 80);
    // The rectangle is x, y, width, height: it covers x 10..39 (10 + 30 - 1) and y 20..34 (20 + 15
    // - 1).
    PixelImage img = drawOne(*r, Mat4::identity(), {10, 20, 30, 15}, kRed);
    ASSERT_EQ(img.width, 100);
    EXPECT_EQ(img.at(10, 20), (Px{255, 0, 0, 255}));
    EXPECT_EQ(img.at(39, 34), (Px{255, 0, 0, 255}));
    // One pixel outside each edge in turn: left, right, below and above. An off-by-one in either
    // direction shows here or in the corners above.
    for (auto [x, y] : {std::pair{9, 20}, {40, 20}, {10, 19}, {10, 35}})
        EXPECT_EQ(img.at(x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(test::countOpaqueInRow(img, 25), 30);
    EXPECT_EQ(test::countOpaqueInColumn(img, 20), 15);

    // The world matrix moves and scales the local rectangle.
    Mat4 world = Mat4::translation({50, 10, 0}) * Mat4::scaling({2, 2, 1});
    // Scaling applies before the translation: 10x5 becomes 20x10, then moves to (50, 10), covering
    // x 50..69 and y 10..19. In the other order the offset would be doubled too.
    img = drawOne(*r, world, {0, 0, 10, 5}, kRed);
    EXPECT_EQ(img.at(50, 10)[0], 255);
    EXPECT_EQ(img.at(69, 19)[0], 255);
    EXPECT_EQ(test::countOpaqueInRow(img, 12), 20);
}

TEST(Renderer, TranslucentQuadsBlendWithStraightAlpha) {
    auto r = test::offscreen(20, 20);
    r->beginFrame(Color::white());
    r->drawQuad(Mat4::identity(), {0, 0, 20, 20}, {0, 0, 1, 0.5f}, nullptr);
    r->drawQuad(Mat4::identity(), {0, 0, 5, 5}, {0, 0, 0, 0}, nullptr); // fully transparent: left out
    r->endFrame();
    Px p = r->readPixels().at(2, 2);
    // Half blue over white: red and green are 255 * (1 - 0.5) = 127.5, blue is 255 * 0.5 + 255 *
    // 0.5 = 255. The tolerance allows for rounding the alpha and the blend to bytes.
    EXPECT_NEAR(p[0], 127, 2);
    EXPECT_NEAR(p[1], 127, 2);
    EXPECT_EQ(p[2], 255);
    // Two quads were submitted, but one with zero alpha is dropped before it is counted.
    EXPECT_EQ(r->frameStats().quads, 1);
}

TEST(Renderer, QuadTurnedAboutTheVerticalAxisIsNarrowerByItsCosine) {
    auto r = test::offscreen(200, 100);
    for (float degrees : {0.0f, 60.0f, 80.0f}) {
        // The local rectangle is centred on its own origin, so it turns about the point (100, 50)
        // and shrinks evenly on both sides. Row 50 and column 100 therefore cross it at every
        // angle tried.
        Mat4 world = Mat4::translation({100, 50, 0}) * Mat4::rotationEuler({0, degrees, 0});
        PixelImage img = drawOne(*r, world, {-50, -20, 100, 40}, kRed);
        // There is no perspective, so only the width changes: 100 at 0 degrees, 50 at 60 and about
        // 17.4 at 80.
        float expected = 100 * std::cos(degrees * kDegToRad);
        EXPECT_NEAR(test::countOpaqueInRow(img, 50), expected, 1.0) << degrees;
        EXPECT_NEAR(test::countOpaqueInColumn(img, 100), 40, 1.0) << degrees; // height unchanged
    }
    // Edge-on: nothing to draw.
    PixelImage img = drawOne(*r, Mat4::rotationEuler({0, 90, 0}), {0, 0, 100, 40}, kRed);
    // The cosine of 90 degrees leaves no width, and such a quad is dropped before the counter, not
    // merely drawn invisibly.
    EXPECT_EQ(r->frameStats().quads, 0);
    EXPECT_EQ(test::countOpaqueInRow(img, 10), 0);
}

TEST(Renderer, ClipRectanglesIntersectAndStopAtTheirEdges) {
    auto r = test::offscreen(100, 100);
    r->beginFrame(Color::clear());
    r->pushClip({10, 10, 50, 50});
    r->pushClip({40, 30, 50, 50}); // intersection: x 40..60, y 30..60
    // The quad fills the target, so what appears is exactly the clip: 20 pixels wide and 30 high,
    // as counted below.
    r->drawQuad(Mat4::identity(), {0, 0, 100, 100}, kRed, nullptr);
    r->popClip();
    // The first clip is still on the stack and starts at (10, 10), so the intersection is already
    // empty here.
    r->pushClip({0, 0, 5, 5});
    // An empty clip has to stay empty when more is pushed. This rectangle lies inside the first
    // clip, so intersecting it with that one alone would let green through at (52, 52).
    r->pushClip({50, 50, 5, 5}); // disjoint: draws nothing
    r->drawQuad(Mat4::identity(), {0, 0, 100, 100}, {0, 1, 0, 1}, nullptr);
    // Three clips are still pushed: the first one and the last two. Each needs its own pop before
    // drawing is unclipped.
    r->popClip();
    r->popClip();
    r->popClip();
    r->drawQuad(Mat4::identity(), {90, 90, 10, 10}, {0, 0, 1, 1}, nullptr); // unclipped again
    r->endFrame();
    PixelImage img = r->readPixels();
    EXPECT_EQ(test::countOpaqueInRow(img, 45), 20);
    EXPECT_EQ(test::countOpaqueInColumn(img, 50), 30);
    EXPECT_EQ(img.at(40, 30), (Px{255, 0, 0, 255}));
    EXPECT_EQ(img.at(52, 52), (Px{255, 0, 0, 255})); // not green: the disjoint clip drew nothing
    EXPECT_EQ(img.at(2, 2)[3], 0);
    EXPECT_EQ(img.at(95, 95), (Px{0, 0, 255, 255}));
}

// Quads turned a quarter: geometry batches, as on an accelerated renderer (the software renderer copies
// upright rectangles one by one instead, through its blitters).
Mat4 quarterTurn(float size) {
    // The turn sends (x, y) to (-y, x), which is left of the target; adding size to x brings it
    // back. With size 64 the local point (4, 4) lands on (60, 4).
    return Mat4::translation({size, 0, 0}) * Mat4::rotationEuler({0, 0, 90});
}

TEST(Renderer, QuadsWithOneTextureAndClipAreOneGeometryCall) {
    auto r = test::offscreen(64, 64);
    const Mat4 turned = quarterTurn(64);
    // Equal pixels but two separate textures: batches are split by texture object, not by content.
    TexturePtr a = quadrants(), b = quadrants();
    struct Case {
        const char* what;
        int quads;
        bool alternate;
        bool clipHalfway;
        int calls;
    } cases[] = {{"one texture", 500, false, false, 1},
                 {"alternating textures", 10, true, false, 10},
                 {"one texture, a clip halfway", 10, false, true, 2}};
    for (const Case& c : cases) {
        r->beginFrame(Color::clear());
        for (int i = 0; i < c.quads; ++i) {
            // With 10 quads the clip arrives at i = 5: quads 0 to 4 form one call and 5 to 9 the
            // second.
            if (c.clipHalfway && i == c.quads / 2) r->pushClip({0, 0, 32, 32});
            // Odd quads take b, so no two neighbours share a texture and every quad needs a call
            // of its own.
            const Texture* t = c.alternate && i % 2 ? b.get() : a.get();
            r->drawQuad(turned, {float(i % 60), float(i % 50), 4, 4}, Color::white(), t);
        }
        if (c.clipHalfway) r->popClip();
        // Batches may already have been drawn while quads were being queued, so the running total
        // is only required not to fall across endFrame.
        std::uint64_t before = r->totalGeometryCalls();
        r->endFrame();
        EXPECT_EQ(r->frameStats().geometryCalls, c.calls) << c.what;
        EXPECT_EQ(r->frameStats().quads, c.quads) << c.what;
        EXPECT_GE(r->totalGeometryCalls(), before) << c.what;
    }
    // Meshes join the quads' batch when they share the texture.
    Mesh mesh;
    buildSliced(mesh, {0, 0, 30, 30}, Color::white(), SpriteFrame{{0, 0, 1, 1}, {2, 2}, 1, 1, 1, 1});
    r->beginFrame(Color::clear());
    r->drawQuad(turned, {0, 0, 4, 4}, Color::white(), a.get());
    // The mesh has a different world matrix from the quad before it, yet the batch goes on: a
    // change of matrix alone does not split it.
    r->drawMesh(Mat4::translation({20, 20, 0}), mesh, a.get());
    r->endFrame();
    EXPECT_EQ(r->frameStats().geometryCalls, 1);
}

TEST(Renderer, TextureCoordinatesRunFromTheBottomLeft) {
    auto r = test::offscreen(40, 40);
    TexturePtr t = quadrants();
    struct Case {
        RectF uv;
        Px colour;
    } cases[] = {{{0, 0, 0.5f, 0.5f}, {0, 0, 255, 255}},
                 {{0.5f, 0, 0.5f, 0.5f}, {255, 255, 255, 255}},
                 {{0, 0.5f, 0.5f, 0.5f}, {255, 0, 0, 255}},
                 {{0.5f, 0.5f, 0.5f, 0.5f}, {0, 255, 0, 255}}};
    // Each uv rectangle picks one quadrant, stretched over the whole target, so the centre pixel
    // shows its flat colour. The one at (0, 0) is the bottom left, blue.
    for (const Case& c : cases) {
        PixelImage img = drawOne(*r, Mat4::identity(), {0, 0, 40, 40}, Color::white(), t.get(), c.uv);
        EXPECT_EQ(img.at(20, 20), c.colour) << c.uv.x << "," << c.uv.y;
    }
    // The whole texture: its top row at the top of the quad; the tint multiplies.
    PixelImage img = drawOne(*r, Mat4::identity(), {0, 0, 40, 40}, {1, 1, 1, 1}, t.get());
    EXPECT_EQ(img.at(5, 35), (Px{255, 0, 0, 255}));
    EXPECT_EQ(img.at(5, 5), (Px{0, 0, 255, 255}));
    // The tint removes red, so the white bottom-right quadrant turns to (0, 255, 255).
    img = drawOne(*r, Mat4::identity(), {0, 0, 40, 40}, {0, 1, 1, 1}, t.get());
    EXPECT_EQ(img.at(35, 5), (Px{0, 255, 255, 255}));
}

TEST(Renderer, PicturesDecodeFromPngAndBadBytesAreRefused) {
    test::TempDir dir;
    // Round trip through a PNG file: a drawn frame becomes a texture.
    auto r = test::offscreen(8, 8);
    (void)drawOne(*r, Mat4::identity(), {0, 0, 4, 8}, kRed);
    std::string png = (dir / "frame.png").string();
    ASSERT_TRUE(r->writePng(png).ok());
    auto loaded = Texture::load(png, KeepAlpha::Yes);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value()->width(), 8);
    // The quad filled x 0..3 of 8, so 0.25 falls in the opaque left half and 0.75 in the clear
    // right half. Alpha has to be kept at loading for this to be readable.
    EXPECT_EQ(loaded.value()->alphaAt(0.25f, 0.5f), 1.0f);
    EXPECT_EQ(loaded.value()->alphaAt(0.75f, 0.5f), 0.0f);
    // A coordinate beyond 1 lies outside the picture and reads as clear.
    EXPECT_EQ(loaded.value()->alphaAt(1.5f, 0.5f), 0.0f);

    // Half of a real file still begins like a PNG, so the truncated case gets past a check of the
    // first bytes and must fail in the decoding itself.
    std::string bytes = test::readFile(png);
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {{"empty", ""},
                 {"not a picture", "hello, world"},
                 {"truncated PNG", bytes.substr(0, bytes.size() / 2)}};
    for (const Case& c : cases) {
        auto t = Texture::decode({reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()},
                                 KeepAlpha::No, c.what);
        EXPECT_FALSE(t.ok()) << c.what;
        if (!t.ok()) {
            // The name handed to decode has to appear in the error, so a failure can be traced to
            // its picture.
            EXPECT_NE(t.error().find(c.what), std::string::npos) << t.error();
        }
    }
    EXPECT_FALSE(Texture::load((dir / "missing.png").string()).ok());
    EXPECT_FALSE(loadPng((dir / "missing.png").string()).ok());
}

TEST(Renderer, AlphaAtReadsKeptAlphaCountedFromTheBottom) {
    // Top row opaque, bottom row clear.
    const std::uint8_t px[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    auto kept = Texture::fromPixels(2, 2, px, KeepAlpha::Yes);
    EXPECT_EQ(kept->alphaAt(0.1f, 0.9f), 1.0f);
    EXPECT_EQ(kept->alphaAt(0.9f, 0.1f), 0.0f);
    const std::uint8_t clear[] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Row 0 here is the top row, unlike alphaAt, which counts from the bottom. The last argument
    // is the bytes per row: 2 pixels of 4 bytes. The kept alpha has to follow the update.
    kept->updatePixels(0, 0, 2, 1, clear, 8);
    EXPECT_EQ(kept->alphaAt(0.1f, 0.9f), 0.0f);
    auto notKept = Texture::fromPixels(2, 2, px);
    // Without kept alpha there is nothing to look up, and the answer is opaque even though this
    // pixel is clear.
    EXPECT_EQ(notKept->alphaAt(0.9f, 0.1f), 1.0f);
}

TEST(Renderer, TexturesOutliveRendererRecreationAndServeSeveralRenderers) {
    test::TempDir dir;
    auto r = test::offscreen(16, 16);
    (void)drawOne(*r, Mat4::identity(), {0, 0, 16, 8}, kRed);
    std::string png = (dir / "half.png").string();
    ASSERT_TRUE(r->writePng(png).ok());
    auto decoded = Texture::load(png);
    ASSERT_TRUE(decoded.ok());
    TexturePtr pixels = quadrants();

    for (const TexturePtr& t : {decoded.value(), pixels}) {
        PixelImage first = drawOne(*r, Mat4::identity(), {0, 0, 16, 16}, Color::white(), t.get());
        ASSERT_TRUE(r->recreate().ok());
        PixelImage again = drawOne(*r, Mat4::identity(), {0, 0, 16, 16}, Color::white(), t.get());
        EXPECT_EQ(compareImages(first, again, 0).pixelsOver, 0) << t->name();
        auto other = test::offscreen(16, 16);
        PixelImage elsewhere = drawOne(*other, Mat4::identity(), {0, 0, 16, 16}, Color::white(), t.get());
        EXPECT_EQ(compareImages(first, elsewhere, 0).pixelsOver, 0) << t->name();
        // Three draws but two uploads: the one made before recreate no longer counts, leaving one
        // for the re-created renderer and one for the other, which is still alive here.
        EXPECT_EQ(t->uploadCount(), 2);
    }
    EXPECT_EQ(pixels->uploadCount(), 2); // the second renderer is gone; its upload is dropped on next use
    (void)drawOne(*r, Mat4::identity(), {0, 0, 16, 16}, Color::white(), pixels.get());
    EXPECT_EQ(pixels->uploadCount(), 1);
}

TEST(Renderer, QueuedQuadsOfChangingOrDyingTexturesStillDraw) {
    auto r = test::offscreen(8, 8);
    const Mat4 turned = quarterTurn(8); // queued as geometry
    // Pixels changed after the quad was queued reach the screen: uploads happen when the batch is drawn.
    TexturePtr atlas = Texture::blank(2, 2);
    atlas->setFilter(TextureFilter::Nearest);
    r->beginFrame(Color::clear());
    // The atlas is still blank at this point. Uploading now instead of at drawing time would leave
    // (6, 6) without its green.
    r->drawQuad(turned, {0, 0, 8, 8}, Color::white(), atlas.get());
    const std::uint8_t green[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    atlas->updatePixels(0, 0, 2, 2, green, 8);
    // A texture released while its quads wait is drawn before it goes.
    TexturePtr temporary = quadrants();
    r->drawQuad(Mat4::identity(), {0, 0, 4, 4}, Color::white(), temporary.get());
    // The queue was handed a plain pointer, which does not keep the texture alive, so the waiting
    // quads cannot be left for endFrame.
    temporary.reset();
    r->endFrame();
    PixelImage img = r->readPixels();
    // This pixel lies outside the small 4x4 quad and shows the atlas; (0, 0) lies inside it and
    // shows the bottom-left blue of the released texture.
    EXPECT_EQ(img.at(6, 6), (Px{0, 255, 0, 255}));
    EXPECT_EQ(img.at(0, 0), (Px{0, 0, 255, 255}));
}

TEST(Renderer, WindowBackendRunsOnTheDummyDriverAndFollowsResizes) {
    auto made = Renderer::createWindow("test", 64, 48, WindowFlags{.resizable = true});
    ASSERT_TRUE(made.ok()) << made.error();
    Renderer& w = *made.value();
    EXPECT_FALSE(w.isOffscreen());
    EXPECT_EQ(w.outputSize(), (OutputSize{64, 48}));
    PixelImage img = drawOne(w, Mat4::identity(), {0, 0, 10, 10}, kRed);
    // drawOne has already read the pixels, so the checks do not depend on what the buffer holds
    // after presenting.
    w.present();
    EXPECT_EQ(img.at(5, 5)[0], 255);
    EXPECT_EQ(img.at(5, 40)[0], 0);
    w.setSize(80, 60);
    EXPECT_EQ(w.outputSize(), (OutputSize{80, 60}));
    EXPECT_EQ(w.windowSize(), (OutputSize{80, 60}));
    EXPECT_NE(w.windowId(), 0u);
    // This quad lies wholly outside the former 64x48 area and touches the new top-right corner, so
    // it appears only if drawing follows the resize.
    img = drawOne(w, Mat4::identity(), {70, 50, 10, 10}, kRed);
    EXPECT_EQ(img.width, 80);
    EXPECT_EQ(img.at(75, 55)[0], 255);
    // A texture drawn before the renderer is re-created draws the same after.
    TexturePtr t = quadrants();
    PixelImage before = drawOne(w, Mat4::identity(), {0, 0, 80, 60}, Color::white(), t.get());
    ASSERT_TRUE(w.recreate().ok());
    PixelImage after = drawOne(w, Mat4::identity(), {0, 0, 80, 60}, Color::white(), t.get());
    EXPECT_EQ(compareImages(before, after, 0).pixelsOver, 0);
    // Two blank frames would also compare equal; this shows that the texture was really drawn.
    EXPECT_EQ(after.at(5, 5), (Px{0, 0, 255, 255}));
}

TEST(Renderer, OffscreenResizeAndBadSizes) {
    EXPECT_FALSE(Renderer::createOffscreen(0, 10).ok());
    EXPECT_FALSE(Renderer::createWindow("bad", -1, 10).ok());
    auto r = test::offscreen(10, 10);
    r->setSize(30, 20);
    EXPECT_EQ(r->outputSize(), (OutputSize{30, 20}));
    LogCapture log;
    // Creation refuses a bad size with an error, whereas a resize logs it and keeps the old size.
    r->setSize(0, 5);
    EXPECT_TRUE(log.contains("ignoring size"));
    EXPECT_EQ(r->outputSize(), (OutputSize{30, 20}));
    // A strip across all 30 columns shows that the target itself grew from 10, not just the
    // reported size.
    PixelImage img = drawOne(*r, Mat4::identity(), {0, 0, 30, 1}, kRed);
    EXPECT_EQ(test::countOpaqueInRow(img, 0), 30);
}
