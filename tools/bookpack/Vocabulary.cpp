/*
 * Writes the word list XML, joins the read-along recording with its timings, and builds three
 * scenes as JSON: a lesson's vocabulary, its read-along and the book's glossary. The scene
 * builders share a pattern: nodes go under a canvas, their components give back numeric ids, and a
 * controlling component added late receives those ids as fields. Whatever a field names must
 * therefore be created before the field is written. List rows are built once, as templates with
 * empty texts. The read-along's files and its scene agree because both take their names from the
 * same key functions.
 */
#include "tools/bookpack/Vocabulary.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/bookpack/Ambience.h"
#include "tools/bookpack/Sounds.h"
#include "tools/bookpack/UiKit.h"

// Sections: the word list file - the lesson's vocabulary screen - the read-along - the glossary.

namespace fs = std::filesystem;

namespace bookpack {

namespace {

const Color kHighlight = Color::bytes(255, 226, 120);
const Color kStarOn = Color::bytes(242, 160, 20);

// Escapes the three characters that matter in text between tags. Quotes pass unchanged, so the
// result is not fit for an attribute value. Each input character is looked at once, so an
// ampersand written by an escape is not escaped again.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

DocNode& titleBar(Ui& ui, DocNode& canvas, Color colour, const std::string& backLabel,
                  const std::string& backType, const Json& backFields, const std::string& title,
                  int64_t* titleText = nullptr) {
    // Shared by the three screens. The caller chooses what the back button does through the
    // component type and its fields, and gets the bar back to add components of its own, as the
    // glossary does.
    DocNode& bar = canvas.child("TitleBar");
    bar.anchorMin = {0, 1}, bar.anchorMax = {1, 1}, bar.pivot = {0.5f, 1}, bar.size = {0, 150};
    Ui::image(bar, colour, {}, false);
    DocNode& back = bar.child("BackButton").anchored(0, 0.5f).at(40, 0);
    ui.labelledButton(back, 250, 100, shadeOf(colour, 0.35f), backLabel, 34);
    back.add(backType, backFields);
    // The title keeps 330 units free at both sides, more than the 40 + 250 the back button takes,
    // so a long title cannot run under it and stays centred on the bar.
    int64_t t =
        Ui::text(bar.child("Title").stretch(330, 330, 0, 0), title, 50, kWhite, MiddleCenter, true, false);
    // Only a caller whose title is changed by another component needs the id; the others leave the
    // pointer null.
    if (titleText) *titleText = t;
    return bar;
}

/// A scroll view whose content grows with its rows; returns the view, its content through `contentOut`.
DocNode& scrollList(DocNode& parent, const std::string& name, float w, float h, DocNode*& contentOut,
                    int64_t* scrollbar = nullptr) {
    // Three nested nodes: the view, a viewport that masks what sticks out, and the content that
    // holds the rows. With a scrollbar the viewport gives up 40 units at the right, which leaves
    // the 30-unit bar a gap of 10.
    DocNode& view = parent.child(name).sized(w, h);
    Ui::image(view, kWhite, {}, true);
    DocNode& viewport = view.child("Viewport").stretch(0, scrollbar ? 40 : 0, 0, 0);
    viewport.add("RectMask");
    DocNode& content = viewport.child("Content");
    // Anchor and pivot are both at the top edge, so extra rows extend the content downwards and
    // the first row keeps its place.
    content.anchorMin = {0, 1}, content.anchorMax = {1, 1}, content.pivot = {0.5f, 1}, content.size = {0, h};
    // The group only places the rows, 8 units apart. With the control and expand flags off, a row
    // keeps the size its template was given.
    content.add("VerticalLayoutGroup",
                Json{{"childAlignment", int(UpperCenter)},
                     {"spacing", 8},
                     {"padding", Json{{"left", 10}, {"right", 10}, {"top", 10}, {"bottom", 10}}},
                     {"childControlWidth", false},
                     {"childControlHeight", false},
                     {"childForceExpandWidth", false},
                     {"childForceExpandHeight", false}});
    content.add("ContentSizeFitter", Json{{"horizontalFit", 0}, {"verticalFit", 2}});
    Json fields{
        {"content", content.id}, {"viewport", viewport.id}, {"horizontal", false}, {"vertical", true}};
    // The scrollbar pointer does two jobs: non-null asks for a bar, and it receives the bar's id.
    // The same id goes into the view's fields, so it must be set before the view component is
    // added below.
    if (scrollbar) {
        DocNode& bar = view.child("Scrollbar");
        bar.anchorMin = {1, 0}, bar.anchorMax = {1, 1}, bar.pivot = {1, 0.5f}, bar.size = {30, 0};
        Ui::image(bar, Color::bytes(225, 228, 235), {}, true);
        DocNode& handle = bar.child("Handle").stretch();
        Ui::image(handle, kKnobNeutral, {}, false);
        *scrollbar = bar.add("Scrollbar", Json{{"handleRect", handle.id}, {"direction", 2}, {"value", 1}});
        fields["verticalScrollbar"] = *scrollbar;
    }
    view.add("ScrollView", fields);
    contentOut = &content;
    return view;
}

int64_t richText(DocNode& n, const std::string& s, float size, Color c, Align align) {
    // Ui::text has no argument for this setting in the call, so the flag is written into the
    // component's fields afterwards, found by its id.
    int64_t id = Ui::text(n, s, size, c, align, false, true);
    n.fieldsOf(id)["richText"] = true;
    return id;
}

/// The spelling-traps panel over the list: numbered buttons, an info button with its bubble, and the
/// exercise template (play, the spaced word with its translation, check, try again, the two marks).
DocNode& spellingTrapsPanel(Ui& ui, SceneDoc& doc, DocNode& canvas, const Lesson& l) {
    // Builds the panel inactive. vocabularyScreen calls this only for a lesson with traps and
    // passes the panel's id, with that of its tab, to the screen component.
    Color accent = shadeOf(l.colour, 0.35f);
    DocNode& panel = canvas.child("SpellingTraps").anchored(0.5f, 1).at(0, -290).sized(1780, 740);
    panel.active = false;
    Ui::image(panel, kWhite, ui.rounded(1780, 740, 40), true);
    // The panel has its own audio source, apart from the one on the word list's scroll view.
    int64_t audio = panel.add("AudioSource", Json{{"volume", 1}, {"loop", false}, {"playOnAwake", false}});

    DocNode& numbers = panel.child("Numbers").anchored(0, 1).at(40, -30).sized(1400, 90);
    Ui::horizontal(numbers, 16, MiddleLeft);
    // The numbered button and the exercise are templates of the document and not children of the
    // panel. SpellingTrapsScript gets their ids, together with the row the buttons belong in.
    DocNode& number = doc.addTemplate("TrapNumber");
    ui.labelledButton(number, 90, 90, accent, "1", 36);

    DocNode& ex = doc.addTemplate("SpellingTrap");
    // The 140 units left free at the top hold the row of numbers, which starts 30 down and is 90
    // high, so it ends at 120.
    ex.stretch(0, 0, 140, 0);
    DocNode& play = ex.child("Play").anchored(0, 0.62f).at(120, 0);
    int64_t playBtn = ui.labelledButton(play, 150, 150, kCheck, "▶", 70);
    // The word is left-aligned from its pivot: the answer fields are placed by the width of what
    // comes before each blank.
    DocNode& word = ex.child("Word").anchored(0, 0.62f).at(300, 0).sized(1300, 170);
    word.pivot = {0, 0.5f};
    int64_t wordText = richText(word, "", 96, kInk, MiddleLeft);
    // The word must stay on one line: a wrapped word would break the link between the width of the
    // text before a blank and the place of its answer field.
    word.fieldsOf(wordText)["wrap"] = false;
    word.fieldsOf(wordText)["minFontSize"] = 0;
    int64_t greek = Ui::text(ex.child("Greek").anchored(0, 0.62f).at(330, -130).sized(1200, 70), "", 40,
                             shadeOf(l.colour, 0.45f), MiddleLeft);
    // The two marks have the same anchor, offset and size, and so do the Check and Try again
    // buttons below. Each pair overlaps if both of its members are shown at once.
    int64_t right = Ui::image(ex.child("Correct").anchored(1, 0.62f).at(-90, 0).sized(110, 110), kWhite,
                              ui.marked(110, 110, 55, "✓", kCheck, false, "trapright"), false);
    int64_t wrong = Ui::image(ex.child("Wrong").anchored(1, 0.62f).at(-90, 0).sized(110, 110), kWhite,
                              ui.marked(110, 110, 55, "✗", kDelete, false, "trapwrong"), false);
    DocNode& check = ex.child("Check").anchored(0.5f, 0).at(0, 60);
    int64_t checkBtn = ui.labelledButton(check, 300, 100, kCheck, "✓ Check", 36);
    DocNode& again = ex.child("TryAgain").anchored(0.5f, 0).at(0, 60);
    int64_t againBtn = ui.labelledButton(again, 300, 100, kRestart, "↺ Try again", 36);
    // The exercise carries the ids of its own parts, so whatever works with it need not look
    // children up by name. Renaming a child is harmless to these fields; renaming a field is not.
    ex.add("SpellingTrapsContainer", Json{{"playBtn", playBtn},
                                          {"Word", wordText},
                                          {"WordGreek", greek},
                                          {"correct", right},
                                          {"wrong", wrong},
                                          {"checkBtn", checkBtn},
                                          {"tryAgainBtn", againBtn}});

    DocNode& info = panel.child("Info").anchored(1, 1).at(-40, -30).sized(90, 90);
    int64_t infoFace = Ui::image(info, kWhite, ui.marked(90, 90, 45, "i", accent, false, "trapinfo"));
    Ui::button(info, infoFace);
    DocNode& bubble = info.child("Bubble").anchored(1, 0).at(0, -20).sized(760, 200);
    // With its pivot at the top right corner, the bubble hangs from the icon's lower right corner
    // and extends down and to the left, towards the middle of the panel.
    bubble.pivot = {1, 1};
    Ui::image(bubble, Color::bytes(255, 244, 200), ui.rounded(760, 200, 30), false);
    Ui::text(bubble.child("Text").stretch(30, 30, 20, 20),
             "Press ▶ and listen: the tricky letters light up. Then type them into the blanks and check. · "
             "Άκουσε τη λέξη και γράψε τα δύσκολα γράμματα.",
             28, kInk, MiddleLeft);
    info.add("InfoButtonSpelling");

    panel.add("SpellingTrapsScript", Json{{"spellingTrapContainer", ex.id},
                                          {"myAudioSource", audio},
                                          {"navigationButton", number.id},
                                          {"navigationPanel", numbers.id}});
    return panel;
}

} // namespace

// ---- the word list file ----

std::string vocabularyXml(const Book& book) {
    // Builds one element per lesson, in menu order, with the lesson's id as the tag. The id is not
    // escaped, so it has to be a valid XML name: it cannot hold a space or start with a digit.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Vocabulary>\n";
    for (const Lesson* l : book.menuOrder()) {
        out << "  <" << l->id << ">\n";
        // The tag also forms the names of the inner elements: "word" gives wordEnglish, wordGreek
        // and wordExample, "phrase" gives phraseEnglish and so on. The trap indexes are written as
        // they stand, so they must not contain markup characters.
        auto entry = [&](const char* tag, const Entry& e) {
            out << "    <" << tag << "><" << tag << "English>" << xmlEscape(e.english) << "</" << tag
                << "English><" << tag << "Greek>" << xmlEscape(e.greek) << "</" << tag << "Greek><" << tag
                << "Example>" << xmlEscape(e.example) << "</" << tag << "Example><spellingTrapIndexes>"
                << e.traps << "</spellingTrapIndexes></" << tag << ">\n";
        };
        // Words come before phrases, each in the lesson's own order, so a change of order in the
        // lesson changes the order in the file.
        for (auto& w : l->words)
            entry("word", w);
        for (auto& p : l->phrases)
            entry("phrase", p);
        out << "  </" << l->id << ">\n";
    }
    out << "</Vocabulary>\n";
    return out.str();
}

// ---- the lesson's vocabulary screen ----

Json vocabularyScreen(Ui& ui, const Lesson& l) {
    // The scene holds no vocabulary itself: the row template and the example panel have empty
    // texts. Of the lesson's data it uses the colour and whether a word has spelling traps.
    SceneDoc doc("Vocabulary");
    silencesMusic(doc);
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);
    Ui::image(canvas.child("Background").stretch(), tintOf(l.colour, 0.9f), {}, false);
    titleBar(ui, canvas, shadeOf(l.colour, 0.25f), "‹ Menu", "ToMenu", Json::object(),
             "Vocabulary · Λεξιλόγιο");

    DocNode& tabs = canvas.child("Tabs").anchored(0, 1).at(70, -175).sized(900, 100);
    Ui::horizontal(tabs, 20, MiddleLeft);
    int64_t wordsTab =
        ui.labelledButton(tabs.child("WordsTab"), 250, 90, shadeOf(l.colour, 0.35f), "Words", 34);
    int64_t phrasesTab =
        ui.labelledButton(tabs.child("PhrasesTab"), 250, 90, shadeOf(l.colour, 0.35f), "Phrases", 34);
    // One word with traps is enough; phrases are not looked at. The flag is used twice, for the
    // tab here and for the panel further down, and the two must go together because the panel's
    // fields name the tab.
    bool hasTraps = false;
    for (auto& w : l.words)
        hasTraps = hasTraps || !w.traps.empty();
    int64_t trapsTab = 0;
    if (hasTraps)
        trapsTab = ui.labelledButton(tabs.child("SpellingTab"), 340, 90, shadeOf(l.colour, 0.35f),
                                     "Spelling traps", 34);

    // The list: the screen component sits on the content; the audio source on the scroll view.
    DocNode& listArea = canvas.child("List").anchored(0, 1).at(70, -290).sized(1440, 740);
    listArea.add("Focusable", Json{{"group", true}}); // keys read the list, then the side buttons
    DocNode* contentNode = nullptr;
    DocNode& view = scrollList(listArea, "View", 1440, 740, contentNode);
    DocNode& content = *contentNode;
    view.add("AudioSource", Json{{"volume", 1}, {"loop", false}, {"playOnAwake", false}});
    int64_t notice =
        Ui::text(listArea.child("Notice").stretch(40, 40, 40, 40), "", 36, kInk, MiddleCenter, true);

    // Both star pictures are made here although the row starts with the empty one. Their names go
    // to the screen component below, which needs both to show either state.
    std::string starOff = ui.marked(60, 60, 30, "☆", kMuted, false, "staroff");
    std::string starOn = ui.marked(60, 60, 30, "★", kStarOn, false, "staron");

    // One template serves words and phrases. Number, English and Greek count their offsets from
    // the left edge, the example button and the star from the right. English starts at 90 and is
    // 550 wide, so it ends at 640, before Greek at 690.
    DocNode& row = doc.addTemplate("WordRow");
    row.sized(1400, 84);
    Ui::image(row, kWhite, ui.rounded(1400, 84, 20), false);
    DocNode& bar = row.child("Highlight").anchored(0, 0.5f).sized(1340, 84);
    int64_t barImage = Ui::image(bar, kHighlight, ui.rounded(1340, 84, 20), false);
    int64_t number = Ui::text(row.child("Number").anchored(0, 0.5f).at(14, 0).sized(70, 70), "", 30, kMuted,
                              MiddleLeft, true, false);
    DocNode& en = row.child("English").anchored(0, 0.5f).at(90, 0).sized(550, 76);
    int64_t english = Ui::text(en, "", 34, kInk, MiddleLeft, true);
    // The text is its own button face, with no image behind it, so it has to take pointer hits
    // itself. The Greek cell below works the same way.
    en.fieldsOf(english)["raycastTarget"] = true;
    Ui::button(en, english);
    en.add("PlayOneWord");
    DocNode& gr = row.child("Greek").anchored(0, 0.5f).at(690, 0).sized(480, 76);
    int64_t greek = Ui::text(gr, "", 32, shadeOf(l.colour, 0.45f), MiddleLeft);
    gr.fieldsOf(greek)["raycastTarget"] = true;
    Ui::button(gr, greek);
    gr.add("ShowHideText");
    DocNode& ex = row.child("ExampleBtn").anchored(1, 0.5f).at(-96, 0);
    int64_t exampleBtn = ui.labelledButton(ex, 130, 64, shadeOf(l.colour, 0.35f), "Example", 24);
    ex.add("ExampleBtnOnClick");
    DocNode& star = row.child("Star").anchored(1, 0.5f).at(-18, 0).sized(60, 60);
    int64_t starImage = Ui::image(star, kWhite, starOff);
    Ui::button(star, starImage);
    star.add("VocabularyFavouriteClick");
    // Added after the cells, because it stores the ids of their components. For the star it gets
    // the image, the part whose picture changes between the two states.
    row.add("WordContainer", Json{{"exampleBtn", exampleBtn},
                                  {"wordNumber", number},
                                  {"wordEnglish", english},
                                  {"wordGreek", greek},
                                  {"highlight", barImage},
                                  {"favourite", starImage}});

    // Side buttons: Play All and Pause share one place.
    DocNode& side = canvas.child("SideButtons").anchored(1, 1).at(-70, -290).sized(330, 740);
    side.add("Focusable", Json{{"group", true}});
    Ui::vertical(side, 16, UpperCenter);
    // The column lays out its direct children one below the other. Putting both buttons into one
    // holder of fixed size makes them count as a single entry, so switching between them does not
    // move the buttons below.
    DocNode& playPlace = side.child("PlayPlace").sized(330, 100);
    DocNode& playAll = playPlace.child("PlayAll");
    int64_t playBtn = ui.labelledButton(playAll, 330, 100, kCheck, "▶ Play all", 34);
    playAll.add("PlayAll");
    DocNode& pause = playPlace.child("Pause");
    int64_t pauseBtn = ui.labelledButton(pause, 330, 100, kRestart, "❚❚ Pause", 34);
    pause.add("PauseAllBtn");
    // Only Play all shows at the start; both buttons fill the same 330 by 100 place.
    pause.active = false;
    DocNode& stop = side.child("Stop");
    int64_t stopBtn = ui.labelledButton(stop, 330, 100, kDelete, "■ Stop", 34);
    stop.add("StopAllBtn");
    DocNode& hideEn = side.child("ShowHideEnglish");
    ui.labelledButton(hideEn, 330, 90, kPager, "Hide/show English", 28);
    hideEn.add("ShowHideAllEnglish");
    DocNode& hideGr = side.child("ShowHideGreek");
    ui.labelledButton(hideGr, 330, 90, kPager, "Hide/show Greek", 28);
    hideGr.add("ShowHideAllGreek");
    // This button and Glossary open the same scene with the same loader fields. What sets this one
    // apart is the extra component, so the loader fields of the two have to be changed together.
    DocNode& fav = side.child("Favourites");
    ui.labelledButton(fav, 330, 90, shadeOf(kStarOn, 0.4f), "★ My favourites", 28);
    fav.add("ChangeIsFavouriteOn");
    fav.add("SceneLoader", Json{{"sceneName", "Glossary"}, {"bundleName", "Assets/bookmenu"}});
    DocNode& glossary = side.child("Glossary");
    ui.labelledButton(glossary, 330, 90, kTitleBar, "Glossary", 28);
    glossary.add("SceneLoader", Json{{"sceneName", "Glossary"}, {"bundleName", "Assets/bookmenu"}});

    // The example panel.
    DocNode& panel = canvas.child("ExamplePanel").anchored(0.5f, 0.5f).at(0, -40).sized(1100, 560);
    // Starts hidden and with empty texts. The screen component gets its id as examplePopUp.
    panel.active = false;
    Ui::image(panel, kWhite, ui.rounded(1100, 560, 40), true);
    int64_t pNumber = Ui::text(panel.child("Number").anchored(0, 1).at(40, -30).sized(120, 70), "", 36,
                               kMuted, MiddleLeft, true, false);
    int64_t pEnglish = Ui::text(panel.child("English").anchored(0, 1).at(160, -30).sized(700, 80), "", 44,
                                kInk, MiddleLeft, true);
    int64_t pGreek = Ui::text(panel.child("Greek").anchored(0, 1).at(160, -115).sized(700, 70), "", 36,
                              shadeOf(l.colour, 0.45f), MiddleLeft);
    int64_t pExample =
        Ui::text(panel.child("Example").anchored(0, 1).at(60, -210).sized(980, 170), "", 34, kInk, UpperLeft);
    DocNode& pStar = panel.child("Star").anchored(1, 1).at(-40, -40).sized(80, 80);
    int64_t pStarImage = Ui::image(pStar, kWhite, ui.marked(80, 80, 40, "☆", kMuted, false, "staroff"));
    Ui::button(pStar, pStarImage);
    DocNode& pPlay = panel.child("Play").anchored(1, 1).at(-140, -40).sized(80, 80);
    int64_t pPlayImage =
        Ui::image(pPlay, kWhite, ui.marked(80, 80, 40, "▶", shadeOf(kCheck, 0.25f), false, "play"));
    Ui::button(pPlay, pPlayImage);
    DocNode& prev = panel.child("Previous").anchored(0, 0).at(40, 30);
    int64_t prevBtn = ui.labelledButton(prev, 220, 90, kPager, "◀ Previous", 30);
    DocNode& next = panel.child("Next").anchored(1, 0).at(-40, 30);
    int64_t nextBtn = ui.labelledButton(next, 220, 90, kPager, "Next ▶", 30);
    DocNode& close = panel.child("Close").anchored(0.5f, 0).at(0, 30);
    int64_t closeBtn = ui.labelledButton(close, 220, 90, kDelete, "✕ Close", 30);
    // For the star and the play mark the fields take the ids of the image components; for
    // Previous, Next and Close they take what labelledButton returned. Swapping one kind for the
    // other changes the type of component the field points at.
    panel.add("examplePopup", Json{{"number", pNumber},
                                   {"GreekText", pGreek},
                                   {"EnglishText", pEnglish},
                                   {"exampleText", pExample},
                                   {"favouriteBtn", pStarImage},
                                   {"playBtn", pPlayImage},
                                   {"previousWord", prevBtn},
                                   {"nextWord", nextBtn},
                                   {"closeBtn", closeBtn}});

    // Without traps this stays an empty object, so the merge below adds nothing and the screen
    // component has neither of the two fields, not fields with a zero id.
    Json trapFields = Json::object();
    if (hasTraps) {
        DocNode& traps = spellingTrapsPanel(ui, doc, canvas, l);
        trapFields = Json{{"spellingTrapsPanel", traps.id}, {"spellingTrapsBtn", trapsTab}};
    }
    Json screenFields =
        Json{{"rowTemplate", row.id},        {"wordsBtn", wordsTab},    {"phrasesBtn", phrasesTab},
             {"favouriteOff", starOff},      {"favouriteOn", starOn},   {"examplePopUp", panel.id},
             {"PlayAllBtn", playBtn},        {"PauseAllBtn", pauseBtn}, {"StopAllBtn", stopBtn},
             {"rightButtonsPanel", side.id}, {"notice", notice}};
    screenFields.update(trapFields);
    // Comes last because its fields name parts from all over the scene: the row, the tabs, the
    // side buttons, the panels and the notice.
    content.add("AddWords", screenFields);
    DocNode& context = doc.root("Context");
    context.add("SceneData", Json{{"template", ""}, {"enableSave", true}});
    context.add("FindAndPlayClip");
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

// ---- the read-along ----

std::string passagePhraseKey(const Lesson& l, size_t index) {
    // Phrase numbers in file names start at 1: index 0 gives the reading key followed by "_1".
    // makeReadAlong looks for the phrase recordings under these names, so whatever records them
    // has to use the same key.
    return l.readingKey() + "_" + std::to_string(index + 1);
}

std::string readingTimingPath(const Lesson& l) {
    // Relative to the staging folder. makeReadAlong writes the file here, while readAlongScreen
    // lists it in the plan and names it in the scene; one function keeps the three in step.
    return "texts/" + l.readingKey() + ".srt";
}

namespace {
constexpr size_t kPhrasesPerBlock = 2, kBlocksPerPage = 2;
// Silence put after each phrase in the joined recording, in seconds.
constexpr double kPauseSeconds = 0.35;

struct Wav {
    int rate = 0;
    std::vector<int16_t> samples;
};

// Reads the whole file and walks its chunks, so extra chunks before or after the sound do no harm.
// Accepts 16-bit mono only. A file with a format but no data chunk gives an empty sample list and
// no error.
rt::Result<Wav> readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Puts the bytes together lowest first, as WAV stores them, whatever the machine's own order.
    // There is no bounds check here; the callers make sure the bytes exist.
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    // The size test stands first, so the comparisons never read past the end of a short file.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return rt::fail(path.string() + ": not a WAV file");
    Wav w;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = u32(at + 4);
        size_t body = at + 8;
        // A size that reaches past the end is cut to what the file holds, so a recording with a
        // missing tail or a placeholder length still gives the samples that are there.
        if (body + size > b.size()) size = uint32_t(b.size() - body);
        // At least 16 bytes are needed because the last field read, the sample width, sits at
        // bytes 14 and 15 of the chunk.
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            channels = u16(body + 2), w.rate = int(u32(body + 4)), bits = u16(body + 14);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // Channels and bits start at 0, so sound data that comes before its format chunk is
            // refused here too. The loop below needs both bytes of a sample and drops an odd one
            // at the end.
            if (channels != 1 || bits != 16) return rt::fail(path.string() + ": not 16-bit mono");
            for (size_t i = body; i + 1 < body + size; i += 2)
                w.samples.push_back(int16_t(u16(i)));
        }
        // Chunks are padded to an even length, and the pad byte is not part of the size: a chunk
        // of 5 bytes moves on by 5 + 1 after its header. Without this the next header would be
        // read one byte early.
        at = body + size + (size & 1);
    }
    // Also catches a file without a format chunk. makeReadAlong divides by the rate and relies on
    // it being above zero.
    if (w.rate <= 0) return rt::fail(path.string() + ": no sound format");
    return w;
}

// Rounds to the nearest millisecond: 2.35 s gives 00:00:02,350. Videos.cpp has a function of the
// same name; both are local to their files, so they do not clash.
std::string srtTime(double t) {
    long ms = std::lround(t * 1000);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld,%03ld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return buf;
}
} // namespace

// Joins the phrase recordings into one and notes where each begins and ends. The phrase WAVs must
// already be in the staging folder's audio directory. Nothing is written until all of them have
// been read, so a missing or unfit phrase leaves earlier output untouched.
rt::Result<void> makeReadAlong(const Lesson& l, const fs::path& staging) {
    std::vector<int16_t> all;
    int rate = 0;
    std::string srt;
    for (size_t i = 0; i < l.passage.size(); ++i) {
        auto wav = readWav(staging / "audio" / (passagePhraseKey(l, i) + ".wav"));
        if (!wav) return rt::fail(wav.error());
        // The first phrase sets the rate for the whole recording. Nothing is resampled, so a
        // phrase at another rate would play too fast or too slow, and it is refused.
        if (rate == 0) rate = wav.value().rate;
        if (wav.value().rate != rate)
            return rt::fail("the read-along's phrases were recorded at different rates");
        // Times come from the number of samples collected so far, so rounding does not add up over
        // a long text. At 16000 Hz a first phrase of 32000 samples runs from 0 to 2 s; the pause
        // adds 5600, and the second starts at 37600 / 16000 = 2.35 s.
        double from = double(all.size()) / rate;
        all.insert(all.end(), wav.value().samples.begin(), wav.value().samples.end());
        double to = double(all.size()) / rate;
        // Added after the end time is taken, so the pause belongs to no phrase. The last phrase
        // gets one too.
        all.insert(all.end(), size_t(kPauseSeconds * rate), int16_t(0));
        srt += std::to_string(i + 1) + "\r\n" + srtTime(from) + " --> " + srtTime(to) + "\r\n" +
               l.passage[i] + "\r\n\r\n";
    }
    Bytes wav = wavFile(all, rate);
    std::error_code ec;
    // Only the texts folder is made. The audio folder is there already once a phrase has been read
    // from it.
    fs::create_directories(staging / "texts", ec);
    std::ofstream a(staging / "audio" / (l.readingKey() + ".wav"), std::ios::binary | std::ios::trunc);
    a.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    std::ofstream t(staging / readingTimingPath(l), std::ios::binary | std::ios::trunc);
    t << srt;
    if (!a || !t) return rt::fail((staging / "texts").string() + ": the read-along cannot be written");
    return {};
}

Json readAlongScreen(BundlePlan& plan, Ui& ui, const Lesson& l) {
    // The scene names its sound and timings only by path, so both are entered in the plan here as
    // well.
    plan.recordings.push_back(l.readingKey());
    plan.stagedFiles.push_back(readingTimingPath(l));
    SceneDoc doc("Reading");
    silencesMusic(doc);
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);
    Ui::image(canvas.child("Background").stretch(), tintOf(l.colour, 0.9f), {}, false);
    titleBar(ui, canvas, shadeOf(l.colour, 0.25f), "‹ Menu", "ToMenu", Json::object(),
             l.readTitle + " · " + l.readGreekTitle);

    DocNode& reader = canvas.child("Reader").anchored(0.5f, 1).at(0, -200).sized(1500, 660);
    Ui::image(reader, kWhite, ui.rounded(1500, 660, 40), false);
    Json pages = Json::array();
    size_t perPage = kPhrasesPerBlock * kBlocksPerPage;
    // Rounds up, so a part-filled page still counts: with 4 phrases to a page, 9 phrases give (9 +
    // 3) / 4 = 3 pages. An empty passage gives none.
    size_t pageCount = (l.passage.size() + perPage - 1) / perPage;
    for (size_t p = 0; p < pageCount; ++p) {
        DocNode& page = reader.child("Page" + std::to_string(p + 1)).stretch(60, 60, 50, 50);
        // Pages lie on top of each other in the reader, so only the first starts active.
        page.active = p == 0;
        Ui::vertical(page, 40, UpperCenter);
        pages.push_back(page.id);
        for (size_t b = 0; b < kBlocksPerPage; ++b) {
            // Index of the block's first phrase: the second block of the second page starts at 1 *
            // 4 + 1 * 2 = 6. With 9 phrases the third page starts at 8 and its second block would
            // start at 10, so the loop ends after one block.
            size_t first = p * perPage + b * kPhrasesPerBlock;
            if (first >= l.passage.size()) break;
            std::string text;
            // Joins the block's phrases with single spaces and otherwise leaves them as they are
            // in the passage, the same text makeReadAlong writes into the timings.
            for (size_t k = first; k < first + kPhrasesPerBlock && k < l.passage.size(); ++k)
                text += (text.empty() ? "" : " ") + l.passage[k];
            DocNode& block =
                page.child("Text" + std::to_string(p + 1) + "_" + std::to_string(b + 1)).sized(1380, 250);
            richText(block, text, 50, kInk, UpperLeft);
        }
    }
    Ui::text(reader.child("PageNote").anchored(1, 0).at(-40, 20).sized(400, 40), "", 24, kMuted, MiddleRight);

    DocNode& player = canvas.child("Player").anchored(0.5f, 0).at(0, 60).sized(1100, 110);
    int64_t source = player.add("AudioSource", Json{{"clip", "audio/" + l.readingKey() + ".wav"},
                                                    {"volume", 1},
                                                    {"loop", false},
                                                    {"playOnAwake", false}});
    Ui::horizontal(player, 30);
    // Play and Pause share one holder, as on the vocabulary screen, so the row keeps its spacing
    // when they change places.
    DocNode& playPlace = player.child("PlayPlace").sized(330, 100);
    int64_t play = ui.labelledButton(playPlace.child("Play"), 330, 100, kCheck, "▶ Play", 36);
    DocNode& pause = playPlace.child("Pause");
    int64_t pauseBtn = ui.labelledButton(pause, 330, 100, kRestart, "❚❚ Pause", 36);
    pause.active = false;
    int64_t stop = ui.labelledButton(player.child("Stop"), 330, 100, kDelete, "■ Stop", 36);

    DocNode& context = doc.root("Context");
    context.add("SceneData", Json{{"template", ""}, {"enableSave", true}});
    // Added before the highlighter, which needs its id. Both get the same audio source, so the
    // highlight follows the sound that the buttons control.
    int64_t handle = context.add("HandleAudioScript", Json{{"myAudioSource", source},
                                                           {"playButton", play},
                                                           {"pauseButton", pauseBtn},
                                                           {"stopButton", stop}});
    context.add("HighlightDisplayer", Json{{"myAudioSource", source},
                                           {"mySubsFile", readingTimingPath(l)},
                                           {"handleAudioScript", handle},
                                           {"frameList", pages},
                                           {"highlightColor", colourJson(Color::bytes(200, 60, 20))}});
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

// ---- the glossary ----

Json glossaryScreen(Ui& ui, const Book& book) {
    // Built once for the whole book. Apart from the lesson ids for the filter, no book data goes
    // in; the row and the details start empty and are filled through the ids given to
    // AddWordsWordList at the end.
    SceneDoc doc("Glossary");
    silencesMusic(doc);
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);
    Ui::image(canvas.child("Background").stretch(), kPaper, {}, false);
    int64_t titleText = 0;
    DocNode& bar =
        titleBar(ui, canvas, kTitleBar, "‹ Back", "GlossaryBack", Json::object(), "All", &titleText);
    // The title's text starts as "All"; this component gets its id and the separator, so the title
    // can be put together anew while the scene runs.
    bar.add("GlossaryTitle", Json{{"title", titleText}, {"separator", "·"}});

    // Controls above the list.
    DocNode& controls = canvas.child("Controls").anchored(0, 1).at(60, -170).sized(1800, 100);
    Ui::horizontal(controls, 16, MiddleLeft);
    DocNode& search = controls.child("Search").sized(420, 90);
    int64_t searchFace = Ui::image(search, kWhite, ui.rounded(420, 90, 24));
    int64_t searchText =
        Ui::text(search.child("Text").stretch(24, 24, 8, 8), "", 34, kInk, MiddleLeft, false, false);
    int64_t placeholder = Ui::text(search.child("Placeholder").stretch(24, 24, 8, 8), "Search…", 34, kMuted,
                                   MiddleLeft, false, false);
    int64_t searchField = search.add(
        "InputField",
        Json{{"targetGraphic", searchFace}, {"textComponent", searchText}, {"placeholder", placeholder}});
    // Returns the node and drops the id that labelledButton gives. Where a button's id is needed,
    // it is looked up on the node afterwards, as for the two below.
    auto button = [&](const std::string& name, float w, Color c, const std::string& label) -> DocNode& {
        DocNode& n = controls.child(name);
        ui.labelledButton(n, w, 90, c, label, 28);
        return n;
    };
    DocNode& lessonsBtn = button("Lessons", 200, kPager, "Lesson ▾");
    DocNode& lettersBtn = button("Letters", 200, kPager, "Letter ▾");
    DocNode& all = button("ShowAll", 200, kPager, "All lessons");
    DocNode& sw = button("WordsPhrases", 200, kPager, "Phrases");
    DocNode& starBtn = controls.child("StarList").sized(90, 90);
    // Both faces are made up front and their names handed to the main component. The button starts
    // with the empty star, in line with the favourites heading, which starts hidden.
    std::string starListOff = ui.marked(90, 90, 28, "☆", kInk, false, "starlistoff");
    std::string starListOn = ui.marked(90, 90, 28, "★", kStarOn, false, "starliston");
    int64_t starFace = Ui::image(starBtn, kWhite, starListOff);
    int64_t starListBtn = Ui::button(starBtn, starFace);
    DocNode& lang = controls.child("Language").sized(160, 90);
    // The button starts with the Greek face; the English one is only named in the main component's
    // fields.
    std::string greekFlag = ui.marked(160, 90, 24, "ΕΛ→", kTitleBar, false, "flag_el");
    std::string englishFlag = ui.marked(160, 90, 24, "EN→", kTitleBar, false, "flag_en");
    int64_t langFace = Ui::image(lang, kWhite, greekFlag);
    int64_t langBtn = Ui::button(lang, langFace);
    int64_t allBtn = all.componentId("Button");
    int64_t swBtn = sw.componentId("Button");

    // The list and the selection beside it.
    int64_t scrollbar = 0;
    DocNode& area = canvas.child("ListArea").anchored(0, 1).at(60, -290).sized(1000, 740);
    DocNode* contentNode = nullptr;
    // Unlike the vocabulary list, this one asks for a scrollbar. Its id is kept because the main
    // component needs it too.
    DocNode& view = scrollList(area, "View", 1000, 740, contentNode, &scrollbar);
    DocNode& content = *contentNode;
    view.add("AudioSource", Json{{"volume", 1}, {"loop", false}, {"playOnAwake", false}});
    int64_t notice = Ui::text(area.child("Notice").stretch(40, 40, 40, 40), "", 36, kInk, MiddleCenter, true);
    DocNode& heading = canvas.child("Headings").anchored(0, 1).at(1100, -290).sized(760, 60);
    // The two headings fill the same place. The word list's shows first and the favourites' starts
    // inactive; the main component gets both ids.
    DocNode& vocabularyList = heading.child("WordList").stretch();
    Ui::text(vocabularyList, "Word list · Λεξιλόγιο", 34, kInk, MiddleLeft, true, false);
    DocNode& starList = heading.child("Favourites").stretch();
    Ui::text(starList, "★ My favourites · Αγαπημένα", 34, shadeOf(kStarOn, 0.4f), MiddleLeft, true, false);
    starList.active = false;
    DocNode& details = canvas.child("Details").anchored(0, 1).at(1100, -370).sized(760, 660);
    Ui::image(details, kWhite, ui.rounded(760, 660, 40), false);
    int64_t translation = Ui::text(details.child("Translation").anchored(0.5f, 1).at(0, -40).sized(680, 140),
                                   "", 46, kTitleBar, MiddleLeft, true);
    // Selecting a row puts the example back at local (0, 0, 0): the centre of its holder.
    DocNode& exampleHolder = details.child("ExampleHolder").anchored(0.5f, 0.5f).at(0, -80).sized(680, 300);
    // The example has no offset of its own. To move it, move the holder: an offset set here would
    // be lost at the first selection.
    int64_t example = Ui::text(exampleHolder.child("Example").sized(680, 300), "", 34, kInk, UpperLeft);

    // These stars are 56 units wide and have names of their own, different from those of the
    // vocabulary screen's stars.
    std::string starOff = ui.marked(56, 56, 28, "☆", kMuted, false, "staroff56");
    std::string starOn = ui.marked(56, 56, 28, "★", kStarOn, false, "staron56");
    DocNode& row = doc.addTemplate("GlossaryRow");
    row.sized(940, 72);
    int64_t bg = Ui::image(row, Color::bytes(232, 240, 250), ui.rounded(940, 72, 18), true);
    Ui::button(row, bg);
    DocNode& wordNode = row.child("Word").anchored(0, 0.5f).at(24, 0).sized(700, 66);
    int64_t word = Ui::text(wordNode, "", 32, kInk, MiddleLeft, false, false);
    wordNode.fieldsOf(word)["raycastTarget"] = true; // the background is off until hovered
    int64_t lessonNo = Ui::text(row.child("Lesson").anchored(1, 0.5f).at(-90, 0).sized(90, 66), "", 26,
                                kMuted, MiddleCenter, false, false);
    DocNode& star = row.child("Star").anchored(1, 0.5f).at(-16, 0).sized(56, 56);
    int64_t starImage = Ui::image(star, kWhite, starOff);
    Ui::button(star, starImage);
    star.add("FavouriteClick");
    row.add("WordListIndex", Json{{"lessonNumber", lessonNo},
                                  {"Word", word},
                                  {"favourite", starImage},
                                  {"background", bg},
                                  {"highlightColor", colourJson(kHighlight)}});

    // Filter panels, shown over the list.
    auto panel = [&](const std::string& name, const std::string& type, const std::string& buttonType,
                     Json extra) -> DocNode& {
        // The panel has the same anchor, offset and size as the list area, so it covers the list
        // exactly; a change to one needs the same change to the other. Each panel gets its own
        // button template, named after it.
        DocNode& p = ui.filterPanel(canvas.child(name).anchored(0, 1).at(60, -290).sized(1000, 740), 740,
                                    "ClearFilters");
        DocNode& tmpl = ui.filterButton(doc, name + "Button", buttonType);
        // The fields were passed by value, so adding the template's id does not touch the caller's
        // object.
        extra["buttonTemplate"] = tmpl.id;
        p.add(type, extra);
        return p;
    };
    // Menu order here sets the order of the ids handed to the lesson filter. The letter panel gets
    // no such list, only its button template.
    Json lessonIds = Json::array();
    for (const Lesson* l : book.menuOrder())
        lessonIds.push_back(l->id);
    DocNode& lessonPanel =
        panel("LessonPanel", "ChooseLessonPanel", "ChooseLesson", Json{{"lessons", lessonIds}});
    DocNode& letterPanel = panel("LetterPanel", "ChooseLetterPanel", "ChooseLetterButton", Json::object());
    // Both buttons use one component type and differ only in the panel they name, so the panels
    // have to be built first.
    lessonsBtn.add("ChooseCategoryButton", Json{{"panel", lessonPanel.id}});
    lettersBtn.add("ChooseCategoryButton", Json{{"panel", letterPanel.id}});

    // Sits on a root node of its own and not on the canvas. It is added near the end because its
    // fields name the row, the list, the details, the headings and most of the controls.
    doc.root("Glossary")
        .add("AddWordsWordList", Json{{"WordIndexPrefab", row.id},
                                      {"content", content.id},
                                      {"translation", translation},
                                      {"example", example},
                                      {"myScrollbar", scrollbar},
                                      {"favouriteOff", starOff},
                                      {"favouriteOn", starOn},
                                      {"starListOn", starListOn},
                                      {"starListOff", starListOff},
                                      {"starListBtn", starListBtn},
                                      {"ChangeLanguageBtn", langBtn},
                                      {"GreekFlag", greekFlag},
                                      {"EnglishFlag", englishFlag},
                                      {"showAllWordsButton", allBtn},
                                      {"SwitchBetweenWordsAndPhrasesButton", swBtn},
                                      {"SearchWord", searchField},
                                      {"starList", starList.id},
                                      {"vocabularyList", vocabularyList.id},
                                      {"notice", notice}});
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

} // namespace bookpack
