/*
 * Checks the easing functions directly, then runs tweens on scene nodes by advancing the runtime
 * of a SceneHarness and reading back transforms, callback counts and the number of live tweens.
 * Tests that need a scene build their own harness, so no tween carries over from one test to the
 * next. Final values are read after running slightly longer than the duration, so that the last
 * frame has landed on the target.
 */
#include <gtest/gtest.h>

#include "runtime/scene/Tween.h"
#include "tests/support/SceneHarness.h"

TEST(Tween, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by integer value, so it relies on Linear being first and Spring last; an ease
    // added after Spring would not be covered.
    for (int e = int(rt::Ease::Linear); e <= int(rt::Ease::Spring); ++e) {
        EXPECT_NEAR(rt::applyEase(rt::Ease(e), 0), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(rt::applyEase(rt::Ease(e), 1), 1.0f, 1e-5f) << e;
    }
    // The usual formula 1 - 2^(-10t) gives about 0.969 at t = 0.5, where a linear ease would give
    // 0.5.
    EXPECT_GT(rt::applyEase(rt::Ease::OutExpo, 0.5f), 0.9f);
    EXPECT_EQ(rt::easeByName("easeOutBounce"), rt::Ease::OutBounce);
    EXPECT_EQ(rt::easeByName("spring"), rt::Ease::Spring);
    // An unknown name falls back to OutExpo instead of failing.
    EXPECT_EQ(rt::easeByName("nonsense"), rt::Ease::OutExpo);
}

TEST(Tween, AMoveReachesItsTargetAtItsDurationAndCompletesOnce) {
    test::SceneHarness h;
    auto& parent = h.root().addRoot("P");
    // N starts at its parent's world x of 100, so the move to 200 passes 150 at half time if it
    // runs linearly.
    parent.setLocalPosition({100, 0, 0});
    auto& n = parent.addChild("N");
    int completed = 0, started = 0;
    h.runtime.tweens().move(n, {200, 50, 0}, 0.5f).onStart([&] { ++started; }).onComplete([&] {
        ++completed;
    });
    EXPECT_EQ(h.runtime.tweens().count(), 1);
    EXPECT_TRUE(h.runtime.tweens().isTweening(&n));
    h.runtime.runFor(0.25);
    EXPECT_GT(n.position().x, 150.0f) << "exponential ease-out is ahead of linear";
    EXPECT_EQ(completed, 0);
    h.runtime.runFor(0.26);
    EXPECT_NEAR(n.position().x, 200, 1e-3f);
    EXPECT_NEAR(n.position().y, 50, 1e-3f);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(h.runtime.tweens().count(), 0);
}

TEST(Tween, MovesEndAtTheirTargetWhateverTheAnchors) {
    // A layout group leaves its children anchored at the top left; a move of such a child must still end
    // where it was asked to, in local and in world space.
    for (bool world : {false, true}) {
        test::SceneHarness h;
        auto& parent = h.root().addRoot("P");
        parent.setSize({800, 600});
        parent.setLocalPosition({100, 40, 0});
        auto& n = parent.addChild("N");
        // The world target (-50, 120) less the parent's (100, 40) is (-150, 80), so both rounds
        // expect the same local position.
        n.setAnchors({0, 1}, {0, 1});
        n.setSize({100, 50});
        if (world)
            h.runtime.tweens().move(n, {-50, 120, 0}, 0.5f);
        else
            h.runtime.tweens().moveLocal(n, {-150, 80, 0}, 0.5f);
        h.runtime.runFor(0.6);
        EXPECT_NEAR(n.localPosition().x, -150, 1e-3f) << (world ? "world" : "local");
        EXPECT_NEAR(n.localPosition().y, 80, 1e-3f) << (world ? "world" : "local");
    }
}

TEST(Tween, RotateInterpolatesTheGivenAnglesAndValueTweensWriteThroughTheirCallback) {
    test::SceneHarness h;
    auto& gem = h.root().addRoot("Gem");
    gem.setLocalEuler({0, 0, 350});
    // Linear, so half time is half way: y is 45, and z runs from 350 down to 0 through 175. The
    // short way round would show 355.
    h.runtime.tweens().rotate(gem, {0, 90, 0}, 0.3f).ease(rt::Ease::Linear);
    h.runtime.runFor(0.15);
    EXPECT_NEAR(gem.localEuler().y, 45, 1.0f);
    EXPECT_NEAR(gem.localEuler().z, 175, 2.0f) << "angles run as given, not the short way round";
    h.runtime.runFor(0.2);
    EXPECT_NEAR(gem.localEuler().y, 90, 1e-3f);

    float fill = 1;
    h.runtime.tweens().value(&gem, 1.0f, 0.0f, 0.2f, [&](float v) { fill = v; });
    rt::Color c;
    h.runtime.tweens().value(&gem, rt::Color::white(), rt::Color::bytes(248, 42, 39), 0.2f,
                             [&](rt::Color v) { c = v; });
    h.runtime.runFor(0.25);
    // Compared exactly: the last step has to write the end value itself, not an interpolation
    // close to it.
    EXPECT_EQ(fill, 0.0f);
    EXPECT_EQ(c, rt::Color::bytes(248, 42, 39));
}

TEST(Tween, PingPongRunsUntilStoppedAndStopByTargetLeavesOthers) {
    test::SceneHarness h;
    auto& a = h.root().addRoot("A");
    auto& b = h.root().addRoot("B");
    h.runtime.tweens().scale(a, {2, 2, 2}, 0.1f).pingPong().ease(rt::Ease::Linear);
    h.runtime.tweens().moveLocal(b, {10, 0, 0}, 5.0f);
    // 1.05 s is ten and a half legs of 0.1 s. Ten legs end back at scale 1, and half of the next
    // one up to 2 gives 1.5.
    h.runtime.runFor(1.05);
    EXPECT_TRUE(h.runtime.tweens().isTweening(&a));
    EXPECT_NEAR(a.localScale().x, 1.5f, 0.1f) << "eleventh leg, half way up";
    h.runtime.tweens().stop(&a);
    EXPECT_FALSE(h.runtime.tweens().isTweening(&a));
    EXPECT_TRUE(h.runtime.tweens().isTweening(&b));
    // The move of b lasts 5 s and is still running here, so a count of zero shows that stopAll
    // removed it.
    h.runtime.tweens().stopAll();
    EXPECT_EQ(h.runtime.tweens().count(), 0);
}

TEST(Tween, ATweenWhoseTargetIsDestroyedEndsQuietly) {
    test::SceneHarness h;
    auto& a = h.root().addRoot("A");
    bool completed = false;
    h.runtime.tweens().moveLocal(a, {10, 0, 0}, 1.0f).onComplete([&] { completed = true; });
    // One frame lets the tween begin, so the target disappears in the middle of its run.
    h.runtime.frame();
    a.destroy();
    h.runtime.runFor(2.0);
    EXPECT_EQ(h.runtime.tweens().count(), 0);
    EXPECT_FALSE(completed);
}

TEST(Tween, ACompletionMayStartTheNextTweenOfTheSameTarget) {
    test::SceneHarness h;
    auto& gem = h.root().addRoot("Gem");
    auto& tw = h.runtime.tweens();
    // The callback adds a tween for gem while the finished one is still being dealt with; removing
    // the old one must not take the new one with it.
    tw.scale(gem, {0.3f, 0.3f, 0.3f}, 0.3f).ease(rt::Ease::Spring).onComplete([&] {
        tw.scale(gem, rt::Vec3::one(), 0.3f).ease(rt::Ease::OutBounce);
    });
    h.runtime.runFor(0.31);
    EXPECT_TRUE(tw.isTweening(&gem));
    h.runtime.runFor(0.31);
    EXPECT_FALSE(tw.isTweening(&gem));
    EXPECT_NEAR(gem.localScale().x, 1.0f, 1e-4f);
}

TEST(Tween, ShakeReturnsToTheStartingPlace) {
    test::SceneHarness h;
    auto& n = h.root().addRoot("N");
    n.setLocalPosition({5, 5, 0});
    // The shake is along x only, so y has to stay at exactly 5 while x moves.
    h.runtime.tweens().shake(n, {1, 0, 0}, 20, 0.5f);
    h.runtime.runFor(0.1);
    EXPECT_NE(n.localPosition().x, 5.0f);
    EXPECT_EQ(n.localPosition().y, 5.0f);
    h.runtime.runFor(0.5);
    EXPECT_NEAR(n.localPosition().x, 5.0f, 1e-4f);
}
