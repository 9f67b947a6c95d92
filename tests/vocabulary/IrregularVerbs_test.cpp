// The verbs file and the verbs screen on a headless scene: a real file in a temporary data folder,
// recordings as silent clips that play on the runtime clock.

#include <gtest/gtest.h>

#include <fstream>

#include "content/loader/AssetBundleLoader.h"
#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UiComponents.h"
#include "settings/main/MainSettings.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"
#include "vocabulary/VocabularyComponents.h"
#include "vocabulary/verbs/IrregularVerbs.h"
#include "vocabulary/verbs/VerbsFile.h"

namespace {

const char* kHeader = "<?xml version=\"1.0\"?>\n<ArrayOfIrregularVerb "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

// Builds one record by plain concatenation. Nothing is escaped, so the arguments must not hold
// characters such as & or <.
std::string verb(const std::string& gr, const std::string& inf, const std::string& past,
                 const std::string& pp) {
    return "<IrregularVerb><greekText>" + gr + "</greekText><infinitive>" + inf + "</infinitive><past>" +
           past + "</past><pastParticiple>" + pp + "</pastParticiple></IrregularVerb>";
}

// The order matters, because the tests address rows by index: 0 be, 1 bring, 2 go, 3 read, 4
// Begin. The capital in "Begin" is there for the letter filter, which has to match either case.
const std::string kFive = std::string(kHeader) + verb("είμαι", "be", "was/were", "been") +
                          verb("φέρνω", "bring", "brought", "brought") +
                          verb("πηγαίνω", "go", "went", "gone") + verb("διαβάζω", "read", "read", "read") +
                          verb("αρχίζω", "Begin", "began", "begun") + "</ArrayOfIrregularVerb>";

TEST(VerbsFile, ReadsTheArrayIgnoringNamespacesAndRoundTrips) {
    auto list = verbs::parse(kFive, "IrregularVerbs.xml");
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list.value().size(), 5u);
    EXPECT_EQ(list.value()[2], (IrregularVerb{"πηγαίνω", "go", "went", "gone"}));
    // The round trip compares the parsed records, not the text, so the writer is free to lay out
    // the XML differently from the input.
    auto again = verbs::parse(verbs::write(list.value()), "again");
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), list.value());
}

TEST(VerbsFile, FailuresNameTheCause) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {std::string(kHeader) + "<IrregularVerb><infinitive>go</past>", "IrregularVerbs.xml:2:"},
        {"<Vocabulary/>", "the root element is <Vocabulary>"},
        {"", "IrregularVerbs.xml:1:"},
    };
    for (auto& c : cases) {
        auto r = verbs::parse(c.text, "IrregularVerbs.xml");
        ASSERT_FALSE(r) << c.text;
        // A substring search leaves the rest of the message, such as the parser's own wording,
        // free to change.
        EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
    }
    // The folder is fresh and empty, so the read fails on opening the file and not on its content.
    test::TempDir dir;
    auto missing = verbs::read((dir / "none.xml").string());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot be opened"), std::string::npos);
}

TEST(VerbsFile, ARecordMissingAFormKeepsItEmptyWithOneLogLine) {
    // The capture has to exist before parse runs, since the log line is written during parsing.
    rt::LogCapture log;
    auto list = verbs::parse(
        std::string(kHeader) + "<IrregularVerb><greekText>κόβω</greekText><infinitive>cut</infinitive>"
                               "<pastParticiple>cut</pastParticiple></IrregularVerb></ArrayOfIrregularVerb>",
        "v.xml");
    ASSERT_TRUE(list);
    // The absent <past> comes back as an empty string and the other three forms keep their places.
    EXPECT_EQ(list.value()[0], (IrregularVerb{"κόβω", "cut", "", "cut"}));
    // Log messages number verbs from one, so the record at index 0 is reported as verb 1.
    EXPECT_TRUE(log.contains("verb 1 (\"cut\") has no past"));
}

/// One form cell: highlight, text, and a play button named "Infinitive" in the infinitive column.
rt::Node& cell(rt::Node& row, const std::string& name, bool infinitive) {
    rt::Node& c = row.addChild(name);
    auto& type = c.add<Type>();
    type.highlight = &c.addChild("Highlight").add<rt::Image>();
    type.text = &c.addChild("Text").add<rt::Text>();
    // The name of the button node differs by column, so a test that clicks a cell's own button in
    // the past or participle column looks for "Play".
    rt::Node& play = c.addChild(infinitive ? "Infinitive" : "Play");
    play.add<rt::Button>();
    play.add<PlaySoundClick>();
    return c;
}

// Builds a detached row and hands its ownership to the caller, which passes it to the scene as a
// template. Any name but "Light" gets the grey background, and that colour is how the tests tell
// the two templates apart.
std::unique_ptr<rt::Node> rowTemplate(const std::string& name) {
    auto row = std::make_unique<rt::Node>(name);
    row->add<rt::Image>().color = name == "Light" ? rt::Color::white() : rt::Color::bytes(200, 200, 200);
    auto& v = row->add<Verb>();
    v.greekText = &row->addChild("Greek").add<rt::Text>();
    // cell() returns the cell's node. Verb keeps just the text component inside it, while the
    // highlight is reached through the cell's Type.
    v.infinitive = cell(*row, "InfinitiveCell", true).get<Type>()->text;
    v.past = cell(*row, "PastCell", false).get<Type>()->text;
    v.pastParticiple = cell(*row, "ParticipleCell", false).get<Type>()->text;
    // The row's play button sits one level down, under RowPlay, so the tests reach it with
    // child("RowPlay")->child("Button").
    rt::Node& play = row->addChild("RowPlay").addChild("Button");
    play.add<rt::Button>();
    play.add<PlayRow>();
    return row;
}

// Builds the whole verbs screen in code and drives it frame by frame. The constructor writes the
// file, wires the scene, loads it and runs two frames, so a test starts with the list already read
// and the recordings in place. The helpers then read the state back from the live nodes.
class Screen {
public:
    // A null file leaves the Assets folder without a verbs file, which is how the missing-file
    // case is made. The pointer is used during construction alone, so the string need not outlive
    // it.
    explicit Screen(const test::TempDir& dir, const std::string* file = &kFive) {
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerVocabularyComponents();
        // An ofstream does not create folders, so Assets must exist before the file is opened.
        std::filesystem::create_directories(dir / "Assets");
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the scene loads.
        if (file) std::ofstream(dir / "Assets" / "IrregularVerbs.xml") << *file;
        auto scene = std::make_unique<rt::Scene>("IrregularVerbs");
        rt::Node& canvas = scene->addRoot("Canvas");
        rt::Node& managerNode = canvas.addChild("IrregularVerbsManager");
        managerNode.add<rt::AudioSource>();
        // The raw pointers kept here stay valid when the scene is moved into the runtime, because
        // moving the unique_ptr does not move the scene itself.
        m = &managerNode.add<IrregularVerbsManager>();
        m->dataFolder = dir.path().string();
        m->container = &canvas.addChild("Rows");
        m->notice = &canvas.addChild("Notice").add<rt::Text>();
        m->highlightColor = rt::Color::bytes(255, 200, 0);
        m->prefabVerb1 = &scene->addTemplate(rowTemplate("Light"));
        m->prefabVerb2 = &scene->addTemplate(rowTemplate("Dark"));
        auto toggle = [&](const char* name) {
            rt::Node& n = canvas.addChild(name);
            n.add<rt::Button>();
            return &n.add<ToggleVisibleAll>();
        };
        m->showAllInfinitive = toggle("HideInfinitive");
        m->showAllPast = toggle("HidePast");
        m->showAllPastParticiple = toggle("HideParticiple");
        letters = &canvas.addChild("Letters");
        // The letter panel starts hidden. A test that needs the letters activates it and runs a
        // frame before looking at its children.
        letters->setActive(false);
        rt::Node& clear = letters->addChild("Clear");
        clear.add<rt::Button>();
        // Clear is a direct child of Letters beside the generated buttons, so it counts in
        // childCount: 26 letters and this one make 27.
        clear.add<ChooseLetterButtonIrregular>().isClearFiltersButton = true;
        auto letter = std::make_unique<rt::Node>("Letter");
        letter->add<rt::Button>();
        letter->add<ChooseLetterButtonIrregular>();
        letter->addChild("Label").add<rt::Text>();
        letters->add<ChooseLetterPanelIrregular>().buttonTemplate = &scene->addTemplate(std::move(letter));
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        h.runtime.frame();
        // Each clip lasts one second and bears the name of its node, so run() can tell from the
        // clip name which recording was chosen. "read" has two, READ_I for the infinitive and READ
        // for the other forms. There are none for "bring", and the missing-recording test relies
        // on that.
        m->sounds = std::make_unique<rt::Node>("IrregularSounds");
        for (const char* form : {"BE", "WAS/WERE", "BEEN", "GO", "WENT", "GONE", "READ_I", "READ"})
            m->sounds->addChild(form).add<rt::AudioSource>().setClip(rt::AudioClip::silent(form, 1.0));
        h.runtime.frame();
    }
    // Shuts the runtime down while the harness and the test's temporary folder still exist.
    ~Screen() { h.runtime.shutdown(); }

    // There is no bounds check, so i must be below childCount(). Tests that index rows depend on
    // the five verbs of kFive.
    rt::Node& row(int i) const { return *m->container->child(i); }
    Type& cellOf(int i, const char* name) const { return *row(i).child(name)->get<Type>(); }
    // Reports the names of active rows in list order. A row is named after its infinitive, so the
    // result reads as the verbs left on screen.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < m->container->childCount(); ++i)
            if (row(i).activeSelf()) out.push_back(row(i).name());
        return out;
    }
    /// Runs frames for `seconds`, noting each cell as it lights up (with the clip then playing).
    std::vector<std::string> run(double seconds) {
        std::vector<std::string> lit;
        // Counts a second as 60 frames, so run(3.5) is 210 frames, enough for three one-second
        // clips.
        for (int i = 0; i < int(seconds * 60); ++i) {
            h.runtime.frame();
            Type* now = m->currentPlaying.get();
            // An entry looks like "PastCell:went@WENT". While nothing plays it is empty, and is
            // not recorded.
            std::string entry =
                now ? now->name() + ":" + now->text->text + "@" + m->audioSource()->clipName() : "";
            // A current cell without the highlight colour is recorded as "unlit", so a test that
            // compares the list also catches a highlight that lags behind the sound.
            if (now && now->highlight->color != m->highlightColor) entry = "unlit";
            // Repeats of the last entry are dropped, so each cell appears once however many frames
            // it lasts. An empty gap does not reset this: the same cell played twice in a row with
            // a pause between still gives one entry.
            if (!entry.empty() && (lit.empty() || lit.back() != entry)) lit.push_back(entry);
        }
        return lit;
    }
    // Looks at the three cells of each row, hidden rows included, and adds one for each that has
    // the highlight colour. It should be 1 while a form plays and 0 afterwards.
    int litCells() const {
        int n = 0;
        for (int i = 0; i < m->container->childCount(); ++i)
            for (const char* c : {"InfinitiveCell", "PastCell", "ParticipleCell"})
                n += cellOf(i, c).highlight->color == m->highlightColor;
        return n;
    }

    // The harness owns the runtime that holds the scene; m and letters merely point into that
    // scene and must not be used after shutdown.
    test::SceneHarness h;
    IrregularVerbsManager* m = nullptr;
    rt::Node* letters = nullptr;
};

TEST(IrregularVerbs, RowsAlternateTemplatesAndCarryTheForms) {
    test::TempDir dir;
    Screen s(dir);
    // An assertion that stops the test here, because the index accesses below need five rows.
    ASSERT_EQ(s.m->container->childCount(), 5);
    EXPECT_FALSE(s.m->notice->node().activeSelf());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.row(i).get<rt::Image>()->color,
                  i % 2 ? rt::Color::bytes(200, 200, 200) : rt::Color::white())
            << i;
    EXPECT_EQ(s.row(2).get<Verb>()->past->text, "went");
    EXPECT_EQ(s.row(2).get<Verb>()->greekText->text, "πηγαίνω");
    // The column toggle holds one text per row, which is what lets one click act on the whole
    // column.
    EXPECT_EQ(s.m->showAllPast->texts.size(), 5u);
}

TEST(IrregularVerbs, ARowPlaysFormByFormWithTheHighlightMoving) {
    test::TempDir dir;
    Screen s(dir);
    s.row(3).child("RowPlay")->child("Button")->get<rt::Button>()->click(); // read: READ_I, then READ twice
    // The text is "read" in all three cells, so only the cell and clip names show that the row
    // moved on and chose the right recording.
    EXPECT_EQ(s.run(3.5), (std::vector<std::string>{"InfinitiveCell:read@READ_I", "PastCell:read@READ",
                                                    "ParticipleCell:read@READ"}));
    EXPECT_EQ(s.litCells(), 0);
    EXPECT_EQ(s.m->currentPlaying.get(), nullptr);

    s.row(2).child("RowPlay")->child("Button")->get<rt::Button>()->click();
    // With one-second clips, 1.5 s falls halfway through the second form.
    s.run(1.5); // went is playing
    EXPECT_EQ(s.m->currentPlaying.get(), &s.cellOf(2, "PastCell"));
    EXPECT_EQ(s.litCells(), 1);
    // A cell's own button stops the row and plays that form alone.
    s.cellOf(0, "ParticipleCell").node().child("Play")->get<rt::Button>()->click();
    // Two seconds is longer than the single clip. Had the interrupted row gone on, GONE would show
    // up in the list as well.
    EXPECT_EQ(s.run(2), (std::vector<std::string>{"ParticipleCell:been@BEEN"}));
    EXPECT_EQ(s.litCells(), 0);
}

TEST(IrregularVerbs, AFormWithoutARecordingIsLitBrieflyAndTheRowGoesOn) {
    test::TempDir dir;
    rt::LogCapture log;
    Screen s(dir);
    s.row(1).child("RowPlay")->child("Button")->get<rt::Button>()->click(); // bring: no recordings
    std::vector<std::string> lit = s.run(3);
    // Three entries mean that each form was lit in turn although none has a recording, so a
    // missing clip does not end the row.
    ASSERT_EQ(lit.size(), 3u);
    // "ParticipleCell:brought@" is 23 characters long, so taking up to 24 matches only if nothing
    // follows the @, that is, if the audio source has no clip name.
    EXPECT_EQ(lit[2].substr(0, 24), "ParticipleCell:brought@");
    EXPECT_TRUE(log.contains("no recording BRING"));
    EXPECT_EQ(s.litCells(), 0);
}

TEST(IrregularVerbs, TheLetterFilterShowsMatchingRowsInEitherCase) {
    test::TempDir dir;
    Screen s(dir);
    s.letters->setActive(true);
    s.h.runtime.frame();
    ASSERT_EQ(s.letters->childCount(), 27);
    EXPECT_EQ(s.letters->child("B")->findInChildren<rt::Text>()->text, "Bb");
    // No verb in the list starts with X, so its button is disabled. G stays enabled because of
    // "go".
    EXPECT_FALSE(s.letters->child("X")->get<rt::Button>()->interactable);
    EXPECT_TRUE(s.letters->child("G")->get<rt::Button>()->interactable);
    // One click both filters the rows and closes the panel. The matches keep the order of the
    // file, and "Begin" is found despite its capital.
    s.letters->child("B")->get<rt::Button>()->click();
    EXPECT_FALSE(s.letters->activeSelf());
    EXPECT_EQ(s.shown(), (std::vector<std::string>{"be", "bring", "Begin"}));
    // The letter buttons are gone after a further frame, so the count is not checked straight
    // after the click.
    s.h.runtime.frame();
    EXPECT_EQ(s.letters->childCount(), 1); // only the clear button stays

    // Reopening builds the panel again. Clear is pressed while the B filter is still in force, so
    // five rows prove that it was lifted.
    s.letters->setActive(true);
    s.h.runtime.frame();
    s.letters->child("Clear")->get<rt::Button>()->click();
    EXPECT_EQ(s.shown().size(), 5u);
}

TEST(IrregularVerbs, AColumnToggleHidesThenShowsThatColumnInEveryRow) {
    test::TempDir dir;
    Screen s(dir);
    auto* hide = s.m->showAllPast->get<rt::Button>();
    // Hiding disables the text component and leaves the row and its cells active. The neighbouring
    // columns are checked too, to show that the toggle keeps to its own list.
    hide->click();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(s.row(i).get<Verb>()->past->enabled());
        EXPECT_TRUE(s.row(i).get<Verb>()->pastParticiple->enabled());
        EXPECT_TRUE(s.row(i).get<Verb>()->infinitive->enabled());
    }
    // The same button undoes the first click. The last row stands in for the rest here.
    hide->click();
    EXPECT_TRUE(s.row(4).get<Verb>()->past->enabled());
}

TEST(IrregularVerbs, AnUnreadableFileShowsTheNoticeAndNoRows) {
    // One input breaks off inside the expected structure, the other has no markup at all. Both
    // must end in the same notice, with the file named in the log.
    for (std::string bad : {"<ArrayOfIrregularVerb><IrregularVerb>", "not xml at all"}) {
        test::TempDir dir;
        rt::LogCapture log;
        Screen s(dir, &bad);
        EXPECT_EQ(s.m->container->childCount(), 0);
        EXPECT_TRUE(s.m->notice->node().activeSelf());
        EXPECT_EQ(s.m->notice->text, "The verb list could not be read.");
        EXPECT_TRUE(log.contains("IrregularVerbs.xml"));
    }
    test::TempDir dir;
    // Here Assets exists but holds no file. The user sees the same text as for a damaged one.
    Screen missing(dir, nullptr);
    EXPECT_EQ(missing.m->notice->text, "The verb list could not be read.");
}

TEST(IrregularButton, ShowsInAnActivityOnlyWhereVerbsAreUsedAndNotesWhereToReturn) {
    rt::setLogToStderr(false);
    registerVocabularyComponents();
    // bundle and scene say where the learner is, backToAct is the setting on the button, and shown
    // is the expected result. Lesson28 appears with two scenes to show that the lesson alone does
    // not decide, and Lesson12 Act4 appears with both settings to show the effect of backToAct.
    struct Case {
        std::string bundle, scene;
        bool backToAct, shown;
    } cases[] = {
        {"Lesson28/Assets/lesson", "Act5", true, true},  {"Lesson28/Assets/lesson", "Act7", true, false},
        {"Lesson36/Assets/lesson", "Act3", true, true},  {"Lesson12/Assets/lesson", "Act4", true, false},
        {"Lesson12/Assets/lesson", "Act4", false, true}, // the book menu's button always shows
    };
    for (auto& c : cases) {
        test::TempDir dir;
        // Points the storage at this case's own folder before MainSettings is created, so no case
        // shares a preferences file with another.
        Storage::setDatabasePath(dir / "preferences.sqlite");
        test::SceneHarness h;
        auto managers = std::make_unique<rt::Node>("Managers");
        auto& settings = managers->add<MainSettings>();
        auto& loader = managers->add<AssetBundleLoader>();
        h.root().adoptRoot(std::move(managers));
        // The loader's bundle and scene are set by hand, without loading anything, and before the
        // first frame, so they are in place when the button decides whether to show.
        loader.LessonBundlePath = c.bundle;
        loader.activeScene = c.scene;
        rt::Scene& scene = h.addScene("Act");
        rt::Node& b = scene.addRoot("Verbs");
        b.add<rt::Button>();
        b.add<IrregularButton>().backToAct = c.backToAct;
        h.runtime.frame();
        h.runtime.frame();
        EXPECT_EQ(b.activeSelf(), c.shown) << c.bundle << " " << c.scene;
        if (c.shown) {
            // A click on a visible button must store the bundle and scene to return to, along with
            // its own backToAct. Hidden buttons are not clicked.
            b.get<rt::Button>()->click();
            EXPECT_EQ(settings.backToAct, c.backToAct);
            EXPECT_EQ(settings.prevBundlePath, c.bundle);
            EXPECT_EQ(settings.prevScene, c.scene);
        }
        // There is no wrapper class here to do it, so each pass shuts its runtime down before its
        // harness and folder go out of scope.
        h.runtime.shutdown();
    }
}

} // namespace
