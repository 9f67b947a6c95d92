#include "runtime/anim/MotionTrail.h"

#include <gtest/gtest.h>

#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiSystem.h"
#include "tests/render/Headless.h"
#include "tests/support/SceneHarness.h"

namespace {

struct Trail {
    test::SceneHarness h;
    rt::Node* ball = nullptr;
    rt::MotionTrail* trail = nullptr;
    Trail() {
        ball = &h.addScene("Golf").addRoot("Ball");
        trail = &ball->add<rt::MotionTrail>();
        trail->time = 0.5f;
        trail->minDistance = 4;
        h.runtime.frame();
    }
    // Moves the ball `dx` a frame for `frames` frames.
    void roll(float dx, int frames) {
        for (int i = 0; i < frames; ++i) {
            ball->setPosition(ball->position() + rt::Vec3{dx, 0, 0});
            h.runtime.frame();
        }
    }
    /// The trail drawn alone, through `world`, on a 200 x 100 screen.
    rt::PixelImage drawn(const rt::Mat4& world) {
        auto renderer = test::offscreen(200, 100);
        renderer->beginFrame(rt::Color::black());
        trail->draw(*renderer, world, 1.0f);
        renderer->endFrame();
        return renderer->readPixels();
    }
};

} // namespace

TEST(MotionTrail, KeepsThePointsOfItsLastSecondsAndLetsThemGoWhenTheNodeStops) {
    Trail t;
    t.roll(10, 20); // a third of a second
    EXPECT_GE(t.trail->pointCount(), 20);
    t.roll(1, 10); // too short a step for a new point each frame
    const int moving = t.trail->pointCount();
    EXPECT_LT(moving, 30);
    t.roll(0, 40); // standing still past the trail's time: only the head is left, a ribbon of nothing
    EXPECT_LE(t.trail->pointCount(), 1);
}

TEST(MotionTrail, StopsAddingWhenNotEmittingAndClearEmptiesIt) {
    Trail t;
    t.trail->SetEmitting(false);
    t.roll(10, 40); // what was there before expires, nothing new comes
    EXPECT_EQ(t.trail->pointCount(), 0);
    t.trail->SetEmitting(true);
    t.roll(10, 10);
    EXPECT_GT(t.trail->pointCount(), 0);
    t.trail->Clear();
    EXPECT_EQ(t.trail->pointCount(), 0);
}

TEST(MotionTrail, DrawsARibbonThatFadesTowardsItsTail) {
    test::useHeadlessVideo();
    Trail t;
    t.trail->width = 20;
    t.trail->color = rt::Color::bytes(255, 0, 0);
    t.ball->setPosition({20, 50, 0});
    t.h.runtime.frame();
    t.roll(10, 16); // from x 20 to 180 along y 50
    const rt::PixelImage image = t.drawn(t.ball->worldMatrix());
    const auto head = image.at(170, 50), tail = image.at(40, 50), off = image.at(100, 80);
    EXPECT_GT(head[0], 150) << "the head is strong";
    EXPECT_LT(tail[0], head[0]) << "the tail has faded";
    EXPECT_EQ(off[0], 0) << "nothing is drawn outside the ribbon";
}

TEST(MotionTrail, UnderACameraTheRibbonIsDrawnWhereTheCameraShowsItsPoints) {
    test::useHeadlessVideo();
    Trail t;
    t.trail->width = 10;
    t.trail->color = rt::Color::bytes(255, 0, 0);
    t.ball->setPosition({1020, 50, 0});
    t.h.runtime.frame();
    t.roll(10, 16); // from x 1020 to 1180 along y 50, far off a 200-pixel screen
    // A camera's view: the world moved 1000 units left and shown at half size about the screen's left.
    const rt::Mat4 view = rt::Mat4::scaling({0.5f, 0.5f, 1}) * rt::Mat4::translation({-1000, 0, 0});
    const rt::PixelImage image = t.drawn(view * t.ball->worldMatrix());
    EXPECT_GT(image.at(85, 25)[0], 150) << "the head, at half the distance from the view's origin";
    EXPECT_EQ(image.at(85, 40)[0], 0) << "half as wide too";
    EXPECT_EQ(image.at(170, 50)[0], 0) << "nothing where the points would be without the camera";
}
