// The match wheel on a headless board: a wheel of wings, bubbles shown one at a time, the pair template,
// the container, and the scene's context with the entry's record.

#include <gtest/gtest.h>

#include "activities/wheel/MatchWheel.h"
#include "core/events/EventManager.h"
#include "core/storage/Storage.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiComponents.h"
#include "tests/match/Settle.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace {

const rt::Color kPairedWing = rt::Color::bytes(200, 70, 60, 255);
const rt::Color kFreeWing = rt::Color::bytes(200, 70, 60, 0);
const rt::Color kRightPair = rt::Color::bytes(200, 255, 65, 255);

class WheelWorld {
public:
    /// `wings` wings with pair ids 1..wings around the wheel, and one bubble per wing with the same ids.
    explicit WheelWorld(int wings) {
        rt::setLogToStderr(false);
        rt::random::seedForTests(7);
        rt::registerUiComponents();
        registerWheelComponents();
        auto scene = std::make_unique<rt::Scene>("Act1");
        rt::Node& board = scene->addRoot("Canvas").addChild("Board");
        sd = &board.addChild("Context").add<SceneData>();
        sd->templateName.clear();
        engine = &board.add<MatchWheel>();
        auto prefab = std::make_unique<rt::Node>("Pair");
        prefab->add<PairWheel>();
        prefab->add<rt::Image>();
        engine->prefabPair = NodeRef(&scene->addTemplate(std::move(prefab)));
        wheelNode = &board.addChild("Wheel");
        wheelNode->setLocalPosition({-400, 0, 0});
        wheel = &wheelNode->add<Wheel>();
        wheel->words = wings;
        engine->wheel = NodeRef(wheelNode);
        for (int i = 0; i < wings; ++i) {
            rt::Node& wing = wheelNode->addChild("W" + std::to_string(i + 1));
            wing.setLocalPosition({200, float(i) * 10, 0});
            wing.setLocalEuler({0, 0, float(i) * 72});
            wing.add<rt::Image>().color = kFreeWing;
            wing.add<Wing>().pairId = i + 1;
        }
        for (int i = 0; i < wings; ++i) {
            rt::Node& bubble = board.addChild("B" + std::to_string(i + 1));
            bubble.setLocalPosition({300, 0, 0});
            bubble.add<rt::Image>();
            bubble.add<Bubble>().pairId = i + 1;
            engine->ActivityObjects.emplace_back(&bubble);
            bubbles.push_back(&bubble);
        }
        rt::Node& box = board.addChild("Container");
        box.setLocalPosition({600, 0, 0});
        box.add<PairContainer>();
        content = &box.addChild("Viewport").addChild("Content");
        engine->pairContainer = NodeRef(content);
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        sd->lessonID = "L6";
        sd->sceneID = "Act1";
        sd->activityData = std::make_shared<ActivityData>();
        h.runtime.frame();
        totalAtFirstFrame = sd->activityData->totalScore;
        settle();
    }
    ~WheelWorld() { h.runtime.shutdown(); }

    void settle() { matchtest::settle(h.runtime); }
    rt::Node* bubble(int id) const {
        for (rt::Node* n : allBubbles())
            if (n->get<Bubble>()->pairId == id) return n;
        return nullptr;
    }
    std::vector<rt::Node*> allBubbles() const { return bubbles; }
    /// The bubbles on the board that the learner sees (not those inside pairs).
    std::vector<int> shown() const {
        std::vector<int> ids;
        for (rt::Node* n : allBubbles())
            if (n->activeInHierarchy() && n->parent()->name() == "Board")
                ids.push_back(n->get<Bubble>()->pairId);
        return ids;
    }
    rt::Node* wing(int id) const { return wheel->Wings[size_t(id - 1)].get(); }
    void turn() {
        rt::PointerEventData e;
        wheel->onPointerDown(e);
    }
    /// Turns until wing `id` faces the learner.
    void face(int id) {
        while (engine->currentWing.get() != wing(id))
            turn();
        settle();
    }
    void press(rt::Node* n) {
        rt::PointerEventData e;
        n->get<Bubble>()->onPointerDown(e);
    }
    /// Presses the bubble on show, waits until the pair is in the container and the next bubble is out.
    void pairShown() {
        ASSERT_EQ(shown().size(), 1u);
        press(bubble(shown().front()));
        settle();
    }
    void pressPair(rt::Node* pair) {
        rt::PointerEventData e;
        pair->get<PairWheel>()->onPointerDown(e);
    }
    void check() { EventManager::Instance().Dispatch(CheckEvent{}); }
    void restart() { EventManager::Instance().Dispatch(RestartEvent{}); }

    test::SceneHarness h;
    SceneData* sd = nullptr;
    MatchWheel* engine = nullptr;
    rt::Node* wheelNode = nullptr;
    Wheel* wheel = nullptr;
    rt::Node* content = nullptr;
    std::vector<rt::Node*> bubbles;
    int totalAtFirstFrame = 0;
};

class MatchWheelTest : public ::testing::Test {
protected:
    MatchWheelTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::IsolatedHome home;
    test::TempDir dir;
};

void expectOnWheel(WheelWorld& w, int id) {
    rt::Node* n = w.wing(id);
    Wing* wing = n->get<Wing>();
    EXPECT_EQ(n->parent(), w.wheelNode) << id;
    EXPECT_FALSE(wing->paired) << id;
    EXPECT_NEAR(n->localPosition().x, wing->startPosition.x, 0.01f) << id;
    EXPECT_NEAR(n->localPosition().y, wing->startPosition.y, 0.01f) << id;
    EXPECT_NEAR(n->localEuler().z, wing->startRotation.z, 0.01f) << id;
    EXPECT_NEAR(n->localScale().x, 1, 0.01f) << id;
    EXPECT_EQ(n->get<rt::Image>()->color, kFreeWing) << id;
}

TEST_F(MatchWheelTest, EachPressTurnsTheWheelOneWingAndPastTheLastWingTheFirstFacesAgain) {
    WheelWorld w(5);
    EXPECT_EQ(w.wheel->angle, -72);
    EXPECT_EQ(w.engine->currentWing.get(), w.wing(1)) << "announced before the first frame";
    for (int press = 1; press <= 5; ++press) {
        w.turn();
        w.settle();
        EXPECT_EQ(w.engine->currentWing.get(), w.wing(press % 5 + 1)) << press;
        EXPECT_NEAR(w.wheelNode->localEuler().z, -72.0f * float(press), 0.01f) << press;
    }
    // The sixth turn goes on the short way round, from a full turn to the next wing.
    w.turn();
    w.h.runtime.runFrames(20);
    float midway = w.wheelNode->localEuler().z;
    EXPECT_LT(midway, 0.0f);
    EXPECT_GT(midway, -72.0f);
    w.settle();
    EXPECT_NEAR(w.wheelNode->localEuler().z, -72.0f, 0.01f);
    EXPECT_EQ(w.engine->currentWing.get(), w.wing(2));

    // Pressed again mid-turn: the wheel goes on to the wing after, and ends squarely on it.
    w.turn();
    w.h.runtime.runFrames(10);
    w.turn();
    w.settle();
    EXPECT_NEAR(w.wheelNode->localEuler().z, -216.0f, 0.01f);
    EXPECT_EQ(w.engine->currentWing.get(), w.wing(4));
}

TEST_F(MatchWheelTest, PairingSendsThePairToTheContainerAndShowsTheNextBubbleAfterAPause) {
    WheelWorld w(3);
    EXPECT_EQ(w.totalAtFirstFrame, 3) << "the total is set before the first frame";
    EXPECT_EQ(w.shown(), (std::vector<int>{1})) << "only the first bubble is shown";

    w.face(2);
    rt::Node* first = w.bubble(1);
    w.press(first);
    rt::Node* pair = first->parent();
    ASSERT_NE(pair->name(), "Board");
    EXPECT_EQ(pair->child(0), w.wing(2)) << "the wing first, then the bubble";
    EXPECT_EQ(pair->child(1), first);
    EXPECT_EQ(w.wing(2)->get<rt::Image>()->color, kPairedWing);
    EXPECT_TRUE(w.wing(2)->get<Wing>()->paired);
    w.press(first); // pressed twice: the paired bubble no longer answers
    EXPECT_EQ(w.engine->listOfPairs.size(), 1u);

    w.h.runtime.runFrames(36); // 0.6 s
    EXPECT_TRUE(w.shown().empty()) << "the next bubble came too soon";
    w.settle();
    ASSERT_EQ(pair->parent(), w.content);
    ASSERT_EQ(w.shown().size(), 1u);
    EXPECT_NE(w.shown().front(), 1) << "a paired bubble is never shown again";
    EXPECT_EQ(w.engine->ActivityObjects.size(), 2u);

    // A bubble pressed while the facing wing is taken shakes and changes nothing else.
    rt::Node* next = w.bubble(w.shown().front());
    rt::Vec3 at = next->localPosition();
    w.press(next);
    EXPECT_EQ(next->parent()->name(), "Board");
    EXPECT_EQ(w.engine->listOfPairs.size(), 1u);
    w.settle();
    EXPECT_NEAR(next->localPosition().x, at.x, 0.01f);
    EXPECT_EQ(w.shown(), (std::vector<int>{next->get<Bubble>()->pairId}));
}

TEST_F(MatchWheelTest, BreakingAPairUpPutsTheWingBackAndTheBubbleInThePool) {
    WheelWorld w(3);
    w.pairShown(); // bubble 1 with wing 1
    rt::Node* pair = w.bubble(1)->parent();
    int waiting = w.shown().front();

    // Broken up in the container: the wing goes back in its place, the bubble waits hidden.
    w.pressPair(pair);
    w.pressPair(pair); // pressed twice while it shrinks: one break-up
    w.settle();
    expectOnWheel(w, 1);
    EXPECT_TRUE(w.engine->listOfPairs.empty());
    EXPECT_EQ(w.engine->ActivityObjects.size(), 3u);
    EXPECT_EQ(w.engine->ActivityObjects.back().get(), w.bubble(1));
    EXPECT_EQ(w.shown(), (std::vector<int>{waiting})) << "the returned bubble waits its turn";

    // The freed wing pairs again.
    w.pairShown();
    EXPECT_TRUE(w.wing(1)->get<Wing>()->paired);
    w.face(2);
    w.pairShown();
    w.face(3);
    w.pairShown();
    EXPECT_TRUE(w.shown().empty());
    ASSERT_EQ(w.content->childCount(), 3);

    // Broken up when nothing is left to place: that bubble is shown at once.
    rt::Node* last = w.content->child(0);
    int id = last->child(1)->get<Bubble>()->pairId;
    w.pressPair(last);
    w.settle();
    EXPECT_EQ(w.shown(), (std::vector<int>{id}));
}

TEST_F(MatchWheelTest, CheckCountsPairsWithTheSamePairIdsAndBreaksUpTheRest) {
    WheelWorld w(3);
    for (int wing = 1; wing <= 3; ++wing) {
        w.face(wing);
        w.pairShown();
    }
    // The random draw decides which bubble met which wing; the check goes by the ids alone.
    int right = 0;
    for (int i = 0; i < w.content->childCount(); ++i) {
        rt::Node* p = w.content->child(i);
        right += p->child(0)->get<Wing>()->pairId == p->child(1)->get<Bubble>()->pairId;
    }
    w.check();
    w.settle();
    EXPECT_EQ(w.sd->activityData->score, right);
    EXPECT_EQ(w.content->childCount(), right);
    for (int i = 0; i < w.content->childCount(); ++i)
        EXPECT_EQ(w.content->child(i)->get<rt::Image>()->color, kRightPair);
    EXPECT_EQ(int(w.engine->ActivityObjects.size()), 3 - right);

    // Pair the rest rightly: a full score.
    while (!w.engine->ActivityObjects.empty()) {
        if (w.shown().empty()) w.settle();
        ASSERT_EQ(w.shown().size(), 1u);
        w.face(w.shown().front());
        w.pairShown();
    }
    w.check();
    w.settle();
    EXPECT_EQ(w.sd->activityData->score, 3);
    EXPECT_TRUE(w.sd->activityData->isCompleted);
}

TEST_F(MatchWheelTest, RestartBreaksEveryPairTurnsBackToTheFirstWingAndShowsOnlyTheFirstBubble) {
    WheelWorld w(3);
    w.face(2);
    w.pairShown();
    w.face(3);
    w.pairShown();
    w.check();
    w.settle();
    w.face(1);
    w.press(w.bubble(w.shown().front())); // a pair still growing when restart is asked for
    w.restart();
    w.settle();

    EXPECT_TRUE(w.engine->listOfPairs.empty());
    EXPECT_EQ(w.content->childCount(), 0);
    for (int id = 1; id <= 3; ++id)
        expectOnWheel(w, id);
    EXPECT_EQ(w.engine->currentWing.get(), w.wing(1));
    EXPECT_NEAR(w.wheelNode->localEuler().z, 0, 0.01f);
    EXPECT_EQ(w.shown(), (std::vector<int>{1}));
    EXPECT_EQ(w.engine->ActivityObjects.size(), 3u);
    EXPECT_EQ(w.sd->activityData->score, 0);
    EXPECT_FALSE(w.sd->activityData->isChecked);
    w.h.runtime.runFrames(120); // no next-bubble routine left over from before
    EXPECT_EQ(w.shown(), (std::vector<int>{1}));

    w.pairShown(); // and the board plays as new
    EXPECT_TRUE(w.wing(1)->get<Wing>()->paired);
}

} // namespace

namespace {

TEST_F(MatchWheelTest, ReopeningRebuildsThePairsRightAtTheLastCheckAndRestartForgetsThem) {
    {
        WheelWorld w(3);
        w.pairShown(); // bubble 1 on wing 1: right
        w.face(2);
        w.pairShown(); // the drawn bubble on wing 2
        const int second = w.wing(2)->parent()->child(1)->get<Bubble>()->pairId;
        w.check();
        w.settle();
        EXPECT_EQ(w.engine->Save.correctPairID,
                  second == 2 ? (std::vector<int>{1, 2}) : (std::vector<int>{1}));
        w.engine->Save.correctPairID.push_back(99); // an id of no wing: content changed since
    }
    std::vector<int> saved;
    {
        WheelWorld w(3);
        saved = w.engine->Save.correctPairID;
        ASSERT_GE(saved.size(), 2u);
        EXPECT_EQ(w.content->childCount(), int(saved.size()) - 1);
        for (int i = 0; i < w.content->childCount(); ++i) {
            rt::Node* p = w.content->child(i);
            ASSERT_EQ(p->childCount(), 2);
            EXPECT_EQ(p->child(0)->get<Wing>()->pairId, p->child(1)->get<Bubble>()->pairId);
            EXPECT_TRUE(p->get<PairWheel>()->IsCorrect);
            EXPECT_FALSE(p->get<PairWheel>()->enabled());
            EXPECT_EQ(p->get<rt::Image>()->color, kRightPair);
        }
        EXPECT_TRUE(w.wing(1)->get<Wing>()->paired);
        ASSERT_EQ(w.shown().size(), 1u) << "one bubble still to place is shown";
        EXPECT_NE(w.shown().front(), 1);
        w.restart();
        w.settle();
        EXPECT_TRUE(w.engine->Save.correctPairID.empty());
    }
    WheelWorld w(3);
    EXPECT_EQ(w.content->childCount(), 0);
    EXPECT_EQ(w.shown(), (std::vector<int>{1}));
}

} // namespace
