// Multiple choice, in two kinds:
//
//   activity: mchoice | Which word is it? | Ποια λέξη είναι;
//   item: cat | dog | fish        one question a page: the picture of the first word (a word of the
//                                 lesson, the right answer) and the words to choose from (2 to 4)
//
//   option: layout = three        (mchoice) three words a question, in a row under the picture
//
//   activity: mchoice-text | Choose the right word | Διάλεξε τη σωστή λέξη
//   item: The ___ says moo. | cow | duck | cat
//                                 every question on screen at once: the question, then its right answer,
//                                 then the wrong ones (2 to 4 answers in all)
//
//   option: texts = L3-questions.txt   (mchoice-text) the questions from a text file beside the lesson
//   option: questions = 3              file instead of items: questions split at "&", each split at "#"
//   option: answers = 2                into the question and its answers (2, the default, or 3), the
//                                      right answer first. Line breaks in a question are kept.
//
// The answers are laid out in the order given; the engines shuffle their places when the activity opens.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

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

void reportUnknownOptions(const ActivitySource& a, const ActivityReport& report,
                          std::initializer_list<const char*> known = {}) {
    for (auto& [key, value] : a.options)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
            report(a.optionLine(key), "unknown option \"" + key + "\"");
}

// ---- questions from a text file ----

std::vector<std::string> splitAt(const std::string& s, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = s.find(separator, start)) != std::string::npos; start = at + 1)
        out.push_back(s.substr(start, at - start));
    out.push_back(s.substr(start));
    return out;
}

std::string trimmed(const std::string& s) {
    const char* space = " \t\r\n";
    size_t b = s.find_first_not_of(space), e = s.find_last_not_of(space);
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

int countOf(const std::string& value) {
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9' || n > 100) return -1;
        n = n * 10 + (c - '0');
    }
    return value.empty() ? -1 : n;
}

/// The questions of a block: its items, or those of its text file. The file's parts (split at "&")
/// must be as many as the block's questions, and each part (split at "#") one text more than its
/// answers; a question keeps its line breaks, an answer loses them.
std::vector<ActivitySource::Item> textQuestions(const Lesson& l, const ActivitySource& a,
                                                const ActivityReport* report) {
    const std::string file = a.option("texts");
    if (file.empty()) return a.items;
    auto fail = [&](int line, const std::string& message) {
        if (report) (*report)(line, message);
    };
    const int questions = countOf(a.option("questions")), answers = countOf(a.option("answers", "2"));
    if (questions < 1) {
        fail(a.option("questions").empty() ? a.optionLine("texts") : a.optionLine("questions"),
             "with texts = FILE, \"questions = N\" gives the number of questions");
        return {};
    }
    if (answers != 2 && answers != 3) {
        fail(a.optionLine("answers"), "answers is 2 or 3, not \"" + a.option("answers") + "\"");
        return {};
    }
    if (!a.items.empty()) fail(a.items.front().line, "the questions come from " + file + ": no items");
    const std::filesystem::path path = std::filesystem::path(l.file).parent_path() / file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        fail(a.optionLine("texts"), "cannot read the texts file \"" + file + "\"");
        return {};
    }
    const std::vector<std::string> parts = splitAt(text.str(), '&');
    if (int(parts.size()) != questions) {
        fail(a.optionLine("texts"), file + ": Incorrect number of Activity Objects, " +
                                        std::to_string(questions) + ". They should be " +
                                        std::to_string(parts.size()) + ".");
        return {};
    }
    std::vector<ActivitySource::Item> out;
    int fileLine = 1; // where the part starts in the file, for the messages
    for (const std::string& part : parts) {
        std::vector<std::string> texts = splitAt(part, '#');
        const int children = answers + 1;
        const size_t lead = std::min(part.size(), part.find_first_not_of(" \t\r\n"));
        const int startLine = fileLine + int(std::count(part.begin(), part.begin() + long(lead), '\n'));
        fileLine += int(std::count(part.begin(), part.end(), '\n'));
        if (int(texts.size()) != children) {
            fail(a.optionLine("texts"), file + ":" + std::to_string(startLine) +
                                            ": Incorrect number of children, " + std::to_string(children) +
                                            ", or texts, " + std::to_string(texts.size()) + ".");
            continue;
        }
        ActivitySource::Item item;
        item.line = a.optionLine("texts");
        std::string question = trimmed(texts[0]);
        question.erase(std::remove(question.begin(), question.end(), '\r'), question.end());
        item.fields.push_back(question);
        for (size_t i = 1; i < texts.size(); ++i) {
            std::string answer = texts[i];
            std::erase_if(answer, [](char c) { return c == '\n' || c == '\r'; });
            item.fields.push_back(trimmed(answer));
        }
        out.push_back(std::move(item));
    }
    return out;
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
    reportUnknownOptions(a, report, {"layout"});
    const std::string layout = a.option("layout", "column");
    if (layout != "column" && layout != "three")
        report(a.optionLine("layout"), "layout is column or three, not \"" + layout + "\"");
    std::vector<std::string> pictured;
    for (auto& item : a.items) {
        const size_t n = item.fields.size();
        if (layout == "three" && n != 3) {
            report(item.line, "the three-answer layout takes 3 words a question, not " + std::to_string(n));
            continue;
        }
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

int checkTexts(const Lesson& l, const ActivitySource& a, const ActivityReport& report) {
    reportUnknownOptions(a, report, {"texts", "questions", "answers"});
    if (a.option("texts").empty())
        for (const char* key : {"questions", "answers"})
            if (!a.option(key).empty())
                report(a.optionLine(key), std::string(key) + " goes with texts = FILE");
    const std::vector<ActivitySource::Item> items = textQuestions(l, a, &report);
    if (!a.option("texts").empty() && items.empty()) return std::max(1, countOf(a.option("questions")));
    for (auto& item : items) {
        const size_t n = item.fields.size();
        if (n < kMinAnswers + 1 || n > kMaxAnswers + 1) {
            report(item.line, "a question is \"question | right answer | wrong answer\" with 2 to 4 answers");
            continue;
        }
        if (item.fields[0].empty()) report(item.line, "the question is empty");
        checkAnswers(item, 1, report);
    }
    if (a.option("texts").empty())
        checkCount(a, kMaxTextRows, "text choice", report);
    else if (items.size() > kMaxTextRows)
        report(a.optionLine("texts"), "a text choice activity has 1 to " + std::to_string(kMaxTextRows) +
                                          " questions, not " + std::to_string(items.size()));
    return int(items.size());
}

// ---- picture questions, one a page ----

/// The three-answer layout: the children named "Answer", "Answer (1)" and "Answer (2)" side by side at
/// one size, their heights kept; a missing one is skipped.
void setThreeAnswers(DocNode& page) {
    const char* names[] = {"Answer", "Answer (1)", "Answer (2)"};
    const float xs[] = {-374.5f, 0, 374.5f};
    for (auto& child : page.children())
        for (int i = 0; i < 3; ++i)
            if (child->name == names[i]) {
                child->size = {353, 108};
                child->position.x = xs[i];
            }
}

void buildPictures(ActivityScene& s) {
    const Lesson& l = s.lesson;
    const float pageW = 1800, pageH = 700, cardSide = 560, tileW = 760, tileH = 120, gap = 28;
    std::string card = s.ui.rounded(int(cardSide), int(cardSide), 40);
    std::string tileSprite = s.ui.rounded(int(tileW), int(tileH), 34);
    // The chosen tile in the pager's blue, never the lesson's colour: a green lesson must not look judged.
    const Color clearTile = tintOf(l.colour, 0.8f), chosenTile = kPager;
    s.plan.effects.push_back("fx_click");

    const bool three = s.source.option("layout", "column") == "three";
    const std::string threeSprite = three ? s.ui.rounded(353, 108, 30) : std::string();
    Json pages = Json::array();
    for (size_t q = 0; q < s.source.items.size(); ++q) {
        const auto& fields = s.source.items[q].fields;
        if (three && fields.size() != 3) continue; // the check reported it
        int word = l.wordIndex(fields[0]);
        if (word < 0) continue; // the check reported it
        std::string key = l.wordKey(size_t(word));
        s.plan.wordPictures.push_back(key);

        // The pager puts every page at the board's centre and shows one at a time.
        DocNode& page = s.board.child("Question" + std::to_string(q + 1)).sized(pageW, pageH);
        page.add("McPanel");
        const float side = three ? 420 : cardSide;
        DocNode& question = page.child("Question").at(three ? 0 : -420, three ? 120 : 0).sized(side, side);
        Ui::image(question, kWhite, three ? s.ui.rounded(int(side), int(side), 40) : card, false);
        Ui::image(question.child("Picture").sized(side - 60, side - 60), kWhite, "pictures/" + key + ".png",
                  false);

        if (three) { // the picture above, its three words in a row below
            for (size_t a = 0; a < 3; ++a) {
                DocNode& tile =
                    page.child(a == 0 ? "Answer" : "Answer (" + std::to_string(a) + ")").at(0, -250);
                Ui::image(tile, clearTile, threeSprite);
                Ui::text(tile.child("Label").stretch(16, 16, 0, 0), fields[a], 40, kInk, MiddleCenter, true,
                         false);
                tile.add("Answer", Json{{"IsTrue", a == 0},
                                        {"selectedColor", colourJson(chosenTile)},
                                        {"selectedTextColor", colourJson(kWhite)},
                                        {"clearSelectedColor", colourJson(clearTile)},
                                        {"clearSelectedTextColor", colourJson(kInk)},
                                        {"clickSound", "sounds/fx_click.wav"}});
            }
            setThreeAnswers(page);
            pages.push_back(page.id);
            continue;
        }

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
    const std::vector<ActivitySource::Item> items = textQuestions(l, s.source, nullptr);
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
