// The tick-or-cross activity on a headless board: questions under the script's node, sentences with their
// markers (a Button and an Image, tick and cross option buttons as children), its own check and restart
// buttons and score text, and a SceneData whose lesson record is shared between visits and whose save
// goes to a real SQLite file.

#include <gtest/gtest.h>

#include "activities/tickcross/TickCross.h"
#include "core/events/EventManager.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace {

// A sprite with a name and no picture. The tests tell sprites apart by pointer, so each one is
// made once and shared by all markers.
rt::Asset<rt::Sprite> sprite(const std::string& name) {
    auto s = std::make_shared<rt::Sprite>();
    s->name = name;
    return {name, s};
}
const rt::Asset<rt::Sprite> kBlank = sprite("blank"), kTick = sprite("tick"), kCross = sprite("cross");

/// Each question lists which of its sentences is the true one: {1, 3} is a question of three sentences
/// whose first is true.
struct Shape {
    // trueOne counts from 1, like the sentence loop that compares against it.
    int trueOne, sentences;
};

// Builds a whole board from the shapes, runs its first frame and then plays it through helpers
// whose question and sentence numbers start at 1. The record is passed in so that it can outlive
// one world and be handed to the next, as on a second visit.
class TickWorld {
public:
    TickWorld(std::vector<Shape> shape, std::shared_ptr<ActivityData> record) {
        rt::setLogToStderr(false);
        registerTickCrossComponents();
        auto scene = std::make_unique<rt::Scene>("Act1");
        rt::Node& root = scene->addRoot("Board");
        sd = &root.addChild("Context").add<SceneData>();
        sd->templateName.clear();
        rt::Node& main = root.addChild("Questions");
        script = &main.add<MainScript>();
        script->initialDropDownSprite = kBlank;
        for (size_t q = 0; q < shape.size(); ++q) {
            rt::Node& qn = main.addChild("Q" + std::to_string(q + 1));
            Question& question = qn.add<Question>();
            std::vector<DropDownScript*> row;
            for (int s = 1; s <= shape[q].sentences; ++s) {
                rt::Node& sn = qn.addChild("S" + std::to_string(s));
                auto& sentence = sn.add<tickcross::Sentence>();
                rt::Node& mn = sn.addChild("Marker");
                mn.add<rt::Image>().sprite = kBlank;
                mn.add<rt::Button>();
                DropDownScript& m = mn.add<DropDownScript>();
                m.tickImage = kTick;
                m.crossImage = kCross;
                // For the shape {2, 3} this marks the second of three markers as the true one and
                // the other two as false.
                m.isCorrect = s == shape[q].trueOne;
                m.tick = &mn.addChild("Tick").add<rt::Button>();
                m.cross = &mn.addChild("Cross").add<rt::Button>();
                sentence.dropDown = NodeRef(&mn);
                question.sentencesList.emplace_back(&sn);
                row.push_back(&m);
            }
            // These are plain pointers to components that the scene owns, so they are valid only
            // while the scene lives.
            markers.push_back(row);
        }
        script->checkBtn = &root.addChild("Check").add<rt::Button>();
        script->restartBtn = &root.addChild("Restart").add<rt::Button>();
        script->scoreText = &root.addChild("Score").add<rt::Text>();
        // Moving the owning pointer does not move the scene, so script, sd and the markers stay
        // valid. The ids and the record are filled in after loading but before the first frame,
        // because a reopened board must show its restored state as soon as the constructor
        // returns.
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        sd->lessonID = "L2";
        sd->sceneID = "Act1";
        sd->activityData = std::move(record);
        h.runtime.frame();
    }
    // Shuts the runtime down while the harness and the other members still exist.
    ~TickWorld() { h.runtime.shutdown(); }

    // The indexes are not checked: 0 would wrap round to a huge size_t.
    DropDownScript& m(int q, int s) { return *markers[size_t(q - 1)][size_t(s - 1)]; }
    // Calls the marker's handler directly, without a hit test. It toggles: a second call on an
    // open marker closes it.
    void open(int q, int s) {
        rt::PointerEventData e;
        m(q, s).onPointerDown(e);
    }
    // Expects the marker to be closed, since open() would otherwise close it before the click. A
    // choice closes the options, so repeated calls start from a closed marker.
    void tick(int q, int s) {
        open(q, s);
        m(q, s).tick->click();
    }
    void cross(int q, int s) {
        open(q, s);
        m(q, s).cross->click();
    }
    /// What the marker shows: '?' unchosen, 'v' tick, 'x' cross; upper case when frozen.
    char look(int q, int s) {
        rt::Sprite* sp = m(q, s).get<rt::Image>()->sprite.get();
        // Compares pointers, not names. Any other sprite, or none, reads as '?'.
        char c = sp == kTick.get() ? 'v' : sp == kCross.get() ? 'x' : '?';
        // Upper case leaves '?' as it is, so a frozen marker without a choice looks the same as a
        // free one.
        return m(q, s).button()->interactable ? c : char(std::toupper(c));
    }
    std::string looks(int q) {
        std::string out;
        for (size_t s = 1; s <= markers[size_t(q - 1)].size(); ++s)
            out += look(q, int(s));
        return out;
    }
    // Plays a learner's check: counting is switched on before the click, and the tests expect one
    // attempt for each call.
    void check() {
        script->ChangeCountAttemptValue(true);
        script->checkBtn->click();
    }
    std::string score() const { return script->scoreText->text; }

    test::SceneHarness h;
    SceneData* sd = nullptr;
    MainScript* script = nullptr;
    std::vector<std::vector<DropDownScript*>> markers;
};

// A record for a first visit. The total becomes the right-hand number of the score text, as in "1
// / 2".
std::shared_ptr<ActivityData> record(int total) {
    auto r = std::make_shared<ActivityData>();
    r->sceneID = "Act1";
    r->totalScore = total;
    return r;
}

// Gives each test its own database file. The path is set in the constructor body, when dir already
// exists, and before a test builds its world.
class TickCrossTest : public ::testing::Test {
protected:
    TickCrossTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::IsolatedHome home;
    test::TempDir dir;
};

TEST_F(TickCrossTest, ChoicesWithinAQuestionAreLinked) {
    TickWorld w({{1, 3}, {2, 2}}, record(2));
    w.cross(1, 1);
    EXPECT_EQ(w.looks(1), "xvv") << "crossing one ticks the others";
    // The second marker is already ticked by the cross before it. Choosing it again still has an
    // effect: it turns the third from tick to cross.
    w.tick(1, 2);
    EXPECT_EQ(w.looks(1), "xvx") << "ticking one crosses the others";
    EXPECT_TRUE(w.m(1, 2).isSelected);
    EXPECT_FALSE(w.m(1, 3).isSelected);
    w.tick(2, 1);
    EXPECT_EQ(w.looks(2), "vx");
    EXPECT_EQ(w.looks(1), "xvx") << "another question's markers are not touched";
}

TEST_F(TickCrossTest, OpeningAMarkerClosesTheOpenOneAndPressingItAgainClosesIt) {
    TickWorld w({{1, 2}}, record(1));
    w.open(1, 1);
    EXPECT_TRUE(w.m(1, 1).isOpen());
    w.open(1, 2);
    EXPECT_FALSE(w.m(1, 1).isOpen());
    EXPECT_TRUE(w.m(1, 2).isOpen());
    // The marker is open at this point, so the same press that opened it now closes it.
    w.open(1, 2);
    EXPECT_FALSE(w.m(1, 2).isOpen());
    w.tick(1, 1);
    EXPECT_FALSE(w.m(1, 1).isOpen()) << "a choice closes the options";
}

TEST_F(TickCrossTest, CheckFreezesRightMarkersResetsWrongOnesAndScoresPerQuestion) {
    auto r = record(2);
    TickWorld w({{1, 2}, {2, 3}}, r);
    w.tick(1, 1); // right
    w.tick(2, 1); // wrong: ticks the first, crosses the true second and the third
    // The second question now reads "vxx" with its second sentence true. The first two markers are
    // wrong and go back to '?', while the third is right and freezes.
    w.check();
    EXPECT_EQ(w.score(), "1 / 2");
    EXPECT_EQ(w.looks(1), "VX");
    EXPECT_EQ(w.looks(2), "??X") << "the rightly crossed third is frozen without a point";
    EXPECT_EQ(r->attempts, 1);
    EXPECT_TRUE(r->isChecked);
    w.open(1, 1);
    EXPECT_FALSE(w.m(1, 1).isOpen()) << "a frozen marker does not open";

    // Ticking the second marker crosses the first, and the third is still frozen as a cross, so
    // the whole question is right. The first question keeps its single point and is not counted
    // twice.
    w.tick(2, 2);
    w.check();
    EXPECT_EQ(w.score(), "2 / 2");
    EXPECT_TRUE(r->isCompleted);
    EXPECT_FALSE(w.script->checkBtn->interactable);
    EXPECT_EQ(r->attempts, 2);
}

TEST_F(TickCrossTest, ReopeningReappliesTheCheckSilentlyAndRestartEmptiesTheSave) {
    auto r = record(2);
    {
        // The inner scope ends the first visit before the second world is built. Only the record
        // and the database carry over.
        TickWorld w({{1, 2}, {2, 3}}, r);
        w.tick(1, 1);
        w.tick(2, 1);
        w.check();
        w.tick(2, 2); // after the last check: not saved
    }
    {
        TickWorld w({{1, 2}, {2, 3}}, r);
        // Had the last tick been saved, the second question would be all right and the score "2 /
        // 2". The looks show that the answers come from the moment of the check, "vxx", and that
        // the check was applied to them again.
        EXPECT_EQ(w.looks(1), "VX");
        EXPECT_EQ(w.looks(2), "??X");
        EXPECT_EQ(w.score(), "1 / 2");
        EXPECT_EQ(r->attempts, 1) << "the replayed check is no attempt";
        w.script->restartBtn->click();
        EXPECT_EQ(w.score(), "0 / 2");
        EXPECT_EQ(w.looks(2), "???");
        EXPECT_FALSE(r->isChecked);
    }
    // A third visit shows that restart emptied the saved answers too, and not just the board on
    // screen.
    TickWorld w({{1, 2}, {2, 3}}, r);
    EXPECT_EQ(w.looks(1) + w.looks(2), "?????");
}

TEST_F(TickCrossTest, AStoredListOfAnotherLengthIsMatchedByIndexWithOneLogLine) {
    // Answers are matched by position across both questions. Two stored answers fill the first
    // question and leave the other three markers unchosen. Of seven, the first five give "vxxvx"
    // and the last two are dropped. The looks are lower case because no check is replayed with a
    // fresh record.
    struct Case {
        std::vector<bool> given, played;
        const char* expected; // the five sentences' looks: two questions, 2 + 3 sentences
    } cases[] = {
        {{true, false}, {true, true}, "vx???"}, // shorter
        {{true, false, false, true, false, true, true},
         {true, true, true, true, true, true, true},
         "vxxvx"}, // longer
    };
    for (const Case& c : cases) {
        TickCrossSave save;
        save.givenAnswers = c.given;
        save.hasPlayed = c.played;
        // The key is the lesson ID followed by the scene ID, "L2" and "Act1", the same values
        // TickWorld gives its SceneData.
        Storage::Instance().SaveData("L2Act1", save);
        // Must exist before the world, whose constructor already restores the answers and logs the
        // mismatch.
        rt::LogCapture log;
        TickWorld w({{1, 2}, {2, 3}}, record(2));
        EXPECT_EQ(w.looks(1) + w.looks(2), c.expected);
        size_t lines = 0;
        for (size_t p = log.text().find("for 5 sentences"); p != std::string::npos;
             p = log.text().find("for 5 sentences", p + 1))
            ++lines;
        // Fails when the line is missing as well as when it is repeated, for instance once for
        // each question or marker.
        EXPECT_EQ(lines, 1u) << log.text();
    }
}

} // namespace
