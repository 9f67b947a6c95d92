/*
 * Runs fades on a headless runtime with a virtual clock and checks how long they last, whether the
 * layer stops clicks, and when it is destroyed. Each test builds a Faded, which makes the layer
 * from its template and runs one frame. A fade is a routine: it is handed to startRoutine and then
 * moves on as frames are run, with isFading telling when it has ended.
 */
#include <gtest/gtest.h>

#include "content/fader/FaderCanvas.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/ui/Button.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {
// The member order matters: the runtime comes first, then the template, then the layer made from
// it. The scene side owns the layer, so layer and fader dangle once a fade has destroyed it.
struct Faded {
    test::UiHarness h;
    std::unique_ptr<Node> tmpl = [] {
        registerFaderComponents();
        return makeFaderCanvasTemplate();
    }();
    Node& layer;
    FaderCanvas& fader;
    Faded() : layer(instantiate(*tmpl)), fader(*layer.get<FaderCanvas>()) { h.runtime.frame(); }
    // Frames until the fade ends, as seconds of the virtual clock.
    double run(Routine r) {
        double start = h.runtime.clock().time();
        fader.startRoutine(std::move(r));
        h.runtime.runUntil([&] { return !fader.isFading; }, 5);
        return h.runtime.clock().time() - start;
    }
};
} // namespace

// Going from 0 to 1 and from 0.5 to 1 must both take one second, so the speed follows from the
// distance. The tolerance is two frames at 60 a second.
TEST(FaderCanvas, AFadeLastsItsDurationWhateverOpacityItStartsFrom) {
    Faded f;
    f.fader.fadeDuration = 1;
    double whole = f.run(f.fader.Fade(1));
    EXPECT_FLOAT_EQ(f.fader.group()->alpha, 1);
    f.fader.group()->alpha = 0.5f;
    double half = f.run(f.fader.Fade(1));
    EXPECT_NEAR(whole, 1.0, 2.0 / 60);
    EXPECT_NEAR(half, 1.0, 2.0 / 60) << "half the way at half the speed";
    f.fader.fadeDuration = 0.25f;
    EXPECT_NEAR(f.run(f.fader.Fade(0)), 0.25, 2.0 / 60);
}

// The same click is tried before, during and after a fade, so the count goes 1, 1, 2.
TEST(FaderCanvas, InputIsBlockedWhileFadingAndPassesAfterwards) {
    Faded f;
    int clicks = 0;
    Node& b = f.h.box(f.h.canvas, "Lesson", {0, 0}, {300, 100});
    b.add<Button>().onClick.add([&] { ++clicks; });
    f.h.runtime.frame();
    f.h.pointer.click(b);
    EXPECT_EQ(clicks, 1) << "a transparent, idle layer lets clicks through";
    f.fader.startRoutine(f.fader.Fade(1));
    f.h.runtime.runFrames(10);
    ASSERT_TRUE(f.fader.isFading);
    f.h.pointer.click(b);
    EXPECT_EQ(clicks, 1);
    f.h.runtime.runUntil([&] { return !f.fader.isFading; }, 3);
    f.fader.group()->alpha = 0; // uncovered again by hand
    f.h.pointer.click(b);
    EXPECT_EQ(clicks, 2);
}

TEST(FaderCanvas, FadeInAndFadeOutDestroyTheLayerWhenDoneAndSurviveItsEarlyEnd) {
    Faded f;
    // Unlike the plain reference in Faded, a Ref can be asked whether its node still exists.
    Ref<Node> layer = &f.layer;
    f.fader.startRoutine(f.fader.FadeOut());
    f.h.runtime.runFor(0.5);
    // Half opacity after 0.5 seconds means a fade of one second, so by 1.1 seconds the layer must
    // be gone.
    EXPECT_NEAR(f.fader.group()->alpha, 0.5f, 0.05f);
    f.h.runtime.runFor(0.6);
    EXPECT_FALSE(layer);

    Node& second = instantiate(*f.tmpl);
    Ref<Node> again = &second;
    auto& fader = *second.get<FaderCanvas>();
    fader.startRoutine(fader.FadeIn());
    f.h.runtime.runFor(0.3);
    second.destroy(); // a screen switch takes the layer away mid-fade
    // Runs on well past the destruction, so a routine still working on the lost layer would show
    // here.
    f.h.runtime.runFor(1.0);
    EXPECT_FALSE(again);
}
