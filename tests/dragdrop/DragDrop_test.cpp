// The one-item-a-target engine and its variants on a headless board, dragged with the real pointer.

#include <gtest/gtest.h>

#include "core/storage/Storage.h"
#include "tests/dragdrop/Board.h"
#include "tests/support/TempDir.h"

using test::Board;
using test::Kind;

namespace {

// Each test gets its own database file, so a second board inside a test can find the record of the
// first, while tests do not see one another's. The members are built before the constructor body
// runs, so dir is ready when the path is set.
class DragDropTest : public ::testing::Test {
protected:
    DragDropTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::IsolatedHome home;
    test::TempDir dir;
};

// Item i is right on panel i, which lets the tests below read a wrong drop straight from its two
// numbers.
Board threeOfThree(Kind kind = Kind::Panels) {
    return Board(kind, {{1}, {2}, {3}}, {{"one", 1}, {"two", 2}, {"three", 3}});
}

// The cases share one database, yet each counts on a board that starts with its items in the pool.
// Panel 1 is of the group "nouns", so "three" of "verbs" is refused there. "two" has no group and
// may land on panel 1, as it does in the swap, and panel 2 without a group takes "three".
TEST_F(DragDropTest, DropsPlaceSwapAndRefuseAsATargetShould) {
    struct Step {
        // Both count from 1; target 0 means a drop away from the panels.
        int item, target;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> where; // of items 1..3 afterwards
    } cases[] = {
        {"onto an empty panel", {{1, 2}}, {"Panel2", "Pool", "Pool"}},
        {"from the pool onto a taken panel: the occupant goes home",
         {{1, 2}, {3, 2}},
         {"Pool", "Pool", "Panel2"}},
        {"from a panel onto a taken panel: the two swap",
         {{1, 1}, {2, 2}, {1, 2}},
         {"Panel2", "Panel1", "Pool"}},
        {"from a panel to nowhere: to the pool, not back", {{2, 3}, {2, 0}}, {"Pool", "Pool", "Pool"}},
        {"onto a panel of another group: refused", {{3, 1}}, {"Pool", "Pool", "Pool"}},
        {"the same item dropped twice", {{1, 3}, {1, 3}}, {"Panel3", "Pool", "Pool"}},
    };
    for (const Case& c : cases) {
        Board b(Kind::Panels, {{1, "nouns"}, {2}, {3}},
                {{"one", 1, "nouns"}, {"two", 2}, {"three", 3, "verbs"}});
        for (const Step& s : c.steps)
            b.drop(s.item, s.target);
        for (int i = 1; i <= 3; ++i) {
            // Items count from 1 and the expected places from 0, hence i - 1.
            EXPECT_EQ(b.where(i), c.where[size_t(i - 1)]) << c.what << ", item " << i;
            EXPECT_TRUE(b.item(i).get<Drag>()->blocking()) << c.what << ": every item can be taken again";
        }
    }
}

// After the four drops "one" is on panel 1, "three" on panel 2 and "two" on panel 3, so one of
// three is right. The test follows that board through the shaking, a second check that has to
// wait, and the state at rest.
TEST_F(DragDropTest, CheckFreezesRightTargetsAndShakesWrongItemsBackToThePool) {
    Board b = threeOfThree();
    b.drop(1, 1);
    b.drop(2, 2);
    b.drop(3, 2); // "three" takes panel 2 and "two" goes home
    b.drop(2, 3); // wrong
    b.check();
    EXPECT_EQ(b.score(), 1);
    // The wrong item shakes on its panel first; meanwhile nothing can be grabbed and a check waits.
    EXPECT_EQ(b.where(2), "Panel3");
    // One effect for each wrong item, "two" and "three"; the right one starts none.
    EXPECT_EQ(b.engine->effectsRunning(), 2);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(b.item(i).get<Drag>()->blocking());
    // Dispatched straight on the bus, without a button, so that the event can be read afterwards:
    // the engine marks it postponed while the effects run.
    CheckEvent again;
    EventManager::Instance().Dispatch(again);
    EXPECT_TRUE(again.postponed);
    b.settle();
    EXPECT_EQ(b.where(1), "Panel1");
    EXPECT_EQ(b.where(2), "Pool");
    EXPECT_EQ(b.where(3), "Pool");
    EXPECT_EQ(b.colour(b.target(1)), test::kRight);
    EXPECT_EQ(b.colour(b.target(2)), test::kPanel);
    EXPECT_FALSE(b.open(1));
    EXPECT_TRUE(b.open(2) && b.open(3));
    // The right item stays locked after the effects end, while the two sent home can be taken
    // again.
    EXPECT_FALSE(b.item(1).get<Drag>()->blocking());
    EXPECT_TRUE(b.item(2).get<Drag>()->blocking() && b.item(3).get<Drag>()->blocking());
    EXPECT_EQ(b.score(), 1); // the postponed check, carried out once the board rested

    // A frozen item stays on its target however it is dragged.
    b.drop(1, 0);
    EXPECT_EQ(b.where(1), "Panel1");

    // The record has an entry for each item, in item order, holding the name of the place it lies
    // in. It is read after the postponed check, so the items sent home count as not correct.
    ASSERT_EQ(b.engine->Save.sentences.size(), 3u);
    EXPECT_EQ(b.engine->Save.sentences[0].stringText, "Panel1");
    EXPECT_TRUE(b.engine->Save.sentences[0].isCorrect);
    EXPECT_FALSE(b.engine->Save.sentences[1].isCorrect);
}

// The first check tests the bookkeeping of repeated swaps, the second a full score, and the third
// leaves a part result for the next board to restore.
TEST_F(DragDropTest, TwoOfThreeRightScoreTwoAndAreFoundInTheirPanelsAfterLeaving) {
    {
        Board b = threeOfThree();
        b.drop(1, 1);
        b.drop(2, 2);
        b.drop(3, 3);
        b.drop(2, 3); // swaps: "two" on panel 3, "three" on panel 2
        b.drop(3, 1); // onto a taken panel from another panel: "one" goes to panel 2
        b.drop(1, 1); // "one" back: "three" goes to panel 2 again
        // The swaps leave "one" on panel 1, "three" on panel 2 and "two" on panel 3, so the score
        // is 1. Had a swap lost track of an occupant, this count or the drops after it would go
        // wrong.
        b.check();
        b.settle();
        EXPECT_EQ(b.score(), 1);
        // The check sent the two wrong items back to the pool and left "one" frozen, so two drops
        // complete the board.
        b.drop(2, 2);
        b.drop(3, 3);
        b.check();
        b.settle();
        EXPECT_EQ(b.score(), 3);
        // Restart frees the frozen items; without it the next drops could not move them. "three"
        // is then left in the pool on purpose, for a score of 2.
        b.restart();
        b.drop(1, 1);
        b.drop(2, 2);
        b.check();
        b.settle();
        EXPECT_EQ(b.score(), 2);
    }
    // The first board is gone by now, so places, score, colours and closed panels can come only
    // from the stored record.
    Board again = threeOfThree();
    EXPECT_EQ(again.where(1), "Panel1");
    EXPECT_EQ(again.where(2), "Panel2");
    EXPECT_EQ(again.where(3), "Pool");
    EXPECT_EQ(again.score(), 2);
    EXPECT_FALSE(again.open(1) || again.open(2));
    EXPECT_TRUE(again.open(3));
    EXPECT_EQ(again.colour(again.target(2)), test::kRight);
    // The restored items still count: placing the one missing item is enough for 3.
    again.drop(3, 3);
    again.check();
    EXPECT_EQ(again.score(), 3);
}

// The record is made by a board of two items and read by one of three. What it still describes
// must be restored, and the item it knows nothing of must stay usable.
TEST_F(DragDropTest, ARecordThatNoLongerFitsTheBoardLeavesTheItemsItMissesInThePool) {
    {
        Board b(Kind::Panels, {{1}, {2}}, {{"one", 1}, {"two", 2}});
        b.drop(1, 1);
        b.drop(2, 2);
        b.check();
    }
    // The content changed: a third item, and the second panel renamed.
    rt::LogCapture log;
    // The log capture has to exist before this board is built, because the complaint about the
    // record is expected as soon as the constructor is done.
    Board b = threeOfThree();
    EXPECT_TRUE(log.contains("holds 2 items for 3")) << log.text();
    EXPECT_EQ(b.where(1), "Panel1");
    EXPECT_EQ(b.where(2), "Panel2");
    EXPECT_EQ(b.where(3), "Pool");
    EXPECT_TRUE(b.item(3).get<Drag>()->blocking());
    EXPECT_EQ(b.score(), 2);
}

// Panel 1 has its third field set and panel 2 has not, so a right "apple" turns into "Apple" while
// "pear" keeps its text. Restart has to bring back the first spelling.
TEST_F(DragDropTest, RestartSendsEverythingHomeAndUndoesTheCapital) {
    Board b(Kind::Panels, {{1, "", true}, {2}}, {{"apple", 1}, {"pear", 2}}, true);
    b.drop(1, 1);
    b.drop(2, 2);
    b.check();
    EXPECT_EQ(b.text(1), "Apple");
    EXPECT_EQ(b.text(2), "pear");
    b.restart();
    b.settle();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(b.where(i), "Pool");
        EXPECT_TRUE(b.open(i));
        EXPECT_EQ(b.colour(b.target(i)), test::kPanel);
        EXPECT_TRUE(b.item(i).get<Drag>()->blocking());
        EXPECT_FALSE(b.item(i).get<Drag>()->correct);
    }
    EXPECT_EQ(b.text(1), "apple");
    EXPECT_EQ(b.score(), 0);
    // Restart changes the record as well: it now names the pool, not the panels that were right
    // before.
    ASSERT_EQ(b.engine->Save.sentences.size(), 2u);
    EXPECT_EQ(b.engine->Save.sentences[0].stringText, "Pool");
}

// Every variant plays the same board: "two" is right on panel 2, "three" is wrong on panel 1 and
// "one" stays in the pool. This gives a score of 1 and one right and one wrong example to compare.
TEST_F(DragDropTest, VariantsShowARightAnswerTheirOwnWayAndUndoItOnRestart) {
    for (Kind kind : {Kind::Change, Kind::SunMoon, Kind::Bees}) {
        Board b = threeOfThree(kind);
        // The sprites are empty; the test tells them apart by their paths.
        rt::Asset<rt::Sprite> grey{"grey", std::make_shared<rt::Sprite>()};
        rt::Asset<rt::Sprite> gold{"gold", std::make_shared<rt::Sprite>()};
        // The cast holds because the board was built with this kind. The sprites are given before
        // the first drop, so they are in place when the check needs them.
        if (kind == Kind::Bees) {
            auto* bees = static_cast<DragDropBees*>(b.engine);
            bees->colorSprites = {gold, gold, gold};
            bees->graySprite = grey;
        }
        b.drop(2, 2);
        b.drop(3, 1);
        b.check();
        b.settle();
        EXPECT_EQ(b.score(), 1) << int(kind);
        // The reference is used again after the restart, which moves the item to the pool but
        // keeps the same node.
        rt::Node& right = b.item(2);
        switch (kind) {
        case Kind::Change:
            EXPECT_EQ(b.colour(right), static_cast<DragDropChange*>(b.engine)->correctDragColor);
            EXPECT_EQ(b.colour(b.item(3)), rt::Color::white());
            break;
        case Kind::SunMoon: {
            auto* sm = static_cast<DragDropSunMoon*>(b.engine);
            // dropTexts counts from 0, so entry 1 belongs to panel 2 with the right item, and
            // entry 0 to panel 1, whose text must stay black after a wrong answer.
            EXPECT_EQ(sm->dropTexts[1]->color, sm->textCorrectColor);
            EXPECT_EQ(sm->dropTexts[0]->color, rt::Color::black());
            break;
        }
        // Only the bees are left for this branch.
        default:
            EXPECT_EQ(right.get<rt::Image>()->sprite.path, "gold");
            EXPECT_EQ(b.colour(b.target(2)), test::kPanel); // the item shows it, not the target
            break;
        }
        b.restart();
        b.settle();
        EXPECT_EQ(b.where(2), "Pool") << int(kind);
        if (kind == Kind::Change) {
            EXPECT_EQ(b.colour(right), b.engine->startingDragColor);
        }
        if (kind == Kind::SunMoon) {
            auto* sm = static_cast<DragDropSunMoon*>(b.engine);
            EXPECT_EQ(sm->dropTexts[1]->color, sm->textInitColor);
        }
        if (kind == Kind::Bees) {
            EXPECT_EQ(right.get<rt::Image>()->sprite.path, "grey");
        }
    }
}

// The pointer is driven by hand, as a drop through the board would also release it. Here the drag
// is still open when the component is disabled, so the way home must come from the disabling and
// not from a release.
TEST_F(DragDropTest, LeavingInTheMiddleOfADragPutsTheItemBackInItsPool) {
    Board b = threeOfThree();
    b.h.pointer.press(rt::screenCenterOf(b.item(1)));
    b.h.pointer.moveTo(rt::screenCenterOf(b.target(2)));
    b.h.runtime.frame();
    ASSERT_TRUE(b.item(1).get<Drag>()->dragging());
    b.item(1).get<Drag>()->setEnabled(false);
    b.h.runtime.frame();
    EXPECT_EQ(b.where(1), "Pool");
    EXPECT_TRUE(b.item(1).get<Drag>()->blocking());
}

// Keeps the clips sent over the event bus, in order. The bus stores the recorder's address, so the
// destructor must remove it or a later event would reach a dead object. The pointers do not own
// the clips; the test has to keep them alive.
struct SoundRecorder {
    std::vector<rt::AudioClip*> clips;
    SoundRecorder() {
        EventManager::Instance().AddListener<SoundClipEvent, SoundRecorder>(this, &SoundRecorder::on);
    }
    ~SoundRecorder() {
        EventManager::Instance().RemoveListener<SoundClipEvent, SoundRecorder>(this, &SoundRecorder::on);
    }
    void on(SoundClipEvent& e) { clips.push_back(e.audioClip.get()); }
};

// Item 1 is right on panel 1, so the check freezes it and the second drag must not begin. The last
// count spans the check as well, so that check may not send a clip either.
TEST_F(DragDropTest, ADragBeginsWithTheItemsClickAndAFrozenItemMakesNoSound) {
    Board b = threeOfThree();
    auto clip = rt::AudioClip::silent("click", 0.1);
    for (int i = 1; i <= 3; ++i)
        b.item(i).get<Drag>()->clickSound = {"click", clip};
    // Listening starts after the board is built, so sounds sent during its setup would not be
    // counted.
    SoundRecorder sounds;
    b.drop(1, 1);
    ASSERT_EQ(sounds.clips.size(), 1u);
    EXPECT_EQ(sounds.clips[0], clip.get());
    b.check();
    b.settle();
    b.drop(1, 2); // frozen on its panel
    EXPECT_EQ(sounds.clips.size(), 1u);
}

} // namespace
