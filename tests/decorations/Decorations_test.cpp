// The page decorations on the virtual clock (60 frames a second): what each has done after a few seconds.

#include <gtest/gtest.h>

#include "activities/decorations/Decorations.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"

namespace {

// The world each test builds before its nodes: quiet log, fixed random seed, components
// registered, and a 1920 x 1080 canvas with one page. The scene is held back until load(), so a
// test can add nodes and set their fields before the first frame runs.
class DecoWorld {
public:
    DecoWorld() {
        rt::setLogToStderr(false);
        rt::random::seedForTests(11);
        rt::registerUiComponents();
        registerDecorationComponents();
        scene = std::make_unique<rt::Scene>("Act1");
        canvas = &scene->addRoot("Canvas");
        canvas->add<rt::CanvasScaler>().referenceResolution = {1920, 1080};
        page = &canvas->addChild("Decorations");
    }
    // The body of the destructor runs before any member is destroyed, so the runtime shuts down
    // while the harness is still whole.
    ~DecoWorld() { h.runtime.shutdown(); }

    void load() {
        // Ownership passes to the runtime here; canvas and page own nothing and point into nodes
        // that the scene holds.
        if (scene) h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
    }
    // Rounded, not cut off, so a product that lands just under a whole number does not lose a
    // frame: 1.9 s runs 114 frames.
    void runSeconds(float s) { h.runtime.runFrames(int(std::lround(s * 60))); }

    test::SceneHarness h;
    std::unique_ptr<rt::Scene> scene;
    rt::Node* canvas = nullptr;
    rt::Node* page = nullptr;
};

TEST(Decorations, LeavesFallTheFirstAfterTwoSecondsThenEveryThreeAndGoOnceBelowTheCanvas) {
    DecoWorld w;
    auto leaf = std::make_unique<rt::Node>("Leaf");
    leaf->add<Leaf>();
    rt::Node& tmpl = w.scene->addTemplate(std::move(leaf));
    // A leaf finds the canvas scaler three levels up: leaf, spawner, page, canvas.
    rt::Node& spawner = w.page->addChild("Tree");
    spawner.setLocalPosition({0, 600, 0});
    Leaves& leaves = spawner.add<Leaves>();
    leaves.leaves.emplace_back(&tmpl);
    w.load();

    // The two runs end at 114 and 126 frames, a tenth of a second on either side of the 2 s mark.
    w.runSeconds(1.9f);
    EXPECT_EQ(spawner.childCount(), 0);
    w.runSeconds(0.2f);
    ASSERT_EQ(spawner.childCount(), 1) << "the first leaf falls after 2 s";
    rt::Node* first = spawner.child(0);
    Leaf* l = first->get<Leaf>();
    EXPECT_TRUE(l->animCanvasScaler);
    EXPECT_GE(l->rotationSpeed, 20);
    EXPECT_LE(l->rotationSpeed, 50);
    EXPECT_GE(l->gravityAmount, -100);
    EXPECT_LE(l->gravityAmount, -50);
    EXPECT_NEAR(first->localScale().x, l->scaleRandom, 1e-5f);
    EXPECT_GE(l->scaleRandom, 0.5f);
    EXPECT_LE(l->scaleRandom, 1.0f);

    const float y0 = first->localPosition().y, turn0 = first->localEuler().z;
    w.runSeconds(1.0f);
    // The tolerance covers one frame of error: at 100 units a second a frame moves 1.67 units, and
    // at 50 degrees a second it turns 0.83.
    EXPECT_NEAR(first->localPosition().y - y0, l->gravityAmount, 2.0f) << "it sinks gravity units a second";
    EXPECT_NEAR(first->localEuler().z - turn0, l->rotationSpeed, 1.0f);
    EXPECT_LE(std::abs(first->position().x - l->initPosition.x), 50.01f) << "it sways 50 units at most";

    w.runSeconds(2.0f); // 5.1 s: a second leaf
    EXPECT_EQ(spawner.childCount(), 2);

    // Falling at least 50 units a second from 0, it is below -(1080 + 200) within 26 s, and gone.
    NodeRef firstRef(first);
    // The raw pointers first and l must not be used after this run, because the leaf is gone by
    // then; the NodeRef can still be asked, and it turns false with its node.
    w.runSeconds(26.0f);
    EXPECT_FALSE(firstRef) << "a leaf below the canvas is destroyed";
    EXPECT_GE(spawner.childCount(), 1) << "spawning goes on";
}

TEST(Decorations, SunCrossesTheCanvasAndWrapsPastHalfTheWidthPlusHalfItsImage) {
    DecoWorld w;
    rt::Node& sun = w.page->addChild("Sun");
    sun.setLocalPosition({1095, 300, 0});
    SunMoonMountain& s = sun.add<SunMoonMountain>();
    // The expected bound comes from this width: 1920 / 2 + 300 / 2 = 960 + 150 = 1110. The sun
    // starts 15 units short of it, about 30 frames away.
    s.imageWidth = 300;
    rt::Node& rain = w.page->addChild("Rain");
    rain.setLocalPosition({0, 100, 0});
    // At 60 units a second the cloud moves one unit a frame, so its x counts the frames run.
    rain.add<RainCloud>().speed = 60;
    w.load();
    w.h.runtime.frame();
    EXPECT_EQ(s.outOfBounds, 1110);

    // 30 units a second, half a unit a frame: it passes 1110, and that frame it is back at -1110.
    float before = sun.localPosition().x;
    int frames = 0;
    // Only the wrap makes x negative, so that ends the loop; the limit of 120 frames keeps a sun
    // that never wraps from hanging the test.
    while (sun.localPosition().x > 0 && frames < 120) {
        before = sun.localPosition().x;
        w.h.runtime.frame();
        ++frames;
    }
    EXPECT_LE(before, 1110.0f) << "it wrapped before passing the edge";
    EXPECT_GT(before + 0.5f, 1110.0f) << "it went on past the edge";
    EXPECT_EQ(sun.localPosition().x, -1110.0f);
    EXPECT_EQ(sun.localPosition().y, 300.0f);
    w.runSeconds(1.0f);
    EXPECT_NEAR(sun.localPosition().x, -1080.0f, 0.01f);
    // One frame before the loop, the frames of the loop and the 60 of the last second make frames
    // + 61.
    EXPECT_NEAR(rain.localPosition().x, float(frames + 61) * 1.0f, 0.01f) << "the rain cloud moves alike";
}

TEST(Decorations, ClockHandStepsSixDegreesOnceASecondNotContinuously) {
    DecoWorld w;
    rt::Node& hand = w.page->addChild("Hand");
    hand.add<ClockTicks>();
    w.load();
    struct Case {
        float at;
        float angle;
    };
    float now = 0;
    // The times must rise, since only the difference to the previous one is run. In frames they
    // are 30, 59, 61, 90, 150 and 186, so 59 and 61 stand on either side of the first tick.
    for (Case c : {Case{0.5f, 0}, {0.98f, 0}, {1.02f, -6}, {1.5f, -6}, {2.5f, -12}, {3.1f, -18}}) {
        w.runSeconds(c.at - now);
        now = c.at;
        EXPECT_EQ(hand.localEuler().z, c.angle) << "at " << c.at << " s";
    }
}

TEST(Decorations, CloudDriftsRightAndStartsAgainFromTheLeftWellPastTheScreen) {
    DecoWorld w;
    rt::Node& cloud = w.page->addChild("Cloud");
    cloud.setPosition({2700, 800, 0});
    cloud.add<CloudMotion>().speed = 30;
    w.load();
    w.h.runtime.frame();
    // The width is read after a frame has run, and both the jump and its target below are computed
    // from it, so a width of zero ends the test here.
    const float width = cloud.get<CloudMotion>()->screenWidth;
    ASSERT_GT(width, 0);
    rt::Vec3 start = cloud.position();
    w.runSeconds(0.5f);
    // Half a second at 30 units a second is 15 units; the tolerance allows for one frame of 0.5.
    EXPECT_NEAR(cloud.position().x - start.x, 15, 0.6f);
    cloud.setPosition({width + 801, 800, 0});
    w.h.runtime.frame();
    EXPECT_NEAR(cloud.position().x, -0.75f * width, 0.01f);
    EXPECT_NEAR(cloud.position().y, 800, 0.01f);
}

TEST(Decorations, ShadowsFollowTheirVehicleAndTheCrateAlongTheGround) {
    DecoWorld w;
    rt::Node& car = w.page->addChild("Car");
    car.setPosition({400, 300, 0});
    rt::Node& carShadow = w.page->addChild("CarShadow");
    ShadowPosition& sp = carShadow.add<ShadowPosition>();
    sp.vehicle = NodeRef(&car);
    sp.offset = {10, -20, 0};
    rt::Node& crate = w.page->addChild("Crate");
    crate.setPosition({500, 700, 0});
    rt::Node& crateShadow = w.page->addChild("CrateShadow");
    crateShadow.setPosition({0, 100, 0});
    crateShadow.add<CraneShadow>().cratePos = NodeRef(&crate);
    w.load();
    w.h.runtime.frame();
    w.h.runtime.frame();

    car.setPosition({450, 320, 0});
    car.setLocalEuler({0, 0, 15});
    crate.setPosition({650, 500, 0});
    // Exactly one frame follows the moves, so a shadow that lags a frame behind its target fails
    // the checks below.
    w.h.runtime.frame();
    // The offset is added unturned although the car now stands at 15 degrees: 450 + 10 = 460 and
    // 320 - 20 = 300. Turned with the car, it would give about 464.8 and 303.3.
    EXPECT_NEAR(carShadow.position().x, 460, 0.01f);
    EXPECT_NEAR(carShadow.position().y, 300, 0.01f);
    EXPECT_NEAR(carShadow.localEuler().z, 15, 0.01f);
    EXPECT_NEAR(crateShadow.position().x, 650, 0.01f);
    EXPECT_NEAR(crateShadow.position().y, 100, 0.01f) << "the shadow stays on the ground";
}

} // namespace
