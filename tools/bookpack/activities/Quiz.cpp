// The quiz games, in two kinds:
//
//   activity: soccer | Score a goal | Βάλε γκολ
//   activity: fishing | Catch a fish | Πιάσε ένα ψάρι
//   activity: spacecow | Collect the cows | Μάζεψε τις αγελάδες   (its builder: SpaceCow.cpp)
//   item: The cat is _ the box. | in#on#under
//                     a sentence with blanks ("_"; a full stop or comma after one stays) and its
//                     alternatives separated by "#", the right one first; an alternative fills several
//                     blanks with its parts separated by " ... "; "\n" in a sentence starts a new line
//
// Each game is laid out the same way: the question along the top, the answers at the left, the game's
// scene in the middle, the shot and the other controls at the right; a start part over it all and a
// final panel with one row a question. The scenery is flat shapes; every animation is keyframed here.

#include <algorithm>
#include <cmath>
#include <set>

#include "games/quiz/QuizText.h"
#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/UiKit.h"
#include "tools/bookpack/activities/QuizKit.h"

namespace bookpack {

using namespace quizkit;

namespace {

// Turns each typed backslash followed by "n" into a real line feed, so "One\nTwo" in the source
// becomes two lines. Both the check and the board's question data pass through here, so the text
// that is checked is the text that is shown.
std::string unescapeLineFeeds(std::string s) {
    // The search resumes at the line feed just written, which cannot start another match, and
    // every replacement shortens the string, so the loop ends.
    for (size_t at = 0; (at = s.find("\\n", at)) != std::string::npos;)
        s.replace(at, 2, "\n");
    return s;
}

/// A dropdown whose list opens above it.
int64_t dropdown(Ui& ui, DocNode& parent, float w, float h, float x, Color face) {
    // Hangs from the right edge of its parent; x is the offset from there, and the results row
    // passes -100.
    DocNode& d = parent.child("Dropdown").anchored(1, 0.5f).at(x, 0).sized(w, h);
    int64_t img = Ui::image(d, kWhite, ui.rounded(int(w), int(h), 20));
    (void)face;
    int64_t caption = textNode(d.child("Label").stretch(16, 16, 0, 0), "...", 26, kInk, MiddleCenter);
    const float itemH = 56;
    // Four items of 56 make a list 224 high. With h = 62 its centre is at 31 + 112 + 4 = 147, so
    // its lower edge is at 35, four units above the dropdown's top edge at 31.
    DocNode& list = d.child("Template").at(0, h / 2 + 2 * itemH + 4).sized(w, 4 * itemH);
    // The list is a template, so it starts hidden.
    list.active = false;
    Ui::image(list, shadeOf(kWhite, 0.05f), ui.rounded(int(w), int(4 * itemH), 16));
    Ui::vertical(list, 0, UpperCenter);
    DocNode& item = list.child("Item").sized(w, itemH);
    // Almost transparent, but still an image that takes the clicks on the item.
    Ui::image(item, withAlpha(kWhite, 0.01f));
    // The tick beside the chosen option is the toggle's graphic: the item's own face must keep taking clicks.
    DocNode& tick = item.child("Tick").anchored(1, 0.5f).at(-14, 0).sized(36, 36);
    int64_t tickText = Ui::text(tick, "✓", 30, shadeOf(kRight, 0.25f), MiddleCenter, true, false);
    item.add("Toggle", Json{{"graphic", tickText}});
    int64_t itemText =
        textNode(item.child("ItemLabel").stretch(14, 14, 0, 0), "", 24, kInk, MiddleLeft, false);
    // The component refers to the face, list, caption and item text by id, so those parts must be
    // built before it. The options start out empty and the caption shows "..." until something
    // fills them.
    int64_t id = d.add("Dropdown", Json{{"targetGraphic", img},
                                        {"template", list.id},
                                        {"captionText", caption},
                                        {"itemText", itemText},
                                        {"options", Json::array()}});
    return id;
}

} // namespace

namespace quizkit {

// The check shared by soccer and fishing. The lesson goes unused because a quiz question carries
// its own sentence and alternatives instead of naming a word of the lesson.
int checkQuiz(const Lesson&, const ActivitySource& a, const ActivityReport& report) {
    return checkQuizUpTo(a, report, kMaxQuestions);
}

// Reports every problem it meets instead of stopping at the first, so one run shows an author the
// whole list. A game with another limit passes its own maxQuestions and, if it likes, its own
// wording for going over it.
int checkQuizUpTo(const ActivitySource& a, const ActivityReport& report, size_t maxQuestions,
                  const std::string& tooMany) {
    // A quiz has no options, so whatever is given here is unknown.
    for (auto& [key, value] : a.options)
        report(a.optionLine(key), "unknown option \"" + key + "\"");
    // tooMany replaces the standard message only when there are too many questions; a game without
    // questions falls through to the standard one. With a limit of 10 and a tooMany text, 12 items
    // get that text and 0 items get "1 to 10 questions, not 0".
    if (a.items.size() > maxQuestions && !tooMany.empty())
        report(a.line, tooMany);
    else if (a.items.empty() || a.items.size() > maxQuestions)
        report(a.line, "a quiz game has 1 to " + std::to_string(maxQuestions) + " questions, not " +
                           std::to_string(a.items.size()));
    for (auto& item : a.items) {
        // The rest of the loop reads fields[1], so an item without exactly two fields is reported
        // and left.
        if (item.fields.size() != 2) {
            report(item.line, "a question is \"sentence with _ | right#wrong#wrong\"");
            continue;
        }
        // Unescaped first, so that contentProblem judges the sentence with its real line breaks,
        // just as furniture stores it.
        const std::string sentence = unescapeLineFeeds(item.fields[0]);
        // An empty string means no problem was found. kButtons is passed along because the board
        // has that many answer buttons.
        std::string problem = quiz::contentProblem(sentence, item.fields[1], kButtons);
        if (!problem.empty()) report(item.line, problem);
        // A fresh set for every question: two questions may share an alternative, but one question
        // may not repeat it.
        std::set<std::string> seen;
        for (auto& alt : quiz::splitOn(item.fields[1], quiz::kAlternativeSeparator)) {
            if (alt.empty()) report(item.line, "an alternative is empty");
            // insert gives false in its second part when the text was already there. In "in#on#in"
            // the third alternative is reported.
            if (!seen.insert(alt).second) report(item.line, "the alternative \"" + alt + "\" is given twice");
        }
        // Text without a separator comes back as a single piece: a right answer with nothing to
        // choose against.
        if (quiz::splitOn(item.fields[1], quiz::kAlternativeSeparator).size() < 2)
            report(item.line, "a question needs a right alternative and at least one wrong one");
    }
    // Counts the malformed questions too, so the number is that of the items written, not of those
    // that passed.
    return int(a.items.size());
}
// Looks at the direct children only and gives the first with that name, or null. The tree keeps
// ownership. The callers here use the result without a null test, so a node they look up
// ("ShotButton", "Kick") must be renamed in both places.
DocNode* findChild(DocNode& parent, const std::string& name) {
    for (auto& c : parent.children())
        if (c->name == name) return c.get();
    return nullptr;
}

// Passes true as the last argument of Ui::text, where the direct calls in these quiz builders pass
// false. The id it returns is what a component stores to reach the text later.
int64_t textNode(DocNode& n, const std::string& s, float size, Color c, Align align, bool bold) {
    return Ui::text(n, s, size, c, align, bold, true);
}

// The diameter serves as width, height and sprite size, so the node stays round. The image takes
// no hits: a head or an eye laid over a button does not swallow the press.
DocNode& discShape(Ui& ui, DocNode& parent, const std::string& name, float x, float y, float d, Color c) {
    DocNode& n = parent.child(name).at(x, y).sized(d, d);
    Ui::image(n, c, ui.disc(int(d)), false);
    return n;
}

// A flat rectangle centred on x, y, with rounded corners when r is above 0 and without a sprite
// otherwise. Like discShape it takes no hits, so it can decorate a button.
DocNode& box(Ui& ui, DocNode& parent, const std::string& name, float x, float y, float w, float h, Color c,
             float r) {
    DocNode& n = parent.child(name).at(x, y).sized(w, h);
    Ui::image(n, c, r > 0 ? ui.rounded(int(w), int(h), r) : std::string(), false);
    return n;
}

namespace {

/// The names a game gives its companion components, and its shot.
struct Companions {
    // Component type names: answerClick goes on every answer button, row on the template of the
    // final panel's rows.
    std::string answerClick, row;
    std::string enter; // on the play button; "" when the game's own start flow enters it
    std::string shot;  // the shot button's label
    // True puts the answers panel inside a masked area, so that it is clipped when it slides away.
    // Only the "SpaceCow" set turns it on.
    bool maskedAnswers = false;
};

// Picks the set by exact prefix. Three games have names that do not follow the common pattern and
// are spelled out; any other prefix falls through to the pattern at the end. The prefix is
// therefore more than a label: a misspelt one still returns names, just of other components.
Companions companionsOf(const std::string& prefix) {
    if (prefix == "Fish")
        return {"FishOnAnswerClickScript", "FishQuestionContainer", "FishingSetGamePlayState", "Cast ▼"};
    // The empty third name leaves the play button without an entering component, so this game's
    // own start flow has to do that.
    if (prefix == "SpaceCow")
        return {"SpaceCowAnswerOnClickScript", "SpaceCowQuestionContainer", "", "Beam ▼", true};
    if (prefix == "CrazyGolf")
        return {"CrazyGolfOnAnswerClickScript", "CrazyGolfQuestionContainer", "GolfSetGamePlayState",
                "Putt ▶"};
    // "Soccer" ends here and gets SoccerOnAnswerClickScript and SoccerSetGamePlayState. The row
    // component, QuestionContainer, takes no prefix.
    return {prefix + "OnAnswerClickScript", "QuestionContainer", prefix + "SetGamePlayState", "Kick ▶"};
}

} // namespace

/// Everything but the game's own scene: start part, question, answers, controls and the final panel.
QuizNodes furniture(ActivityScene& s, const std::string& prefix, const std::string& startTitle,
                    const std::string& startLine) {
    // One lookup decides the component names for the whole layout. The parts are then built from
    // the game scene outwards, and their ids are gathered into q.fields at the end, for the caller
    // to put on its own scene component.
    const Companions names = companionsOf(prefix);
    Ui& ui = s.ui;
    const Lesson& l = s.lesson;
    const Color ink = shadeOf(l.colour, 0.35f);
    QuizNodes q;
    s.plan.effects.push_back("fx_click");

    // The question source.
    Json questions = Json::array(), answers = Json::array();
    // Questions and answers are parallel arrays: a malformed item is skipped in both, so entry i
    // of one still belongs to entry i of the other. The alternatives stay one "#" string with the
    // right one first, so the right answer is known by its place.
    for (auto& item : s.source.items) {
        if (item.fields.size() != 2) continue; // the check reported it
        questions.push_back(unescapeLineFeeds(item.fields[0]));
        answers.push_back(item.fields[1]);
    }
    s.board.add("MultipleChoiceData", Json{{"questions", questions}, {"answers", answers}});

    // Holds the playing part as one node. The final panel and the start part are later siblings of
    // it on the board, which puts them on top and lets them be switched on and off by themselves.
    DocNode& game = s.board.child("GameScene").stretch();
    q.game = &game;

    // Question along the top.
    DocNode& qp = box(ui, game, "QuestionPanel", 0, 270, 1760, 150, kWhite, 36);
    // The panel runs from -880 to 880. The badge covers -858 to -762 and the question text starts
    // at -730, clear of it.
    DocNode& num = discShape(ui, qp, "NumberBadge", -810, 0, 96, l.colour);
    int64_t number = textNode(num.child("Number").stretch(), "1", 44, kWhite, MiddleCenter);
    DocNode& qt = qp.child("QuestionText").at(-730, 62).sized(1560, 124);
    // With its pivot at the top left, the text's position is its upper left corner: from y = 62 it
    // covers 124 units down to -62, inside a panel that reaches 75 either way.
    qt.pivot = {0, 1};
    int64_t questionText = textNode(qt, "", 40, kInk, UpperLeft);

    // Answers at the left.
    // A panel that leaves upwards slides out of a mask over its home, past nothing else on the way.
    DocNode& answersParent =
        names.maskedAnswers ? game.child("AnswersArea").at(-640, -80).sized(520, 540) : game;
    // The masked area is 520 x 540 around a panel of 500 x 520, so at rest the mask cuts nothing
    // off.
    if (names.maskedAnswers) answersParent.add("RectMask");
    // Both cases give the same place on the board. Unmasked, the panel sits at (-640, -80) itself;
    // masked, its parent sits there and the panel is at that parent's centre.
    DocNode& ap = answersParent.child("AnswersPanel")
                      .at(names.maskedAnswers ? 0 : -640, names.maskedAnswers ? 0 : -80)
                      .sized(500, 520);
    Json answerButtons = Json::array();
    // The number of buttons is fixed, whatever the number of alternatives in a question. They go
    // down in steps of 130 (195, 65, -65 and so on), which leaves 18 units between buttons 112
    // high.
    for (size_t i = 0; i < kButtons; ++i) {
        DocNode& b = ap.child("Answer" + std::to_string(i + 1)).at(0, 195 - float(i) * 130).sized(480, 112);
        int64_t img = Ui::image(b, kWhite, ui.rounded(480, 112, 30));
        int64_t btn = Ui::button(b, img);
        // The labels are built empty because the texts change with every question.
        textNode(b.child("Label").stretch(20, 20, 0, 0), "", 34, ink, MiddleCenter);
        b.add(names.answerClick);
        // Ids of the button components, not of their nodes, in order from top to bottom.
        answerButtons.push_back(btn);
    }

    // Controls at the right.
    DocNode& cp = game.child("ControlPanel").at(740, -80).sized(320, 520);
    Ui::image(cp, withAlpha(kWhite, 0.85f), ui.rounded(320, 520, 30), false);
    Ui::text(cp.child("ScoreLabel").at(0, 220).sized(290, 40), "Score · Σκορ", 26, kMuted, MiddleCenter, true,
             false);
    int64_t score =
        Ui::text(cp.child("Score").at(0, 170).sized(300, 64), "0/0", 52, ink, MiddleCenter, true, false);
    // Keeps the column uniform: the width of 280 and the text size of 32 are fixed here, and a
    // button chooses its height, colour and label. It returns the button id that goes into
    // q.fields.
    auto control = [&](const std::string& name, float y, float h, Color face, const std::string& label) {
        DocNode& b = cp.child(name).at(0, y);
        return ui.labelledButton(b, 280, h, face, label, 32);
    };
    int64_t shot = control("ShotButton", 60, 120, kCheck, names.shot);
    findChild(cp, "ShotButton")->active = false; // until an answer is picked
    // Stands exactly where the shot button does (y = 60, height 120), so the two are meant to take
    // turns. Moving or resizing one means doing the same to the other.
    int64_t cont = control("ContinueButton", 60, 120, kPager, "Next ▶");
    int64_t skip = control("SkipButton", -90, 100, kKnobNeutral, "Skip ↷");
    // The column is nearly full: the shot covers 0 to 120, Skip -140 to -40 and this button -255
    // to -155, in a panel that ends at -260.
    int64_t results = control("ResultsButton", -205, 100, kRestart, "Results ★");

    // The scene area in the middle.
    DocNode& stage = game.child("Stage").at(60, -80).sized(760, 520);
    // A plain pointer into the document tree for the game's builder. Scenery is placed relative to
    // the stage's centre, so it has 380 units to either side and 260 up and down.
    q.stage = &stage;

    // The final panel over the whole board.
    DocNode& fp = s.board.child("FinalPanel").stretch();
    // Hidden from the start; its id goes into q.fields so that the scene component can show it.
    fp.active = false;
    Ui::image(fp, kWhite, ui.rounded(1800, 700, 40));
    Ui::text(fp.child("Heading").anchored(0.5f, 1).at(0, -14).sized(1700, 52),
             "Your answers · Οι απαντήσεις σου", 36, kInk, MiddleLeft, true, false);
    // Up to six rows at full height; a longer game (a golf course of ten holes) packs them closer.
    const size_t count = std::max<size_t>(1, s.source.items.size());
    // A tighter gap leaves more of the fixed 520 units for the rows themselves.
    const float gap = count > kMaxQuestions ? 4 : 8;
    // Six rows with a gap of 8 could be (520 - 40) / 6 = 80 high and are held at 78. Ten with a
    // gap of 4 get (520 - 36) / 10 = 48.4, rounded down to 48, and fill 516 of the 520. The count
    // is at least 1, so an empty game does not divide by zero.
    const float rowH = std::min(78.0f, std::floor((520 - gap * float(count - 1)) / float(count)));
    // The signs shrink with the row: 58 across in a row of 78, 42 in a row of 48.
    const float fit = std::min(58.0f, rowH - 6);
    DocNode& rows = fp.child("Rows").anchored(0.5f, 1).at(0, -74).sized(1720, 520);
    Ui::vertical(rows, gap, UpperCenter);
    // A single row is built here, as a hidden template. The number of questions affects only its
    // height and text sizes, and the component on it holds the ids of its parts.
    DocNode& row = rows.child("RowTemplate").sized(1720, rowH);
    row.active = false;
    Ui::image(row, tintOf(l.colour, 0.88f), ui.rounded(1720, int(rowH), 24), false);
    int64_t rowNumber = textNode(row.child("Number").anchored(0, 0.5f).at(14, 0).sized(60, rowH - 8), "1.",
                                 rowH < 78 ? 26 : 30, ink, MiddleCenter);
    // Placed by its upper left corner, 3 units below the row's top edge; a height of rowH - 6
    // leaves the same 3 units at the bottom.
    DocNode& rowText = row.child("Sentence").anchored(0, 0.5f).at(86, rowH / 2 - 3).sized(1080, rowH - 6);
    rowText.pivot = {0, 1};
    int64_t rowSentence = textNode(rowText, "", rowH < 78 ? 24 : 28, kInk, UpperLeft);
    // The tick and the cross share one place and both start hidden, so showing one must go with
    // hiding the other.
    DocNode& ok = discShape(ui, row, "CorrectSign", 790, 0, fit, kRight);
    ok.active = false;
    Ui::text(ok.child("Tick").stretch(), "✓", fit * 0.62f, kWhite, MiddleCenter, true, false);
    DocNode& no = discShape(ui, row, "WrongSign", 790, 0, fit, kWrong);
    no.active = false;
    Ui::text(no.child("Cross").stretch(), "✗", fit * 0.62f, kWhite, MiddleCenter, true, false);
    // Ends 100 units short of the row's right edge, at x = 760. That leaves room for the sign,
    // which covers 761 to 819 at its full size.
    int64_t dd = dropdown(ui, row, 400, std::min(62.0f, rowH - 6), -100, l.colour);
    // Added last on the row because it refers to the number, sentence, signs and dropdown by id.
    int64_t container = row.add(names.row, Json{{"number", rowNumber},
                                                {"questionText", rowSentence},
                                                {"correctSign", ok.id},
                                                {"wrongSign", no.id},
                                                {"dropdown", dd}});
    (void)container;
    DocNode& bar = fp.child("Bar").anchored(0.5f, 0).at(0, 18).sized(1720, 90);
    Ui::text(bar.child("ScoreLabel").anchored(0, 0.5f).at(10, 0).sized(230, 80), "Score · Σκορ", 28, kMuted,
             MiddleLeft, true, false);
    int64_t finalScore = Ui::text(bar.child("FinalScore").anchored(0, 0.5f).at(256, 0).sized(200, 80), "0/0",
                                  48, ink, MiddleLeft, true, false);
    DocNode& check = bar.child("CheckButton").anchored(1, 0.5f).at(-380, 0);
    // The restart button takes the last 340 units of the bar, so an offset of -380 leaves a gap of
    // 40 between the two.
    int64_t checkBtn = ui.labelledButton(check, 320, 88, kCheck, "✓ Check", 34);
    DocNode& again = bar.child("RestartButton").anchored(1, 0.5f).at(0, 0);
    int64_t restartBtn = ui.labelledButton(again, 340, 88, kRestart, "TRY AGAIN", 34);

    // The start part over it all.
    DocNode& start = s.board.child("StartScene").stretch();
    start.active = false; // the game shows it until the learner has entered
    q.start = &start;
    Ui::image(start, withAlpha(kWhite, 0.92f), ui.rounded(1800, 700, 40));
    Ui::text(start.child("Title").anchored(0.5f, 1).at(0, -50).sized(1600, 90), startTitle, 64, ink,
             MiddleCenter, true, false);
    Ui::text(start.child("Line").anchored(0.5f, 1).at(0, -150).sized(1600, 60), startLine, 32, kMuted,
             MiddleCenter, false, false);
    DocNode& play = start.child("PlayButton").anchored(0.5f, 0).at(0, 70);
    ui.labelledButton(play, 360, 110, kCheck, "Play ▶", 44);
    // Skipped for a game that names no entering component; such a game can reach the button
    // through q.play.
    if (!names.enter.empty()) play.add(names.enter);
    q.play = &play;

    // A line for a scene that cannot start.
    DocNode& notice = s.board.child("Notice").stretch(100, 100, 250, 250);
    // Stays hidden unless there is something to say; the scene component gets the text's id as
    // "notice".
    notice.active = false;
    int64_t noticeText = textNode(notice, "", 40, kInk, MiddleCenter);

    // The keys are the field names of the game's scene component. Some values are node ids (the
    // panels, the two scenes, the row template) and others component ids (buttons and texts), so a
    // new entry must use the kind its field expects. Soccer passes this on as it is; fishing adds
    // two fields of its own.
    q.fields = Json{{"QuestionText", questionText}, {"Number", number},
                    {"Answers", answerButtons},     {"QuestionPanel", qp.id},
                    {"AnswersPanel", ap.id},        {"ControlPanel", cp.id},
                    {"skipAnswer", skip},           {"shotButton", shot},
                    {"continueButton", cont},       {"FinalPanel", fp.id},
                    {"startScene", start.id},       {"gameScene", game.id},
                    {"restart", restartBtn},        {"goToResults", results},
                    {"checkFinalPanel", checkBtn},  {"scoreText", score},
                    {"finalScoreText", finalScore}, {"FinalPanelQuestionContainer", row.id},
                    {"notice", noticeText}};
    return q;
}

} // namespace quizkit

namespace {

const Color kSea = Color::bytes(48, 122, 180);
const Color kSeaLight = Color::bytes(88, 160, 210);

// ---- soccer ----

void soccerScenery(ActivityScene& s, DocNode& stage, Json& playersOut, int64_t& kickNode) {
    Ui& ui = s.ui;
    // The scenery is added from back to front, since later siblings are drawn over earlier ones.
    // Sky and grass take half of the stage each and meet at y = 0.
    box(ui, stage, "Sky", 0, 130, 760, 260, kSky, 24);
    DocNode& grass = box(ui, stage, "Grass", 0, -130, 760, 260, kGrass, 24);
    // Stripes at -285, -95, 95 and 285, each 95 wide, leave bands of plain grass of the same width
    // between them.
    for (int i = 0; i < 4; ++i)
        box(ui, grass, "Stripe" + std::to_string(i + 1), -285 + float(i) * 190, 0, 95, 260, kGrassDark);
    box(ui, stage, "Net", 0, 130, 500, 200, withAlpha(kWhite, 0.35f));
    box(ui, stage, "LeftPost", -255, 125, 14, 210, kWhite);
    box(ui, stage, "RightPost", 255, 125, 14, 210, kWhite);
    // The posts are 14 wide and stand at -255 and 255, so 524 units reach exactly from the outer
    // edge of one to that of the other.
    box(ui, stage, "Crossbar", 0, 230, 524, 14, kWhite);
    box(ui, stage, "Spot", 0, -190, 40, 12, withAlpha(kWhite, 0.8f), 6);

    // As large as the stage and centred on it, so positions below it are stage positions. It
    // carries the animator, and the clips find "Ball", "Keeper", "Players", "Banner" and "Missed"
    // by name under this node: rename a child and its tracks must follow.
    DocNode& kick = stage.child("Kick").sized(760, 520);
    kickNode = kick.id;
    DocNode& keeper = kick.child("Keeper").at(0, 90).sized(90, 150);
    box(ui, keeper, "Body", 0, -15, 70, 100, Color::bytes(242, 193, 78), 20);
    discShape(ui, keeper, "Head", 0, 55, 44, Color::bytes(240, 200, 160));
    box(ui, keeper, "LeftGlove", -50, 10, 26, 26, kWhite, 10);
    box(ui, keeper, "RightGlove", 50, 10, 26, 26, kWhite, 10);

    // The clips move this group, not a single kicker, so the same run-up serves whichever figure
    // is active.
    DocNode& players = kick.child("Players").at(-110, -170).sized(120, 180);
    const Color shirts[2] = {Color::bytes(47, 102, 144), Color::bytes(200, 85, 61)};
    for (int p = 0; p < 2; ++p) {
        DocNode& fig = players.child("Kicker" + std::to_string(p + 1)).sized(120, 180);
        // Both figures stand on the same spot and the first one is shown, in step with the choice
        // that is ticked on the start part.
        fig.active = p == 0;
        box(ui, fig, "Legs", 0, -55, 50, 70, Color::bytes(43, 45, 66), 14);
        box(ui, fig, "Shirt", 0, 10, 70, 80, shirts[p], 22);
        discShape(ui, fig, "Head", 0, 72, 48, Color::bytes(240, 200, 160));
        playersOut.push_back(fig.id);
    }
    // Starts at the position the controller calls spot. The patch is a child, so it moves and
    // shrinks with the ball.
    DocNode& ball = discShape(ui, kick, "Ball", 0, -190, 48, kWhite);
    discShape(ui, ball, "Patch", 0, 0, 18, kInk);

    DocNode& banner = kick.child("Banner").at(0, 0).sized(420, 120);
    // Hidden here and switched on by the clips' "active" track; the same goes for the sign for a
    // miss.
    banner.active = false;
    Ui::image(banner, kRight, ui.rounded(420, 120, 40), false);
    Ui::text(banner.child("Label").stretch(), "GOAL!", 64, kWhite, MiddleCenter, true, false);
    DocNode& missed = kick.child("Missed").at(0, 0).sized(420, 120);
    missed.active = false;
    Ui::image(missed, kWrong, ui.rounded(420, 120, 40), false);
    Ui::text(missed.child("Label").stretch(), "Missed!", 60, kWhite, MiddleCenter, true, false);
}

// Builds one resting clip and ten shots, five goals and five misses, from two helpers. The three
// home positions repeat those given to the nodes in soccerScenery; if they differ, the figures
// jump as soon as a clip starts.
Json soccerController() {
    Controller c;
    const std::vector<float> spot{0, -190}, keeperHome{0, 90}, playersHome{-110, -170};
    // Holds everything a shot moves at its home value. This matters after a shot that ends with
    // the ball faded out or the keeper lying on his side.
    auto rest = [&](Json& clip, float t) {
        Controller::track(clip, "Ball", "position", {{0, spot}, {t, spot}});
        Controller::track(clip, "Ball", "scale", {{0, {1, 1}}, {t, {1, 1}}});
        Controller::track(clip, "Ball", "alpha", {{0, {1}}, {t, {1}}});
        Controller::track(clip, "Keeper", "position", {{0, keeperHome}, {t, keeperHome}});
        Controller::track(clip, "Keeper", "rotation", {{0, {0, 0, 0}}, {t, {0, 0, 0}}});
        Controller::track(clip, "Players", "position", {{0, playersHome}, {t, playersHome}});
        Controller::track(clip, "Banner", "active", {{0, {0}}});
        Controller::track(clip, "Missed", "active", {{0, {0}}});
    };
    // The default state is a short clip of home values, so the scene starts tidy and returning to
    // it clears the last shot.
    rest(c.clip("Manage_Animation", 0.1f), 0.1f);
    c.defaultState("Manage_Animation");
    // The run-up and kick every clip shares, then the ball's flight and the keeper's dive.
    auto kick = [&](Json& clip, std::vector<float> target, std::vector<float> keeperTo, float keeperTurn,
                    float ballScale, float fade, bool goal, const std::vector<Key>& extraBall = {}) {
        // The kicker reaches the ball at 0.35 s, the moment the ball starts to move, and stands
        // still from 0.6 s.
        Controller::track(
            clip, "Players", "position",
            {{0, playersHome}, {0.35f, {-40, -185}, "OutQuad"}, {0.6f, {-30, -180}}, {1.6f, {-30, -180}}});
        // The ball rests until 0.35 s and arrives at 1.0 s. Extra keys are appended as they come,
        // so they must be later than 1.0 s to keep the track in order of time.
        std::vector<Key> ball{{0, spot}, {0.35f, spot, "OutQuad"}, {1.0f, target}};
        for (auto& k : extraBall)
            ball.push_back(k);
        Controller::track(clip, "Ball", "position", ball);
        Controller::track(clip, "Ball", "scale",
                          {{0, {1, 1}}, {0.35f, {1, 1}}, {1.0f, {ballScale, ballScale}}});
        // fade is the ball's final opacity: 1 leaves it in view, 0 makes it vanish by 1.4 s, as
        // for a shot that leaves the goal area.
        Controller::track(clip, "Ball", "alpha", {{0, {1}}, {1.0f, {1}}, {1.4f, {fade}}});
        // The keeper starts just after the kick and is in place at 0.9 s, a tenth of a second
        // before the ball arrives.
        Controller::track(clip, "Keeper", "position",
                          {{0, keeperHome}, {0.4f, keeperHome, "OutQuad"}, {0.9f, keeperTo}});
        Controller::track(clip, "Keeper", "rotation",
                          {{0, {0, 0, 0}}, {0.4f, {0, 0, 0}, "OutQuad"}, {0.9f, {0, 0, keeperTurn}}});
        // The sign appears at 1.05 s, just after the ball has arrived, and grows from a fifth of
        // its size to full size by 1.35 s.
        Controller::track(clip, goal ? "Banner" : "Missed", "active", {{0, {0}}, {1.05f, {1}}});
        Controller::track(clip, goal ? "Banner" : "Missed", "scale",
                          {{1.05f, {0.2f, 0.2f}, "OutBack"}, {1.35f, {1, 1}}});
        // The other sign is kept off explicitly, so one left on by an earlier shot cannot show
        // beside this one.
        Controller::track(clip, goal ? "Missed" : "Banner", "active", {{0, {0}}});
        // Fires at the very end of the clip, when the tracks have finished, to tell the scripts on
        // the node that the shot is over.
        Controller::event(clip, 1.8f, "EndAnimation");
    };
    // Goals: the ball in a corner or the middle, the keeper the wrong way.
    kick(c.clip("Goal_01", 1.8f), {-200, 190}, {140, 70}, -60, 0.6f, 1, true);
    kick(c.clip("Goal_02", 1.8f), {200, 60}, {-140, 60}, 70, 0.6f, 1, true);
    kick(c.clip("Goal_03", 1.8f), {-190, 50}, {150, 120}, -40, 0.6f, 1, true);
    kick(c.clip("Goal_04", 1.8f), {190, 195}, {-130, 50}, 80, 0.6f, 1, true);
    kick(c.clip("Goal_05", 1.8f), {0, 200}, {-150, 60}, 75, 0.6f, 1, true);
    // Misses: saved left and right, over the bar, wide, off the post.
    kick(c.clip("Lose_01", 1.8f), {-150, 100}, {-150, 100}, 70, 0.7f, 1, false);
    // The ball and the keeper get the same target, which is what makes it a save; the first miss
    // works the same way on the left.
    kick(c.clip("Lose_02", 1.8f), {160, 90}, {160, 90}, -70, 0.7f, 1, false);
    // The crossbar's top edge is at 237, so y = 330 goes well over it and past the stage's own top
    // at 260; the ball therefore fades to 0.
    kick(c.clip("Lose_03", 1.8f), {40, 330}, {30, 120}, 0, 0.5f, 0, false);
    kick(c.clip("Lose_04", 1.8f), {-340, 120}, {-60, 90}, 20, 0.6f, 0, false);
    // x = 255 is the middle of the right post. The extra key sends the ball back into the field,
    // to (120, -60), by 1.4 s.
    kick(c.clip("Lose_05", 1.8f), {255, 140}, {90, 90}, -30, 0.65f, 1, false,
         {{1.4f, {120, -60}, "OutQuad"}});
    return c.doc;
}

// Works in a fixed order: furniture supplies the stage, the start part and the shared fields, the
// scenery fills the stage, and the scene component goes on the board last, when the ids it needs
// exist.
void buildSoccer(ActivityScene& s) {
    QuizNodes q =
        furniture(s, "Soccer", "Penalty kicks · Πέναλτι",
                  "Choose your player, then answer to score · Διάλεξε παίκτη και απάντησε για να σκοράρεις");
    Json players = Json::array();
    int64_t kickNode = 0;
    soccerScenery(s, *q.stage, players, kickNode);
    const std::string controllerPath = "anim/soccer.json";
    // The controller is stored in the plan under the same path that the animator names, so the
    // path is kept in one constant.
    s.plan.documents[controllerPath] = soccerController();
    DocNode* kick = findChild(*q.stage, "Kick");
    // The animator must sit on this node because the track names in soccerController are relative
    // to it.
    kick->add("Animator", Json{{"controller", controllerPath}});
    kick->add("SoccerAnimManagerScript");
    kick->add("SoccerModeManagerScript", Json{{"Players", players}});

    // The player choice on the start part.
    DocNode& choice = q.start->child("Choice").at(0, 10).sized(700, 200);

    // The same two colours in the same order as the kickers in soccerScenery, so a button shows
    // the shirt of its player. Change both together.
    const Color shirts[2] = {Color::bytes(47, 102, 144), Color::bytes(200, 85, 61)};

    std::vector<std::pair<DocNode*, int64_t>> buttons;
    Json figures = Json::array();
    for (int p = 0; p < 2; ++p) {
        DocNode& b =
            choice.child("Player" + std::to_string(p + 1)).at(-170 + float(p) * 340, 0).sized(280, 190);
        int64_t img = Ui::image(b, tintOf(shirts[p], 0.75f), s.ui.rounded(280, 190, 30));
        int64_t btn = Ui::button(b, img);
        box(s.ui, b, "Shirt", 0, -10, 90, 100, shirts[p], 26);
        discShape(s.ui, b, "Head", 0, 62, 56, Color::bytes(240, 200, 160));
        DocNode& chosen = b.child("Chosen").anchored(1, 1).at(-14, -14).sized(52, 52);
        Ui::image(chosen, kRight, s.ui.disc(52), false);
        Ui::text(chosen.child("Tick").stretch(), "✓", 32, kWhite, MiddleCenter, true, false);
        // Exactly one tick is on at the start, on the first player, who is also the kicker shown
        // on the stage.
        chosen.active = p == 0;
        figures.push_back(chosen.id);
        buttons.push_back({&b, btn});
    }
    // player1 and player2 are the tick nodes, not the buttons; the buttons go into choices in the
    // same order.
    choice.add("SoccerPlayerMode", Json{{"player1", figures[0]},
                                        {"player2", figures[1]},
                                        {"choices", Json::array({buttons[0].second, buttons[1].second})}});

    s.board.add("SoccerGameSceneScript", q.fields);
}

// ---- fishing ----

constexpr float kSpotW = 380; // one background spot

// Ten trip clips named "1" to "10" and an idle one. The empty track name stands for the node that
// carries the animator, here the whole strip.
Json fishingBackground() {
    Controller c;
    // Trip k slides the strip one spot on; the strip repeats after ten, so trip 1 follows trip 10 unseen.
    for (int k = 1; k <= 10; ++k) {
        // Trip 3, for example, runs from -760 to -1140: it starts where trip 2 ended, and both
        // ends are whole multiples of kSpotW. The spots built in buildFishing use the same width,
        // so the two cannot drift apart.
        Json& clip = c.clip(std::to_string(k), 2);
        Controller::track(clip, "", "position",
                          {{0, {-float(k - 1) * kSpotW, 0}, "InOutQuad"}, {2, {-float(k) * kSpotW, 0}}});
        // Marks the arrival, at the last moment of the two-second trip.
        Controller::event(clip, 2, "CheckBgTravelEnd");
    }
    // Holds the strip at 0, which is also where trip 1 begins, so the first trip starts without a
    // jump.
    Json& idle = c.clip("Question_1_Idle", 0.1f);
    Controller::track(idle, "", "position", {{0, {0, 0}}});
    c.defaultState("Question_1_Idle");
    return c.doc;
}

// Clips for the boat, with tracks for the boat itself and, by name, for its line, hook and catch.
// home repeats the position the boat node is given in buildFishing.
Json fishingBoat() {
    Controller c;
    const std::vector<float> home{60, 40};
    // Holds the line, the hook and the hidden catch at rest. The clips that do not cast include
    // it, so a cast left half way cannot leave the line hanging down.
    auto still = [&](Json& clip, float t) {
        Controller::track(clip, "Line", "scale", {{0, {1, 1}}, {t, {1, 1}}});
        Controller::track(clip, "Hook", "position", {{0, {96, 60}}, {t, {96, 60}}});
        Controller::track(clip, "Hook/Catch", "active", {{0, {0}}});
    };
    Json& intro = c.clip("BoatGoToSpot_0", 2);
    // Starts at x = -560. The boat is 260 wide, so its right edge is then at -430, outside the
    // stage's left edge at -380, and it sails in from out of the scene.
    Controller::track(intro, "", "position", {{0, {-560, 40}, "OutQuad"}, {2, home}});
    Controller::track(intro, "", "rotation", {{0, {0, 0, 0}}});
    still(intro, 2);
    Controller::event(intro, 2, "IntroArrived");
    Json& idle = c.clip("Boat_Idle", 2, true);
    // Rises 8 units and comes back to home, so the clip can repeat without a jump.
    Controller::track(idle, "", "position", {{0, home, "InOutQuad"}, {1, {60, 48}, "InOutQuad"}, {2, home}});
    Controller::track(idle, "", "rotation", {{0, {0, 0, 0}}});
    still(idle, 2);
    Json& travel = c.clip("BoatTravelling", 1, true);
    // The boat does not move while travelling: it rocks by 3 degrees each way, and the sliding
    // background gives the impression of a trip.
    Controller::track(travel, "", "position", {{0, home}});
    Controller::track(travel, "", "rotation",
                      {{0, {0, 0, 0}, "InOutQuad"},
                       {0.25f, {0, 0, 3}, "InOutQuad"},
                       {0.75f, {0, 0, -3}, "InOutQuad"},
                       {1, {0, 0, 0}}});
    still(travel, 1);
    // The hook goes down and comes back, with a fish on it or without.
    auto cast = [&](const std::string& name, bool catches) {
        Json& clip = c.clip(name, 2.4f);
        Controller::track(clip, "", "position", {{0, home}});
        Controller::track(clip, "", "rotation", {{0, {0, 0, 0}}});
        // The line is 60 long and hangs from y = 120. Stretched 3.5 times it is 210 long and ends
        // at -90, exactly where the hook goes. The two tracks share their times as well, so the
        // hook stays on the end of the line; change them together.
        Controller::track(
            clip, "Line", "scale",
            {{0, {1, 1}, "InOutQuad"}, {0.8f, {1, 3.5f}}, {1.2f, {1, 3.5f}, "InOutQuad"}, {2, {1, 1}}});
        Controller::track(
            clip, "Hook", "position",
            {{0, {96, 60}, "InOutQuad"}, {0.8f, {96, -90}}, {1.2f, {96, -90}, "InOutQuad"}, {2, {96, 60}}});
        // The catch appears at 1.2 s, as the hook starts to rise, and goes at 2.1 s, just after it
        // is back up. A wrong answer writes 0 at the same time, so the hook comes up empty.
        Controller::track(clip, "Hook/Catch", "active",
                          {{0, {0}}, {1.2f, {catches ? 1.0f : 0.0f}}, {2.1f, {0}}});
        // The two outcomes part here: a catch calls ShowAFish, a miss goes straight to
        // EnableContinue. The event comes once the hook is up, a little before the clip ends at
        // 2.4 s.
        Controller::event(clip, 2.1f, catches ? "ShowAFish" : "EnableContinue");
    };
    cast("BoatGoHook_Correct", true);
    cast("BoatGoHook_Wrong", false);
    c.defaultState("Boat_Idle");
    return c.doc;
}

// The learner's fish. home must match the position of the FishPlayer node, because the clips write
// absolute positions.
Json fishingFigure() {
    Controller c;
    const std::vector<float> home{-220, -170};
    Json& idle = c.clip("Idle", 2, true);
    Controller::track(idle, "", "position",
                      {{0, home, "InOutQuad"}, {1, {-220, -160}, "InOutQuad"}, {2, home}});
    Controller::track(idle, "", "rotation", {{0, {0, 0, 0}}});
    Json& intro = c.clip("FishIntro", 1.2f);
    Controller::track(intro, "", "position", {{0, {-420, -260}, "OutQuad"}, {1.2f, home}});
    Controller::track(intro, "", "rotation", {{0, {0, 0, 0}}});
    Json& hide = c.clip("FishWaitingToStartHide", 1);
    // Dives to y = -330. The fish is 100 high, so its top is then at -280, below the stage's lower
    // edge at -260.
    Controller::track(hide, "", "position", {{0, home, "InQuad"}, {1, {-220, -330}}});
    Json& right = c.clip("correct", 0.8f);
    // A right answer is a leap of 70 units and back; a wrong one shakes the fish and a skipped one
    // turns it round once, both without moving it.
    Controller::track(right, "", "position",
                      {{0, home, "OutQuad"}, {0.4f, {-220, -100}, "InQuad"}, {0.8f, home}});
    Json& wrong = c.clip("wrong", 0.8f);
    Controller::track(
        wrong, "", "rotation",
        {{0, {0, 0, 0}}, {0.2f, {0, 0, 15}}, {0.4f, {0, 0, -15}}, {0.6f, {0, 0, 10}}, {0.8f, {0, 0, 0}}});
    Json& skip = c.clip("skipAnswer", 0.8f);
    Controller::track(skip, "", "rotation", {{0, {0, 0, 0}, "InOutQuad"}, {0.8f, {0, 0, 360}}});
    // These four play once and lead back to Idle. The hiding clip is not among them, so the fish
    // stays down until another state is started.
    for (const char* state : {"FishIntro", "correct", "wrong", "skipAnswer"})
        c.doc["transitions"].push_back(Json{{"from", state}, {"to", "Idle"}, {"exitTime", 1}});
    c.defaultState("Idle");
    return c.doc;
}

// After the shared furniture come the scenery, the fish, the boat and the basket; then the three
// controllers and the components that drive them, which refer to each other by id; then the player
// choice, and the scene component last.
void buildFishing(ActivityScene& s) {
    Ui& ui = s.ui;
    QuizNodes q = furniture(
        s, "Fish", "Gone fishing · Πάμε για ψάρεμα",
        "Dress your fish, then answer right to land a catch · Ντύσε το ψάρι σου και απάντησε σωστά");
    DocNode& stage = *q.stage;
    DocNode& sky = box(ui, stage, "Sky", 0, 150, 760, 220, kSky, 24);
    // The strip is far wider than the sky, so it has to be clipped to the sky's rectangle.
    sky.add("RectMask");
    // The travelling background: islands and clouds on a strip that slides one spot a trip.
    DocNode& bg = sky.child("Background").at(0, 0).sized(760, 220);
    const float spotW = kSpotW;
    // The sky shows two spots at a time (760 = 2 x 380). At the end of trip 10 it shows spots 10
    // and 11, so these two must look like 0 and 1, from which trip 1 starts.
    for (int i = 0; i <= 11; ++i) {
        const int k = i % 10; // the strip repeats after ten spots, so the wrap back is seamless
        // The first spot begins at the left edge of the view. The offsets and sizes below are
        // computed from k, not drawn at random, so the scenery varies between spots, comes out the
        // same in each build and repeats exactly at spot 10.
        const float x = -380 + float(i) * spotW;
        box(ui, bg, "Island" + std::to_string(i), x + float((k * 37) % 120), -80, 160 + float((k * 53) % 80),
            60, Color::bytes(120, 170, 90), 30);
        box(ui, bg, "Cloud" + std::to_string(i), x + 100 + float((k * 71) % 140), 40 + float((k * 29) % 40),
            140, 44, withAlpha(kWhite, 0.9f), 22);
    }
    DocNode& sea = box(ui, stage, "Sea", 0, -110, 760, 300, kSea, 24);
    for (int i = 0; i < 3; ++i)
        box(ui, sea, "Wave" + std::to_string(i + 1), -200 + float(i) * 200, 100 - float(i) * 70, 180, 12,
            kSeaLight, 6);

    // The fish figure under water, in one of three skins: plain, striped or spotted.
    const Color skinInk = Color::bytes(150, 70, 20);
    // The place in this list is the skin's number, the one the buttons below pass on.
    const std::vector<std::string> bodySkins{ui.rounded(150, 86, 43),
                                             ui.marked(150, 86, 43, "≈", skinInk, false, "fishskin_s"),
                                             ui.marked(150, 86, 43, "• •", skinInk, false, "fishskin_d")};
    // Parallel to bodySkins: the same skin must have the same place in both lists, or the body and
    // tail would not match.
    const std::vector<std::string> tailSkins{ui.rounded(50, 60, 14),
                                             ui.marked(50, 60, 14, "≈", skinInk, false, "fishtail_s"),
                                             ui.marked(50, 60, 14, "•", skinInk, false, "fishtail_d")};
    DocNode& fish = stage.child("FishPlayer").at(-220, -170).sized(160, 100);
    DocNode& tail = box(ui, fish, "Tail", -85, 0, 50, 60, Color::bytes(232, 120, 40), 14);
    tail.add("CurrentFishSkinOura", Json{{"MySkinOuraSprites", tailSkins}});
    DocNode& body = box(ui, fish, "Body", 0, 0, 150, 86, Color::bytes(242, 150, 60), 43);
    body.add("CurrentFishSkinBody", Json{{"MySkinBodySprites", bodySkins}});

    // The skin buttons on the start part.
    DocNode& skins = q.start->child("Skins").at(0, 60).sized(600, 150);
    // Makes one button for each body skin at -200, 0 and 200. A fourth skin would need new spacing
    // as well as a tail.
    for (size_t k = 0; k < bodySkins.size(); ++k) {
        DocNode& b = skins.child("Skin" + std::to_string(k + 1)).at(-200 + float(k) * 200, 0).sized(170, 130);
        int64_t img = Ui::image(b, tintOf(s.lesson.colour, 0.8f), ui.rounded(170, 130, 26));
        Ui::button(b, img);
        Ui::image(b.child("Preview").sized(120, 70), Color::bytes(242, 150, 60), bodySkins[k], false);
        b.add("FishSkinButton", Json{{"skin", int(k)}});
    }
    // Added after the body so that the eye lies over it, whichever skin the body shows.
    discShape(ui, fish, "Eye", 40, 12, 22, kWhite);
    discShape(ui, fish, "Pupil", 44, 12, 10, kInk);

    // The boat with the fisher, the line and the hook.
    DocNode& boat = stage.child("Boat").at(60, 40).sized(260, 180);
    box(ui, boat, "Hull", 0, -40, 240, 60, kWood, 28);
    box(ui, boat, "Cabin", -50, 10, 80, 60, kWhite, 10);
    // The fisher is the learner's choice: a white coat, plain or with a blue star (the sprite carries its
    // colours, so the image is not tinted).
    const Color coat = kWhite, starInk = Color::bytes(47, 102, 144);
    // Plain first, star second; the previews on the start part follow the same order, so a choice
    // means the same fisher in both places.
    const Json fishers =
        Json::array({ui.rounded(40, 70, 16), ui.marked(40, 70, 16, "★", starInk, false, "fisher_star")});
    DocNode& fisher = box(ui, boat, "Fisher", 40, 20, 40, 70, coat, 16);
    fisher.add("DynamicPlayer");
    discShape(ui, boat, "Head", 40, 70, 34, Color::bytes(240, 200, 160));
    // The rod's upper end is at 60 + 60 = 120, where the line begins.
    box(ui, boat, "Rod", 90, 60, 8, 120, Color::bytes(90, 60, 30), 4);
    DocNode& line = boat.child("Line").at(96, 120).sized(4, 60);
    // With the pivot at its top, the line stays fixed to the rod and grows downwards when a cast
    // scales it.
    line.pivot = {0.5f, 1};
    Ui::image(line, kInk, {}, false);
    // At rest the hook sits at y = 60, the lower end of a line of 60 that hangs from 120.
    DocNode& hook = boat.child("Hook").at(96, 60).sized(20, 20);
    Ui::image(hook, Color::bytes(120, 120, 130), ui.disc(20), false);
    // A child of the hook, so it rises with it; the clips reach it as "Hook/Catch".
    DocNode& caught = hook.child("Catch").at(0, -30).sized(70, 40);
    caught.active = false;
    Ui::image(caught, Color::bytes(120, 200, 220), ui.rounded(70, 40, 20), false);

    // The basket on the deck fills one fish a right answer.
    DocNode& basket = stage.child("Basket").at(290, -210).sized(150, 90);
    Ui::image(basket, Color::bytes(190, 140, 80), ui.rounded(150, 90, 20), false);
    Json basketFish = Json::array();
    // There is one fish for every question a game may have, all hidden at first, so a perfect game
    // still finds a fish to show. They lie three to a row, each row 22 higher: the fifth is at (0,
    // 72).
    for (size_t i = 0; i < kMaxQuestions; ++i) {
        DocNode& f = basket.child("Fish" + std::to_string(i + 1))
                         .at(-50 + float(i % 3) * 50, 50 + float(i / 3) * 22)
                         .sized(44, 24);
        f.active = false;
        Ui::image(f, Color::bytes(120, 200, 220), ui.rounded(44, 24, 12), false);
        basketFish.push_back(f.id);
    }
    s.plan.documents["anim/fishing_background.json"] = fishingBackground();
    s.plan.documents["anim/fishing_boat.json"] = fishingBoat();
    s.plan.documents["anim/fishing_fish.json"] = fishingFigure();
    // The ids of this animator and of the fish's are kept because other components refer to them;
    // the boat's is not needed.
    int64_t bgAnimator = bg.add("Animator", Json{{"controller", "anim/fishing_background.json"}});
    bg.add("BgTravelChecl");
    int64_t fishAnimator = fish.add("Animator", Json{{"controller", "anim/fishing_fish.json"}});
    fish.add("RunFishAnim", Json{{"FishAnim_", fishAnimator}});
    boat.add("Animator", Json{{"controller", "anim/fishing_boat.json"}});
    // MyBoatAnimator receives the animator of the background strip, the one with the ten trips.
    // The boat itself is passed as a node.
    boat.add("Fish_GameManager",
             Json{{"MyBoatAnimator", bgAnimator}, {"Fisher_Boat", boat.id}, {"Fish_Player", fish.id}});
    // The order of the ids is the order in which the fish were laid out, from the bottom row up.
    boat.add("ShowBasketFish", Json{{"MyBasketFishes", basketFish}});
    // The player choice on the start part, below the skins.
    DocNode& players = q.start->child("Players").at(0, -95).sized(600, 100);
    Json choices = Json::array();
    // The same two drawings as fishers, at the size of the preview and under sprite names of their
    // own.
    const Json previews =
        Json::array({ui.rounded(60, 80, 20), ui.marked(60, 80, 20, "★", starInk, false, "fisher_pick")});
    for (int p = 0; p < 2; ++p) {
        DocNode& b =
            players.child("Player" + std::to_string(p + 1)).at(-120 + float(p) * 240, 0).sized(200, 100);
        int64_t img = Ui::image(b, tintOf(s.lesson.colour, 0.8f), ui.rounded(200, 100, 26));
        choices.push_back(Ui::button(b, img));
        Ui::image(b.child("Figure").sized(60, 80), coat, previews[size_t(p)].get<std::string>(), false);
    }
    // Shows the current choice beside the buttons; it starts with the plain coat, like the fisher
    // in the boat.
    DocNode& selected = players.child("Selected").at(330, 0).sized(60, 80);
    Ui::image(selected, coat, ui.rounded(60, 80, 20), false);
    players.add("PlayerMode",
                Json{{"PlayerSelected", selected.id}, {"ModeImages", previews}, {"choices", choices}});
    // The shared fields are copied and extended: gameManager is the boat node, which carries
    // Fish_GameManager, and ModeImagesPlayer lists the fisher's coats.
    Json fields = q.fields;
    fields["gameManager"] = boat.id;
    fields["ModeImagesPlayer"] = fishers;
    s.board.add("FishGameSceneScript", fields);
}

} // namespace

// The component types listed are those that furniture and buildSoccer add for this game, so they
// include the names companionsOf makes from "Soccer". A component added to the builder belongs in
// the list too.
ActivityKind soccerActivity() {
    ActivityKind kind;
    kind.name = "soccer";
    kind.componentTypes = {"MultipleChoiceData",      "SoccerGameSceneScript",  "SoccerOnAnswerClickScript",
                           "QuestionContainer",       "SoccerSetGamePlayState", "SoccerAnimManagerScript",
                           "SoccerModeManagerScript", "SoccerPlayerMode"};
    kind.check = checkQuiz;
    kind.build = buildSoccer;
    kind.checkStrip = false;
    return kind;
}

ActivityKind fishingActivity() {
    ActivityKind kind;
    kind.name = "fishing";
    // These strings must match the ones passed to add letter for letter, unusual spellings such as
    // BgTravelChecl included. The "Fish" names come from companionsOf.
    kind.componentTypes = {
        "MultipleChoiceData",      "FishGameSceneScript", "FishOnAnswerClickScript", "FishQuestionContainer",
        "FishingSetGamePlayState", "Fish_GameManager",    "ShowBasketFish",          "RunFishAnim",
        "BgTravelChecl",           "CurrentFishSkinBody", "CurrentFishSkinOura",     "FishSkinButton",
        "DynamicPlayer",           "PlayerMode"};
    kind.check = checkQuiz;
    kind.build = buildFishing;
    kind.checkStrip = false;
    return kind;
}

} // namespace bookpack
