// Tick or cross: questions of two to four sentences, one of them true. The learner marks each sentence with
// a tick or a cross; within a question the marks are linked, so one sentence is ticked and the others
// crossed. The board has its own check and restart buttons and score, at the bottom right.
//
//   activity: tickcross | True or false? | Σωστό ή λάθος;
//   item: question | Which is right?      starts a question; its prompt
//   item: true | A pencil is for writing.  the question's one true sentence
//   item: false | A ruler is for eating.   the others
//
// Up to four questions, shown in two columns.

#include <algorithm>
#include <cmath>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

constexpr size_t kMinQuestions = 1, kMaxQuestions = 4;
constexpr size_t kMinSentences = 2, kMaxSentences = 4;
constexpr size_t kColumnSentences = 5; // what fits under two prompts in the board's height

struct Question {
    std::string prompt;
    std::vector<std::pair<bool, std::string>> sentences; // true or false, text
    int line = 0;
};

std::vector<Question> read(const ActivitySource& a, const ActivityReport& report) {
    auto say = [&](int line, const std::string& m) {
        if (report) report(line, m);
    };
    std::vector<Question> out;
    for (auto& item : a.items) {
        const std::string kind = item.fields.empty() ? "" : item.fields[0];
        if (kind == "question") {
            if (item.fields.size() != 2 || item.fields[1].empty())
                say(item.line, "a question is \"question | prompt\"");
            out.push_back({item.fields.size() > 1 ? item.fields[1] : "", {}, item.line});
        } else if (kind == "true" || kind == "false") {
            if (item.fields.size() != 2 || item.fields[1].empty()) {
                say(item.line, "a sentence is \"true | text\" or \"false | text\"");
                continue;
            }
            if (out.empty()) {
                say(item.line, "a sentence comes after its \"question | prompt\"");
                continue;
            }
            out.back().sentences.push_back({kind == "true", item.fields[1]});
        } else {
            say(item.line, "an item is \"question | prompt\", \"true | text\" or \"false | text\"");
        }
    }
    return out;
}

int check(const Lesson&, const ActivitySource& a, const ActivityReport& report) {
    for (auto& [key, value] : a.options)
        report(a.optionLine(key), "unknown option \"" + key + "\"");
    std::vector<Question> qs = read(a, report);
    if (qs.size() < kMinQuestions || qs.size() > kMaxQuestions)
        report(a.line, "a tick-or-cross activity has " + std::to_string(kMinQuestions) + " to " +
                           std::to_string(kMaxQuestions) + " questions, not " + std::to_string(qs.size()));
    for (const Question& q : qs) {
        const size_t n = q.sentences.size();
        const auto trues =
            std::count_if(q.sentences.begin(), q.sentences.end(), [](auto& s) { return s.first; });
        if (n < kMinSentences || n > kMaxSentences)
            report(q.line, "a question has " + std::to_string(kMinSentences) + " to " +
                               std::to_string(kMaxSentences) + " sentences, not " + std::to_string(n));
        else if (trues != 1)
            report(q.line, "a question has exactly one true sentence, not " + std::to_string(trues));
    }
    // Two columns, the odd questions on the left: each has room for five sentences under its prompts.
    for (size_t column = 0; column < 2; ++column) {
        size_t sentences = 0;
        for (size_t q = column; q < qs.size(); q += 2)
            sentences += qs[q].sentences.size();
        if (sentences > kColumnSentences)
            report(qs[column].line, "questions " + std::to_string(column + 1) + " and " +
                                        std::to_string(column + 3) + " share a column with room for " +
                                        std::to_string(kColumnSentences) + " sentences; they have " +
                                        std::to_string(sentences));
    }
    return int(qs.size());
}

void build(ActivityScene& s) {
    const Lesson& l = s.lesson;
    const std::vector<Question> qs = read(s.source, {});
    const Color accent = shadeOf(l.colour, 0.35f);

    // Markers: a blank look before a choice, then a tick or a cross.
    const float markW = 70, markH = 70, rowH = 80, headH = 64, colW = 870;
    const std::string blank = s.ui.marked(int(markW), int(markH), 20, "?", kMuted, true, "tc_blank");
    const std::string tickLook = s.ui.marked(int(markW), int(markH), 20, "✓", kCheck, true, "tc_tick");
    const std::string crossLook = s.ui.marked(int(markW), int(markH), 20, "✗", kDelete, true, "tc_cross");
    const std::string rowFace = s.ui.rounded(int(colW), int(rowH - 8), 18);
    s.plan.effects.push_back("fx_click");
    s.plan.effects.push_back("fx_check");
    s.plan.effects.push_back("fx_restart");

    DocNode& main = s.board.child("Questions").stretch(0, 0, 0, 110);
    float columnY[2] = {0, 0};
    for (size_t qi = 0; qi < qs.size(); ++qi) {
        const Question& q = qs[qi];
        const int column = int(qi % 2);
        const float h = headH + float(q.sentences.size()) * rowH;
        DocNode& qn = main.child("Question" + std::to_string(qi + 1))
                          .anchored(column == 0 ? 0.0f : 1.0f, 1)
                          .at(0, -columnY[column])
                          .sized(colW, h);
        columnY[column] += h + 24;
        int64_t number = Ui::text(qn.child("Number").anchored(0, 1).sized(70, headH),
                                  std::to_string(qi + 1) + ".", 36, accent, MiddleLeft, true, false);
        Ui::text(qn.child("Prompt").anchored(0, 1).at(70, 0).sized(colW - 70, headH), q.prompt, 32, kInk,
                 MiddleLeft, true, true);
        Json sentenceIds = Json::array();
        for (size_t si = 0; si < q.sentences.size(); ++si) {
            const auto& [isTrue, text] = q.sentences[si];
            DocNode& row = qn.child("Sentence" + std::to_string(si + 1))
                               .anchored(0, 1)
                               .at(0, -headH - float(si) * rowH)
                               .sized(colW, rowH - 8);
            Ui::image(row, kWhite, rowFace, false);
            int64_t letter =
                Ui::text(row.child("Letter").anchored(0, 0.5f).at(16, 0).sized(50, rowH - 8),
                         std::string(1, char('a' + si)) + ")", 30, kMuted, MiddleLeft, true, false);
            int64_t sentence = Ui::text(
                row.child("Text").anchored(0, 0.5f).at(66, 0).sized(colW - 66 - markW - 40, rowH - 8), text,
                30, kInk, MiddleLeft, false, true);
            DocNode& marker = row.child("Marker").anchored(1, 0.5f).at(-16, 0).sized(markW, markH);
            int64_t markImg = Ui::image(marker, tintOf(l.colour, 0.88f), blank);
            // A frozen marker (chosen right at a check) keeps its look crisp: it is an answer, not a
            // control out of use.
            int64_t markBtn = Ui::button(marker, markImg);
            marker.fieldsOf(markBtn)["colors"]["disabledColor"] = colourJson(kWhite);
            // The options open to the marker's left, over the end of the sentence.
            auto option = [&](const std::string& name, const std::string& look, float x) {
                DocNode& o = marker.child(name).at(x, 0).sized(markW, markH);
                o.active = false;
                int64_t img = Ui::image(o, kWhite, look);
                return Ui::button(o, img);
            };
            int64_t tick = option("Tick", tickLook, -2 * (markW + 10));
            int64_t cross = option("Cross", crossLook, -(markW + 10));
            marker.add("DropDownScript", Json{{"tick", tick},
                                              {"cross", cross},
                                              {"UIClick", "sounds/fx_click.wav"},
                                              {"tickImage", tickLook},
                                              {"crossImage", crossLook},
                                              {"isCorrect", isTrue}});
            row.add("TickSentence",
                    Json{{"letter", letter}, {"sentence", sentence}, {"dropDown", marker.id}});
            sentenceIds.push_back(row.id);
        }
        qn.add("Question", Json{{"Number", number}, {"sentencesList", sentenceIds}});
        // The questions stand in two columns: the keyboard reads one question's markers, then the next's.
        qn.add("Focusable", Json{{"group", true}});
    }

    // Its own strip: check, restart and the score, where the shared strip sits on other boards.
    DocNode& strip = s.canvas.child("TickCrossPanel").anchored(1, 0).at(-40, 30).sized(700, 130);
    Ui::image(strip, withAlpha(kWhite, 0.96f), s.ui.rounded(700, 130, 40));
    Ui::horizontal(strip, 20);
    int64_t checkBtn = s.ui.labelledButton(strip.child("CheckButton"), 240, 100, kCheck, "✓ Check", 34);
    int64_t restartBtn =
        s.ui.labelledButton(strip.child("RestartButton"), 240, 100, kRestart, "↺ Restart", 34);
    int64_t score =
        Ui::text(strip.child("Score").sized(160, 100), "0 / 0", 40, kInk, MiddleCenter, true, false);

    int64_t script = main.add("MainScript", Json{{"checkBtn", checkBtn},
                                                 {"restartBtn", restartBtn},
                                                 {"scoreText", score},
                                                 {"initialDropDownSprite", blank},
                                                 {"checkSound", "sounds/fx_check.wav"},
                                                 {"restartSound", "sounds/fx_restart.wav"}});
    // A check the learner asks for plays its sound and counts as an attempt; the one replayed when the
    // board is reopened does neither.
    DocNode* checkNode = strip.children()[0].get();
    checkNode->fieldsOf(checkBtn)["onClick"] =
        Json{{"persistent", Json::array({Json{{"target", script},
                                              {"method", "ChangeCountAttemptValue"},
                                              {"argument", 1},
                                              {"boolValue", true}}})}};
}

} // namespace

ActivityKind tickcrossActivity() {
    ActivityKind kind;
    kind.name = "tickcross";
    kind.componentTypes = {"MainScript", "Question", "TickSentence", "DropDownScript"};
    kind.check = check;
    kind.build = build;
    kind.checkStrip = false;
    return kind;
}

} // namespace bookpack
