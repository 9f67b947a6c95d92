// Multiple choice, in two kinds:
//
//   activity: mchoice | Which word is it? | Ποια λέξη είναι;
//   item: cat | dog | fish        one question a page: the picture of the first word (a word of the
//                                 lesson, the right answer) and the words to choose from (2 to 4)
//
//   activity: mchoice-text | Choose the right word | Διάλεξε τη σωστή λέξη
//   item: The ___ says moo. | cow | duck | cat
//                                 every question on screen at once: the question, then its right answer,
//                                 then the wrong ones (2 to 4 answers in all)
//
// The answers are laid out in the order given; the engines shuffle their places when the activity opens.

#include <algorithm>
#include <cmath>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Pictures.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

constexpr size_t kMinAnswers = 2, kMaxAnswers = 4;
constexpr size_t kMaxPages = 8;    // knobs that fit the pager's row
constexpr size_t kMaxTextRows = 4; // questions that fit the board at a readable size
const Color kRight = Color::bytes(38, 132, 89);
const Color kWrongInk = Color::bytes(200, 65, 55);

void reportUnknownOptions(const ActivitySource& a, const ActivityReport& report) {
    for (auto& [key, value] : a.options)
        report(a.optionLine(key), "unknown option \"" + key + "\"");
}

/// Every answer given and none twice; `from` is the index of the first answer among the fields.
void checkAnswers(const ActivitySource::Item& item, size_t from, const ActivityReport& report) {
    std::vector<std::string> seen;
    for (size_t i = from; i < item.fields.size(); ++i) {
        const std::string& answer = item.fields[i];
        if (answer.empty())
            report(item.line, "an answer is empty");
        else if (std::find(seen.begin(), seen.end(), answer) != seen.end())
            report(item.line, "the answer \"" + answer + "\" is given twice");
        seen.push_back(answer);
    }
}

void checkCount(const ActivitySource& a, size_t most, const std::string& what, const ActivityReport& report) {
    if (a.items.empty() || a.items.size() > most)
        report(a.line, "a " + what + " activity has 1 to " + std::to_string(most) + " questions, not " +
                           std::to_string(a.items.size()));
}

int checkPictures(const Lesson& l, const ActivitySource& a, const ActivityReport& report) {
    reportUnknownOptions(a, report);
    std::vector<std::string> pictured;
    for (auto& item : a.items) {
        const size_t n = item.fields.size();
        if (n < kMinAnswers || n > kMaxAnswers) {
            report(item.line, "a question is \"right word | wrong word\" with 2 to 4 words in all");
            continue;
        }
        const Entry* asked = l.findWord(item.fields[0]);
        if (!asked)
            report(item.line,
                   "\"" + item.fields[0] + "\" is not a word of this lesson (its picture is the question)");
        else if (std::find(pictured.begin(), pictured.end(), item.fields[0]) != pictured.end())
            report(item.line, "the picture of \"" + item.fields[0] + "\" is asked twice");
        else
            // The picture must tell the right word from the wrong ones: a wrong word that would be drawn
            // the same (the same symbol, or the same first letter) makes the question a guess.
            for (size_t i = 1; i < n; ++i) {
                const Entry* other = l.findWord(item.fields[i]);
                std::string shows = pictureOf(asked->symbol, asked->english);
                if (shows == pictureOf(other ? other->symbol : "", item.fields[i]))
                    report(item.line, "the picture of \"" + item.fields[0] + "\" shows " + shows + ", as \"" +
                                          item.fields[i] + "\" would: it cannot tell them apart");
            }
        pictured.push_back(item.fields[0]);
        checkAnswers(item, 0, report);
    }
    checkCount(a, kMaxPages, "picture choice", report);
    return int(a.items.size());
}

int checkTexts(const Lesson&, const ActivitySource& a, const ActivityReport& report) {
    reportUnknownOptions(a, report);
    for (auto& item : a.items) {
        const size_t n = item.fields.size();
        if (n < kMinAnswers + 1 || n > kMaxAnswers + 1) {
            report(item.line, "a question is \"question | right answer | wrong answer\" with 2 to 4 answers");
            continue;
        }
        if (item.fields[0].empty()) report(item.line, "the question is empty");
        checkAnswers(item, 1, report);
    }
    checkCount(a, kMaxTextRows, "text choice", report);
    return int(a.items.size());
}

// ---- picture questions, one a page ----

void buildPictures(ActivityScene& s) {
    const Lesson& l = s.lesson;
    const float pageW = 1800, pageH = 700, cardSide = 560, tileW = 760, tileH = 120, gap = 28;
    std::string card = s.ui.rounded(int(cardSide), int(cardSide), 40);
    std::string tileSprite = s.ui.rounded(int(tileW), int(tileH), 34);
    // The chosen tile in the pager's blue, never the lesson's colour: a green lesson must not look judged.
    const Color clearTile = tintOf(l.colour, 0.8f), chosenTile = kPager;
    s.plan.effects.push_back("fx_click");

    Json pages = Json::array();
    for (size_t q = 0; q < s.source.items.size(); ++q) {
        const auto& fields = s.source.items[q].fields;
        int word = l.wordIndex(fields[0]);
        if (word < 0) continue; // the check reported it
        std::string key = l.wordKey(size_t(word));
        s.plan.wordPictures.push_back(key);

        // The pager puts every page at the board's centre and shows one at a time.
        DocNode& page = s.board.child("Question" + std::to_string(q + 1)).sized(pageW, pageH);
        page.add("McPanel");
        DocNode& question = page.child("Question").at(-420, 0).sized(cardSide, cardSide);
        Ui::image(question, kWhite, card, false);
        Ui::image(question.child("Picture").sized(cardSide - 60, cardSide - 60), kWhite,
                  "pictures/" + key + ".png", false);

        const float columnH = float(fields.size()) * tileH + float(fields.size() - 1) * gap;
        for (size_t a = 0; a < fields.size(); ++a) {
            DocNode& tile = page.child("Answer" + std::to_string(a + 1))
                                .at(400, columnH / 2 - tileH / 2 - float(a) * (tileH + gap))
                                .sized(tileW, tileH);
            Ui::image(tile, clearTile, tileSprite);
            Ui::text(tile.child("Label").stretch(20, 20, 0, 0), fields[a], 48, kInk, MiddleCenter, true,
                     false);
            tile.add("Answer", Json{{"IsTrue", a == 0},
                                    {"selectedColor", colourJson(chosenTile)},
                                    {"selectedTextColor", colourJson(kWhite)},
                                    {"clearSelectedColor", colourJson(clearTile)},
                                    {"clearSelectedTextColor", colourJson(kInk)},
                                    {"clickSound", "sounds/fx_click.wav"}});
        }
        pages.push_back(page.id);
    }
    s.board.add("MChoice", Json{{"ActivityObjects", pages},
                                {"correctAnswerColor", colourJson(kRight)},
                                {"correctAnswerTextColor", colourJson(kWhite)}});
}

// ---- text questions, all on screen ----

void buildTexts(ActivityScene& s) {
    const Lesson& l = s.lesson;
    const auto& items = s.source.items;
    if (items.empty()) return; // the check reported it
    const float boardW = 1800, boardH = 700, questionW = 640, answersW = 1100, rowGap = 24, answerGap = 20;
    const float rowH =
        std::min(160.0f, std::floor((boardH - rowGap * float(items.size() - 1)) / float(items.size())));
    const float answerH = std::min(120.0f, rowH - 20);
    s.plan.effects.push_back("fx_click");

    // Every answer of the board has one size, so one set of looks serves them all: the width that lets
    // the question with the most answers fit. The looks differ by sprite: plain, a dot for the chosen
    // answer, a tick or a cross once judged.
    size_t most = kMinAnswers;
    for (auto& item : items)
        most = std::max(most, std::min(kMaxAnswers + 1, std::max<size_t>(item.fields.size(), 1)) - 1);
    const float answerW = std::floor((answersW - answerGap * float(most - 1)) / float(most));
    const int w = int(answerW), h = int(answerH);
    const std::string normal = s.ui.rounded(w, h, 30);
    // Sprites are drawn once per path for the whole book: a mark in the lesson's colour names the lesson.
    const std::string chosen = s.ui.marked(w, h, 30, "●", shadeOf(l.colour, 0.2f), true, "mc_chosen");
    const std::string right = s.ui.marked(w, h, 30, "✓", kRight, true, "mc_right");
    const std::string wrong = s.ui.marked(w, h, 30, "✗", kWrongInk, true, "mc_wrong");

    const float totalH = float(items.size()) * rowH + float(items.size() - 1) * rowGap;
    Json questions = Json::array();
    for (size_t q = 0; q < items.size(); ++q) {
        const auto& fields = items[q].fields;
        if (fields.size() < kMinAnswers + 1 || fields.size() > kMaxAnswers + 1) continue; // reported
        const size_t answers = fields.size() - 1;
        const float usedW = float(answers) * answerW + float(answers - 1) * answerGap;

        DocNode& row = s.board.child("Row" + std::to_string(q + 1))
                           .at(0, totalH / 2 - rowH / 2 - float(q) * (rowH + rowGap))
                           .sized(boardW, rowH);
        Ui::image(row, withAlpha(kWhite, 0.7f), s.ui.rounded(int(boardW), int(rowH), 36), false);
        Ui::text(row.child("Sentence").at(-boardW / 2 + 30 + questionW / 2, 0).sized(questionW, rowH - 16),
                 fields[0], 40, kInk, MiddleLeft, true);

        // The question object holds only its answers, side by side.
        DocNode& choices =
            row.child("Answers").at(boardW / 2 - 20 - answersW / 2, 0).sized(answersW, answerH);
        choices.add("MChoiceTextPanel");
        Json answerIds = Json::array();
        for (size_t a = 0; a < answers; ++a) {
            DocNode& tile = choices.child("Answer" + std::to_string(a + 1))
                                .at(answersW / 2 - usedW + answerW / 2 + float(a) * (answerW + answerGap), 0)
                                .sized(answerW, answerH);
            Ui::image(tile, kWhite, normal);
            Ui::text(tile.child("Label").stretch(16, answerH * 0.8f, 0, 0), fields[a + 1], most > 3 ? 32 : 36,
                     kInk, MiddleCenter, true);
            tile.add("AnswerMChoiceText", Json{{"IsTrue", a == 0}, {"clickSound", "sounds/fx_click.wav"}});
            answerIds.push_back(tile.id);
        }
        choices.add("MChoiceTextPanelDimensions", Json{{"width", answerW}, {"answers", answerIds}});
        questions.push_back(choices.id);
    }
    s.board.add("MChoiceText", Json{{"ActivityObjects", questions},
                                    {"normalSprite", normal},
                                    {"selectedSprite", chosen},
                                    {"correctSprite", right},
                                    {"falseSprite", wrong},
                                    {"normalTextColor", colourJson(kInk)},
                                    {"selectedTextColor", colourJson(shadeOf(l.colour, 0.35f))},
                                    {"correctTextColor", colourJson(shadeOf(kRight, 0.2f))},
                                    {"falseTextColor", colourJson(kMuted)}});
}

} // namespace

ActivityKind mchoiceActivity() {
    ActivityKind kind;
    kind.name = "mchoice";
    kind.componentTypes = {"MChoice", "Answer", "McPanel"};
    kind.check = checkPictures;
    kind.build = buildPictures;
    return kind;
}

ActivityKind mchoiceTextActivity() {
    ActivityKind kind;
    kind.name = "mchoice-text";
    kind.componentTypes = {"MChoiceText", "AnswerMChoiceText", "MChoiceTextPanel",
                           "MChoiceTextPanelDimensions"};
    kind.check = checkTexts;
    kind.build = buildTexts;
    return kind;
}

} // namespace bookpack
