// The lesson vocabulary screen on a headless scene: rows from a real word list file, recordings as silent
// clips that play through the runtime clock, and the played record in a real SQLite file.

#include <gtest/gtest.h>

#include <fstream>

#include "core/storage/Storage.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"
#include "vocabulary/VocabularyComponents.h"
#include "vocabulary/data/Clips.h"
#include "vocabulary/words/AddWords.h"
#include "vocabulary/words/PlayOneWord.h"
#include "vocabulary/words/WordControls.h"

namespace {

std::string entry(const char* kind, const std::string& en) {
    std::string k(kind);
    return "<" + k + "><" + k + "English>" + en + "</" + k + "English><" + k + "Greek>γ " + en + "</" + k +
           "Greek><" + k + "Example>e " + en + "</" + k + "Example><spellingTrapIndexes/></" + k + ">";
}

/// Lesson L1: words w1..w3 and phrases p1, p2, interleaved in the file. Every entry has a 1 s recording but
/// w2, which has none.
class Screen {
public:
    explicit Screen(const test::TempDir& dir,
                    std::shared_ptr<ActivityData> record = std::make_shared<ActivityData>())
        : activity(std::move(record)) {
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerVocabularyComponents();
        std::filesystem::create_directories(dir / "Assets");
        std::ofstream(dir / "Assets" / "BookVocabulary.xml")
            << "<V><L1>" << entry("word", "w1") << entry("phrase", "p1") << entry("word", "w2")
            << entry("word", "w3") << entry("phrase", "p2") << "</L1></V>";
        auto scene = std::make_unique<rt::Scene>("Vocabulary");
        rt::Node& canvas = scene->addRoot("Canvas");
        sd = &canvas.addChild("Context").add<SceneData>();
        sd->templateName.clear();
        clips = &canvas.child("Context")->add<FindAndPlayClip>();
        rt::Node& view = canvas.addChild("View");
        view.setSize({1400, 300});
        view.add<rt::AudioSource>();
        rt::Node& viewport = view.addChild("Viewport");
        rt::Node& content = viewport.addChild("Content");
        content.setSize({1400, 500});
        auto& sv = view.add<rt::ScrollView>();
        sv.content = &content;
        sv.viewport = &viewport;
        screen = &content.add<AddWords>();
        screen->wordlistXMLLoadPath = dir.path().string();
        screen->LessonNumber = "L1";
        auto button = [&](const char* name) { return &canvas.addChild(name).add<rt::Button>(); };
        screen->wordsBtn = button("WordsTab");
        screen->phrasesBtn = button("PhrasesTab");
        screen->PlayAllBtn = button("PlayAll");
        screen->PauseAllBtn = button("Pause");
        screen->StopAllBtn = button("Stop");
        screen->PlayAllBtn->node().add<PlayAll>();
        screen->PauseAllBtn->node().add<PauseAllBtn>();
        screen->StopAllBtn->node().add<StopAllBtn>();

        auto row = std::make_unique<rt::Node>("Row");
        row->setSize({1400, 80});
        auto& wc = row->add<WordContainer>();
        wc.wordNumber = &row->addChild("Number").add<rt::Text>();
        rt::Node& en = row->addChild("English");
        wc.wordEnglish = &en.add<rt::Text>();
        en.add<rt::Button>();
        en.add<PlayOneWord>();
        wc.wordGreek = &row->addChild("Greek").add<rt::Text>();
        wc.highlight = &row->addChild("Highlight").add<rt::Image>();
        screen->rowTemplate = &scene->addTemplate(std::move(row));
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        sd->lessonID = "L1";
        sd->sceneID = "Vocabulary";
        sd->activityData = activity;
        h.runtime.frame();
        clips->container = std::make_unique<rt::Node>("AudioClipsContainer");
        for (const char* key : {"L1W1", "L1W3", "L1P1", "L1P2"})
            clips->container->addChild(key).add<rt::AudioSource>().setClip(rt::AudioClip::silent(key, 1.0));
        h.runtime.frame();
    }
    ~Screen() { h.runtime.shutdown(); }

    WordContainer& row(const std::string& key) const {
        return *screen->node().child(key)->get<WordContainer>();
    }
    void tap(const std::string& key) { row(key).wordEnglish->node().get<rt::Button>()->click(); }
    std::string playing() const { return screen->playingRow() ? screen->playingRow()->node().name() : ""; }
    /// Runs frames for `seconds`, noting every row that starts playing.
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            h.runtime.frame();
            std::string p = playing();
            bool lit = screen->playingRow() && screen->playingRow()->highlight->node().activeSelf();
            if (lit && (heard.empty() || heard.back() != p)) heard.push_back(p);
        }
    }

    test::SceneHarness h;
    std::shared_ptr<ActivityData> activity;
    SceneData* sd = nullptr;
    FindAndPlayClip* clips = nullptr;
    AddWords* screen = nullptr;
    std::vector<std::string> heard;
};

class AddWordsTest : public ::testing::Test {
protected:
    AddWordsTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::TempDir dir;
};

} // namespace

TEST_F(AddWordsTest, NumbersWordsAndMarksPhrasesWithADot) {
    Screen s(dir);
    EXPECT_EQ(s.row("L1W3").wordNumber->text, "3.");
    EXPECT_EQ(s.row("L1P2").wordNumber->text, "•");
    EXPECT_EQ(s.row("L1P1").wordEnglish->text, "p1");
    EXPECT_TRUE(s.row("L1W1").node().activeSelf());
    EXPECT_FALSE(s.row("L1P1").node().activeSelf()); // the words tab opens first
}

TEST_F(AddWordsTest, PlayAllGoesFromWordsToPhrasesAndCompletesOnce) {
    Screen s(dir);
    s.screen->PlayAllClick();
    EXPECT_FALSE(s.screen->PlayAllBtn->node().activeSelf());
    EXPECT_TRUE(s.screen->PauseAllBtn->node().activeSelf());
    s.run(6);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"L1W1", "L1W2", "L1W3", "L1P1", "L1P2"}));
    EXPECT_EQ(s.activity->attempts, 1);
    EXPECT_TRUE(s.activity->isCompleted);
    EXPECT_EQ(s.screen->hasPlayedList, std::vector<bool>(5, false)); // a new round begins
    EXPECT_FALSE(s.screen->playAllClicked);
    s.screen->StopAllPlayingSounds();
    EXPECT_TRUE(s.screen->PlayAllBtn->node().activeSelf());
    EXPECT_FALSE(s.screen->StopAllBtn->isInteractable());
}

TEST_F(AddWordsTest, PauseThenPlayRestartsTheInterruptedEntry) {
    Screen s(dir);
    s.screen->PlayAllClick();
    s.run(2.2); // w1 (1 s), w2 (0.6 s without a recording), now in w3
    ASSERT_EQ(s.playing(), "L1W3");
    s.screen->PauseAllPlayingSounds();
    EXPECT_FALSE(s.row("L1W3").highlight->node().activeSelf());
    s.run(3);
    EXPECT_EQ(s.heard.back(), "L1W3"); // nothing moved on while paused
    s.heard.clear();
    s.screen->PlayAllClick();
    s.run(0.9);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"L1W3"}));
    EXPECT_FALSE(s.screen->hasPlayedList[2]); // w3 is still playing from its start
    s.run(0.3);
    EXPECT_TRUE(s.screen->hasPlayedList[2]);
}

TEST_F(AddWordsTest, StopClearsTheHighlightAndTheStoppedEntryIsNotHeard) {
    Screen s(dir);
    s.screen->PlayAllClick();
    s.run(0.5);
    s.screen->StopAllPlayingSounds();
    EXPECT_FALSE(s.row("L1W1").highlight->node().activeSelf());
    s.run(2);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"L1W1"}));
    EXPECT_FALSE(s.screen->hasPlayedList[0]);
}

TEST_F(AddWordsTest, ATapDuringPlayAllPlaysOnlyThatRow) {
    Screen s(dir);
    s.screen->PlayAllClick();
    s.run(0.3);
    s.tap("L1W3");
    EXPECT_FALSE(s.screen->playAllClicked);
    s.run(3);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"L1W1", "L1W3"}));
    EXPECT_EQ(s.screen->hasPlayedList, (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(AddWordsTest, AStoredListOfAnotherLengthStartsAfresh) {
    VocabularySave stale;
    stale.hasPlayedList = {true, true};
    Storage::Instance().SaveData("L1Vocabulary", stale);
    Screen s(dir);
    EXPECT_EQ(s.screen->hasPlayedList, std::vector<bool>(5, false));
}
