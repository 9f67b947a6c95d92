/*
 * Turns the book's verb table into XML text, a list of recordings without repeats, and the scene
 * that shows the table. The recordings list is worked out in one place, and the sounds object
 * takes both its child names and its clip paths from it, so the two agree. The screen holds no
 * verbs: it builds empty row templates, a scrolling container and a letter filter. The ids of
 * these parts are gathered on the way and handed to the manager component at the end, so a part
 * has to exist before the component that refers to it.
 */
#include "tools/bookpack/Verbs.h"

#include <set>
#include <sstream>

#include "tools/bookpack/UiKit.h"

// Sections: the verbs file and recordings - the verbs screen.

namespace bookpack {

namespace {

// The two row faces differ only to tell neighbouring rows apart; kPlaying is not used by a row
// here but passed to the manager as its highlight colour.
const Color kRowLight = Color::bytes(255, 255, 255);
const Color kRowDark = Color::bytes(231, 239, 247);
const Color kPlaying = Color::bytes(255, 214, 102);

// Changes only the bytes a to z, so "went" gives "WENT" while digits, signs and the bytes of
// non-English letters pass through unchanged.
std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// Column places inside a row (x of the left edge, width).
struct Column {
    float x, w;
};
// The form columns start 350 apart and are 330 wide, which leaves a gap of 20. The last ends at
// 1470, so a row of 1600 keeps 130 at its right for the button that plays the whole row.
const Column kGreek{30, 390}, kForms[3] = {{440, 330}, {790, 330}, {1140, 330}};
const float kRowW = 1600, kRowH = 78;

} // namespace

// ---- the verbs file and recordings ----

std::string verbsXml(const Book& book) {
    // Values are written without escaping, and the declaration promises UTF-8, so the strings must
    // already be in that encoding. A book with no verbs still gives a well-formed document with an
    // empty root element.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<ArrayOfIrregularVerb xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";
    // The forms are small letters only (the source check); the Greek has no markup characters.
    for (auto& v : book.verbs)
        out << "  <IrregularVerb>\n    <greekText>" << v.greek << "</greekText>\n    <infinitive>"
            << v.infinitive << "</infinitive>\n    <past>" << v.past << "</past>\n    <pastParticiple>"
            << v.participle << "</pastParticiple>\n  </IrregularVerb>\n";
    out << "</ArrayOfIrregularVerb>\n";
    return out.str();
}

// The name, not the spoken text, decides what counts as a repeat, and the first use fixes the
// place in the list. For bring, brought, brought the result is BRING and BROUGHT, the participle
// being dropped.
std::vector<VerbRecording> verbRecordings(const Book& book) {
    std::vector<VerbRecording> out;
    std::set<std::string> seen;
    auto add = [&](const std::string& name, const std::string& text) {
        if (!seen.insert(name).second) return;
        // The lowering is plain arithmetic with no range check, so it holds only for names made of
        // A to Z and underscores: "READ_I" gives "verb_read_i".
        std::string key = "verb_";
        for (char c : name)
            key += c == '_' ? '_' : char(c - 'A' + 'a');
        out.push_back({name, key, text});
    };
    for (auto& v : book.verbs) {
        // The infinitive read sounds unlike its past forms: it has a recording of its own.
        add(v.infinitive == "read" ? "READ_I" : upper(v.infinitive),
            v.infinitive == "read" ? "reed" : v.infinitive);
        // Past and participle "read" share the name READ, so both must ask for the same text:
        // whichever is added first is the one that is kept. The verb read thus yields READ_I
        // spoken as "reed" and one READ spoken as "red".
        add(upper(v.past), v.past == "read" ? "red" : v.past);
        add(upper(v.participle), v.participle == "read" ? "red" : v.participle);
    }
    return out;
}

void addVerbSounds(BundlePlan& plan, const Book& book) {
    SceneDoc doc("IrregularSounds");
    DocNode& container = doc.root("IrregularSounds");
    for (auto& r : verbRecordings(book)) {
        // The plan takes the bare key, while the clip below needs the full path: "verb_went" here,
        // "audio/verb_went.wav" there.
        plan.recordings.push_back(r.key);
        container.child(r.name).add("AudioSource", Json{{"clip", "audio/" + r.key + ".wav"},
                                                        {"volume", 1},
                                                        {"loop", false},
                                                        {"playOnAwake", false}});
    }
    // The document serves only to build this one object; its JSON is taken after the loop so that
    // it holds every child.
    plan.objects["IrregularSounds"] = container.toJson();
}

// ---- the verbs screen ----

Json verbsScreen(Ui& ui) {
    SceneDoc doc("IrregularVerbs");
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);
    Ui::image(canvas.child("Background").stretch(), kPaper, {}, false);

    DocNode& bar = canvas.child("TitleBar");
    // Anchored to both upper corners with a width of 0, the bar takes the full width of the
    // canvas, and its pivot on the top edge makes the 150 of height hang down.
    bar.anchorMin = {0, 1}, bar.anchorMax = {1, 1}, bar.pivot = {0.5f, 1}, bar.size = {0, 150};
    Ui::image(bar, kTitleBar, {}, false);
    DocNode& back = bar.child("BackButton").anchored(0, 0.5f).at(40, 0);
    ui.labelledButton(back, 250, 100, shadeOf(kTitleBar, 0.35f), "‹ Back", 34);
    back.add("BackIrregular");
    // The back button covers 40 to 290 from the left, so a margin of 330 keeps the title clear of
    // it; the same margin on the right keeps the title centred on the bar.
    Ui::text(bar.child("Title").stretch(330, 330, 0, 0), "Irregular verbs · Ανώμαλα ρήματα", 50, kWhite,
             MiddleCenter, true, false);

    // Column heads: each English head hides or shows its column.
    DocNode& heads = canvas.child("Heads").anchored(0.5f, 1).at(0, -185).sized(kRowW, 90);
    Ui::text(heads.child("Greek").anchored(0, 0.5f).at(kGreek.x, 0).sized(kGreek.w, 80), "Ελληνικά", 32, kInk,
             MiddleLeft, true, false);
    const char* labels[3] = {"Infinitive ◐", "Past simple ◐", "Past participle ◐"};
    const char* names[3] = {"ToggleInfinitive", "TogglePast", "ToggleParticiple"};
    // Index 0, 1, 2 means infinitive, past, participle here, in kForms and in the row's cells;
    // reordering one array alone would tie a head to the wrong column.
    int64_t toggles[3];
    for (int i = 0; i < 3; ++i) {
        DocNode& t = heads.child(names[i]).anchored(0, 0.5f).at(kForms[i].x, 0);
        ui.labelledButton(t, kForms[i].w - 20, 80, kPager, labels[i], 28);
        toggles[i] = t.add("ToggleVisibleAll");
    }
    DocNode& lettersBtn = heads.child("Letters").anchored(1, 0.5f).at(-10, 0);
    ui.labelledButton(lettersBtn, 120, 80, kPager, "A–Z", 28);

    // The table.
    DocNode& view = canvas.child("List").anchored(0.5f, 1).at(0, -290).sized(kRowW + 40, 740);
    // The list's back takes pointer hits because the row faces and texts do not, so a drag that
    // starts on them still reaches the scroll view.
    Ui::image(view, kWhite, {}, true);
    DocNode& viewport = view.child("Viewport").stretch(0, 0, 0, 0);
    viewport.add("RectMask");
    DocNode& content = viewport.child("Content");
    // Pinned to the top edge with a top pivot, the content grows downwards as rows are added, and
    // the first row stays at the top.
    content.anchorMin = {0, 1}, content.anchorMax = {1, 1}, content.pivot = {0.5f, 1},
    content.size = {0, 740};
    content.add("VerticalLayoutGroup",
                Json{{"childAlignment", int(UpperCenter)},
                     {"spacing", 0},
                     {"padding", Json{{"left", 20}, {"right", 20}, {"top", 10}, {"bottom", 10}}},
                     {"childControlWidth", false},
                     {"childControlHeight", false},
                     {"childForceExpandWidth", false},
                     {"childForceExpandHeight", false}});
    // The height follows the rows: ten rows of 78 plus 20 of padding make 800, more than the 740
    // of the view, so the list scrolls.
    content.add("ContentSizeFitter", Json{{"horizontalFit", 0}, {"verticalFit", 2}});
    view.add(
        "ScrollView",
        Json{{"content", content.id}, {"viewport", viewport.id}, {"horizontal", false}, {"vertical", true}});
    int64_t notice = Ui::text(view.child("Notice").stretch(40, 40, 40, 40), "", 36, kInk, MiddleCenter, true);

    std::string playMark = ui.marked(56, 56, 28, "▶", kPager, false, "verbplay");
    std::string rowMark = ui.marked(90, 56, 28, "▶▶", shadeOf(kCheck, 0.25f), false, "verbrow");
    // Builds one row with empty texts; the two calls differ only in name and face, so a change to
    // the layout reaches both kinds of row.
    auto rowTemplate = [&](const std::string& name, Color face) -> DocNode& {
        DocNode& row = doc.addTemplate(name);
        row.sized(kRowW, kRowH);
        Ui::image(row, face, {}, false);
        int64_t greek = Ui::text(row.child("Greek").anchored(0, 0.5f).at(kGreek.x, 0).sized(kGreek.w, 70), "",
                                 30, kMuted, MiddleLeft, false, false);
        int64_t forms[3];
        const char* cells[3] = {"InfinitiveCell", "PastCell", "ParticipleCell"};
        for (int i = 0; i < 3; ++i) {
            DocNode& cell =
                row.child(cells[i]).anchored(0, 0.5f).at(kForms[i].x, 0).sized(kForms[i].w - 20, 66);
            // Added before the text and the button so that it lies behind them, and fully
            // transparent until it is given a colour. The sprite's 310 is the cell width, 330 less
            // 20, and has to follow it.
            int64_t lit = Ui::image(cell.child("Highlight").stretch(), withAlpha(kWhite, 0),
                                    ui.rounded(310, 66, 22), false);
            // The right margin of 76 clears the play button, which takes 56 plus 8 from the edge,
            // and leaves 12 between them.
            forms[i] =
                Ui::text(cell.child("Text").stretch(16, 76, 0, 0), "", 32, kInk, MiddleLeft, i == 0, false);
            // The infinitive's play button is named "Infinitive": the read of the infinitive is told apart by
            // it.
            DocNode& play =
                cell.child(i == 0 ? "Infinitive" : "Play").anchored(1, 0.5f).at(-8, 0).sized(56, 56);
            Ui::button(play, Ui::image(play, kWhite, playMark));
            play.add("PlaySoundClick");
            cell.add("Type", Json{{"text", forms[i]}, {"highlight", lit}});
        }
        DocNode& holder = row.child("RowPlay").anchored(1, 0.5f).at(-20, 0).sized(90, 56);
        DocNode& rowPlay = holder.child("Button").stretch();
        Ui::button(rowPlay, Ui::image(rowPlay, kWhite, rowMark));
        rowPlay.add("PlayRow");
        // The row's component refers to its own texts by id, which is how the empty cells can be
        // filled for one verb.
        row.add("Verb", Json{{"greekText", greek},
                             {"infinitive", forms[0]},
                             {"past", forms[1]},
                             {"pastParticiple", forms[2]}});
        return row;
    };
    DocNode& light = rowTemplate("VerbRowLight", kRowLight);
    DocNode& dark = rowTemplate("VerbRowDark", kRowDark);

    // The letter filter, over the table.
    DocNode& letters = canvas.child("LetterPanel").anchored(1, 1).at(-140, -290).sized(1000, 610);
    // The card fits "All" and 26 letters: 27 buttons at five a row make six rows, 6 x 80 plus 5 x
    // 12 plus 40 of padding, 580 of the 610. The flag sets "All" apart from the letter buttons,
    // which use the same component type.
    ui.filterPanel(letters, 610, "ChooseLetterButtonIrregular", Json{{"isClearFiltersButton", true}});
    DocNode& letterTmpl = ui.filterButton(doc, "LetterButton", "ChooseLetterButtonIrregular");
    letters.add("ChooseLetterPanelIrregular", Json{{"buttonTemplate", letterTmpl.id}});
    // Added only now because it needs the id of the panel, which did not exist when the button was
    // made.
    lettersBtn.add("ChooseCategoryButton", Json{{"panel", letters.id}});

    DocNode& manager = doc.root("IrregularVerbsManager");
    manager.add("AudioSource", Json{{"volume", 1}, {"loop", false}, {"playOnAwake", false}});
    manager.add("IrregularVerbsManager", Json{{"prefabVerb1", light.id},
                                              {"prefabVerb2", dark.id},
                                              {"container", content.id},
                                              {"highlightColor", colourJson(kPlaying)},
                                              {"showAllInfinitive", toggles[0]},
                                              {"showAllPast", toggles[1]},
                                              {"showAllPastParticiple", toggles[2]},
                                              {"notice", notice}});
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

} // namespace bookpack
