// Both unscramble engines on a headless board built in code: the sentence and word templates, the
// container, the data and a SceneData whose record is stored in a real SQLite file.

#include <gtest/gtest.h>

#include <algorithm>

#include "activities/unscramble/Unscramble.h"
#include "core/events/EventManager.h"
#include "core/frame/CorrectKnob.h"
#include "core/frame/SwitchPanel.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

using unscramble::textString;

namespace {

enum class Variant { Drag, Click };
// Differs from white on purpose in effect: a test can tell a click word that got its own colour
// back from one that was merely reset to white.
const rt::Color kTile = rt::Color::bytes(250, 240, 200);

// Wrapping is off so that the preferred width is that of the whole text on one line, which the
// width checks on words rely on.
rt::Node& textChild(rt::Node& parent) {
    rt::Node& t = parent.addChild("Text");
    auto& text = t.add<rt::Text>();
    text.fontSize = 30;
    text.wrap = false;
    return t;
}

// Children get their preferred sizes and are not stretched to fill the row. A word's width then
// follows from its text, its padding and its minimum width, and a change to the padding shows in
// the layout.
rt::HorizontalLayoutGroup& row(rt::Node& n, float padding, float spacing = 0) {
    auto& g = n.add<rt::HorizontalLayoutGroup>();
    g.padding = {padding, padding, 8, 8};
    g.spacing = spacing;
    g.childControlWidth = g.childControlHeight = true;
    g.childForceExpandWidth = g.childForceExpandHeight = false;
    return g;
}

// The tests fill this by position, as in {{1}, false, {}, false}, which sets nonCapitalized,
// extra, capitalizeAnyway and save. A new field belongs at the end, or those lists silently set
// other options.
struct Options {
    std::vector<int> nonCapitalized;
    bool extra = false;
    std::vector<int> capitalizeAnyway;
    bool save = true;          // off: each world of a loop starts afresh
    bool checked = false;      // the record says the activity was checked
    bool pagerLater = false;   // the pager's scene loads after the engine's start
    bool bareSentence = false; // a sentence template with nothing on it (bad content)
    bool wideRows = false;     // rows as wide as the book's, so words take their preferred widths
};

/// Stands for the template scene's load: it ends once `done` holds.
rt::Routine pendingUntil(std::function<bool()> done) {
    co_await rt::until(std::move(done));
}

// Owns a runtime with one activity scene and offers the player's actions on it. Sentence indexes
// count from 0, while words are named from Word1 in the order of the entry, so a name stays with
// its word however the row is shuffled.
class World {
public:
    World(Variant variant, std::vector<std::string> sentences, Options options = {}) : variant(variant) {
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerUnscrambleComponents();
        auto scene = std::make_unique<rt::Scene>("Act2");
        rt::Node& board = scene->addRoot("Board");
        sd = &board.addChild("Context").add<SceneData>();
        // With no template name the activity has no pager scene to wait for; only pagerLater sets
        // a name and a load further down.
        sd->templateName.clear();
        rt::Node& dataNode = board.addChild("Data");
        auto& data = dataNode.add<UnscrambleData>();
        data.listOfSentences = std::move(sentences);
        data.nonCapitalized = options.nonCapitalized;
        if (options.extra) dataNode.add<UnscrambleDataExtra>().capitalizeAnyway = options.capitalizeAnyway;
        // Both engines are driven through the Unscramble base pointer, so the rest of the class
        // needs the variant only where the layout of a sentence differs.
        engine = variant == Variant::Drag ? &board.add<Unscramble>() : &board.add<UnscrambleClick>();
        engine->mainContainer = rt::Ref<rt::Node>(&board.addChild("Container"));

        auto word = std::make_unique<rt::Node>("Word");
        word->setSize({100, 50});
        if (variant == Variant::Drag)
            word->add<Word>();
        else
            word->add<WordClick>();
        word->add<rt::Image>().color = kTile;
        word->add<rt::CanvasGroup>();
        row(*word, 20);
        word->add<rt::LayoutElement>().minWidth = 100; // as the book's tiles: short words stay easy to hit
        textChild(*word);
        engine->wordPrefab = rt::Ref<rt::Node>(&scene->addTemplate(std::move(word)));

        auto sentence = std::make_unique<rt::Node>("Sentence");
        auto ending = [](rt::Node& parent) {
            rt::Node& e = parent.addChild("Ending");
            row(e, 15);
            textChild(e);
        };
        // A drag sentence is itself the row, with the words and the ending as its children. A
        // click sentence has three children instead: the answer line that holds the ending, the
        // pool the words start in, and the remove button tied to that line.
        if (variant == Variant::Drag) {
            sentence->add<lib::Sentence>();
            if (options.wideRows) sentence->setSize({1800, 200});
            row(*sentence, 0, 7);
            ending(*sentence);
        } else {
            rt::Node& line = sentence->addChild("Answer");
            auto& panel = line.add<WritePanel>();
            if (options.wideRows) line.setSize({1760, 150});
            row(line, 0);
            ending(line);
            rt::Node& pool = sentence->addChild("Pool");
            pool.add<SentenceClick>();
            if (options.wideRows) pool.setSize({1760, 150});
            row(pool, 0, 10);
            rt::Node& remove = sentence->addChild("Remove");
            remove.setSize({100, 100});
            remove.add<rt::Image>();
            remove.add<rt::Button>();
            remove.add<RemoveWord>().writePanel = rt::Ref<WritePanel>(&panel);
        }
        // Replaces the finished template by an empty node before it is handed to the scene, so the
        // engine meets a sentence with no ending, line, pool or button.
        if (options.bareSentence) sentence = std::make_unique<rt::Node>("Sentence");
        engine->sentencePrefab = rt::Ref<rt::Node>(&scene->addTemplate(std::move(sentence)));

        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        // No lesson menu here: the context is filled in by hand before the engine's first frame.
        sd->lessonID = "L3";
        sd->sceneID = "Act2";
        sd->activityData = std::make_shared<ActivityData>();
        sd->activityData->sceneID = "Act2";
        // One point a sentence. The data component is still alive here, because loading moved the
        // scene's owner and not its nodes.
        sd->activityData->totalScore = int(data.listOfSentences.size());
        sd->enableSave = options.save;
        sd->activityData->isChecked = options.checked;
        if (options.pagerLater) {
            sd->templateName = "Templates";
            // The load has to be in place before settle runs the first frame, so that the engine
            // finds it pending. It ends only once loadPager sets the flag.
            sd->templateLoad = sd->startRoutine(pendingUntil([this] { return m_pagerLoaded; }));
        }
        settle();
        // However many frames the template scene's load takes, the engine still waits for it.
        if (options.pagerLater)
            for (int i = 0; i < 5000; ++i)
                h.runtime.frame();
    }
    // The destructor's body runs before any member goes. The pending load reads m_pagerLoaded
    // through this, and that flag is declared after the harness, so it would end before the
    // harness does.
    ~World() { h.runtime.shutdown(); }

    // The first frame lets new work start, the loop runs until no tween is left, and the last
    // frame lets the layout follow the final values. The limit of 2000 keeps an endless tween from
    // hanging the test.
    void settle() {
        h.runtime.frame();
        for (int i = 0; i < 2000 && h.runtime.tweens().count() > 0; ++i)
            h.runtime.frame();
        h.runtime.frame();
    }
    rt::Node& sentence(int i) const { return *engine->ActivityObjects[size_t(i)]; }
    /// The row the words are ordered in: the sentence (drag) or the answer line (click).
    rt::Node& line(int i) const {
        return variant == Variant::Drag ? sentence(i) : *UnscrambleClick::answerLine(sentence(i));
    }
    rt::Node& pool(int i) const { return *UnscrambleClick::pool(sentence(i)); }
    /// The children's texts, "|" between them.
    static std::string texts(const rt::Node& n) {
        std::string s;
        for (int i = 0; i < n.childCount(); ++i)
            s += (i ? "|" : "") + textString(n.child(i));
        return s;
    }
    // Looks in the sentence, then the answer line, then the pool; for the drag variant all three
    // are the sentence. A word that is being dragged hangs under the main container, so it is not
    // found and the result is null.
    rt::Node* word(int sentenceIndex, const std::string& name) const {
        rt::Node& s = sentence(sentenceIndex);
        for (rt::Node* place : {&s, variant == Variant::Click ? &line(sentenceIndex) : &s,
                                variant == Variant::Click ? &pool(sentenceIndex) : &s})
            if (rt::Node* w = place->child(name)) return w;
        return nullptr;
    }
    /// Drag variant: puts the named words first, in this order, by hand.
    void arrange(int i, const std::vector<std::string>& names) {
        for (size_t k = 0; k < names.size(); ++k)
            word(i, names[k])->setSiblingIndex(int(k));
        rt::rebuildLayoutImmediate(sentence(i));
    }
    // Calls the handler directly, without a raycast, so it does not show whether the pointer could
    // reach the word. The name must exist in the sentence, or this dereferences null.
    void press(int i, const std::string& name) {
        rt::PointerEventData e;
        word(i, name)->get<WordClick>()->onPointerDown(e);
    }
    // Goes through the button's click rather than the RemoveWord component, so a button that is
    // not interactable is tested as the player would meet it.
    void remove(int i) { UnscrambleClick::removeButton(sentence(i))->get<rt::Button>()->click(); }
    bool solved(int i) const {
        return variant == Variant::Drag ? sentence(i).get<lib::Sentence>()->isCorrect
                                        : pool(i).get<SentenceClick>()->isCorrect;
    }
    /// The template scene with only the pager, as it loads beside the activity.
    SwitchPanel* loadPager() {
        auto scene = std::make_unique<rt::Scene>("Templates");
        rt::Node& node = scene->addRoot("SwitchPanel");
        auto* pager = &node.add<SwitchPanel>();
        rt::Node& nav = node.addChild("NavPanel");
        nav.add<rt::HorizontalLayoutGroup>();
        pager->navPanel = rt::Ref<rt::Node>(&nav);
        auto knob = std::make_unique<rt::Node>("Knob");
        // The order of the children matters: the highlight is child 0 and the button's face child
        // 1, and the pager test reads the judgement's colour from child 1.
        knob->addChild("Highlight").add<rt::Image>();
        rt::Node& face = knob->addChild("KnobButton");
        face.add<rt::Image>();
        face.add<rt::Button>();
        face.addChild("Number").add<rt::Text>();
        pager->Knob = rt::Ref<rt::Node>(&scene->addTemplate(std::move(knob)));
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        // Set only after the scene is loaded, so that the engine, once its wait ends in the frames
        // below, finds the pager already there.
        m_pagerLoaded = true;
        settle();
        return pager;
    }
    // The event manager is one shared instance, so the event is not addressed to this world. Tests
    // that need two worlds close the first in a scope of its own before they open the second.
    void check() { EventManager::Instance().Dispatch(CheckEvent{}); }
    void restart() { EventManager::Instance().Dispatch(RestartEvent{}); }
    int score() const { return sd->activityData->score; }

    Variant variant;
    test::SceneHarness h;
    SceneData* sd = nullptr;
    Unscramble* engine = nullptr;
    bool m_pagerLoaded = false;
};

// Notes every sound event while it lives. It registers its own address, so it must unregister
// before it goes, or the manager would be left with a dangling pointer. An event without a clip is
// kept as a null entry and so counts as well.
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

// GoogleTest builds a new fixture for each test, so each has its own database file. Worlds within
// one test share that file: the reopening tests depend on it, and the loops that must not see an
// earlier record turn saving off.
class UnscrambleTest : public ::testing::Test {
protected:
    UnscrambleTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::IsolatedHome home;
    test::TempDir dir;
};

float padLeft(rt::Node* n) {
    return n->get<rt::LayoutGroup>()->padding.left;
}
float padRight(rt::Node* n) {
    return n->get<rt::LayoutGroup>()->padding.right;
}

TEST_F(UnscrambleTest, DragSentencesHaveTheirWordsThenTheEndingAndAreNeverShownSolved) {
    // The order is random, so a single seed could miss the solution order by luck. Twenty seeds
    // make a shuffle that lets it through likely to be caught.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        rt::random::seedForTests(seed);
        World w(Variant::Drag, {"The |dog |runs|.", "I |am |ten|!", "Up|!"}, {{1}, false, {}, false});
        ASSERT_EQ(w.engine->ActivityObjects.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            rt::Node& s = w.sentence(i);
            // Three words and the ending. The ending has to be last and carry no Word component,
            // so that it cannot be dragged itself.
            ASSERT_EQ(s.childCount(), 4);
            EXPECT_EQ(s.lastChild()->name(), "Ending");
            EXPECT_FALSE(s.lastChild()->get<Word>());
            std::string row = w.texts(s);
            EXPECT_NE(row, i == 0 ? "the |dog |runs|." : "I |am |ten|!") << seed;
        }
        EXPECT_EQ(w.sentence(0).get<lib::Sentence>()->stringText, "The dog runs.");
        EXPECT_EQ(textString(w.word(0, "Word1")), "the ");
        EXPECT_EQ(textString(w.word(1, "Word1")), "I "); // listed in nonCapitalized
        // One word has one order, so this sentence is the exception: it is shown although it reads
        // as solved.
        EXPECT_EQ(w.texts(w.sentence(2)), "up|!");
    }
}

TEST_F(UnscrambleTest, ASentenceWithOnlyTheSolutionOrderIsShownAsItStandsWithALogLine) {
    rt::LogCapture log;
    {
        World w(Variant::Drag, {"Hi|!", "Go |go |go |!", "Yes |no|."});
        EXPECT_EQ(w.texts(w.sentence(0)), "hi|!");
        // The first token is lower-cased and so is every token equal to it, which leaves three
        // equal words. Each order then reads "go go go !", and the search for another one has to
        // give up instead of looping forever.
        EXPECT_EQ(w.texts(w.sentence(1)), "go |go |go |!");
        EXPECT_TRUE(log.contains("sentence 1 reads as its solution in every order tried")) << log.text();
        EXPECT_TRUE(log.contains("sentence 2 reads as its solution")) << log.text();
        // The log counts sentences from 1. The third has a second order, "no" before "yes ", so no
        // line may be written for it.
        EXPECT_FALSE(log.contains("sentence 3 reads")) << log.text();
    }
    World c(Variant::Click, {"Hi|!"});
    EXPECT_EQ(World::texts(c.pool(0)), "hi");
}

TEST_F(UnscrambleTest, EqualWordsMayStandInEitherOrder) {
    for (Variant v : {Variant::Drag, Variant::Click})
        for (bool swapped : {false, true}) {
            World w(v, {"The |cat |and |the |dog|."}, {{}, false, {}, false});
            std::vector<std::string> order = {"Word1", "Word2", "Word3", "Word4", "Word5"};
            // "The " becomes "the " in the data, so Word1 and Word4 carry the same text. The
            // swapped order is Word4, Word2, Word3, Word1, Word5, which must score as well because
            // the judgement compares the text of the row and not which node stands where.
            if (swapped) std::swap(order[0], order[3]); // "the " and "the ", after lower-casing
            ASSERT_EQ(textString(w.word(0, "Word1")), textString(w.word(0, "Word4")));
            if (v == Variant::Drag)
                w.arrange(0, order);
            else
                for (auto& name : order)
                    w.press(0, name);
            w.check();
            EXPECT_EQ(w.score(), 1) << int(v) << swapped;
        }
}

TEST_F(UnscrambleTest, CheckingASolvedDragSentenceFreezesItAndRestartOpensItAgain) {
    // The second sentence is left as shuffled. As it is never shown solved when another order
    // exists, the score after the check is exactly 1.
    World w(Variant::Drag, {"My |big |cat|.", "We |play|."});
    w.arrange(0, {"Word1", "Word2", "Word3"});
    w.check();
    EXPECT_EQ(w.score(), 1);
    rt::Node& s = w.sentence(0);
    EXPECT_TRUE(s.get<CorrectKnob>());
    EXPECT_FALSE(w.sentence(1).get<CorrectKnob>());
    // The row was in solution order with "my "; the check gives the first word its capital back.
    EXPECT_EQ(w.texts(s), "My |big |cat|.");
    // The row's gap of 7 is dropped and the words' padding takes over: 7 + 7 = 14 between two
    // words, and 7 - 5 = 2 between the last word and the ending, so the mark stands close to its
    // word.
    EXPECT_EQ(s.get<rt::HorizontalLayoutGroup>()->spacing, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(s.child(i)->get<Word>()->enabled());
        EXPECT_EQ(s.child(i)->get<rt::Image>()->color.a, 0);
        EXPECT_EQ(padLeft(s.child(i)), 7);
        EXPECT_EQ(padRight(s.child(i)), 7);
    }
    EXPECT_EQ(padLeft(s.lastChild()), -5);
    ASSERT_EQ(w.engine->Save.sentences.size(), 2u);
    EXPECT_EQ(w.engine->Save.sentences[0].stringText, "My big cat.");
    EXPECT_TRUE(w.engine->Save.sentences[0].isCorrect);
    EXPECT_FALSE(w.engine->Save.sentences[1].isCorrect);
    w.check(); // a solved sentence counts again
    // The score is counted afresh at each check: a frozen sentence still gives its point, and does
    // not give it twice.
    EXPECT_EQ(w.score(), 1);

    w.restart();
    EXPECT_EQ(w.score(), 0);
    EXPECT_FALSE(w.solved(0));
    // Restart shuffles again under the same rule as the start, so the sentence may not come back
    // solved. The words are in lower case again, which is why the comparison uses "my ".
    EXPECT_NE(w.texts(s), "my |big |cat|.");
    EXPECT_EQ(textString(w.word(0, "Word1")), "my ");
    EXPECT_EQ(s.get<rt::HorizontalLayoutGroup>()->spacing, 7);
    for (const char* name : {"Word1", "Word2", "Word3"}) {
        rt::Node* word = w.word(0, name);
        EXPECT_TRUE(word->get<Word>()->enabled());
        EXPECT_EQ(word->get<rt::Image>()->color.a, 1);
        EXPECT_EQ(padLeft(word), 20); // the template's right padding
    }
    EXPECT_EQ(padLeft(s.lastChild()), 15);
    // Restart also resets the record: it keeps one entry a sentence, and the solved mark is gone
    // from the first.
    ASSERT_EQ(w.engine->Save.sentences.size(), 2u);
    EXPECT_FALSE(w.engine->Save.sentences[0].isCorrect);
}

TEST_F(UnscrambleTest, ASolvedDragSentenceIsCapitalisedByTheEquationAndExtraRules) {
    struct Case {
        const char* entry;
        bool extra;
        std::vector<int> anyway;
        const char* first;
    };
    // Without the extra data a solved sentence gets its capital unless it contains " = ". With it
    // the rule turns round: only a sentence that contains " = " and whose index, from 0, is in the
    // list gets one. Index 5 names no sentence here, so "two " stays.
    const Case cases[] = {
        {"Cats |run |fast|.", false, {}, "Cats "},
        {"Two |= |two|.", false, {}, "two "},      // " = " without the extra data: left alone
        {"Cats |run |fast|.", true, {0}, "cats "}, // the extra data, no " = ": left alone
        {"Two |= |two|.", true, {0}, "Two "},
        {"Two |= |two|.", true, {5}, "two "},
    };
    for (const Case& c : cases) {
        World w(Variant::Drag, {c.entry}, {{}, c.extra, c.anyway, false});
        w.arrange(0, {"Word1", "Word2", "Word3"});
        w.check();
        // The score does not depend on the capital: a row in solution order counts whether its
        // first letter is raised or not.
        EXPECT_EQ(w.score(), 1) << c.entry;
        EXPECT_EQ(textString(w.sentence(0).firstChild()), c.first) << c.entry << c.extra;
    }
}

TEST_F(UnscrambleTest, DraggingAWordMovesItsPlaceholderAndPastTheEndingStopsJustBeforeIt) {
    World w(Variant::Drag, {"A |b |c |d|."});
    // The start order is random, so the words are put in a known one first; the positions used
    // below follow from it.
    w.arrange(0, {"Word1", "Word2", "Word3", "Word4"});
    rt::Node& s = w.sentence(0);
    rt::Node* a = w.word(0, "Word1");
    Word* drag = a->get<Word>();
    rt::PointerEventData e;
    drag->onBeginDrag(e);
    // The dragged word leaves the row for the container and a placeholder takes its index. The
    // count stays at 5: the placeholder, three words and the ending. Raycasts are off on the word
    // so that it does not cover what lies under the pointer.
    EXPECT_EQ(a->parent(), w.engine->mainContainer.get());
    EXPECT_FALSE(a->get<rt::CanvasGroup>()->blocksRaycasts);
    ASSERT_EQ(s.childCount(), 5);
    EXPECT_EQ(s.child(0)->name(), "Placeholder");

    // Onto the third word: the placeholder goes after it.
    e.position = {w.word(0, "Word3")->position().x, s.position().y};
    drag->onDrag(e);
    EXPECT_EQ(w.texts(s), "b |c ||d|.");
    // Far past the ending in one jump: it waits just before the ending.
    e.position = {s.lastChild()->position().x + 2000, s.position().y};
    drag->onDrag(e);
    // The row is placeholder, three words and ending at this point, so index 3 is the last place
    // before the ending. A single large jump must stop there too, not only a drag that passes each
    // word in turn.
    EXPECT_EQ(s.child(3)->name(), "Placeholder");
    drag->onEndDrag(e);
    // The word takes the placeholder's index and the placeholder goes, so there are still five
    // children. The text "d|a |." shows that spaces belong to the words and move with them.
    EXPECT_EQ(w.texts(s), "b |c |d|a |.");
    EXPECT_EQ(s.childCount(), 5);
    EXPECT_TRUE(a->get<rt::CanvasGroup>()->blocksRaycasts);

    // Left of everything: first.
    drag->onBeginDrag(e);
    // The event still holds the far right position of the drag before, so it is set anew before
    // onDrag reads it.
    e.position = {s.firstChild()->position().x - 500, s.position().y};
    drag->onDrag(e);
    drag->onEndDrag(e);
    EXPECT_EQ(w.texts(s), "a |b |c |d|.");
    w.check();
    EXPECT_EQ(w.score(), 1);
}

TEST_F(UnscrambleTest, ClickWordsAreWrittenInPressOrderAndTheRemoveButtonTakesTheLastBack) {
    World w(Variant::Click, {"We |like |red |apples|.", "Hello |there|!"});
    rt::Node& line = w.line(0);
    EXPECT_EQ(w.texts(line), ".");
    // The solution of a click sentence is kept without its ending, because the ending stands on
    // the line and is never in the pool. The drag variant keeps it with the ending, as in "The dog
    // runs.".
    EXPECT_EQ(w.pool(0).get<SentenceClick>()->stringText, "We like red apples");
    w.press(0, "Word3");
    w.press(0, "Word1");
    w.press(0, "Word4");
    // Each pressed word goes in just before the ending, so the line reads in press order. "we "
    // stays in lower case, since only a check that finds the sentence solved raises the letter.
    EXPECT_EQ(w.texts(line), "red |we |apples|.");
    EXPECT_EQ(w.pool(0).childCount(), 1);
    EXPECT_EQ(w.texts(w.line(1)), "!"); // the other sentence's line took nothing
    rt::Node* apples = w.word(0, "Word4");
    EXPECT_FALSE(apples->get<WordClick>()->enabled());
    EXPECT_EQ(apples->get<rt::Image>()->color, unscramble::kWrittenImage);
    EXPECT_EQ(unscramble::textOf(apples)->color, unscramble::kWrittenText);
    EXPECT_EQ(padLeft(apples), 7);
    w.settle();
    // Read only after settle, so that the value is the one left when no tween is running any more.
    EXPECT_EQ(apples->localScale().x, 1);

    w.remove(0);
    EXPECT_EQ(w.texts(line), "red |we |.");
    // The word returns to the pool of its own sentence and gets back all that writing changed: the
    // component, both colours and the template's padding of 20.
    EXPECT_EQ(apples->parent(), &w.pool(0));
    EXPECT_TRUE(apples->get<WordClick>()->enabled());
    EXPECT_EQ(apples->get<rt::Image>()->color, kTile);
    EXPECT_EQ(unscramble::textOf(apples)->color, unscramble::kPoolText);
    EXPECT_EQ(padLeft(apples), 20);
    w.remove(0);
    EXPECT_EQ(w.texts(line), "red |.");
    w.remove(0);
    w.remove(0); // only the ending left: nothing happens
    EXPECT_EQ(w.texts(line), ".");
    EXPECT_EQ(w.pool(0).childCount(), 4);
}

TEST_F(UnscrambleTest, CheckingAClickSentenceFreezesItAndRestartSendsEveryWordBack) {
    World w(Variant::Click, {"We |like |red |apples|.", "Hello |there|!"});
    for (const char* name : {"Word1", "Word2", "Word3", "Word4"})
        w.press(0, name);
    // Both words are written but in the wrong order, so the sentence is complete and still
    // unsolved. The score of 1 comes from the first sentence alone.
    w.press(1, "Word2");
    w.press(1, "Word1");
    w.check();
    EXPECT_EQ(w.score(), 1);
    EXPECT_TRUE(w.solved(0));
    EXPECT_FALSE(w.solved(1));
    EXPECT_EQ(w.texts(w.line(0)), "We |like |red |apples|.");
    EXPECT_EQ(padLeft(w.line(0).lastChild()), -5);
    EXPECT_FALSE(w.line(0).get<WritePanel>()->enabled());
    rt::Node* remove = UnscrambleClick::removeButton(w.sentence(0));
    EXPECT_FALSE(remove->get<rt::Button>()->interactable);
    EXPECT_FALSE(remove->get<RemoveWord>()->enabled());
    // The click must leave the line as it is, because the button is no longer interactable once
    // the sentence is solved.
    w.remove(0);
    EXPECT_EQ(w.texts(w.line(0)), "We |like |red |apples|.");
    EXPECT_EQ(w.engine->Save.sentences[0].stringText, "We like red apples");

    w.restart();
    EXPECT_EQ(w.score(), 0);
    // Covers both sentences: restart has to empty the line of the unsolved one as well, not only
    // undo the freeze of the solved one.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(w.solved(i));
        EXPECT_EQ(w.line(i).childCount(), 1);
        // The ending of a click line comes back with 10, unlike the drag variant, whose ending
        // returns to the template's 15.
        EXPECT_EQ(padLeft(w.line(i).lastChild()), 10);
        EXPECT_TRUE(w.line(i).get<WritePanel>()->enabled());
        for (int k = 0; k < w.pool(i).childCount(); ++k) {
            rt::Node* word = w.pool(i).child(k);
            EXPECT_TRUE(word->get<WordClick>()->enabled());
            EXPECT_EQ(word->get<rt::Image>()->color, kTile);
            EXPECT_EQ(padLeft(word), 20);
        }
    }
    EXPECT_EQ(textString(w.word(0, "Word1")), "we ");
    EXPECT_NE(w.texts(w.pool(0)), "we |like |red |apples");
    EXPECT_TRUE(remove->get<rt::Button>()->interactable);
    EXPECT_TRUE(remove->get<RemoveWord>()->enabled());
    w.press(0, "Word2");
    EXPECT_EQ(w.texts(w.line(0)), "like |.");
}

TEST_F(UnscrambleTest, ASolvedSentenceReadsWithEvenGapsAndRestartGivesShortWordsTheirTileWidthBack) {
    for (Variant variant : {Variant::Drag, Variant::Click}) {
        SCOPED_TRACE(variant == Variant::Drag ? "drag" : "click");
        // The rows must be wide enough for all five words. In a narrow row the layout would
        // squeeze them, and the widths would say nothing about padding or minimum.
        World w(variant, {"I |am |a |big |cat|."}, Options{.wideRows = true});
        const char* names[] = {"Word1", "Word2", "Word3", "Word4", "Word5"};
        // A word's width beyond its text: the padding on both sides, or the tile's minimum.
        auto slack = [&](const char* name) {
            rt::Node* word = w.word(0, name);
            return word->size().x - word->firstChild()->get<rt::Text>()->preferredWidth();
        };
        // Padding alone gives 20 + 20 = 40. "I" is narrower than 60, so the tile's minimum of 100
        // decides its width and the slack comes out above 40.
        EXPECT_GT(slack("Word1"), 40.0f) << "a short word is a tile wider than its padding";
        if (variant == Variant::Drag)
            w.arrange(0, {names[0], names[1], names[2], names[3], names[4]});
        else
            for (const char* name : names)
                w.press(0, name);
        w.check();
        ASSERT_TRUE(w.solved(0));
        w.settle();
        // Only the padding of 7 + 7 = 14 may be left. If the minimum of 100 still held, short
        // words such as "a " would stand in wide holes in the solved sentence.
        for (const char* name : names)
            EXPECT_NEAR(slack(name), 14.0f, 0.5f) << name;
        w.restart();
        w.settle();
        // Restart has to bring the minimum back along with the padding, or short words would be
        // left as narrow targets.
        EXPECT_GE(w.word(0, "Word1")->size().x, 100.0f);
    }
}

TEST_F(UnscrambleTest, ReopeningShowsSolvedSentencesFrozenInSolutionOrder) {
    for (Variant v : {Variant::Drag, Variant::Click}) {
        {
            // The first world lives in its own scope and leaves its record in the shared database;
            // the second one is built from the same sentences and reads it. Only the second
            // sentence is solved, which shows that the entries are matched by index.
            World w(v, {"The |sun |is |hot|.", "Birds |can |fly|."});
            if (v == Variant::Drag)
                w.arrange(1, {"Word1", "Word2", "Word3"});
            else
                for (const char* name : {"Word1", "Word2", "Word3"})
                    w.press(1, name);
            w.check();
            ASSERT_EQ(w.score(), 1);
        }
        World w(v, {"The |sun |is |hot|.", "Birds |can |fly|."});
        EXPECT_TRUE(w.solved(1));
        EXPECT_FALSE(w.solved(0));
        EXPECT_TRUE(w.sentence(1).get<CorrectKnob>());
        EXPECT_EQ(w.texts(w.line(1)), "Birds |can |fly|.");
        if (v == Variant::Click) {
            EXPECT_EQ(w.pool(1).childCount(), 0);
            EXPECT_FALSE(w.line(1).get<WritePanel>()->enabled());
            EXPECT_EQ(w.line(1).child(0)->get<rt::Image>()->color, unscramble::kWrittenImage);
        } else {
            EXPECT_FALSE(w.word(1, "Word1")->get<Word>()->enabled());
        }
        // No word has been moved in this world, so the point can come only from the restored
        // sentence.
        w.check();
        EXPECT_EQ(w.score(), 1) << int(v);
    }
}

TEST_F(UnscrambleTest, APagerThatLoadsLaterGetsTheSentencesAndColoursTheRestoredJudgement) {
    {
        World w(Variant::Click, {"Red |apples|.", "Big |dogs|."});
        w.press(1, "Word1");
        w.press(1, "Word2");
        w.check();
    }
    // The three true values are save, checked and pagerLater: the record is read, the activity
    // counts as checked, and the pager's load is still pending through the constructor's 5000
    // extra frames.
    World w(Variant::Click, {"Red |apples|.", "Big |dogs|."}, {{}, false, {}, true, true, true});
    EXPECT_TRUE(w.sentence(0).activeSelf()); // no pager yet: nothing is hidden
    EXPECT_TRUE(w.sentence(1).activeSelf());
    SwitchPanel* pager = w.loadPager();
    ASSERT_EQ(pager->Knobs.size(), 2u);
    EXPECT_TRUE(w.sentence(0).activeSelf());
    // Once the pager is there it shows one sentence at a time, beginning with the first.
    EXPECT_FALSE(w.sentence(1).activeSelf());
    auto colour = [&](int i) { return pager->Knobs[size_t(i)]->child(1)->get<rt::Image>()->color; };
    EXPECT_EQ(colour(0), SwitchPanel::kWrong);
    EXPECT_EQ(colour(1), SwitchPanel::kCorrect);
    EXPECT_FALSE(w.sentence(1).get<CorrectKnob>()); // the pager took the marker
}

TEST_F(UnscrambleTest, ABareSentenceTemplateIsReportedAndTheActivityStillRuns) {
    for (Variant v : {Variant::Drag, Variant::Click}) {
        rt::LogCapture log;
        World w(v, {"Red |apples|.", "Big |dogs|."}, {{}, false, {}, false, false, false, true});
        EXPECT_TRUE(log.contains(v == Variant::Drag ? "no ending element" : "lacks its answer line"))
            << log.text();
        // The variants differ here: a drag sentence without an ending is logged and kept, while a
        // click sentence without its answer line is logged and left out.
        EXPECT_EQ(w.engine->ActivityObjects.size(), v == Variant::Drag ? 2u : 0u);
        w.check();
        // A restart between two checks takes the judging and the resetting code over the
        // incomplete sentences, or over an empty list for the click variant. The score must stay
        // 0.
        w.restart();
        w.check();
        EXPECT_EQ(w.score(), 0);
    }
}

TEST_F(UnscrambleTest, HoverTintsADragWordUnlessADragIsOnAndAClickWordOnlyInItsPool) {
    {
        World w(Variant::Drag, {"Red |apples|."});
        rt::Node* red = w.word(0, "Word1");
        rt::PointerEventData e;
        red->get<Word>()->onPointerEnter(e);
        EXPECT_EQ(red->get<rt::Image>()->color, Word::kHover);
        red->get<Word>()->onPointerExit(e);
        // A drag word returns to plain white and not to the template's colour, unlike the click
        // word below, which gets kTile back.
        EXPECT_EQ(red->get<rt::Image>()->color, rt::Color::white());
        e.dragging = true; // another word passes over this one
        red->get<Word>()->onPointerEnter(e);
        EXPECT_EQ(red->get<rt::Image>()->color, rt::Color::white());
    }
    World w(Variant::Click, {"Red |apples|."});
    rt::Node* red = w.word(0, "Word1");
    WordClick* wc = red->get<WordClick>();
    rt::PointerEventData e;
    wc->onPointerEnter(e);
    EXPECT_EQ(red->get<rt::Image>()->color, wc->wordColorOver);
    wc->onPointerExit(e);
    EXPECT_EQ(red->get<rt::Image>()->color, kTile);
    w.press(0, "Word1");
    wc->onPointerEnter(e); // written: the line's look stays
    EXPECT_EQ(red->get<rt::Image>()->color, unscramble::kWrittenImage);
}

TEST_F(UnscrambleTest, ClicksSoundOnDragStartPressAndAnInteractableRemoveButtonOnly) {
    auto clip = rt::AudioClip::silent("click", 0.1);
    {
        World w(Variant::Drag, {"Red |apples|."});
        SoundRecorder r;
        rt::PointerEventData e;
        Word* quiet = w.word(0, "Word2")->get<Word>();
        Word* loud = w.word(0, "Word1")->get<Word>();
        // The word without a clip is dragged first, so that a sound wrongly sent for it would come
        // ahead of the real one in the list.
        quiet->onBeginDrag(e); // no clip: quiet, not "the last clip again"
        quiet->onEndDrag(e);
        loud->clickSound.value = clip;
        loud->onBeginDrag(e);
        loud->onEndDrag(e);
        // Comparing the whole list checks three things at once: the silent word sent nothing, the
        // drag's start sent its clip once, and its end sent none.
        EXPECT_EQ(r.clips, std::vector<rt::AudioClip*>{clip.get()});
    }
    World w(Variant::Click, {"Red |apples|."});
    UnscrambleClick::removeButton(w.sentence(0))->get<RemoveWord>()->clickSound.value = clip;
    // Both words and the button get the clip, so silence at the end cannot come from a missing
    // sound.
    for (const char* name : {"Word1", "Word2"})
        w.word(0, name)->get<WordClick>()->clickSound.value = clip;
    SoundRecorder r;
    w.press(0, "Word1");
    w.remove(0);
    // One sound for the press and one for the removal.
    EXPECT_EQ(r.clips.size(), 2u);
    w.press(0, "Word1");
    w.press(0, "Word2");
    w.check();
    // The presses that solve the sentence sounded too, so the list is emptied to leave only what
    // the last click sends.
    r.clips.clear();
    w.remove(0); // solved: the button is off and silent
    EXPECT_TRUE(r.clips.empty());
}

TEST_F(UnscrambleTest, ASavedRecordShorterThanTheSentencesLeavesTheRestUnsolved) {
    UnscrambleSave old;
    old.sentences.push_back({"Red.", true});
    // The key is the lesson's ID followed by the scene's, "L3" and "Act2" as World sets them. The
    // record has to be stored before the world is built, because the engine restores it while it
    // starts.
    Storage::Instance().SaveData("L3Act2", old);
    rt::LogCapture log;
    World w(Variant::Drag, {"Red|.", "Big |dogs|."});
    EXPECT_TRUE(w.solved(0));
    // The record has no entry at index 1, so the second sentence starts unsolved instead of being
    // read past the end of the list. The mismatch is logged and the entry that does exist is still
    // used.
    EXPECT_FALSE(w.solved(1));
    EXPECT_TRUE(log.contains("holds 1 sentences for 2")) << log.text();
}

} // namespace
