// The spelling-traps panel on a headless lesson screen: rows from a real word list file, recordings as
// silent clips that play on the runtime clock.

#include <gtest/gtest.h>

#include <fstream>

#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/input/EventSystem.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"
#include "vocabulary/VocabularyComponents.h"
#include "vocabulary/data/Clips.h"
#include "vocabulary/traps/SpellingTraps.h"
#include "vocabulary/words/AddWords.h"

namespace {

// Makes one entry whose Greek text is "γ " and the English word, so a test can predict it. traps
// is a comma-separated list of letter positions counted from one, and may be empty.
std::string word(const std::string& en, const std::string& traps) {
    return "<word><wordEnglish>" + en + "</wordEnglish><wordGreek>γ " + en +
           "</wordGreek><wordExample/><spellingTrapIndexes>" + traps + "</spellingTrapIndexes></word>";
}

/// Lesson L1: bird (trap 2, a 1.2 s recording), Paris (traps 1 and 4, no recording), cat (no traps)
/// and tree (traps 3 and 9: 9 lies past its end).
class Panel {
public:
    explicit Panel(const test::TempDir& dir) {
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerVocabularyComponents();
        std::filesystem::create_directories(dir / "Assets");
        // The stream closes with this statement, so the list is on disk before the scene loads.
        // The element L1 has to match the LessonNumber set below.
        std::ofstream(dir / "Assets" / "BookVocabulary.xml")
            << "<V><L1>" << word("bird", "2") << word("Paris", "1,4") << word("cat", "")
            << word("tree", "3,9") << "</L1></V>";
        auto scene = std::make_unique<rt::Scene>("Vocabulary");
        rt::Node& canvas = scene->addRoot("Canvas");
        auto& sd = canvas.addChild("Context").add<SceneData>();
        sd.templateName.clear();
        clips = &canvas.child("Context")->add<FindAndPlayClip>();
        rt::Node& content = canvas.addChild("Content");
        // The lesson screen has its own audio source, separate from the panel's myAudioSource. The
        // tests check that each one stops when the learner moves to the other tab.
        content.add<rt::AudioSource>();
        screen = &content.add<AddWords>();
        screen->wordlistXMLLoadPath = dir.path().string();
        screen->LessonNumber = "L1";
        screen->wordsBtn = &canvas.addChild("WordsTab").add<rt::Button>();
        screen->spellingTrapsBtn = &canvas.addChild("TrapsTab").add<rt::Button>();

        auto row = std::make_unique<rt::Node>("Row");
        auto& wc = row->add<WordContainer>();
        wc.wordEnglish = &row->addChild("English").add<rt::Text>();
        wc.wordGreek = &row->addChild("Greek").add<rt::Text>();
        wc.highlight = &row->addChild("Highlight").add<rt::Image>();
        screen->rowTemplate = &scene->addTemplate(std::move(row));

        rt::Node& panelNode = canvas.addChild("SpellingTraps");
        // Hidden at first, as it is opened by the traps tab through open().
        panelNode.setActive(false);
        screen->spellingTrapsPanel = &panelNode;
        panel = &panelNode.add<SpellingTrapsScript>();
        panel->myAudioSource = &panelNode.add<rt::AudioSource>();
        panel->navigationPanel = &panelNode.addChild("Numbers");
        rt::Node& info = panelNode.addChild("Info");
        info.add<rt::Button>();
        infoButton = &info.add<InfoButtonSpelling>();
        info.addChild("Bubble");

        auto nav = std::make_unique<rt::Node>("NavButton");
        nav->add<rt::Button>();
        nav->addChild("Label").add<rt::Text>();
        panel->navigationButton = &scene->addTemplate(std::move(nav));

        auto ex = std::make_unique<rt::Node>("Exercise");
        auto& c = ex->add<SpellingTrapsContainer>();
        c.playBtn = &ex->addChild("Play").add<rt::Button>();
        rt::Node& w = ex->addChild("Word");
        w.setSize({600, 80});
        c.Word = &w.add<rt::Text>();
        // An unusual colour, so that a blank returned to the word's own colour can be told from
        // one with a default or a marking colour.
        c.Word->color = rt::Color::bytes(10, 20, 30);
        c.WordGreek = &ex->addChild("Greek").add<rt::Text>();
        c.correct = &ex->addChild("Correct").add<rt::Image>();
        c.wrong = &ex->addChild("Wrong").add<rt::Image>();
        c.checkBtn = &ex->addChild("Check").add<rt::Button>();
        c.tryAgainBtn = &ex->addChild("TryAgain").add<rt::Button>();
        panel->spellingTrapContainer = &scene->addTemplate(std::move(ex));

        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        h.runtime.frame();
        // Clips are named by lesson and by position in the word list, counted from one: bird is
        // L1W1 and tree, the fourth word, is L1W4. Paris would be L1W2, which is left out so that
        // its blanks come without a recording.
        clips->container = std::make_unique<rt::Node>("AudioClipsContainer");
        clips->container->addChild("L1W1").add<rt::AudioSource>().setClip(rt::AudioClip::silent("L1W1", 1.2));
        clips->container->addChild("L1W4").add<rt::AudioSource>().setClip(rt::AudioClip::silent("L1W4", 1.0));
        h.runtime.frame();
    }
    ~Panel() { h.runtime.shutdown(); }

    // Opens the panel as a learner would, by its tab, then gives it two frames to build the
    // exercises and settle.
    void open() {
        screen->spellingTrapsBtn->click();
        h.runtime.frame();
        h.runtime.frame();
    }
    // k counts the exercises from one, not the words. As cat has no traps and gets no exercise, 1
    // is bird, 2 is Paris and 3 is tree.
    SpellingTrapsContainer& exercise(int k) const {
        return *panel->node().child("spellingTrap" + std::to_string(k))->get<SpellingTrapsContainer>();
    }
    /// Runs frames for `seconds`, noting each distinct text of the exercise's word.
    std::vector<std::string> run(SpellingTrapsContainer& ex, double seconds) {
        // Only changes from the previous text are kept, so the list shows the sequence of blink
        // states and not how long each lasted.
        std::vector<std::string> seen;
        for (int i = 0; i < int(seconds * 60); ++i) {
            h.runtime.frame();
            if (seen.empty() || seen.back() != ex.Word->text) seen.push_back(ex.Word->text);
        }
        return seen;
    }
    // 2.5 s outlasts the longest recording, 1.2 s, so the blanks are in place when this returns.
    void play(SpellingTrapsContainer& ex) {
        ex.playBtn->click();
        run(ex, 2.5);
    }
    // i counts the blanks, not the letters: for Paris, 1 is the blank at the fourth letter.
    rt::Color colour(SpellingTrapsContainer& ex, size_t i) const {
        return ex.answersList[i]->textComponent->color;
    }

    test::SceneHarness h;
    // Built from h.runtime, so it must be declared after h. Without it the arrow-key test would
    // have no input to press.
    rt::EventSystem events{h.runtime};
    AddWords* screen = nullptr;
    FindAndPlayClip* clips = nullptr;
    SpellingTrapsScript* panel = nullptr;
    InfoButtonSpelling* infoButton = nullptr;
};

TEST(SpellingTraps, OneExercisePerTrapWordWithNumberedButtonsAndRowsHidden) {
    test::TempDir dir;
    rt::LogCapture log;
    Panel p(dir);
    WordContainer& bird = *p.screen->Words[0].get();
    // Starts a word on the lesson screen first, so that opening the panel has something to stop.
    p.screen->playRow(bird);
    ASSERT_TRUE(bird.highlight->node().activeSelf());
    p.open();
    EXPECT_FALSE(bird.highlight->node().activeSelf()); // the lesson screen's word stops
    EXPECT_FALSE(p.screen->audioSource()->isPlaying());
    ASSERT_EQ(p.panel->spellingTrapContainerList.size(), 3u);
    // The exercise puts a space before each letter to spread the word out.
    EXPECT_EQ(p.exercise(1).Word->text, " b i r d");
    EXPECT_EQ(p.exercise(1).WordGreek->text, "γ bird");
    // Position 9 lies beyond the four letters of "tree". It is dropped with a log line and the
    // valid position 3 still makes an exercise.
    EXPECT_EQ(p.exercise(3).trapIndexes, std::vector<int>{3});
    EXPECT_TRUE(log.contains("\"tree\" has a trap position \"9\""));
    EXPECT_TRUE(p.exercise(1).node().activeSelf());
    EXPECT_FALSE(p.exercise(2).node().activeSelf());
    rt::Node& numbers = *p.panel->navigationPanel;
    ASSERT_EQ(numbers.childCount(), 3);
    EXPECT_EQ(numbers.child(1)->name(), "2");
    // The button of the exercise on screen is disabled, so this state also shows which one is
    // current.
    EXPECT_FALSE(numbers.child(0)->get<rt::Button>()->interactable);
    for (auto& r : p.screen->Words)
        EXPECT_FALSE(r->node().activeSelf());
    EXPECT_TRUE(p.infoButton->bubbleShown()); // the first time, by itself
    // Left alone, the bubble closes by itself within 4.5 s.
    p.run(p.exercise(1), 4.5);
    EXPECT_FALSE(p.infoButton->bubbleShown());
    // Leaves for the words tab and comes back, to show that the bubble opens unasked on the first
    // visit and not on the next.
    p.screen->wordsBtn->click();
    p.open();
    EXPECT_FALSE(p.infoButton->bubbleShown()); // then only on request
    p.infoButton->get<rt::Button>()->click();
    EXPECT_TRUE(p.infoButton->bubbleShown());

    // Navigation swaps the visible exercise and the disabled number together.
    numbers.child(1)->get<rt::Button>()->click();
    p.h.runtime.frame();
    EXPECT_TRUE(p.exercise(2).node().activeSelf());
    EXPECT_FALSE(p.exercise(1).node().activeSelf());
    EXPECT_TRUE(numbers.child(0)->get<rt::Button>()->interactable);
    EXPECT_FALSE(numbers.child(1)->get<rt::Button>()->interactable);
}

TEST(SpellingTraps, TrapLettersBlinkWhileTheRecordingPlaysThenBecomeFields) {
    test::TempDir dir;
    Panel p(dir);
    p.open();
    SpellingTrapsContainer& bird = p.exercise(1);
    bird.playBtn->click();
    EXPECT_TRUE(p.panel->myAudioSource->isPlaying());
    std::vector<std::string> seen = p.run(bird, 2.5);
    // The colour tag wraps only the trap letter, the second one; the spacing around it stays as in
    // the plain word.
    const std::string lit = " b <color=#00B9E9FF>i</color> r d";
    // 1.2 s of recording: lit, plain, lit, plain, then the blank.
    ASSERT_EQ(seen, (std::vector<std::string>{lit, " b i r d", lit, " b i r d", " b __ r d"}));
    ASSERT_EQ(bird.answersList.size(), 1u);
    EXPECT_EQ(bird.answersList[0]->characterLimit, 1);
    // The field's parent node carries the word's own text component, so the field is a child of
    // the word and moves with it.
    EXPECT_EQ(&bird.answersList[0]->node().parent()->get<rt::Text>()[0], bird.Word.get());
    // The learner can type at once without clicking the field. Check stays disabled while a blank
    // is empty.
    EXPECT_TRUE(bird.answersList[0]->isFocused());
    EXPECT_FALSE(bird.checkBtn->interactable);

    // Play again starts from scratch: the old field goes, the word blinks anew.
    bird.playBtn->click();
    // The field has been removed and the first lit state is on screen by the end of this frame.
    p.h.runtime.frame();
    EXPECT_TRUE(bird.answersList.empty());
    EXPECT_EQ(bird.Word->text, lit);
}

TEST(SpellingTraps, LeavingForTheWordsTabStopsTheBlinking) {
    test::TempDir dir;
    Panel p(dir);
    p.open();
    SpellingTrapsContainer& bird = p.exercise(1);
    bird.playBtn->click();
    p.h.runtime.frame();
    // Makes sure the blinking has really begun; otherwise the checks below would pass without
    // proving anything.
    ASSERT_TRUE(p.panel->blinking());
    p.screen->wordsBtn->click();
    p.h.runtime.frame();
    EXPECT_FALSE(p.panel->myAudioSource->isPlaying());
    // The word must return to its plain form. Leaving early must neither keep the colour tag nor
    // put in the blanks.
    EXPECT_EQ(bird.Word->text, " b i r d");
    EXPECT_FALSE(p.screen->spellingTrapsPanel->activeSelf());
}

TEST(SpellingTraps, CheckMarksRightAndWrongAndTryAgainReopensOnlyTheWrongOnes) {
    test::TempDir dir;
    Panel p(dir);
    p.open();
    p.panel->OnNavigationBtnClick(2);
    SpellingTrapsContainer& paris = p.exercise(2);
    p.play(paris); // no recording: the blanks come at once
    // Letters 1 and 4 of "Paris" become blanks and the others stay as they were.
    EXPECT_EQ(paris.Word->text, " __ a r __ s");
    ASSERT_EQ(paris.answersList.size(), 2u);
    // These references are used right through to the second check, so the test also relies on Try
    // again reusing the fields and not making new ones.
    auto& first = *paris.answersList[0];
    auto& second = *paris.answersList[1];

    first.setText("P");
    EXPECT_FALSE(paris.checkBtn->interactable); // one blank still empty
    second.setText("I");                        // a small letter is expected: made small
    EXPECT_EQ(second.text, "i");
    EXPECT_TRUE(paris.checkBtn->interactable);
    first.setText("p"); // a capital is expected: left as typed, and wrong
    EXPECT_EQ(first.text, "p");

    // "p" is wrong where "P" is expected, while "i" is right. Checking colours each blank by its
    // own result, locks the fields and swaps the Check button for Try again.
    paris.checkBtn->click();
    EXPECT_EQ(p.colour(paris, 0), SpellingTrapsScript::wrongColour());
    EXPECT_EQ(p.colour(paris, 1), SpellingTrapsScript::rightColour());
    EXPECT_FALSE(first.interactable);
    EXPECT_FALSE(paris.checkBtn->node().activeSelf());
    EXPECT_TRUE(paris.tryAgainBtn->node().activeSelf());
    EXPECT_TRUE(paris.wrong->node().activeSelf());

    // Only the wrong blank is emptied, unlocked, recoloured and focused. The right one keeps its
    // letter, its colour and its lock.
    paris.tryAgainBtn->click();
    p.h.runtime.frame();
    EXPECT_EQ(first.text, "");
    EXPECT_TRUE(first.interactable);
    EXPECT_EQ(p.colour(paris, 0), rt::Color::bytes(10, 20, 30));
    EXPECT_TRUE(first.isFocused());
    EXPECT_EQ(second.text, "i");
    EXPECT_FALSE(second.interactable);
    EXPECT_EQ(p.colour(paris, 1), SpellingTrapsScript::rightColour());
    EXPECT_FALSE(paris.wrong->node().activeSelf());

    // With the second blank already right, correcting the first completes the word, so the correct
    // mark appears and Try again is not offered.
    first.setText("P");
    paris.checkBtn->click();
    EXPECT_EQ(p.colour(paris, 0), SpellingTrapsScript::rightColour());
    EXPECT_TRUE(paris.correct->node().activeSelf());
    EXPECT_FALSE(paris.tryAgainBtn->node().activeSelf());
}

TEST(SpellingTraps, ArrowKeysMoveBetweenOpenFieldsAndStopAtTheEnds) {
    test::TempDir dir;
    Panel p(dir);
    p.open();
    p.panel->OnNavigationBtnClick(2);
    SpellingTrapsContainer& paris = p.exercise(2);
    p.play(paris);
    auto& first = *paris.answersList[0];
    auto& second = *paris.answersList[1];
    // Holds the key for one frame and leaves it up for another, so that every call counts as a
    // separate press.
    auto key = [&](rt::Key k) {
        p.events.input().pressKey(k);
        p.h.runtime.frame();
        p.events.input().releaseKey(k);
        p.h.runtime.frame();
    };
    ASSERT_TRUE(first.isFocused());
    key(rt::Key::Left); // nothing before the first
    EXPECT_TRUE(first.isFocused());
    key(rt::Key::Right);
    EXPECT_TRUE(second.isFocused());
    key(rt::Key::Right); // nothing after the last
    EXPECT_TRUE(second.isFocused());
    key(rt::Key::Left);
    EXPECT_TRUE(first.isFocused());

    // With the second locked right, the first has nowhere to go.
    first.setText("x");
    // "x" is wrong and "i" is right, so after Try again the first field alone is open.
    second.setText("i");
    paris.checkBtn->click();
    paris.tryAgainBtn->click();
    p.h.runtime.frame();
    ASSERT_TRUE(first.isFocused());
    // The arrow must skip the locked field; since no open field lies beyond it, the focus stays
    // where it is.
    key(rt::Key::Right);
    EXPECT_TRUE(first.isFocused());
    EXPECT_FALSE(second.isFocused());
}

TEST(SpellingTraps, TheSpellingInfoButtonTakesTheOrdinaryOnesPlaceAndGivesItBack) {
    test::TempDir dir;
    Panel p(dir);
    rt::Scene& scene = *p.screen->node().scene();
    // Info stands for the ordinary button. Its bubble is its first and only child, which is why it
    // is read as child(0) below.
    rt::Node& info = scene.addRoot("Info");
    info.addChild("Bubble");
    rt::Node& spelling = scene.addRoot("InfoSpelling");
    spelling.setActive(false); // hidden until the ordinary button gives way
    spelling.add<rt::Button>();
    auto& button = spelling.add<InfoButtonSpelling>();
    spelling.addChild("Bubble");
    rt::Node& open = scene.addRoot("Open");
    open.add<rt::Button>();
    auto& o = open.add<OpenSpellingInfo>();
    // The opening button needs the spelling button's component as well as its node, since it must
    // show the bubble too; the closing one just swaps the nodes.
    o.info = &info, o.infoSpelling = &spelling, o.infoButtonSpelling = &button;
    rt::Node& close = scene.addRoot("Close");
    close.add<rt::Button>();
    auto& c = close.add<CloseSpellingInfo>();
    c.info = &info, c.infoSpelling = &spelling;
    p.h.runtime.frame();

    open.get<rt::Button>()->click();
    p.h.runtime.frame();
    EXPECT_FALSE(info.activeSelf());
    EXPECT_TRUE(spelling.activeSelf());
    // Opening shows the explanation straight away, without a second click on the button that has
    // appeared.
    EXPECT_TRUE(button.bubbleShown());
    close.get<rt::Button>()->click();
    EXPECT_TRUE(info.activeSelf());
    // The ordinary button comes back with its bubble closed.
    EXPECT_FALSE(info.child(0)->activeSelf());
    EXPECT_FALSE(spelling.activeSelf());
}

TEST(SpellingTraps, SwitchingExerciseKeepsTheOtherOnesFields) {
    test::TempDir dir;
    Panel p(dir);
    p.open();
    SpellingTrapsContainer& bird = p.exercise(1);
    p.play(bird);
    // Typed but not checked, so the letter lives in the field alone and would be lost if the field
    // were rebuilt.
    bird.answersList[0]->setText("e");
    p.panel->OnNavigationBtnClick(3);
    p.h.runtime.frame();
    p.panel->OnNavigationBtnClick(1);
    p.h.runtime.frame();
    ASSERT_EQ(bird.answersList.size(), 1u);
    EXPECT_EQ(bird.answersList[0]->text, "e");
    // The word still shows its blank, so coming back to an exercise does not reset it as Play
    // does.
    EXPECT_EQ(bird.Word->text, " b __ r d");
}

} // namespace
