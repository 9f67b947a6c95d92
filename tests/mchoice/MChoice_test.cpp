// The multiple-choice engines on headless boards: question objects with answer tiles, a pager with its
// knobs in a second scene, and a SceneData whose record is stored in a real SQLite file.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "activities/mchoice/MChoice.h"
#include "activities/mchoice/MChoiceText.h"
#include "core/events/EventManager.h"
#include "core/frame/SwitchPanel.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace {

// Plays the paged and the text engine through the same small board and checks choices, scores,
// looks and stored results. ChoiceWorld builds the scene, runs its first frames and offers helpers
// that press answers, send the strip's events and read the board back; the fixture gives each test
// its own database and a fixed random seed. The activity record is shared, so a test can close one
// world and open a second on the same record, as a reader returning to the page would.
const rt::Color kSelected = rt::Color::bytes(90, 90, 220);
const rt::Color kClear = rt::Color::bytes(200, 200, 200);
const rt::Color kCorrect = rt::Color::bytes(0, 200, 0);
const rt::Color kCorrectText = rt::Color::bytes(10, 20, 30);

/// Stands for the template scene's load: it ends once `done` holds.
rt::Routine pendingUntil(std::function<bool()> done) {
    // The condition is taken by value and so lives in the coroutine's own frame; a reference could
    // be gone by the time the routine resumes.
    co_await rt::until(std::move(done));
}

std::shared_ptr<ActivityData> freshRecord(int total) {
    auto a = std::make_shared<ActivityData>();
    a->sceneID = "Act1";
    a->totalScore = total;
    return a;
}

/// The scene of one entry: its context, the engine and `questions` questions of three answers each; the
/// first answer of every question ("Q1A0" ...) is the true one. Answers sit 100 units apart in a row.
class ChoiceWorld {
public:
    // Paged shows one question at a time and needs the pager; Text has all its questions on screen
    // and no pager.
    enum class Kind { Paged, Text };

    /// `pagerLate`: frames the engine runs while the template scene with the pager is still loading (a
    /// slow disk); `spoil` may break the board before its first frame.
    ChoiceWorld(Kind kind, int questions, std::shared_ptr<ActivityData> record, int pagerLate = 0,
                std::function<void(MainManager&, rt::Node& board)> spoil = {})
        : kind(kind) {
        // Some tests provoke log messages on purpose; a LogCapture still receives them.
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerMChoiceComponents();
        auto scene = std::make_unique<rt::Scene>("Act1");
        rt::Node& board = scene->addRoot("Board");
        sd = &board.addChild("Context").add<SceneData>();
        // No template scene is named here: addPager() supplies the pager's scene, at a moment the
        // test controls.
        sd->templateName.clear();
        if (kind == Kind::Paged) {
            paged = &board.add<MChoice>();
            paged->correctAnswerColor = kCorrect;
            paged->correctAnswerTextColor = kCorrectText;
            engine = paged;
        } else {
            text = &board.add<MChoiceText>();
            // The paths serve as labels: sprite() returns them, so a test can tell which look a
            // tile has without real pictures.
            for (auto [asset, name] : {std::pair{&text->normalSprite, "normal"},
                                       {&text->selectedSprite, "selected"},
                                       {&text->correctSprite, "correct"},
                                       {&text->falseSprite, "false"}}) {
                asset->path = name;
                asset->value = std::make_shared<rt::Sprite>();
            }
            text->selectedTextColor = kSelected;
            text->correctTextColor = kCorrect;
            engine = text;
        }
        for (int q = 1; q <= questions; ++q) {
            rt::Node& question = board.addChild("Q" + std::to_string(q));
            if (kind == Kind::Paged) {
                question.add<McPanel>();
                question.addChild("Question").add<rt::Text>();
            } else {
                question.add<MChoiceTextPanel>();
            }
            for (int a = 0; a < 3; ++a) {
                rt::Node& tile = question.addChild(question.name() + "A" + std::to_string(a));
                // Tiles start at 0, 100 and 200; the restart test relies on these three places.
                tile.setLocalPosition({float(100 * a), 0, 0});
                tile.add<rt::Image>();
                tile.addChild("Label").add<rt::Text>();
                if (kind == Kind::Paged) {
                    Answer& ans = tile.add<Answer>();
                    ans.IsTrue = a == 0;
                    ans.selectedColor = kSelected;
                    ans.clearSelectedColor = kClear;
                } else {
                    tile.add<AnswerMChoiceText>().IsTrue = a == 0;
                }
            }
            if (kind == Kind::Paged) question.setActive(false); // the engine shows them, the pager pages
            // The list order is the question order, which question() and the saved flags depend
            // on.
            engine->ActivityObjects.emplace_back(&question);
        }
        // Runs after the good questions are listed, so entries it adds come last and Q1, Q2 keep
        // their numbers; the scene is not loaded yet.
        if (spoil) spoil(*engine, board);
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        if (kind == Kind::Paged && pagerLate == 0) addPager();
        // The two IDs together form the storage key, "L1Act1", under which a test can store a
        // record beforehand. They are set before the first frame, when the engine has not read
        // them yet.
        sd->lessonID = "L1";
        sd->sceneID = "Act1";
        sd->activityData = std::move(record);
        // Keeps the template load pending until addPager() sets the pointer. The lambda holds
        // this, so the routine must not outlive the world.
        if (kind == Kind::Paged && pagerLate > 0)
            sd->templateLoad = sd->startRoutine(pendingUntil([this] { return pager != nullptr; }));
        // The tests read the board right after construction, so the engine gets its starting
        // frames here.
        h.runtime.frame();
        h.runtime.frame();
        if (kind == Kind::Paged && pagerLate > 0) {
            for (int i = 0; i < pagerLate; ++i)
                h.runtime.frame();
            // The pager appears only after the engine has run pagerLate frames without it; two
            // more frames let the engine catch up.
            addPager();
            h.runtime.frame();
            h.runtime.frame();
        }
    }
    // The destructor's body runs before the members go, so routines that use this are stopped
    // while pager and the rest still exist.
    ~ChoiceWorld() { h.runtime.shutdown(); }

    // Questions are counted from 1, as in their names, and the list from 0.
    rt::Node* question(int q) const { return engine->ActivityObjects[size_t(q - 1)].get(); }
    // Found by name and not by place, so answer 0 is still the true one after a restart has moved
    // the tiles.
    rt::Node* tile(int q, int a) const {
        return question(q)->child(question(q)->name() + "A" + std::to_string(a));
    }
    Answer* ans(int q, int a) const { return tile(q, a)->get<Answer>(); }
    AnswerMChoiceText* textAns(int q, int a) const { return tile(q, a)->get<AnswerMChoiceText>(); }
    rt::Color tileColor(int q, int a) const { return tile(q, a)->get<rt::Image>()->color; }
    // The label is the only child a tile is given, hence child 0.
    rt::Color labelColor(int q, int a) const { return tile(q, a)->child(0)->get<rt::Text>()->color; }
    std::string sprite(int q, int a) const { return tile(q, a)->get<rt::Image>()->sprite.path; }
    bool solved(int q) const {
        if (paged) return question(q)->get<McPanel>()->isCorrect;
        return question(q)->get<MChoiceTextPanel>()->isCorrect;
    }

    // Calls the handler directly, without a hit test or a look at whether the component is
    // enabled. A frozen answer must therefore refuse the press by itself.
    void press(int q, int a) {
        rt::PointerEventData e;
        if (paged)
            ans(q, a)->onPointerDown(e);
        else
            textAns(q, a)->onPointerDown(e);
    }
    /// What the strip's Check does: judge, then colour the knobs.
    void check() {
        // The order matters: the knobs are coloured from the verdicts that the first event
        // produces.
        EventManager::Instance().Dispatch(CheckEvent{});
        EventManager::Instance().Dispatch(ColorKnobEvent{});
    }
    void restart() {
        EventManager::Instance().Dispatch(RestartEvent{});
        EventManager::Instance().Dispatch(ResetKnobEvent{});
    }
    /// Shows page q, as a knob click does.
    void showPage(int q) { pager->Switch(*question(q)); }
    int score() const { return sd->activityData->score; }
    // Child 1 is "Face" and child 0 "Highlight", in the order addPager() adds them; changing that
    // order would make this read the wrong image.
    rt::Color knob(int q) const { return pager->Knobs[size_t(q - 1)]->child(1)->get<rt::Image>()->color; }
    // Listed by answer number, not from left to right, so a shuffle shows as another vector: {0,
    // 100, 200} may become {100, 0, 200}.
    std::vector<float> places(int q) const {
        std::vector<float> xs;
        for (int a = 0; a < 3; ++a)
            xs.push_back(tile(q, a)->localPosition().x);
        return xs;
    }

    Kind kind;
    test::SceneHarness h;
    // This and the pointers below refer to components owned by the loaded scenes; they are valid
    // until the runtime shuts down.
    SceneData* sd = nullptr;
    MainManager* engine = nullptr;
    // Exactly one of paged and text is set, and engine points to the same object; the helpers and
    // tests choose their branch by testing them for null.
    MChoice* paged = nullptr;
    MChoiceText* text = nullptr;
    // Null until addPager() runs, which is what the late template load waits for.
    SwitchPanel* pager = nullptr;

private:
    void addPager() {
        auto scene = std::make_unique<rt::Scene>("Templates");
        rt::Node& strip = scene->addRoot("Pager");
        // The pointer is set before the scene is loaded, but no frame runs in between, so a
        // waiting routine first sees it with the scene in place.
        pager = &strip.add<SwitchPanel>();
        pager->resetKnobColor = rt::Color::white();
        pager->previousButton = &strip.addChild("Previous").add<rt::Button>();
        pager->nextButton = &strip.addChild("Next").add<rt::Button>();
        pager->navPanel = &strip.addChild("Knobs");
        // One pattern knob, kept by the scene as a template. The tests find a knob for each
        // question in pager->Knobs.
        auto knob = std::make_unique<rt::Node>("Knob");
        knob->addChild("Highlight").add<rt::Image>();
        rt::Node& face = knob->addChild("Face");
        face.add<rt::Image>();
        face.add<rt::Button>();
        face.addChild("Number").add<rt::Text>();
        pager->Knob = &scene->addTemplate(std::move(knob));
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
    }
};

class MChoiceTest : public ::testing::Test {
protected:
    MChoiceTest() {
        // Members are built before this body runs, so the folder exists. The database inside it
        // keeps stored results from passing between tests.
        Storage::setDatabasePath(dir / "preferences.sqlite");
        // A fixed seed makes the shuffles repeat from run to run.
        rt::random::seedForTests(7);
    }
    test::IsolatedHome home;
    test::TempDir dir;
};

// One flag per question in list order. Both engines keep their results in this type, so it serves
// paged and text boards.
std::vector<bool> savedFlags(const MChoiceSave& s) {
    std::vector<bool> flags;
    for (auto& e : s.sentences)
        flags.push_back(e.isCorrect);
    return flags;
}

// The true answer is pressed first and then replaced by a wrong one; the score of 0 shows that
// only the last choice counts.
TEST_F(MChoiceTest, ChoosingOneAnswerThenAnotherLeavesOnlyTheSecondMarked) {
    ChoiceWorld w(ChoiceWorld::Kind::Paged, 2, freshRecord(2));
    w.press(1, 0);
    w.press(1, 2);
    EXPECT_FALSE(w.ans(1, 0)->IsPressed);
    EXPECT_EQ(w.tileColor(1, 0), kClear);
    EXPECT_TRUE(w.ans(1, 2)->IsPressed);
    EXPECT_EQ(w.tileColor(1, 2), kSelected);
    w.check();
    EXPECT_EQ(w.score(), 0);
}

// Question 1 is answered right, 2 and 3 wrong. The second round checks again without new presses:
// the score must stay 1 and not grow to 2, while attempts goes from 1 to 2.
TEST_F(MChoiceTest, OneOfThreeRightScoresOneFreezesItAndClearsTheOthersTwiceAlike) {
    ChoiceWorld w(ChoiceWorld::Kind::Paged, 3, freshRecord(3));
    EXPECT_TRUE(w.question(1)->activeSelf());
    EXPECT_FALSE(w.question(2)->activeSelf()); // paged: one question on screen
    w.press(1, 0);
    w.showPage(2);
    w.press(2, 1);
    w.showPage(3);
    w.press(3, 2);
    for (int round = 1; round <= 2; ++round) {
        w.check();
        EXPECT_EQ(w.score(), 1) << round;
        EXPECT_EQ(w.sd->activityData->attempts, round);
        EXPECT_TRUE(w.solved(1));
        for (int a = 0; a < 3; ++a)
            EXPECT_FALSE(w.ans(1, a)->enabled()) << round;
        EXPECT_EQ(w.tileColor(1, 0), kCorrect);
        EXPECT_EQ(w.labelColor(1, 0), kCorrectText);
        // Wrong answers are cleared but stay enabled, so the reader can try these questions again.
        for (int q : {2, 3})
            for (int a = 0; a < 3; ++a) {
                EXPECT_FALSE(w.ans(q, a)->IsPressed) << q << a;
                EXPECT_TRUE(w.ans(q, a)->enabled()) << q << a;
                EXPECT_EQ(w.tileColor(q, a), kClear) << q << a;
            }
        // The solved page's knob stays green at the second check: the check marked it again.
        EXPECT_EQ(w.knob(1), SwitchPanel::kCorrect) << round;
        EXPECT_EQ(w.knob(2), SwitchPanel::kWrong) << round;
        EXPECT_EQ(savedFlags(w.paged->Save), (std::vector<bool>{true, false, false}));
    }
    // A frozen question ignores presses, and a press elsewhere leaves its true answer painted.
    w.press(1, 1);
    EXPECT_FALSE(w.ans(1, 1)->IsPressed);
    w.showPage(2);
    w.press(2, 0);
    EXPECT_EQ(w.tileColor(1, 0), kCorrect);
    // Question 2 now has its true answer, and the frozen question 1 still counts: 1 + 1 = 2.
    w.check();
    EXPECT_EQ(w.score(), 2);
}

TEST_F(MChoiceTest, ReopeningAfterACheckShowsSolvedQuestionsAndColoursTheKnobsAtOnce) {
    auto record = freshRecord(3);
    {
        // The inner scope closes the first world before the second opens on the same record and
        // database.
        ChoiceWorld w(ChoiceWorld::Kind::Paged, 3, record);
        w.showPage(2);
        w.press(2, 0);
        w.check();
    }
    ASSERT_TRUE(record->isChecked);
    ChoiceWorld w(ChoiceWorld::Kind::Paged, 3, record);
    EXPECT_EQ(savedFlags(w.paged->Save), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(w.solved(2));
    EXPECT_TRUE(w.ans(2, 0)->IsPressed);
    EXPECT_EQ(w.tileColor(2, 0), kCorrect);
    for (int a = 0; a < 3; ++a)
        EXPECT_FALSE(w.ans(2, a)->enabled());
    EXPECT_EQ(w.knob(1), SwitchPanel::kWrong);
    EXPECT_EQ(w.knob(2), SwitchPanel::kCorrect);
    EXPECT_EQ(w.knob(3), SwitchPanel::kWrong);
    // The score is announced on opening, before any new check; one solved question of three gives
    // 1.
    EXPECT_EQ(w.engine->updateScoreEvent.score, 1);
    // A check after reopening counts the restored question once and doesn't lose it, although
    // nobody pressed it in this world.
    w.check();
    EXPECT_EQ(w.score(), 1);
}

TEST_F(MChoiceTest, APagerThatLoadsAfterTheEngineStillPagesTheQuestionsAndColoursTheKnobs) {
    auto record = freshRecord(2);
    {
        ChoiceWorld w(ChoiceWorld::Kind::Paged, 2, record);
        w.press(1, 0);
        w.check();
    }
    // Longer than any frame count would wait: headless frames are cheap and the disk may be slow.
    ChoiceWorld w(ChoiceWorld::Kind::Paged, 2, record, 5000);
    // Stops the test if the pager made no knobs, since knob() indexes the list without a bounds
    // check.
    ASSERT_EQ(w.pager->Knobs.size(), 2u);
    EXPECT_TRUE(w.question(1)->activeSelf());
    EXPECT_FALSE(w.question(2)->activeSelf());
    EXPECT_EQ(w.knob(1), SwitchPanel::kCorrect);
    EXPECT_EQ(w.knob(2), SwitchPanel::kWrong);
    EXPECT_TRUE(w.solved(1));
}

TEST_F(MChoiceTest, AQuestionWithoutItsPanelOrAnswersIsLoggedAndTheOthersStillPlay) {
    for (auto kind : {ChoiceWorld::Kind::Paged, ChoiceWorld::Kind::Text}) {
        // Must exist before the world: the messages come while the constructor runs the first
        // frames.
        rt::LogCapture log;
        // Two more entries in the question list: one whose panel is missing, one without answers.
        ChoiceWorld w(kind, 2, freshRecord(2), 0, [kind](MainManager& engine, rt::Node& board) {
            rt::Node& loose = board.addChild("Loose");
            rt::Node& tile = loose.addChild("LooseA0");
            if (kind == ChoiceWorld::Kind::Paged)
                tile.add<Answer>().IsTrue = true;
            else
                tile.add<AnswerMChoiceText>().IsTrue = true;
            rt::Node& empty = board.addChild("Empty");
            if (kind == ChoiceWorld::Kind::Paged)
                empty.add<McPanel>();
            else
                empty.add<MChoiceTextPanel>();
            engine.ActivityObjects.emplace_back(&loose);
            engine.ActivityObjects.emplace_back(&empty);
        });
        // The text ends at "has no" so that one expectation fits both kinds.
        EXPECT_TRUE(log.contains("question \"Loose\" has no")) << log.text();
        EXPECT_TRUE(log.contains("question \"Empty\" has no answers")) << log.text();
        w.press(1, 0);
        w.check();
        EXPECT_EQ(w.score(), 1);
        // Two playable questions and two broken ones: the broken entries keep their places in the
        // record, so its indexes still match the question list.
        EXPECT_EQ(w.paged ? w.paged->Save.sentences.size() : w.text->Save.sentences.size(), 4u);
    }
}

TEST_F(MChoiceTest, ARecordShorterThanTheQuestionListLeavesTheMissingQuestionsOpen) {
    MChoiceSave stored;
    stored.sentences.resize(1);
    stored.sentences[0].isCorrect = true;
    // Stored under lesson ID plus scene ID. The activity records below are fresh, so question 1
    // can be solved only because of this entry.
    Storage::Instance().SaveData("L1Act1", stored);
    for (auto kind : {ChoiceWorld::Kind::Paged, ChoiceWorld::Kind::Text}) {
        ChoiceWorld w(kind, 3, freshRecord(3));
        EXPECT_TRUE(w.solved(1));
        EXPECT_FALSE(w.solved(2));
        EXPECT_FALSE(w.solved(3));
        w.check();
        EXPECT_EQ(w.score(), 1);
        // After the check the record has grown from one flag to three, one for each question.
        EXPECT_EQ(w.paged ? savedFlags(w.paged->Save) : savedFlags(w.text->Save),
                  (std::vector<bool>{true, false, false}));
        w.sd->enableSave = false; // the next kind reads the same short record
    }
}

TEST_F(MChoiceTest, RestartReopensEveryQuestionInANewOrderAndStoresAllUnsolved) {
    for (auto kind : {ChoiceWorld::Kind::Paged, ChoiceWorld::Kind::Text}) {
        ChoiceWorld w(kind, 2, freshRecord(2));
        // Sorted before comparing, because the test makes no claim about which answer stands where
        // at the start, only that the three places are taken.
        auto home = w.places(1);
        std::sort(home.begin(), home.end());
        EXPECT_EQ(home, (std::vector<float>{0, 100, 200}));
        if (w.paged) w.press(1, 0);
        if (w.text) w.press(1, 0), w.press(2, 0);
        w.check();
        bool moved = false;
        // Three tiles have only six orders, so one shuffle may give the order they already had.
        // Four rounds are run, and a change in one of them is enough.
        for (int round = 0; round < 4; ++round) {
            auto before = w.places(1);
            w.restart();
            auto after = w.places(1);
            moved = moved || after != before;
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, home); // the answers trade places; the places stay
        }
        EXPECT_TRUE(moved);
        // The check before the restarts had scored, so a 0 here shows that the points were taken
        // back.
        EXPECT_EQ(w.score(), 0);
        EXPECT_FALSE(w.sd->activityData->isChecked);
        for (int q = 1; q <= 2; ++q) {
            EXPECT_FALSE(w.solved(q));
            for (int a = 0; a < 3; ++a) {
                // The two answer types are unrelated here, so each flag is read through the helper
                // of its own kind.
                bool pressed = w.paged ? w.ans(q, a)->IsPressed : w.textAns(q, a)->IsPressed;
                bool enabled = w.paged ? w.ans(q, a)->enabled() : w.textAns(q, a)->enabled();
                EXPECT_FALSE(pressed) << q << a;
                EXPECT_TRUE(enabled) << q << a;
            }
        }
        if (w.paged) {
            EXPECT_EQ(savedFlags(w.paged->Save), (std::vector<bool>{false, false}));
            EXPECT_EQ(w.tileColor(1, 0), kClear);
            // White is the reset colour given to the pager in addPager().
            EXPECT_EQ(w.knob(1), rt::Color::white());
            EXPECT_TRUE(w.question(1)->activeSelf());
        } else {
            EXPECT_EQ(savedFlags(w.text->Save), (std::vector<bool>{false, false}));
            EXPECT_EQ(w.sprite(1, 0), "normal");
        }
    }
}

TEST_F(MChoiceTest, TextChoicesAreHeldPerQuestionAndCheckShowsCorrectAndFalseLooks) {
    ChoiceWorld w(ChoiceWorld::Kind::Text, 3, freshRecord(3));
    EXPECT_TRUE(w.question(2)->activeSelf()); // every question on screen at once
    w.press(1, 1);
    w.press(1, 0); // A then B in the same question: only B
    w.press(2, 2); // another question: the first keeps its choice
    EXPECT_TRUE(w.textAns(1, 0)->IsPressed);
    EXPECT_FALSE(w.textAns(1, 1)->IsPressed);
    EXPECT_EQ(w.sprite(1, 0), "selected");
    EXPECT_EQ(w.labelColor(1, 0), kSelected);
    EXPECT_EQ(w.sprite(1, 1), "normal");
    EXPECT_EQ(w.sprite(2, 2), "selected");

    w.check();
    // Only question 1 scores: question 2 has a wrong choice and question 3 none.
    EXPECT_EQ(w.score(), 1);
    EXPECT_EQ(w.sprite(1, 0), "correct");
    EXPECT_EQ(w.labelColor(1, 0), kCorrect);
    // Once a question is solved, its other answers get the false look even if they weren't the
    // final choice; answer 2 was never pressed.
    EXPECT_EQ(w.sprite(1, 1), "false");
    EXPECT_EQ(w.sprite(1, 2), "false");
    for (int a = 0; a < 3; ++a) {
        EXPECT_FALSE(w.textAns(1, a)->enabled());
        EXPECT_EQ(w.sprite(2, a), "normal") << a; // unsolved: the choice is cleared
        EXPECT_FALSE(w.textAns(2, a)->IsPressed);
    }
    w.press(3, 0);
    w.press(1, 1); // frozen
    EXPECT_EQ(w.sprite(1, 1), "false");
    w.check();
    // Question 3 is answered after the first check and adds its point to the one question 1 keeps.
    EXPECT_EQ(w.score(), 2);
    EXPECT_EQ(savedFlags(w.text->Save), (std::vector<bool>{true, false, true}));
}

TEST_F(MChoiceTest, TextReopeningSolvesTheStoredQuestions) {
    auto record = freshRecord(2);
    {
        ChoiceWorld w(ChoiceWorld::Kind::Text, 2, record);
        w.press(2, 0);
        w.check();
    }
    ChoiceWorld w(ChoiceWorld::Kind::Text, 2, record);
    EXPECT_FALSE(w.solved(1));
    // An unsolved question is left as the board was built, with no sprite path; "normal" appears
    // only once the engine has reset a tile.
    EXPECT_EQ(w.sprite(1, 0), "");
    EXPECT_TRUE(w.solved(2));
    EXPECT_EQ(w.sprite(2, 0), "correct");
    EXPECT_EQ(w.sprite(2, 1), "false");
    EXPECT_FALSE(w.textAns(2, 1)->enabled());
    // The score sent on opening counts the stored question, without a new check.
    EXPECT_EQ(w.engine->updateScoreEvent.score, 1);
}

} // namespace
