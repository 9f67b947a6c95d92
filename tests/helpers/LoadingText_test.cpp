/*
 * Runs the loading label through simulated time and checks that setting the alpha of an image
 * leaves its colour alone. The label is sampled after each stretch of time, and the whole series
 * is compared at the end.
 */
#include <gtest/gtest.h>

#include "core/helpers/ExtensionManager.h"
#include "core/helpers/LoadingText.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/support/SceneHarness.h"

TEST(LoadingText, ShowsZeroToThreeDotsHalfASecondApartAndRepeats) {
    test::SceneHarness h;
    auto node = std::make_unique<rt::Node>("Label");
    auto& label = node->add<rt::Text>();
    label.setText("Loading");
    auto& loading = node->add<LoadingText>();
    loading.numberOfDots = 3;
    loading.startDelay = 1.0f;
    h.root().adoptRoot(std::move(node));
    h.runtime.frame();
    EXPECT_EQ(label.getText(), "") << "cleared until the delay passes";
    std::vector<std::string> seen;
    for (int step = 0; step < 10; ++step) {
        // The first step spans the whole startDelay of 1.0 and ends on the bare text. Each later
        // step covers one dot, so samples 0 to 3 show zero to three dots and sample 4 starts over.
        h.runtime.runFor(step == 0 ? 1.0 : 0.5);
        seen.push_back(label.getText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading.", "Loading..", "Loading...", "Loading",
                                              "Loading.", "Loading..", "Loading...", "Loading", "Loading."}));
}

TEST(ExtensionManager, SetAlphaKeepsTheColour) {
    test::SceneHarness h;
    auto& n = h.root().addRoot("Tile");
    auto& image = n.add<rt::Image>();
    image.color = rt::Color::bytes(248, 42, 39);
    ExtensionManager::SetAlpha(n, 0.25f);
    EXPECT_EQ(image.color.r, rt::Color::bytes(248, 42, 39).r);
    EXPECT_EQ(image.color.a, 0.25f);
    auto& bare = h.root().addRoot("Bare");
    ExtensionManager::SetAlpha(bare, 0.5f); // no image: nothing happens
}
