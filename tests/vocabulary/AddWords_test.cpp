// The lesson vocabulary screen on a headless scene: rows from a real word list file, recordings as silent
// clips that play through the runtime clock, and the played record in a real SQLite file.

#include <gtest/gtest.h>

#include <fstream>

#include "core/storage/StorageRecords.h"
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

// kind names both the entry tag and the start of its child tags: entry("word", "w1") gives
// wordEnglish "w1", wordGreek "γ w1" and wordExample "e w1", while "phrase" gives the phrase tags
// in the same pattern.
std::string entry(const char* kind, const std::string& en) {
    std::string k(kind);
    return "<" + k + "><" + k + "English>" + en + "</" + k + "English><" + k + "Greek>γ " + en + "</" + k +
           "Greek><" + k + "Example>e " + en + "</" + k + "Example><spellingTrapIndexes/></" + k + ">";
}

/// Lesson L1: words w1..w3 and phrases p1, p2, interleaved in the file. Every entry has a 1 s recording but
/// w2, which has none.
class Screen {
public:
    // With writeFile false the list already in dir is left as it is, which lets a test supply a
    // broken one. The record is shared with the scene, so a test can read attempts and completion
    // from activity afterwards.
    explicit Screen(const test::TempDir& dir,
                    std::shared_ptr<ActivityData> record = std::make_shared<ActivityData>(),
                    bool writeFile = true)
        : activity(std::move(record)) {
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerVocabularyComponents();
        std::filesystem::create_directories(dir / "Assets");
        if (writeFile)
            std::ofstream(dir / "Assets" / "BookVocabulary.xml")
                << "<V><L1>" << entry("word", "w1") << entry("phrase", "p1") << entry("word", "w2")
                << entry("word", "w3") << entry("phrase", "p2") << "</L1></V>";
        auto scene = std::make_unique<rt::Scene>("Vocabulary");
        rt::Node& canvas = scene->addRoot("Canvas");
        sd = &canvas.addChild("Context").add<SceneData>();
        sd->templateName.clear();
        clips = &canvas.child("Context")->add<FindAndPlayClip>();
        rt::Node& view = canvas.addChild("View");
        // The scroll test computes with these sizes: a view 300 high over content 500 high.
        // Changing either one changes the positions it expects.
        view.setSize({1400, 300});
        view.add<rt::AudioSource>();
        rt::Node& viewport = view.addChild("Viewport");
        rt::Node& content = viewport.addChild("Content");
        content.setSize({1400, 500});
        auto& sv = view.add<rt::ScrollView>();
        sv.content = &content;
        sv.viewport = &viewport;
        // AddWords sits on the content node, so its rows become children there and the scroll view
        // is found by searching upwards through the parents.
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
        screen->notice = &canvas.addChild("Notice").add<rt::Text>();
        rt::Node& panelNode = canvas.addChild("ExamplePanel");
        panel = &panelNode.add<examplePopup>();
        panel->number = &panelNode.addChild("Number").add<rt::Text>();
        panel->EnglishText = &panelNode.addChild("English").add<rt::Text>();
        panel->GreekText = &panelNode.addChild("Greek").add<rt::Text>();
        panel->exampleText = &panelNode.addChild("Example").add<rt::Text>();
        panel->previousWord = &panelNode.addChild("Previous").add<rt::Button>();
        panel->nextWord = &panelNode.addChild("Next").add<rt::Button>();
        screen->examplePopUp = &panelNode;
        screen->PauseAllBtn->node().add<PauseAllBtn>();
        screen->StopAllBtn->node().add<StopAllBtn>();

        // The template is built outside the scene and moved into it; the screen keeps a pointer to
        // the stored node. The button and PlayOneWord share the English text's node, which is
        // where tap() clicks.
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
        // The ids and the record are set before the first frame runs. Together the ids form
        // "L1Vocabulary", the key under which the stale-list test stores its data.
        sd->lessonID = "L1";
        sd->sceneID = "Vocabulary";
        sd->activityData = activity;
        h.runtime.frame();
        // The clips are put in place between the two frames. L1W2 is left out of the keys, so that
        // row has to be played without a recording.
        clips->container = std::make_unique<rt::Node>("AudioClipsContainer");
        for (const char* key : {"L1W1", "L1W3", "L1P1", "L1P2"})
            clips->container->addChild(key).add<rt::AudioSource>().setClip(rt::AudioClip::silent(key, 1.0));
        h.runtime.frame();
    }
    ~Screen() { h.runtime.shutdown(); }

    // Rows of the closed tab are found as well, since they are inactive but still children. An
    // unknown key would be dereferenced as null.
    WordContainer& row(const std::string& key) const {
        return *screen->node().child(key)->get<WordContainer>();
    }
    // Clicks the row's own button instead of calling the screen, so the whole path from tap to
    // playback is exercised.
    void tap(const std::string& key) { row(key).wordEnglish->node().get<rt::Button>()->click(); }
    std::string playing() const { return screen->playingRow() ? screen->playingRow()->node().name() : ""; }
    /// Runs frames for `seconds`, noting every row that starts playing.
    void run(double seconds) {
        // Sixty frames count as one second, so run(2.2) makes 132 frames.
        for (int i = 0; i < int(seconds * 60); ++i) {
            h.runtime.frame();
            std::string p = playing();
            // playingRow() can still name a row after playback has ended, as it does once the
            // example panel opens, so the highlight decides whether a row counts as heard.
            bool lit = screen->playingRow() && screen->playingRow()->highlight->node().activeSelf();
            // Successive frames of one row are noted once. A row that restarts right after itself
            // is therefore missed unless heard is cleared in between.
            if (lit && (heard.empty() || heard.back() != p)) heard.push_back(p);
        }
    }

    // The runtime owns the scene that the raw pointers below lead into, so they are valid until
    // the destructor shuts it down.
    test::SceneHarness h;
    std::shared_ptr<ActivityData> activity;
    SceneData* sd = nullptr;
    FindAndPlayClip* clips = nullptr;
    AddWords* screen = nullptr;
    examplePopup* panel = nullptr;
    std::vector<std::string> heard;
};

class AddWordsTest : public ::testing::Test {
protected:
    // The path is set before any test body runs, because some tests save to or load from the
    // database without a Screen.
    AddWordsTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::TempDir dir;
};

} // namespace

TEST_F(AddWordsTest, NumbersWordsAndMarksPhrasesWithADot) {
    Screen s(dir);
    // Words and phrases are counted apart: w3 is the fourth entry in the file but the third word,
    // so it is L1W3 and shows "3.".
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
    // The round takes about 1 + 0.6 + 1 + 1 + 1 = 4.6 s, so the time left over would reveal a
    // second round starting by itself.
    s.run(6);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"L1W1", "L1W2", "L1W3", "L1P1", "L1P2"}));
    EXPECT_EQ(s.activity->attempts, 1);
    EXPECT_TRUE(s.activity->isCompleted);
    EXPECT_EQ(s.screen->hasPlayedList, std::vector<bool>(5, false)); // a new round begins
    EXPECT_FALSE(s.screen->playAllClicked);
    // Play-all has already ended here, and Stop must still bring the buttons back to their resting
    // state.
    s.screen->StopAllPlayingSounds();
    EXPECT_TRUE(s.screen->PlayAllBtn->node().activeSelf());
    EXPECT_FALSE(s.screen->StopAllBtn->isInteractable());
}

TEST_F(AddWordsTest, PauseThenPlayRestartsTheInterruptedEntry) {
    Screen s(dir);
    s.screen->PlayAllClick();
    s.run(2.2); // w1 (1 s), w2 (0.6 s without a recording), now in w3
    ASSERT_EQ(s.playing(), "L1W3");
    // At 2.2 s, w3 has been playing since 1.6 s, so the pause comes about 0.6 s into its
    // recording.
    s.screen->PauseAllPlayingSounds();
    EXPECT_FALSE(s.row("L1W3").highlight->node().activeSelf());
    s.run(3);
    EXPECT_EQ(s.heard.back(), "L1W3"); // nothing moved on while paused
    // The last name noted is already L1W3, so without clearing the list the restart would go
    // unnoticed.
    s.heard.clear();
    s.screen->PlayAllClick();
    s.run(0.9);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"L1W3"}));
    // Resuming at 0.6 s would have left 0.4 s to play and set this flag within the 0.9 s run.
    // Still being false, it shows that the recording began again.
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
    // Two seconds would be enough to finish w1 and reach w2 if play-all were still running.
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
    // The flags list the words first and then the phrases, so index 2 is w3. w1 was cut off after
    // 0.3 s and does not count as played.
    EXPECT_EQ(s.screen->hasPlayedList, (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(AddWordsTest, ATabTappedDuringPlayAllIsPlayedFromItsTopAndAfterAPauseEndsPlayAll) {
    Screen s(dir);
    s.screen->PlayAllClick();
    // Each run of 0.3 s is shorter than a 1 s recording, so a new name in heard comes from the tab
    // switch and not from an entry finishing.
    s.run(0.3);
    s.screen->phrasesBtn->click(); // playing the words: the phrases go on
    s.run(0.3);
    s.screen->wordsBtn->click(); // and back to the words, from their first
    s.run(0.3);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"L1W1", "L1P1", "L1W1"}));
    EXPECT_TRUE(s.screen->PauseAllBtn->node().activeSelf());
    EXPECT_TRUE(s.row("L1W1").node().activeSelf());

    s.screen->PauseAllPlayingSounds();
    s.screen->phrasesBtn->click(); // paused: the other tab opens at rest
    s.run(3);
    EXPECT_EQ(s.heard.back(), "L1W1");
    EXPECT_FALSE(s.screen->playAllClicked);
    EXPECT_TRUE(s.screen->PlayAllBtn->node().activeSelf());
    EXPECT_FALSE(s.screen->StopAllBtn->isInteractable());
    s.screen->PlayAllClick(); // Play All now plays the phrases
    s.run(0.3);
    EXPECT_EQ(s.heard.back(), "L1P1");
}

TEST_F(AddWordsTest, PlayAllScrollsToARowBeyondHalfTheViewAndBackToTheTopOnPlayAll) {
    Screen s(dir); // a view 300 high over content 500 high, rows 80 high
    auto* sv = s.screen->node().findInParents<rt::ScrollView>();
    ASSERT_TRUE(sv);
    // Positions are set by hand, with y falling as rows go down: w2 starts 100 below the top and
    // w3 400 below. Half the view is 150, which puts w2 within it and w3 beyond it.
    const float ys[] = {0, -100, -400};
    for (int i = 0; i < 3; ++i)
        s.row("L1W" + std::to_string(i + 1)).node().setLocalPosition({0, ys[i], 0});
    s.screen->PlayAllClick();
    s.run(1.2); // w2 at 100: within the first half, the list stays at its top
    EXPECT_FLOAT_EQ(sv->verticalNormalizedPosition(), 1);
    s.run(0.6); // w3 at 400
    ASSERT_EQ(s.playing(), "L1W3");
    // Position 1 is the top and 0 the bottom. The lower edge of w3 lies at 400 + 80 = 480, so the
    // expected value is 1 - 480 / 500 = 0.04.
    EXPECT_NEAR(sv->verticalNormalizedPosition(), 1 - (400.0f + 80) / 500, 1e-4);
    s.screen->PauseAllPlayingSounds();
    s.screen->PlayAllClick(); // the interrupted row again: the list starts from the top, then follows it
    // No frame runs after the click, so both the return to the top and the scroll to w3 have to
    // happen within the call.
    EXPECT_NEAR(sv->verticalNormalizedPosition(), 1 - (400.0f + 80) / 500, 1e-4);
    EXPECT_EQ(s.playing(), "L1W3");
}

TEST_F(AddWordsTest, AStoredListOfAnotherLengthStartsAfresh) {
    VocabularySave stale;
    // Two flags cannot belong to five entries. They are true so that any value carried over would
    // show, and they are saved before the screen exists because it reads them while loading.
    stale.hasPlayedList = {true, true};
    Storage::Instance().SaveData("L1Vocabulary", stale);
    Screen s(dir);
    EXPECT_EQ(s.screen->hasPlayedList, std::vector<bool>(5, false));
}

TEST_F(AddWordsTest, TheExamplePanelWalksTheEntriesAcrossTheTabs) {
    Screen s(dir);
    s.screen->PlayAllClick();
    s.run(0.3);
    s.screen->ShowPopUp(s.row("L1W1"));
    EXPECT_FALSE(s.screen->playAllClicked); // opening the panel ends play-all
    // The row pointer outlives the playback it stood for; its highlight is what goes out.
    EXPECT_EQ(s.screen->playingRow()->highlight->node().activeSelf(), false);
    EXPECT_TRUE(s.screen->PlayAllBtn->node().activeSelf());
    EXPECT_FALSE(s.panel->previousWord->isInteractable());
    EXPECT_EQ(s.panel->exampleText->text, "e w1");
    // The panel opened on w1, so two steps lead through w2 to w3, the last of the words.
    s.screen->OnPopUpNextWordClick();
    s.screen->OnPopUpNextWordClick();
    EXPECT_EQ(s.panel->EnglishText->text, "w3");
    EXPECT_TRUE(s.row("L1W3").node().activeSelf());
    s.screen->OnPopUpNextWordClick(); // from the last word to the first phrase: the phrases tab opens
    EXPECT_EQ(s.panel->number->text, "•");
    EXPECT_EQ(s.panel->EnglishText->text, "p1");
    EXPECT_TRUE(s.row("L1P1").node().activeSelf());
    EXPECT_FALSE(s.row("L1W1").node().activeSelf());
    // This step reaches p2, the last entry of all, so there is nowhere further to go and the
    // button is disabled.
    s.screen->OnPopUpNextWordClick();
    EXPECT_FALSE(s.panel->nextWord->isInteractable());
}

TEST_F(AddWordsTest, ShowHideAllTogglesAWholeColumn) {
    Screen s(dir);
    // The new button is attached to the canvas, next to the tab buttons, once the scene is already
    // running.
    rt::Node& button = s.h.runtime.findPath("Canvas/WordsTab")->parent()->addChild("HideEnglish");
    button.add<rt::Button>();
    auto& toggle = button.add<ShowHideAllEnglish>();
    // Hiding works through the alpha value, with the text itself unchanged. Two of the three words
    // are made transparent, leaving w3 visible, so the column starts in a mixed state.
    for (const char* key : {"L1W1", "L1W2"}) {
        rt::Color c = s.row(key).wordEnglish->color;
        c.a = 0;
        s.row(key).wordEnglish->setColor(c);
    }
    toggle.OnClick(); // one text still shows: all are hidden
    for (const char* key : {"L1W1", "L1W2", "L1W3"})
        EXPECT_EQ(s.row(key).wordEnglish->color.a, 0.0f) << key;
    // Now no word shows, so the same click brings them all back: one visible text means hide, none
    // means show.
    toggle.OnClick();
    for (const char* key : {"L1W1", "L1W2", "L1W3"})
        EXPECT_EQ(s.row(key).wordEnglish->color.a, 1.0f) << key;
    EXPECT_EQ(s.row("L1P1").wordEnglish->color.a, 1.0f); // the other tab is left alone
}

TEST_F(AddWordsTest, ColumnsTakeTheWidestTextUpToTheirLimits) {
    Screen s(dir);
    std::vector<rt::Ref<WordContainer>> rows;
    const char* texts[] = {"ab", "a much longer English text here",
                           "an English text far too wide for its column, "
                           "however the screen is laid out"};
    int i = 0;
    for (const char* key : {"L1W1", "L1W2", "L1W3"}) {
        s.row(key).wordEnglish->wrap = false;
        s.row(key).wordEnglish->setText(texts[i++]);
        s.row(key).wordGreek->wrap = false;
        rows.push_back(&s.row(key));
    }
    // The third text has to be wider than the 500 limit, or the limit would never come into play.
    ASSERT_GT(s.row("L1W3").wordEnglish->preferredWidth(), 500);
    s.screen->SetWordPositions(rows);
    // The English column is capped at 500 plus a margin of 50, which leaves 1000 - 550 = 450 for
    // the Greek.
    EXPECT_FLOAT_EQ(s.screen->maxAvailableWidthForGreek, 1000 - 500 - 50);
    // The width is shared by the column, so even the row reading "ab" gets 550.
    EXPECT_FLOAT_EQ(s.row("L1W1").wordEnglish->node().size().x, 550);
    float g = s.row("L1W1").wordGreek->node().size().x;
    float widest = 0;
    for (auto& r : rows)
        widest = std::max(widest, r->wordGreek->preferredWidth());
    // The Greek column takes its widest text, at most 450, and adds 30. Taking the minimum here
    // keeps the check independent of how wide the font draws the text.
    EXPECT_FLOAT_EQ(g, std::min(widest, 450.0f) + 30);
}

TEST_F(AddWordsTest, AFileThatCannotBeReadShowsTheNoticeAndKeepsTheScreenUsable) {
    std::filesystem::create_directories(dir / "Assets");
    // The broken file is written before the screen is built, and the false argument below keeps
    // the constructor from replacing it with a good one.
    std::ofstream(dir / "Assets" / "BookVocabulary.xml") << "<V><L1><word>";
    Screen s(dir, std::make_shared<ActivityData>(), false);
    EXPECT_TRUE(s.screen->notice->node().activeSelf());
    EXPECT_EQ(s.screen->notice->text, "The word list could not be read.");
    EXPECT_TRUE(s.screen->AllWords.empty());
    s.screen->PlayAllClick(); // nothing to play: back to idle, no crash
    s.run(0.5);
    EXPECT_TRUE(s.screen->PlayAllBtn->node().activeSelf());
}

TEST_F(AddWordsTest, AFavouriteStarredHereIsStoredForTheGlossary) {
    {
        Screen s(dir);
        s.screen->ChangeVocabularyFavouriteValue(s.row("L1W2"));
        EXPECT_TRUE(s.row("L1W2").isFavourite);
    }
    FavouriteSave stored;
    stored.load();
    // The favourite is stored by lesson and English text, not by the row key L1W2. It is read here
    // after the first screen has shut down, straight from the database.
    EXPECT_TRUE(stored.has("L1", "w2"));
    Screen again(dir);
    EXPECT_TRUE(again.row("L1W2").isFavourite);
    // The same call works as a toggle, so a second use on a starred row removes the star.
    again.screen->ChangeVocabularyFavouriteValue(again.row("L1W2"));
    EXPECT_FALSE(again.row("L1W2").isFavourite);
}
