// The matching engine on a headless board: tiles with covers, a container with its content node, the pair
// template, and a SceneData whose record is stored in a real SQLite file.

#include <gtest/gtest.h>

#include <set>

#include "activities/match/Match.h"
#include "core/events/EventManager.h"
#include "core/frame/ControlPanel.h"
#include "core/storage/Storage.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiComponents.h"
#include "tests/match/Settle.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace {

// Plays the matching engine through the same entry points the screen uses: pointer handlers on
// tiles and pairs, and check and restart events. MatchWorld builds a board, hands SceneData its
// record and lets everything come to rest; MatchTest first points the store at a temporary
// database. Two kinds of moment matter: after settle, when pairs have landed or tiles are home,
// and a few frames after a press, when they are still moving and some requests have to wait. A
// second MatchWorld in the same test reads what the first one saved.
const rt::Color kCorrect = rt::Color::bytes(0, 200, 0);

class MatchWorld {
public:
    /// One primary and one secondary tile per id, laid out in a row.
    explicit MatchWorld(std::vector<int> ids, bool gallery = false) {
        rt::setLogToStderr(false);
        rt::registerUiComponents(); // pair copies carry their image
        registerMatchComponents();
        auto scene = std::make_unique<rt::Scene>("Act1");
        // Under a canvas, as in the book: a tile sent one level too high leaves the board.
        rt::Node& board = scene->addRoot("Canvas").addChild("Board");
        // With the template name cleared, the context asks for no further scene, which this world
        // has no loader to fetch.
        sd = &board.addChild("Context").add<SceneData>();
        sd->templateName.clear();
        // The gallery variant is used through the same Match pointer, so every helper works for
        // both.
        engine = gallery ? &board.add<MatchArtGallery>() : &board.add<Match>();
        engine->correctColor = kCorrect;
        auto prefab = std::make_unique<rt::Node>("Pair");
        prefab->add<Pair>();
        prefab->add<rt::Image>();
        engine->prefabPair = NodeRef(&scene->addTemplate(std::move(prefab)));
        float x = 0;
        // Each tile moves 100 further along: ids 1 and 2 give P1 at 100, S1 at 200, P2 at 300 and
        // S2 at 400. The distinct x values let the shuffle tests identify a place by x alone.
        for (int id : ids)
            for (bool primary : {true, false}) {
                rt::Node& tile = board.addChild((primary ? "P" : "S") + std::to_string(id));
                tile.setLocalPosition({x += 100, 50, 0});
                // The face must be added before the cover, since the tests reach the cover as
                // child 1.
                tile.addChild("Face");
                rt::Node& cover = tile.addChild("Cover");
                cover.add<hidder>();
                cover.add<rt::Image>();
                cover.add<rt::CanvasGroup>();
                Single& s = tile.add<Single>();
                s.pairId = id;
                s.primary = primary;
                engine->ActivityObjects.emplace_back(&tile);
            }
        rt::Node& box = board.addChild("Container");
        box.setLocalPosition({0, -400, 0});
        container = &box.add<PairContainer>();
        content = &box.addChild("Viewport").addChild("Content");
        engine->pairContainer = NodeRef(content);
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        // No lesson menu here: the context is filled in by hand before the engine's first frame.
        sd->lessonID = "L1";
        sd->sceneID = "Act1";
        sd->activityData = std::make_shared<ActivityData>();
        sd->activityData->sceneID = "Act1";
        sd->activityData->totalScore = 3;
        settle();
    }
    ~MatchWorld() { h.runtime.shutdown(); }

    void settle() { matchtest::settle(h.runtime); }
    // Looks in the engine's own list and not along a path, because a chosen tile moves under a
    // pair node. Returns null for an unknown name, which press does not check.
    rt::Node* tile(const std::string& name) const {
        for (auto& t : engine->ActivityObjects)
            if (t->name() == name) return t.get();
        return nullptr;
    }
    void press(const std::string& name) {
        rt::PointerEventData e;
        tile(name)->get<Single>()->onPointerDown(e);
    }
    // Presses two tiles and waits until the pair has landed. The ids need not match, so this also
    // makes wrong pairs.
    void pair(const std::string& a, const std::string& b) {
        press(a);
        press(b);
        settle();
    }
    // Sent as events, as a button would, so that the scene context and the engine both receive
    // them and have to stay in step.
    void check() { EventManager::Instance().Dispatch(CheckEvent{}); }
    void restart() { EventManager::Instance().Dispatch(RestartEvent{}); }
    int score() const { return sd->activityData->score; }

    test::SceneHarness h;
    SceneData* sd = nullptr;
    Match* engine = nullptr;
    PairContainer* container = nullptr;
    rt::Node* content = nullptr;
};

// Each test gets a new fixture and so an empty database. The path is set here, before the test
// body makes its first MatchWorld.
class MatchTest : public ::testing::Test {
protected:
    MatchTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::IsolatedHome home;
    test::TempDir dir;
};

// Home means four things at once: back under the board, at startPosition, able to be pressed, and
// no longer selected. startPosition is the place given by the shuffle, which can differ from where
// the tile was laid out.
void expectHome(MatchWorld& w, const std::string& name) {
    rt::Node* t = w.tile(name);
    Single* s = t->get<Single>();
    EXPECT_EQ(t->parent()->name(), "Board") << name;
    EXPECT_NEAR(t->localPosition().x, s->startPosition.x, 0.01f) << name;
    EXPECT_NEAR(t->localPosition().y, s->startPosition.y, 0.01f) << name;
    EXPECT_TRUE(s->enabled()) << name;
    EXPECT_FALSE(s->selected) << name;
}

TEST_F(MatchTest, CheckCountsMatchingPairsSavesThemNewestFirstAndSendsTheWrongPairHome) {
    MatchWorld w({1, 2, 3, 4});
    w.pair("P1", "S1");
    w.pair("S2", "P2"); // the primary tile goes first whichever is pressed first
    w.pair("P3", "S4");
    ASSERT_EQ(w.content->childCount(), 3);
    // New pairs are put at the front of the container, so child 0 is the last one made.
    EXPECT_EQ(w.content->child(0)->child(0)->name(), "P3");

    w.check();
    EXPECT_EQ(w.score(), 2);
    // Pairs 1 and 2 are right and P3 with S4 is wrong, which gives a score of 2 and the ids with
    // the later pair first.
    EXPECT_EQ(w.engine->Save.correctPairID, (std::vector<int>{2, 1}));
    w.settle();
    EXPECT_EQ(w.engine->listOfPairs.size(), 2u);
    EXPECT_EQ(w.content->childCount(), 2);
    for (int i = 0; i < w.content->childCount(); ++i) {
        ASSERT_TRUE(w.content->child(i)->get<rt::Image>());
        EXPECT_EQ(w.content->child(i)->get<rt::Image>()->color, kCorrect);
        // A pair judged correct is disabled, so pressing it can no longer break it up.
        EXPECT_FALSE(w.content->child(i)->get<Pair>()->enabled());
    }
    expectHome(w, "P3");
    expectHome(w, "S4");

    w.check(); // judged anew, not added to the old score
    // Adding to the old score would give 4 here.
    EXPECT_EQ(w.score(), 2);
}

TEST_F(MatchTest, APairCanBePressedOnlyInTheContainerAndItsTilesAlwaysGoHomeToTheBoard) {
    MatchWorld w({1, 2});
    w.press("P1");
    w.press("S1");
    rt::Node* pair = w.engine->currentPair.get();
    rt::PointerEventData e;
    // The frames add up, so the pair is pressed after 1, 31 and 51 frames, and each time it must
    // still be on its way.
    for (int frames : {1, 30, 20}) { // growing at the centre, then flying to the container
        w.h.runtime.runFrames(frames);
        ASSERT_NE(pair->parent(), w.content);
        pair->get<Pair>()->onPointerDown(e);
        EXPECT_EQ(w.tile("P1")->parent(), pair) << "a moving pair was broken up";
    }
    w.settle();
    ASSERT_EQ(pair->parent(), w.content);
    // The same press that was ignored in flight now breaks the pair up, because its parent is the
    // container.
    pair->get<Pair>()->onPointerDown(e);
    w.settle();
    expectHome(w, "P1");
    expectHome(w, "S1");

    w.press("P2"); // broken up by the engine while still growing: home is the board all the same
    w.press("S2");
    w.h.runtime.runFrames(2);
    w.engine->currentPair->get<Pair>()->CancelPair();
    w.settle();
    expectHome(w, "P2");
    expectHome(w, "S2");
}

TEST_F(MatchTest, PressingTwoPrimaryTilesShakesTheSecondAndPressingAChosenTileAgainReturnsIt) {
    MatchWorld w({1, 2});
    w.press("P1");
    w.press("P2");
    // The open pair still holds P1 alone: a second tile of the same kind is refused and never
    // leaves the board.
    EXPECT_EQ(w.engine->currentPair->childCount(), 1);
    EXPECT_EQ(w.tile("P2")->parent()->name(), "Board");
    w.settle();
    w.press("P1");
    // Read without waiting: the tile is back under the board and its cover closed as soon as it is
    // pressed again.
    EXPECT_EQ(w.tile("P1")->parent()->name(), "Board");
    EXPECT_FALSE(w.tile("P1")->get<Single>()->selected);
    EXPECT_EQ(w.tile("P1")->child(1)->get<rt::CanvasGroup>()->alpha, 1.0f);
}

TEST_F(MatchTest, ACheckPressedWhileAPairFliesIsCarriedOutWhenItLands) {
    MatchWorld w({1, 2});
    w.press("P1");
    w.press("S1");
    // One frame sets the finished pair in motion, so the check arrives while it is under way.
    w.h.runtime.frame();
    w.check();
    // attempts counts the judgements, so 0 shows that the check is being held back and 1 after the
    // wait shows that it ran exactly once.
    EXPECT_EQ(w.sd->activityData->attempts, 0) << "judged before the pair arrived";
    w.settle();
    EXPECT_EQ(w.sd->activityData->attempts, 1) << "the check was dropped";
    EXPECT_EQ(w.score(), 1);
    EXPECT_EQ(w.engine->Save.correctPairID, (std::vector<int>{1}));
}

TEST_F(MatchTest, ARestartPressedWhileTilesMoveWaitsAndThenTheFrameAndTheEngineRestartTogether) {
    MatchWorld w({1, 2});
    w.pair("P1", "S1");
    w.check();
    ASSERT_EQ(w.score(), 1);
    w.press("P2");
    w.press("S2");
    w.h.runtime.frame();
    w.restart();
    w.h.runtime.frame();
    // Nothing yet: a score of 0 beside a judged pair on the board is the mixed state to avoid.
    EXPECT_EQ(w.score(), 1);
    EXPECT_TRUE(w.sd->activityData->isChecked);
    // The two pairs are the judged one and the one still flying, which is already listed before it
    // lands.
    EXPECT_EQ(w.engine->listOfPairs.size(), 2u);
    w.settle();
    EXPECT_EQ(w.score(), 0);
    EXPECT_FALSE(w.sd->activityData->isChecked);
    EXPECT_TRUE(w.engine->listOfPairs.empty());
    EXPECT_TRUE(w.engine->Save.correctPairID.empty());
    for (const char* name : {"P1", "S1", "P2", "S2"})
        expectHome(w, name);
}

TEST_F(MatchTest, RestartBreaksUpEveryPairEmptiesTheSaveAndStartsAFreshPair) {
    MatchWorld w({1, 2, 3});
    w.pair("P1", "S1");
    w.pair("P2", "S3");
    w.check();
    w.settle();
    w.restart();
    // Nothing is moving now, so the restart takes effect within the dispatch. The lists are read
    // before another frame runs, and only the tiles' journey home needs the wait.
    EXPECT_TRUE(w.engine->Save.correctPairID.empty());
    EXPECT_TRUE(w.engine->listOfPairs.empty());
    w.settle();
    EXPECT_EQ(w.content->childCount(), 0);
    // A new empty pair has to be ready, or the next tile pressed would have nowhere to go.
    ASSERT_TRUE(w.engine->currentPair);
    EXPECT_EQ(w.engine->currentPair->childCount(), 0);
    for (const char* name : {"P1", "S1", "P2", "S2", "P3", "S3"})
        expectHome(w, name);
    EXPECT_EQ(w.score(), 0);
}

TEST_F(MatchTest, ReopeningRebuildsSavedPairsAndIdsOfNoTileRestoreNothing) {
    {
        // The inner block closes the first world before the second opens, and closing is what
        // writes its state to the database.
        MatchWorld w({1, 2, 3});
        w.pair("P1", "S1");
        w.pair("P3", "S3");
        w.check();
        w.settle();
        w.engine->Save.correctPairID.push_back(99); // an id no tile carries
    }
    MatchWorld w({1, 2, 3});
    // The unknown 99 stays in the saved list, behind 3 and 1, but produces no pair, so only two
    // are rebuilt.
    EXPECT_EQ(w.engine->Save.correctPairID, (std::vector<int>{3, 1, 99}));
    ASSERT_EQ(w.engine->listOfPairs.size(), 2u);
    ASSERT_EQ(w.content->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        rt::Node* p = w.content->child(i);
        EXPECT_EQ(p->childCount(), 2);
        EXPECT_TRUE(p->get<Pair>()->IsCorrect);
        EXPECT_FALSE(p->get<Pair>()->enabled());
        EXPECT_EQ(p->get<rt::Image>()->color, kCorrect);
    }
    // Tiles of a restored pair are locked, just as they are after a check, while the unused P2 and
    // S2 remain free.
    for (const char* name : {"P1", "S1", "P3", "S3"})
        EXPECT_FALSE(w.tile(name)->get<Single>()->enabled()) << name;
    expectHome(w, "P2");
    expectHome(w, "S2");
}

TEST_F(MatchTest, HoverFadesAndTurnsTheCoverBackAndForthExceptOnASelectedTile) {
    MatchWorld w({1, 2});
    Single* s = w.tile("P1")->get<Single>();
    s->rotateEffect = true;
    rt::Node* cover = w.tile("P1")->child(1);
    // The turn is about y alone. Starting with a tilt in x shows that the other angles are not
    // reset along the way.
    cover->setLocalEuler({10, 0, 5});
    rt::PointerEventData e;
    s->onPointerEnter(e);
    w.settle();
    EXPECT_NEAR(cover->get<rt::CanvasGroup>()->alpha, 0, 1e-3);
    EXPECT_NEAR(cover->localEuler().y, 90, 1e-2);
    EXPECT_NEAR(cover->localEuler().x, 10, 1e-4); // the other angles are kept
    s->onPointerExit(e);
    w.settle();
    EXPECT_NEAR(cover->get<rt::CanvasGroup>()->alpha, 1, 1e-3);
    EXPECT_NEAR(cover->localEuler().y, 0, 1e-2);

    // Leaving an unselected tile would fade the cover back to 1, so the 0 below shows that
    // selection overrides hover.
    w.press("P1"); // selected: the cover is open and hover leaves it so
    s->onPointerExit(e);
    w.settle();
    EXPECT_EQ(cover->get<rt::CanvasGroup>()->alpha, 0.0f);
}

TEST_F(MatchTest, CheckPressedRightAfterATileWasTakenBackJudgesAtOnce) {
    MatchWorld w({1, 2});
    auto& strip = w.h.root().addRoot("Strip");
    strip.setActive(false); // wired when it comes to life, as the template's strip is
    ControlPanel& panel = strip.add<ControlPanel>();
    panel.checkButton = &strip.addChild("CheckButton").add<rt::Button>();
    strip.setActive(true);
    // This pair has landed, so there is something to judge while P1 is picked up and put back.
    w.pair("P2", "S2");
    w.press("P1");
    w.press("P1");
    rt::PointerEventData e;
    w.tile("P1")->get<Single>()->onPointerExit(e); // the finger leaves: the cover fades back in
    w.h.runtime.frame();
    // Makes sure that the cover really is still fading. Such an animation moves no tile, so it
    // must not hold up the check, and a test on the number of running tweens would be too coarse.
    ASSERT_GT(w.h.runtime.tweens().count(), 0);
    panel.checkButton->click();
    // Read straight after the click, with no frame in between, so a postponed check would still
    // show 0.
    EXPECT_EQ(w.sd->activityData->attempts, 1);
    EXPECT_EQ(w.score(), 1);
}

TEST_F(MatchTest, TheArtGalleryPopsFullPairsUpAtTheLowerLeftAndSmaller) {
    MatchWorld w({1}, true);
    w.press("P1");
    w.press("S1");
    rt::Node* pair = w.engine->currentPair.get();
    // Read before any frame has run: the pair must start at this place and not travel to it.
    EXPECT_EQ(pair->localPosition().x, -577.0f);
    EXPECT_EQ(pair->localPosition().y, -382.0f);
    for (int i = 0; i < 40; ++i) {
        w.h.runtime.frame();
        // The limit applies throughout the growth and not just at its end, with a small margin for
        // rounding.
        EXPECT_LE(pair->localScale().x, 0.4f + 1e-4f);
    }
    w.settle();
    EXPECT_EQ(pair->parent(), w.content);
}

TEST_F(MatchTest, TheShuffleGivesEveryTileADistinctLayoutPosition) {
    MatchWorld w({1, 2, 3});
    std::vector<float> homes, layout;
    for (auto& t : w.engine->ActivityObjects) {
        homes.push_back(t->get<Single>()->startPosition.x);
        layout.push_back(t->get<Single>()->initPosition.x);
    }
    std::sort(homes.begin(), homes.end());
    std::sort(layout.begin(), layout.end());
    // After sorting, the two lists are equal only if the homes are the layout places in another
    // order, with none used twice or left out.
    EXPECT_EQ(homes, layout);
}

TEST_F(MatchTest, EveryTileCanReachEveryPlaceOverManyShuffles) {
    MatchWorld w({1, 2});
    // A fixed seed makes the 200 rounds the same on every run.
    rt::random::seedForTests(11);
    const auto& tiles = w.engine->ActivityObjects;
    std::vector<float> places;
    for (auto& t : tiles)
        places.push_back(t->get<Single>()->initPosition.x);
    // Holds pairs of tile index and place. Four tiles and four places allow 16 of them, and with
    // an even shuffle the chance of missing a given one in 200 rounds is (3/4)^200, practically
    // none.
    std::set<std::pair<size_t, float>> reached;
    for (int round = 0; round < 200; ++round) {
        w.engine->SetAll();
        std::set<float> homes;
        for (size_t i = 0; i < tiles.size(); ++i) {
            float x = tiles[i]->get<Single>()->startPosition.x;
            homes.insert(x);
            reached.insert({i, x});
        }
        // The set drops duplicates, so two tiles sent to the same place would leave fewer homes
        // than tiles.
        ASSERT_EQ(homes.size(), tiles.size()) << "round " << round << " is not a permutation";
    }
    EXPECT_EQ(reached.size(), tiles.size() * places.size()) << "some tile never reached some place";
}

} // namespace
