// The activity frame: check and restart cycles, the score strip and the pager, across two scenes.

#include <gtest/gtest.h>

#include "runtime/ui/CanvasGroup.h"
#include "tests/frame/FrameWorld.h"

using namespace frametest;

// The score is written straight into the data, with no check, so the late strip can learn of it
// only by asking. The world's panel now points at that late strip, which is the one score() reads.
TEST(ActivityFrame, TheStripShowsTheScoreTheEngineHadPublishedBeforeItAppeared) {
    FrameWorld w(1);
    w.engine->activityData->score = 2;
    // A strip that appears later (a second template load) asks and is answered at once.
    w.h.runtime.loadScene(w.templates(), rt::LoadMode::Add);
    w.h.runtime.frame();
    EXPECT_EQ(w.score(), "2/5");
    // The scene loaded last has the highest index, so this finds the new strip and not the first.
    ControlPanel* late = w.h.runtime.scene(w.h.runtime.sceneCount() - 1)->findComponent<ControlPanel>();
    EXPECT_EQ(late->scoreText->getText(), "2/5");
    EXPECT_TRUE(late->checkButton->isInteractable());
    // A finished activity opened again: the late strip does not offer Check.
    w.check(5);
    w.h.runtime.loadScene(w.templates(), rt::LoadMode::Add);
    w.h.runtime.frame();
    late = w.h.runtime.scene(w.h.runtime.sceneCount() - 1)->findComponent<ControlPanel>();
    EXPECT_EQ(late->scoreText->getText(), "5/5");
    EXPECT_FALSE(late->checkButton->isInteractable());
    // With three strips loaded the engine must hold the same button that a search of the whole
    // runtime gives.
    EXPECT_EQ(w.engine->checkButton(), w.h.runtime.findComponent<ControlPanel>()->checkButton.get());
}

// 5 of 5 is full marks. The recorder starts after the setup, so the lists below hold just what
// this one check published: one enabling of the next activity and one sound.
TEST(ActivityFrame, FullMarksCompleteTheActivityAndDisableCheck) {
    FrameWorld w(1);
    EXPECT_EQ(w.score(), "0/5");
    Recorder r;
    w.check(5);
    const ActivityData& a = *w.engine->activityData;
    EXPECT_EQ(a.attempts, 1);
    EXPECT_TRUE(a.isChecked);
    EXPECT_TRUE(a.isCompleted);
    EXPECT_EQ(w.score(), "5/5");
    EXPECT_FALSE(w.panel->checkButton->isInteractable());
    EXPECT_EQ(r.nextEnabled, std::vector<bool>{true});
    EXPECT_EQ(r.sounds, 1);
}

// 3 of 5 does not complete the activity. The second check brings the same score and must still
// count, giving two attempts.
TEST(ActivityFrame, PartMarksLeaveCheckOpenAndEachCheckCountsAnAttempt) {
    FrameWorld w(1);
    w.check(3);
    EXPECT_EQ(w.score(), "3/5");
    EXPECT_FALSE(w.engine->activityData->isCompleted);
    EXPECT_TRUE(w.panel->checkButton->isInteractable());
    w.check(3);
    EXPECT_EQ(w.engine->activityData->attempts, 2);
}

// The check colours the knobs and the pager is moved to the second page, so the restart has
// something to undo in both. The recorder is made after the check, so the single false comes from
// the restart.
TEST(ActivityFrame, RestartClearsTheJudgementAndResetsThePager) {
    FrameWorld w(3);
    w.check(5, {0, 2});
    w.pager->OnClickNext();
    ASSERT_EQ(w.visiblePage(), 1);
    Recorder r;
    w.restart();
    const ActivityData& a = *w.engine->activityData;
    EXPECT_EQ(w.engine->restarts, 1);
    EXPECT_EQ(a.score, 0);
    EXPECT_FALSE(a.isChecked);
    EXPECT_FALSE(a.isCompleted);
    EXPECT_EQ(w.score(), "0/5");
    EXPECT_TRUE(w.panel->checkButton->isInteractable());
    EXPECT_EQ(r.nextEnabled, std::vector<bool>{false});
    EXPECT_EQ(w.visiblePage(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.knobColour(i), kNeutral) << i;
}

// Page index 1 is marked in the first check and not in the second. If its marker were left on the
// page, the knob would wrongly stay green the second time.
TEST(ActivityFrame, KnobsTurnGreenForMarkedPagesAndTheMarkerIsConsumed) {
    FrameWorld w(3);
    w.check(3, {1});
    EXPECT_EQ(w.knobColour(0), SwitchPanel::kWrong);
    EXPECT_EQ(w.knobColour(1), SwitchPanel::kCorrect);
    EXPECT_EQ(w.knobColour(2), SwitchPanel::kWrong);
    EXPECT_EQ(w.engine->ActivityObjects[1]->get<CorrectKnob>(), nullptr);
    w.check(3);
    EXPECT_EQ(w.knobColour(1), SwitchPanel::kWrong);
}

// A waiting request must leave everything untouched, and then run with all its effects together:
// score, attempts, knobs and the next-activity event. The check is tried first and then the
// restart.
TEST(ActivityFrame, ChecksAndRestartsAskedForWhileTheBoardMovesWaitAndThenRunWholeWithTheirKnobs) {
    FrameWorld w(2);
    Recorder r;
    const ActivityData& a = *w.engine->activityData;
    w.engine->moving = true;
    w.check(5, {0});
    w.check(5, {0}); // pressed twice while waiting: one check
    // Frames pass while the board still moves, which shows that time alone does not release the
    // check.
    w.h.runtime.runFrames(3);
    EXPECT_EQ(a.attempts, 0);
    EXPECT_EQ(w.score(), "0/5");
    EXPECT_EQ(w.knobColour(0), kNeutral);
    EXPECT_TRUE(r.nextEnabled.empty());
    w.engine->moving = false;
    w.h.runtime.runFrames(3);
    // Two clicks were waiting, yet there is one attempt, and below one event.
    EXPECT_EQ(a.attempts, 1);
    EXPECT_EQ(w.score(), "5/5");
    EXPECT_EQ(w.knobColour(0), SwitchPanel::kCorrect);
    EXPECT_EQ(w.knobColour(1), SwitchPanel::kWrong);
    EXPECT_EQ(r.nextEnabled, std::vector<bool>{true});

    w.engine->moving = true;
    w.restart();
    w.h.runtime.runFrames(3);
    // Neither the engine nor the strip nor the knobs may have reacted yet; a pager that reset by
    // itself would no longer match the board.
    EXPECT_EQ(w.engine->restarts, 0);
    EXPECT_TRUE(a.isChecked);
    EXPECT_EQ(w.score(), "5/5");
    EXPECT_EQ(w.knobColour(0), SwitchPanel::kCorrect) << "the knobs were reset without the board";
    w.engine->moving = false;
    w.h.runtime.runFrames(3);
    EXPECT_EQ(w.engine->restarts, 1);
    EXPECT_FALSE(a.isChecked);
    EXPECT_EQ(w.score(), "0/5");
    EXPECT_EQ(w.knobColour(0), kNeutral);
}

// The capture comes first because the message is logged while the world is being built. The "0/0"
// is the text the strip was made with, so nothing has overwritten it.
TEST(ActivityFrame, TotalOfZeroStopsThePublishing) {
    rt::LogCapture log;
    FrameWorld w(1, 0);
    EXPECT_TRUE(log.contains("totalScore NOT initialized !!"));
    EXPECT_EQ(w.score(), "0/0");
}

// Knob numbers count from 1, so the knob at index 2 shows "3". Clicking it jumps from the first
// page to the last, where the two arrows change roles: back is open and forward is closed.
TEST(SwitchPanel, KnobsAreNumberedAndTheVisiblePageIsHighlighted) {
    FrameWorld w(3);
    ASSERT_EQ(w.pager->Knobs.size(), 3u);
    EXPECT_EQ(w.pager->Knobs[2]->child(1)->findInChildren<rt::Text>()->getText(), "3");
    EXPECT_EQ(w.visiblePage(), 0);
    EXPECT_FALSE(w.pager->previousButton->isInteractable());
    EXPECT_TRUE(w.pager->nextButton->isInteractable());
    w.knobButton(2)->click();
    EXPECT_EQ(w.visiblePage(), 2);
    EXPECT_EQ(w.engine->Switch.currentItem.get(), w.engine->ActivityObjects[2].get());
    EXPECT_EQ(w.highlight(2), 1.0f);
    EXPECT_EQ(w.highlight(0), 0.0f);
    EXPECT_TRUE(w.pager->previousButton->isInteractable());
    EXPECT_FALSE(w.pager->nextButton->isInteractable());
    // The page grows back to its own scale.
    w.h.runtime.runFor(1.0);
    EXPECT_EQ(w.engine->ActivityObjects[2]->localScale().x, 1.0f);
}

// Two pages serve as the contrast, where the pager must be visible.
TEST(SwitchPanel, OnePageOrNoneHidesThePagerAndLeavesBothArrowsUnclickable) {
    for (int pages : {1, 0, 2}) {
        FrameWorld w(pages);
        auto* group = w.pager->node().get<rt::CanvasGroup>();
        // A pager without a CanvasGroup counts as shown; hiding means a group that is transparent
        // or lets clicks through. The component itself stays in the scene.
        bool shown = !group || (group->alpha == 1 && group->blocksRaycasts);
        EXPECT_EQ(shown, pages > 1) << pages;
        if (pages > 1) continue;
        EXPECT_FALSE(w.pager->previousButton->isInteractable()) << pages;
        EXPECT_FALSE(w.pager->nextButton->isInteractable()) << pages;
        EXPECT_NE(w.h.runtime.findComponent<SwitchPanel>(), nullptr) << "an engine must still find it";
    }
}

// The first page is already visible, so its knob may send neither a sound nor a switch event.
TEST(SwitchPanel, ClickingTheVisiblePagesKnobDoesNothing) {
    FrameWorld w(2);
    Recorder r;
    w.knobButton(0)->click();
    EXPECT_EQ(r.sounds, 0);
    EXPECT_EQ(r.switches, 0);
    EXPECT_EQ(w.visiblePage(), 0);
}
