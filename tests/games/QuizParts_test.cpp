// The small components of the quiz game scenes, each on a headless node.

#include <gtest/gtest.h>

#include <algorithm>

#include "games/quiz/QuizParts.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Slider.h"
#include "tests/support/SceneHarness.h"

namespace {

// Puts the small components into one scene, runs it, then checks what each has done.
TEST(QuizParts, SceneHelpersDoTheirOneJob) {
    rt::random::seedForTests(9);
    test::SceneHarness h;
    rt::Scene& scene = h.addScene("Act1");
    rt::Node& root = scene.addRoot("Root");
    rt::Node& opaque = root.addChild("Opaque");
    auto& opaqueImage = opaque.add<rt::Image>();
    opaque.add<Threshold>();
    rt::Node& soft = root.addChild("Soft");
    auto& softImage = soft.add<rt::Image>();
    soft.add<AlphaThrBtn>().AlphaThreshold = 0.3f;
    rt::Node& bar = root.addChild("Bar");
    // The bar starts hidden so that activating it later is a real opening of the panel.
    bar.setActive(false);
    auto& scroll = bar.add<rt::Scrollbar>();
    bar.add<QuizScrollbar>();
    auto& values = root.addChild("Random").add<RandomValues>();
    rt::Node& ball = root.addChild("Ball");
    ball.setLocalPosition({100, 40, 0});
    rt::Node& shadow = root.addChild("Shadow");
    shadow.setLocalPosition({0, -30, 0});
    shadow.add<CannonBallShadow>().cannonBall = &ball;
    h.runtime.frame();
    h.runtime.frame();

    EXPECT_EQ(opaqueImage.alphaHitTestMinimumThreshold, 1);
    EXPECT_FLOAT_EQ(softImage.alphaHitTestMinimumThreshold, 0.3f);
    // Sorting a copy shows that each of 0 to 4 occurs once without fixing the order the seed gave.
    std::vector<int> order = values.RandomNumList;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4})) << "a permutation of 0 to maxNumbers - 1";
    EXPECT_TRUE(values.uniqueNumbers.empty());
    // The ball stands at x 100 and the shadow comes to 84, 16 to its left; its own y of -30 is
    // kept though the ball is at 40.
    EXPECT_FLOAT_EQ(shadow.position().x, 84);
    EXPECT_FLOAT_EQ(shadow.position().y, -30) << "only x follows";

    // A low value, set while the bar is hidden, gives the opening something to reset.
    scroll.setValue(0.2f);
    bar.setActive(true);
    EXPECT_FLOAT_EQ(scroll.value, 1) << "the panel opens at its top";
    h.runtime.shutdown();
}

} // namespace
