// Cameras drawing world-space canvases with the real offscreen renderer: viewports, depth order, hiding,
// and the overlay canvases on top.

#include <gtest/gtest.h>

#include "runtime/ui/Camera.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {

constexpr Color kRed = Color::bytes(220, 30, 30);
constexpr Color kGreen = Color::bytes(30, 200, 60);
constexpr Color kGrey = Color::bytes(60, 60, 60);
constexpr Color kBlue = Color::bytes(20, 40, 200);

bool near(PixelImage::Pixel p, Color c) {
    const float want[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[size_t(i)]) - int(toByte(want[i]))) > 8) return false;
    return true;
}

// A 320 x 180 screen; a world-space canvas with a red square at the origin and a green one at x = 1000.
struct World {
    test::UiHarness h{{320, 180}, test::Draw::Yes};
    Node& world = h.scene.addRoot("World");
    Node& red = h.box(world, "Red", {0, 0}, {40, 40}, kRed);
    Node& green = h.box(world, "Green", {1000, 0}, {40, 40}, kGreen);

    World() {
        h.ui.clearColor = Color::black();
        world.add<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    }
    Camera& camera(const std::string& name, Vec2 at, RectF viewport, int depth, Color background) {
        Node& n = h.scene.addRoot(name);
        n.setPosition({at.x, at.y, 0});
        auto& c = n.add<Camera>();
        c.viewport = viewport;
        c.depth = depth;
        c.orthographicSize = 90; // 180 world units high in 180 pixels: one unit per pixel
        c.backgroundColor = background;
        return c;
    }
    PixelImage frame() {
        h.runtime.frame();
        return h.renderer->readPixels();
    }
};

} // namespace

TEST(Camera, TwoCamerasDrawTheWorldIntoTheirOwnViewports) {
    World w;
    ASSERT_NE(w.h.renderer, nullptr);
    w.camera("Left", {0, 0}, {0, 0, 0.5f, 1}, 0, kGrey);
    w.camera("Right", {1000, 0}, {0.5f, 0, 0.5f, 1}, 1, kBlue);
    PixelImage f = w.frame();
    EXPECT_TRUE(near(f.at(80, 90), kRed)) << "the left camera sees the red square in its centre";
    EXPECT_TRUE(near(f.at(240, 90), kGreen)) << "the right camera sees the green one";
    EXPECT_TRUE(near(f.at(10, 10), kGrey));
    EXPECT_TRUE(near(f.at(310, 10), kBlue));
    // One unit per pixel: the square spans 40 pixels and the left view stops at its viewport's edge.
    EXPECT_TRUE(near(f.at(62, 90), kRed));
    EXPECT_TRUE(near(f.at(57, 90), kGrey));
    EXPECT_TRUE(near(f.at(159, 90), kGrey));
}

TEST(Camera, ItsViewFollowsItsNodeAndItsSize) {
    World w;
    Camera& cam = w.camera("Cam", {0, 0}, {0, 0, 1, 1}, 0, kGrey);
    w.frame();
    cam.node().setPosition({30, 0, 0}); // the view moves right, so the world shifts left on the screen
    PixelImage f = w.frame();
    EXPECT_TRUE(near(f.at(160 - 30, 90), kRed));
    EXPECT_TRUE(near(f.at(160 + 5, 90), kGrey));
    cam.node().setPosition({0, 0, 0});
    cam.orthographicSize = 45; // twice as close: the square is 80 pixels wide
    f = w.frame();
    EXPECT_TRUE(near(f.at(160 + 38, 90), kRed));
    EXPECT_TRUE(near(f.at(160 + 42, 90), kGrey));
}

TEST(Camera, HigherDepthDrawsLaterAndTiesKeepSceneOrder) {
    World w;
    w.camera("Top", {5000, 0}, {0, 0, 1, 1}, 5, kBlue);
    w.camera("Bottom", {5000, 0}, {0, 0, 1, 1}, 1, kGrey);
    EXPECT_TRUE(near(w.frame().at(160, 90), kBlue));
    Camera& tie = w.camera("Tie", {5000, 0}, {0, 0, 1, 1}, 5, kRed);
    EXPECT_TRUE(near(w.frame().at(160, 90), kRed)) << "same depth, later in the scene: drawn after";
    ASSERT_EQ(w.h.ui.shownCameras().size(), 3u);
    EXPECT_EQ(w.h.ui.shownCameras().back(), &tie);
}

TEST(Camera, HiddenCamerasDrawNothingAndShowingOneAgainBringsItBack) {
    World w;
    w.camera("Left", {0, 0}, {0, 0, 0.5f, 1}, 0, kGrey);
    Camera& right = w.camera("Right", {1000, 0}, {0.5f, 0, 0.5f, 1}, 0, kBlue);
    EXPECT_TRUE(near(w.frame().at(240, 90), kGreen));

    right.node().setActive(false);
    PixelImage f = w.frame();
    EXPECT_TRUE(near(f.at(240, 90), Color::black())) << "a hidden camera's area is the screen's own clear";
    EXPECT_TRUE(near(f.at(80, 90), kRed)) << "the other camera still draws";

    right.node().setActive(true);
    EXPECT_TRUE(near(w.frame().at(240, 90), kGreen));
    right.setEnabled(false);
    EXPECT_TRUE(near(w.frame().at(240, 90), Color::black())) << "a disabled camera draws nothing either";
    right.setEnabled(true);
    right.orthographicSize = 0;
    EXPECT_TRUE(near(w.frame().at(240, 90), Color::black())) << "nor does one with no view size";
}

TEST(Camera, WorldCanvasesNeedACameraAndOverlaysStayOnTop) {
    World w;
    EXPECT_TRUE(near(w.frame().at(160, 90), Color::black())) << "no camera: the world is not drawn";

    w.camera("Cam", {0, 0}, {0, 0, 1, 1}, 0, kGrey);
    w.h.boxAt(w.h.canvas, "Badge", {150, 80, 20, 20}, Color::white());
    PixelImage f = w.frame();
    EXPECT_TRUE(near(f.at(160, 90), Color::white())) << "the overlay covers the world";
    EXPECT_TRUE(near(f.at(145, 90), kRed));
    EXPECT_EQ(w.h.ui.raycast({160, 90}), w.h.canvas.child(0)) << "hits reach the overlay";
    EXPECT_EQ(w.h.ui.raycast({145, 90}), nullptr) << "world-space content takes no hits";
}

TEST(Camera, AViewportReachingPastTheScreenIsClippedNotSquashed) {
    World w;
    w.camera("Cam", {0, 0}, {0.5f, 0, 1, 1}, 0, kGrey); // its right half lies off the screen
    PixelImage f = w.frame();
    EXPECT_TRUE(near(f.at(150, 90), Color::black()));
    EXPECT_TRUE(near(f.at(170, 90), kGrey));
    // The view's centre is the whole viewport's centre (x = 320, the screen's edge), at one unit per pixel.
    EXPECT_TRUE(near(f.at(296, 90), kGrey));
    EXPECT_TRUE(near(f.at(303, 90), kRed));
    EXPECT_TRUE(near(f.at(319, 90), kRed));
}
