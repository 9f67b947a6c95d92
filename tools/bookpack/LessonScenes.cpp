// A lesson's bundle: its menu (words, the activities with their done marks, results, reset), the
// phrases page, one scene per activity around the board its kind lays out, and the results screen.

#include <algorithm>
#include <cmath>

#include "tools/bookpack/Decorations.h"
#include "tools/bookpack/Scenes.h"
#include "tools/bookpack/UiKit.h"
#include "tools/bookpack/VideoScenes.h"
#include "tools/bookpack/Vocabulary.h"

namespace bookpack {

namespace {

// Marks finished work in two places, the tick on the menu's buttons and the disc behind the tick
// on the results rows, so both screens show "done" in one colour.
const Color kDone = Color::bytes(38, 132, 89);

/// The lesson's title bar: its colour, a back control at the left, a title (and a second line).
struct TitleBarNodes {
    // These point at nodes of the scene under construction, so use them only while its SceneDoc is
    // alive.
    DocNode* bar;
    DocNode* back;
    // Ids of the Text components, not of the nodes. One component's JSON refers to another by such
    // an id, as the titleText field of TitleBar does.
    int64_t title, subtitle;
};

// The caller decides where the back control leads by naming its component (SceneLoader or ToMenu)
// and passing that component's fields. The returned nodes and ids let it add its own parts
// afterwards, such as the reset or next button.
TitleBarNodes titleBar(Ui& ui, const Lesson& l, DocNode& canvas, const std::string& backLabel,
                       const std::string& backType, const Json& backFields, const std::string& title,
                       const std::string& subtitle) {
    DocNode& bar = canvas.child("TitleBar");
    // The anchors span the whole upper edge, so a width of 0 still gives a bar as wide as the
    // canvas. Its height is 170, and content below has to start lower than that.
    bar.anchorMin = {0, 1}, bar.anchorMax = {1, 1}, bar.pivot = {0.5f, 1}, bar.size = {0, 170};
    Ui::image(bar, l.colour, {}, false);
    DocNode& back = bar.child("BackButton").anchored(0, 0.5f).at(40, 0).sized(250, 100);
    int64_t backFace = Ui::image(back, kWhite, ui.rounded(250, 100, 40));
    Ui::button(back, backFace);
    Ui::text(back.child("Label").stretch(), backLabel, 36, shadeOf(l.colour, 0.3f), MiddleCenter, true,
             false);
    back.add(backType, backFields);
    // The side margins of 330 are 40 + 250 + 40, which keeps the centred title clear of a 250 wide
    // control at either end. Down the bar's 170 the title takes 14 to 110 and the subtitle 108 to
    // 158.
    int64_t t =
        Ui::text(bar.child("Title").stretch(330, 330, 14, 60), title, 52, kWhite, MiddleCenter, true, false);
    int64_t sub = Ui::text(bar.child("Subtitle").stretch(330, 330, 108, 12), subtitle, 30, kWhite,
                           MiddleCenter, false, false);
    return {&bar, &back, t, sub};
}

// Starts a scene with its tinted background. Later children lie in front of earlier ones, so the
// background has to stay the canvas's first child.
DocNode& screen(SceneDoc& doc, const Lesson& l) {
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);
    Ui::image(canvas.child("Background").stretch(), tintOf(l.colour, 0.9f), {}, false);
    return canvas;
}

// ---- lesson menu ----

void wordGrid(BundlePlan& plan, Ui& ui, const Lesson& l, DocNode& canvas) {
    // Fills the left side of the menu with one card per word and, on the way, records in the plan
    // each picture those cards show.
    DocNode& words = canvas.child("Words").anchored(0, 1).at(70, -210).sized(1100, 820);
    Ui::text(words.child("Heading").anchored(0, 1).sized(1100, 56), "Words · Λέξεις", 40, kInk, MiddleLeft,
             true, false);
    DocNode& grid = words.child("Grid").anchored(0, 1).at(0, -76).sized(1100, 744);
    const int columns = 4;
    // Rounds up, so 9 words take (9 + 3) / 4 = 3 rows.
    const int rows = int((l.words.size() + columns - 1) / columns);
    const float gap = 20;
    // Four cells of 260 and three gaps of 20 fill the grid's width of 1100 exactly; change one of
    // these numbers and the others must follow.
    const float cellW = 260;
    // Cells shrink so that all rows and gaps stay within 744. Two rows would allow 362 and are
    // capped at 340; three rows give (744 - 40) / 3, floored to 234.
    const float cellH = std::min(340.0f, std::floor((744 - gap * float(rows - 1)) / float(rows)));
    grid.add("GridLayoutGroup", Json{{"childAlignment", int(UpperLeft)},
                                     {"cellSize", vec2Json({cellW, cellH})},
                                     {"spacing", vec2Json({gap, gap})},
                                     {"constraint", 1},
                                     {"constraintCount", columns}});
    const float picture = std::floor(cellH * 0.58f);
    std::string cardSprite = ui.rounded(int(cellW), int(cellH), 28);
    for (size_t i = 0; i < l.words.size(); ++i) {
        const Entry& w = l.words[i];
        // The same key names the card, the plan's picture entry and the PNG path below. If they
        // differed, the card would ask for a picture the plan does not list.
        std::string key = l.wordKey(i);
        plan.wordPictures.push_back(key);
        DocNode& card = grid.child(key).sized(cellW, cellH);
        Ui::image(card, kWhite, cardSprite, false);
        Ui::image(card.child("Picture").anchored(0.5f, 1).at(0, -cellH * 0.05f).sized(picture, picture),
                  kWhite, "pictures/" + key + ".png", false);
        // The text begins 8 below the picture. For a cell of 234 the picture is 135 and textTop is
        // 11.7 + 135 + 8 = 154.7.
        float textTop = cellH * 0.05f + picture + 8;
        // English gets 55% of what is left but at least 40, and the Greek line takes the rest less
        // its margin of 8. In a cell of 234 that is about 43.6 for English and 27.7 for Greek.
        float englishH = std::max(40.0f, (cellH - textTop) * 0.55f);
        Ui::text(card.child("English").anchored(0.5f, 1).at(0, -textTop).sized(cellW - 20, englishH),
                 w.english, 30, kInk, MiddleCenter, true);
        Ui::text(
            card.child("Greek").anchored(0.5f, 0).at(0, 8).sized(cellW - 20, cellH - textTop - englishH - 8),
            w.greek, 26, kMuted, MiddleCenter);
    }
}

/// A wide menu button opening a scene of the lesson.
DocNode& menuButton(Ui& ui, DocNode& parent, const std::string& name, float w, float h, Color face,
                    const std::string& label, Color labelColour, const std::string& scene) {
    // The node is returned so that callers can hang a state component on it or restyle its label.
    // The child must keep the name "Label", because activityPanel looks it up by that name.
    DocNode& b = parent.child(name).sized(w, h);
    int64_t img = Ui::image(b, face, ui.rounded(int(w), int(h), 30));
    Ui::button(b, img);
    Ui::text(b.child("Label").stretch(24, 24, 0, 0), label, 34, labelColour, MiddleCenter, true);
    // The scene name has to be one of the keys that lessonBundle fills in plan.scenes.
    b.add("SceneLoader", Json{{"sceneName", scene}, {"bundleName", ""}});
    return b;
}

} // namespace

// Decides how the activity buttons are laid out, and whether they fit at all. Both activityPanel,
// which draws them, and lessonMenuErrors, which reports a lesson that is too long, rely on it, so
// the check and the picture agree. The 764, the 10 and the button heights of 100 repeat numbers in
// activityPanel and must change together with them.
ActivityGrid activityGrid(const Lesson& l) {
    // The panel's list holds the study row, the grid, the video button when there is one and the results
    // button, 10 apart.
    const float listHeight = 764, spacing = 10;
    // The height taken by everything except the grid: 220 without a video, 330 with one.
    const float around = 100 + spacing + (l.video ? 100 + spacing : 0) + spacing + 100;
    const int n = int(l.activities.size());
    auto rowsOf = [n](int columns) { return (n + columns - 1) / columns; };
    // Without the max, a lesson with no activities would get a height of -10 from its missing
    // gaps.
    auto height = [&](int columns, float cell) {
        int rows = rowsOf(columns);
        return float(rows) * cell + float(std::max(0, rows - 1)) * spacing;
    };
    ActivityGrid g;
    // One column is kept while full buttons of 100 fit. Five activities need 220 + 540 = 760 of
    // the 764. With a video the limit is four, 330 + 430 = 760, and a fifth moves the grid to two
    // columns.
    if (n <= 5 && around + height(1, 100) <= listHeight) return {1, rowsOf(1), 100, true};
    g.columns = 2;
    g.rows = rowsOf(2);
    // Rows shrink to fit, down to a height that still holds three lines of a title.
    const float fitting = (listHeight - around - float(std::max(0, g.rows - 1)) * spacing) / float(g.rows);
    // Nine activities without a video make five rows: (764 - 220 - 40) / 5 = 100.8 each. Few rows
    // would come out taller than a button needs, so 110 is the cap.
    g.cellHeight = std::min(110.0f, fitting);
    // Has to be read before the next line raises the height to the minimum; after that the test
    // would always pass.
    g.fits = g.cellHeight >= kMinActivityCell;
    // A grid that does not fit still gets a usable cell height, and the caller learns of the
    // overflow from fits alone.
    g.cellHeight = std::max(g.cellHeight, kMinActivityCell);
    return g;
}

// Gives at most one error per lesson, placed at the first activity that has no room, and returns
// an empty list when every menu fits.
std::vector<SourceError> lessonMenuErrors(const Book& book) {
    std::vector<SourceError> errors;
    for (const Lesson& l : book.lessons) {
        if (activityGrid(l).fits) continue;
        size_t room = l.activities.size();
        // Works on a copy because activityGrid takes a whole lesson and also looks at its video.
        // Activities are dropped from the end until the rest fit, so room ends as the number that
        // can stay. The loop stops at the latest at zero activities, which fit even beside a
        // video.
        Lesson trial = l;
        while (room > 0 && !activityGrid(trial).fits)
            trial.activities.resize(--room);
        // The index is in range: the full lesson did not fit, so at least one activity was dropped
        // and room is smaller than the list's size.
        const ActivitySource& first = l.activities[room];
        errors.push_back({l.file, first.line,
                          "the lesson menu has room for " + std::to_string(room) + " activities" +
                              (l.video ? " beside its video" : "") +
                              "; this one and those after it do not fit"});
    }
    return errors;
}

namespace {

// Builds the right side of the menu as a single vertical list: the study row, the activity grid,
// the video button if there is one, and the results button.
void activityPanel(Ui& ui, const Lesson& l, DocNode& canvas) {
    const float panelW = 620, inner = 580;
    DocNode& panel = canvas.child("Activities").anchored(1, 1).at(-70, -190).sized(panelW, 860);
    Ui::image(panel, kWhite, ui.rounded(int(panelW), 860, 36), false);
    Ui::text(panel.child("Heading").anchored(0.5f, 1).at(0, -18).sized(inner, 56),
             "Activities · Δραστηριότητες", 36, kInk, MiddleLeft, true, false);
    // This height is the listHeight that activityGrid plans with. Below the heading's 86 it ends
    // at 850, inside the panel's 860.
    DocNode& list = panel.child("List").anchored(0.5f, 1).at(0, -86).sized(inner, 764);
    Ui::vertical(list, 10, UpperCenter);
    // Phrases, the vocabulary screen and the read-along share one row; the last two get a tick when done.
    DocNode& study = list.child("Study").sized(inner, 100);
    Ui::horizontal(study, 10, MiddleLeft);
    // Vocabulary is there for every lesson; phrases and reading count only when the lesson has
    // them. Three parts get 560 / 3, about 186.7 each, two get 285, and one takes the full 580.
    int parts = 1 + (l.phrases.empty() ? 0 : 1) + (l.readTitle.empty() ? 0 : 1);
    const float partW = (inner - 10 * float(parts - 1)) / float(parts);
    std::string partPlain = ui.rounded(int(partW), 100, 30);
    std::string partDone = ui.marked(int(partW), 100, 30, "✓", kDone, true, "done");
    // menuButton's label has margins of 24 and size 34, too much for a button that may be under
    // 190 wide. This narrows the margins and rewrites the font size in the finished Text
    // component.
    auto smallLabel = [](DocNode& b) {
        for (auto& c : b.children())
            if (c->name == "Label") {
                c->stretch(8, 8, 0, 0);
                c->fieldsOf(c->componentId("Text"))["fontSize"] = 25;
            }
    };
    if (!l.phrases.empty())
        smallLabel(menuButton(ui, study, "Phrases", partW, 100, tintOf(l.colour, 0.75f), "Phrases", kInk,
                              "Phrases"));
    // The scene name also serves as the node's name. The phrases button is made without this
    // helper, since it has no done state to show.
    auto part = [&](const char* scene, const std::string& label) {
        DocNode& b = menuButton(ui, study, scene, partW, 100, tintOf(l.colour, 0.6f), label, kInk, scene);
        smallLabel(b);
        // The face starts as the plain sprite, the same one CheckPartState is given as its
        // default.
        b.fieldsOf(b.componentId("Image"))["sprite"] = partPlain;
        b.add("CheckPartState", Json{{"defaultSprite", partPlain}, {"doneSprite", partDone}});
    };
    part("Vocabulary", "Vocabulary");
    if (!l.readTitle.empty()) part("Reading", "Read along");

    // One column of activity buttons, two when there are many; a finished activity's button has a tick.
    const ActivityGrid g = activityGrid(l);
    const int columns = g.columns, rows = g.rows;
    // In two columns each cell is (580 - 10) / 2 = 285 wide.
    const float cellW = columns == 1 ? inner : (inner - 10) / 2, cellH = g.cellHeight;
    // The list stacks its children by their size, so the grid must state its full height here.
    // Nine activities without a video give 5 * 100.8 + 40 = 544, which with the other 220 fills
    // the list's 764.
    DocNode& grid = list.child("Grid").sized(inner, float(rows) * cellH + float(std::max(0, rows - 1)) * 10);
    grid.add("GridLayoutGroup", Json{{"childAlignment", int(UpperLeft)},
                                     {"cellSize", vec2Json({cellW, cellH})},
                                     {"spacing", vec2Json({10, 10})},
                                     {"constraint", 1},
                                     {"constraintCount", columns}});
    // Both sprites are made once at the cell's size, cut to whole pixels, and shared by all the
    // buttons.
    std::string plain = ui.rounded(int(cellW), int(cellH), 28);
    std::string done = ui.marked(int(cellW), int(cellH), 28, "✓", kDone, true, "done");
    for (size_t i = 0; i < l.activities.size(); ++i) {
        const ActivitySource& a = l.activities[i];
        // The scene name comes from the zero-based index, while the badge shows i + 1. lessonMenu
        // and lessonBundle use the same call, which ties the button, the lesson's record and the
        // scene together.
        std::string scene = Lesson::sceneName(i);
        DocNode& b = grid.child(scene).sized(cellW, cellH);
        int64_t img = Ui::image(b, tintOf(l.colour, 0.85f), plain);
        Ui::button(b, img);
        b.add("SceneLoader", Json{{"sceneName", scene}, {"bundleName", ""}});
        b.add("CheckActivityState", Json{{"defaultSprite", plain}, {"doneSprite", done}});
        // The badge covers 14 to 78 from the left edge, so the title's left margin of 92 leaves a
        // gap of 14 after it.
        DocNode& badge = b.child("Number").anchored(0, 0.5f).at(14, 0).sized(64, 64);
        Ui::image(badge, l.colour, ui.disc(64), false);
        Ui::text(badge.child("Digit").stretch(), std::to_string(i + 1), 32, kWhite, MiddleCenter, true,
                 false);
        // Two columns leave little room: the title may run under the tick's corner.
        Ui::text(b.child("Title").stretch(92, columns == 1 ? cellH : 24, 6, 6), a.title,
                 columns == 1 ? 30 : 26, kInk, MiddleLeft, true);
    }
    // activityGrid sets aside 110 for this button and its gap on the same condition; the two tests
    // must stay alike.
    if (l.video) {
        DocNode& v = menuButton(ui, list, "Video", inner, 100, tintOf(l.colour, 0.75f), "▶ Video · Βίντεο",
                                kInk, "Video");
        std::string plainV = ui.rounded(int(inner), 100, 30);
        v.add("CheckPartState",
              Json{{"defaultSprite", plainV},
                   {"doneSprite", ui.marked(int(inner), 100, 30, "✓", kDone, true, "done")}});
    }
    // The button is called Results, but the scene it opens is stored as "Score".
    menuButton(ui, list, "Results", inner, 100, l.colour, "★ Results · Αποτελέσματα", kWhite, "Score");
}

// Besides the visible menu, this scene holds the LessonSetup component, which lists the lesson's
// activities and parts for the app.
Json lessonMenu(BundlePlan& plan, Ui& ui, const Lesson& l) {
    SceneDoc doc("LessonMenu");
    DocNode& canvas = screen(doc, l);
    // The book menu lies in another bundle, so this back control names the bundle as well as the
    // scene.
    auto bar =
        titleBar(ui, l, canvas, "‹ Book", "SceneLoader",
                 Json{{"sceneName", "BookMenu"}, {"bundleName", "Assets/bookmenu"}}, l.title, l.greekTitle);
    // TitleBar is pointed at the text that shows the lesson's title. Here that is the main title;
    // on an activity it is the small upper line, and on the results screen the subtitle.
    bar.bar->add("TitleBar", Json{{"titleText", bar.title}});
    DocNode& reset = bar.bar->child("ResetButton").anchored(1, 0.5f).at(-40, 0);
    // White like the back button: a red face would vanish on the red and orange bars.
    ui.labelledButton(reset, 250, 100, kWhite, "↺ Reset", 34, shadeOf(kDelete, 0.12f));
    reset.add("ResetLesson", Json{{"actionPopup", "ActionPopup3"}});

    // Each sceneID has to equal a key of plan.scenes. The conditions for Reading and Video below
    // are the ones lessonBundle uses, so no entry refers to a scene that was not made.
    Json objects = Json::array();
    for (size_t i = 0; i < l.activities.size(); ++i)
        objects.push_back(Json{{"sceneID", Lesson::sceneName(i)},
                               {"name", l.activities[i].title},
                               {"total", l.activities[i].total},
                               {"isActivity", true},
                               {"showOnScore", true}});
    // The vocabulary screen and the read-along are parts of the lesson, not steps of its activity chain;
    // they follow the scored activities on the results screen.
    objects.push_back(Json{{"sceneID", "Vocabulary"},
                           {"name", "Vocabulary"},
                           {"total", 0},
                           {"isActivity", false},
                           {"showOnScore", true}});
    if (!l.readTitle.empty())
        objects.push_back(Json{{"sceneID", "Reading"},
                               {"name", "Reading: " + l.readTitle},
                               {"total", 0},
                               {"isActivity", false},
                               {"showOnScore", true}});
    // The lesson's video: ticked once watched to the end.
    if (l.video)
        objects.push_back(Json{{"sceneID", "Video"},
                               {"name", l.video.title},
                               {"total", 0},
                               {"isActivity", false},
                               {"showOnScore", true}});
    // The bundlePath here is the value lessonBundle stores as the plan's path.
    doc.root("Lesson").add("LessonSetup", Json{{"lessonID", l.id},
                                               {"bundlePath", l.bundlePath()},
                                               {"lessonTitle", l.title},
                                               {"lessonObjects", objects}});
    wordGrid(plan, ui, l, canvas);
    activityPanel(ui, l, canvas);
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

// Needs at least one phrase, because the row height divides by their number. lessonBundle calls it
// only for a lesson that has some.
Json phrasesPage(Ui& ui, const Lesson& l) {
    SceneDoc doc("Phrases");
    DocNode& canvas = screen(doc, l);
    titleBar(ui, l, canvas, "‹ Lesson", "SceneLoader", Json{{"sceneName", "LessonMenu"}, {"bundleName", ""}},
             "Phrases", "Φράσεις");
    DocNode& list = canvas.child("List").anchored(0.5f, 1).at(0, -220).sized(1500, 820);
    Ui::vertical(list, 20, UpperCenter);
    // Rows shrink to keep the list within 820. Four phrases would allow 190 each and are capped at
    // 150; five get (820 - 80) / 5 = 148.
    const float rowH =
        std::min(150.0f, std::floor((820 - 20 * float(l.phrases.size() - 1)) / float(l.phrases.size())));
    std::string card = ui.rounded(1500, int(rowH), 30);
    for (size_t i = 0; i < l.phrases.size(); ++i) {
        DocNode& row = list.child(l.phraseKey(i)).sized(1500, rowH);
        Ui::image(row, kWhite, card, false);
        // The two texts meet at 52% of the row's height: English ends 0.48 above the bottom edge
        // and Greek starts 0.52 below the top.
        Ui::text(row.child("English").stretch(40, 40, 12, rowH * 0.48f), l.phrases[i].english, 40, kInk,
                 MiddleLeft, true);
        Ui::text(row.child("Greek").stretch(40, 40, rowH * 0.52f, 12), l.phrases[i].greek, 32, kMuted,
                 MiddleLeft);
    }
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

// ---- activities ----

Json activityScene(const Book& book, BundlePlan& plan, Ui& ui, const Lesson& l, size_t index) {
    // Builds the frame that activities share, with its title bar, next button and board area, and
    // leaves the content of the board to the activity's kind.
    const ActivitySource& a = l.activities[index];
    std::string sceneName = Lesson::sceneName(index);
    SceneDoc doc(sceneName);
    DocNode& canvas = screen(doc, l);
    // Decorations lie behind the bar and the board.
    DocNode* decorations = a.decorations.empty() ? nullptr : &canvas.child("Decorations").stretch();
    // The bar reads "Lesson title" in its top line (TitleBar fills it in) and the instruction below.
    auto bar = titleBar(ui, l, canvas, "‹ Menu", "ToMenu", Json{{"clickSound", "sounds/fx_click.wav"}},
                        a.title, a.greekTitle);
    DocNode& lessonLine = bar.bar->child("Lesson").anchored(0, 1).at(40, -4).sized(600, 34);
    lessonLine.anchorMin = lessonLine.anchorMax = lessonLine.pivot = {0, 1};
    int64_t lessonText = Ui::text(lessonLine, l.title, 24, kWhite, MiddleLeft, false, false);
    bar.bar->add("TitleBar", Json{{"titleText", lessonText}});
    // The control is 100 high in a bar of 170, so centred it would start at 35 and touch the
    // lesson's line, which ends at 38. Moved down by 14 it starts at 49.
    bar.back->position = {40, -14}; // below the lesson's line

    DocNode& next = bar.bar->child("NextButton").anchored(1, 0.5f).at(-40, 0).sized(250, 100);
    // The words are part of the sprites and the button has no label of its own, so NextAct can
    // change face and wording together by swapping one sprite for the other.
    std::string nextSprite = ui.marked(250, 100, 40, "Next ▶", shadeOf(l.colour, 0.3f), false, "next");
    std::string scoreSprite = ui.marked(250, 100, 40, "Results ★", shadeOf(l.colour, 0.3f), false, "score");
    int64_t nextFace = Ui::image(next, kWhite, nextSprite);
    Ui::button(next, nextFace);
    next.add("NextAct", Json{{"spriteNext", nextSprite},
                             {"spriteScore", scoreSprite},
                             {"clickSound", "sounds/fx_click.wav"}});
    // Lists the sound that the components above name by path. Each activity adds it again;
    // lessonBundle removes the repeats.
    plan.effects.push_back("fx_click");

    // The upper margin of 190 is the bar's 170 and a gap of 20.
    DocNode& board = canvas.child("Board").stretch(60, 60, 190, 190);
    const ActivityKind* kind = findActivityKind(a.kind);
    doc.root("Context").add("SceneData",
                            Json{{"template", kind->checkStrip ? "Templates" : ""}, {"enableSave", true}});
    ActivityScene scene{book, l, a, sceneName, plan, ui, doc, canvas, board};
    // The kind fills the board first. Decorations are added after it, yet they stay behind because
    // their node was created before the bar and the board.
    kind->build(scene);
    if (decorations) addDecorations(scene, *decorations);
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

// ---- the lesson's video ----

Json videoScene(BundlePlan& plan, Ui& ui, const Lesson& l) {
    // Expects a lesson with a video. There is no next button, since the video is not a step of the
    // activity chain; the back control is the bar's only one.
    SceneDoc doc("Video");
    DocNode& canvas = screen(doc, l);
    titleBar(ui, l, canvas, "‹ Menu", "ToMenu", Json{{"clickSound", "sounds/fx_click.wav"}}, l.video.title,
             l.video.greekTitle);
    plan.effects.push_back("fx_click");
    // enableSave is set as it is on activities, and the menu shows a tick for the video once it is
    // done.
    doc.root("Context").add("SceneData", Json{{"template", ""}, {"enableSave", true}});
    lessonVideoBoard(plan, ui, l, doc, canvas);
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

// ---- results ----

Json resultsScreen(Ui& ui, const Lesson& l) {
    // The scene is laid out without results: the row texts and the total start empty, and
    // LoadResults receives the ids of what it has to fill.
    SceneDoc doc("Score");
    DocNode& canvas = screen(doc, l);
    auto bar = titleBar(ui, l, canvas, "‹ Menu", "ToMenu", Json{{"clickSound", "sounds/fx_click.wav"}},
                        "Results · Αποτελέσματα", l.title);
    // The bar's title reads "Results", so the lesson's title is in the second line and TitleBar
    // gets that one.
    bar.bar->add("TitleBar", Json{{"titleText", bar.subtitle}});

    const float rowW = 1200, rowH = 100;
    DocNode& panel = canvas.child("Rows").anchored(0, 1).at(70, -210).sized(rowW, 820);
    Ui::text(panel.child("Heading").anchored(0, 1).sized(rowW, 56), "Activities · Δραστηριότητες", 36, kInk,
             MiddleLeft, true, false);
    DocNode& rows = panel.child("List").anchored(0, 1).at(0, -70).sized(rowW, 750);
    Ui::vertical(rows, 12, UpperLeft);

    // One row: done mark, name, attempts, score and percentage.
    std::string rowSprite = ui.rounded(int(rowW), int(rowH), 30);
    // Builds a row as a template of the document rather than as a child of the list. An activity's
    // row is scored; a part's row, for vocabulary, reading or video, has no score or percentage.
    auto row = [&](const std::string& name, bool scored) -> DocNode& {
        DocNode& r = doc.addTemplate(name);
        r.sized(rowW, rowH);
        Ui::image(r, kWhite, rowSprite, false);
        DocNode& ok = r.child("Ok").anchored(0, 0.5f).at(24, 0).sized(64, 64);
        Ui::image(ok, kDone, ui.disc(64), false);
        Ui::text(ok.child("Tick").stretch(), "✓", 38, kWhite, MiddleCenter, true, false);
        // This mark has the same place and size as the tick's disc, so a row should show only one
        // of them. Both ids go into the row's fields for that reason.
        DocNode& no = r.child("Not").anchored(0, 0.5f).at(24, 0).sized(64, 64);
        Ui::image(no, kKnobNeutral, ui.disc(64), false);
        Ui::text(no.child("Dot").stretch(), "…", 38, kWhite, MiddleCenter, true, false);
        int64_t actName = Ui::text(r.child("Name").anchored(0, 0.5f).at(112, 0).sized(560, 90), "", 30, kInk,
                                   MiddleLeft, true);
        int64_t times = Ui::text(r.child("Times").anchored(0, 0.5f).at(690, 0).sized(200, 90), "", 28, kMuted,
                                 MiddleLeft, false, false);
        // The columns run from 112 to 672 for the name, 690 to 890 for attempts, 900 to 1030 for
        // the score and 1040 to 1180 for the percentage, within a row of 1200.
        Json fields{{"actName", actName}, {"times", times}, {"not", no.id}, {"ok", ok.id}};
        if (scored) {
            fields["score"] = Ui::text(r.child("Score").anchored(0, 0.5f).at(900, 0).sized(130, 90), "", 32,
                                       kInk, MiddleCenter, true, false);
            fields["percentage"] =
                Ui::text(r.child("Percentage").anchored(0, 0.5f).at(1040, 0).sized(140, 90), "", 32,
                         shadeOf(l.colour, 0.2f), MiddleCenter, true, false);
        }
        r.add(scored ? "ResultAct" : "ResultPart", fields);
        return r;
    };
    DocNode& actRow = row("ActRow", true);
    DocNode& partRow = row("PartRow", false);

    DocNode& total = canvas.child("Total").anchored(1, 1).at(-70, -210).sized(520, 520);
    Ui::image(total, kWhite, ui.rounded(520, 520, 40), false);
    Ui::text(total.child("Label").anchored(0.5f, 1).at(0, -40).sized(460, 60),
             "Your score · Η βαθμολογία σου", 26, kMuted, MiddleCenter, true, false);
    int64_t totalText = total.child("Percent")
                            .anchored(0.5f, 0.5f)
                            .at(0, -20)
                            .sized(460, 220)
                            .add("Text", Json{{"color", colourJson(l.colour)},
                                              {"raycastTarget", false},
                                              {"text", ""},
                                              {"fontSize", 150},
                                              {"bold", true},
                                              {"alignment", int(MiddleCenter)},
                                              {"wrap", false},
                                              {"richText", true}});
    // Activities and parts name the same container, so both kinds of row share one column.
    int64_t results = doc.root("Results").add("LoadResults", Json{{"actPrefab", actRow.id},
                                                                  {"actContainer", rows.id},
                                                                  {"partPrefab", partRow.id},
                                                                  {"partContainer", rows.id},
                                                                  {"totalScore", totalText},
                                                                  {"totalScoreText", ""}});

    // Sending the score to the teacher, and keeping a picture of it.
    DocNode& report = canvas.child("Report").anchored(1, 1).at(-70, -750).sized(520, 290);
    Ui::vertical(report, 16, UpperLeft);
    DocNode& send = report.child("SendButton");
    ui.labelledButton(send, 520, 86, l.colour, "✉ Send to my teacher", 32);
    // SendMail refers to the LoadResults component by id, so that component has to be created
    // first.
    send.add("SendMail", Json{{"results", results}});
    // The three buttons and their gaps fill the row exactly: 210 + 16 + 210 + 16 + 68 = 520.
    DocNode& pictures = report.child("Pictures").sized(520, 86);
    Ui::horizontal(pictures, 16);
    DocNode& print = pictures.child("PrintButton");
    ui.labelledButton(print, 210, 86, shadeOf(l.colour, 0.3f), "Print", 30);
    print.add("PrintScore", Json{{"printerName", ""}, {"copies", 1}});
    DocNode& save = pictures.child("SaveButton");
    ui.labelledButton(save, 210, 86, shadeOf(l.colour, 0.3f), "⬇ Save", 30);
    save.add("SaveScreenshot", Json::object());
    DocNode& ack = pictures.child("AckButton");
    ui.labelledButton(ack, 68, 86, shadeOf(l.colour, 0.3f), "i", 34);
    ack.add("AckButton", Json{{"clickSound", "sounds/fx_click.wav"}});
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

} // namespace

// Makes the scenes of one lesson and gathers, in the same plan, the assets they use. The menu,
// results and vocabulary scenes are made for every lesson; the others depend on its content.
BundlePlan lessonBundle(const Book& book, const Lesson& l) {
    BundlePlan plan;
    plan.path = l.bundlePath();
    Ui ui(plan);
    plan.scenes["LessonMenu"] = lessonMenu(plan, ui, l);
    // The menu shows its Phrases button on the same condition, so the button never leads to a
    // scene that does not exist.
    if (!l.phrases.empty()) plan.scenes["Phrases"] = phrasesPage(ui, l);
    for (size_t i = 0; i < l.activities.size(); ++i)
        plan.scenes[Lesson::sceneName(i)] = activityScene(book, plan, ui, l, i);
    if (l.video) plan.scenes["Video"] = videoScene(plan, ui, l);
    plan.scenes["Score"] = resultsScreen(ui, l);
    plan.scenes["Vocabulary"] = vocabularyScreen(ui, l);
    if (!l.readTitle.empty()) plan.scenes["Reading"] = readAlongScreen(plan, ui, l);
    // Each asset once, however many scenes use it.
    for (auto* list : {&plan.wordPictures, &plan.recordings, &plan.effects}) {
        // std::unique drops only neighbouring repeats, so the list must be sorted first. This has
        // to run after the last scene is built, or names added later could still repeat.
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    return plan;
}

} // namespace bookpack
