// The packer's authoring options of multiple choice: questions taken from a text file ("&" between
// questions, "#" between a question and its answers) with the counts checked, and the three-answer
// layout of the picture questions.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.h"
#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Scenes.h"
#include "tools/bookpack/UiKit.h"

namespace {

using bookpack::ActivitySource;
using bookpack::Json;

// Runs the packer's check and build on one multiple-choice block put together in memory. Texts
// owns a temporary folder with the questions file, a lesson of three words and the block itself;
// check() gathers the reports as pairs of line and message, and build() turns the same block into
// scene JSON. textsOf and findNode then read that JSON. Since both steps share one source, a test
// can change it between calls and check again, as the layout test does.
struct Texts {
    test::TempDir dir;
    bookpack::Lesson lesson;
    ActivitySource source;

    /// A mchoice-text block at line 10 whose options are on lines 11, 12, 13, reading `text` from a file.
    Texts(const std::string& text, std::vector<std::pair<std::string, std::string>> options) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before check() reads it. Binary mode keeps the "\r\n" of a test text as written.
        std::ofstream(dir / "questions.txt", std::ios::binary) << text;
        // The block names its file as plain "questions.txt"; the lesson's path is what ties that
        // name to the temporary folder.
        lesson.file = (dir / "L2.txt").string();
        for (const char* w : {"cat", "dog", "horse"})
            lesson.words.push_back({w, "", "", 1});
        source.kind = "mchoice-text";
        source.line = 10;
        int line = 11;
        for (auto& o : options) {
            source.options.push_back(o);
            source.optionLines.push_back(line++);
        }
        if (source.option("texts").empty()) source.items.push_back({{"Q", "a", "b"}, 20});
    }
    std::vector<std::pair<int, std::string>> check(int* total = nullptr) {
        std::vector<std::pair<int, std::string>> reports;
        // The return value is the number of points; the mistakes arrive only through the callback,
        // in the order they are found.
        int t =
            bookpack::findActivityKind(source.kind)->check(lesson, source, [&](int l, const std::string& m) {
                reports.emplace_back(l, m);
            });
        if (total) *total = t;
        return reports;
    }
    // Doesn't run check() first: the tests that build call it themselves and expect no reports
    // before they look at the scene.
    Json build() {
        bookpack::Book book;
        bookpack::BundlePlan plan;
        bookpack::Ui ui(plan);
        bookpack::SceneDoc doc("Act1");
        bookpack::DocNode& canvas = bookpack::Ui::canvas(doc, "Canvas", 0);
        bookpack::DocNode& board = canvas.child("Board");
        bookpack::ActivityScene scene{book, lesson, source, "Act1", plan, ui, doc, canvas, board};
        bookpack::findActivityKind(source.kind)->build(scene);
        return doc.toJson();
    }
};

/// Every text of a node tree, in document order.
void textsOf(const Json& node, std::vector<std::string>& out) {
    // A missing list reads as an empty one, so leaf nodes end the recursion. A node's own texts
    // come before those of its children.
    for (auto& c : node.value("components", Json::array()))
        if (c.value("type", "") == "Text") out.push_back(c["fields"].value("text", ""));
    for (auto& ch : node.value("children", Json::array()))
        textsOf(ch, out);
}

// Depth first, so the first match in document order wins. The pointer leads into the caller's tree
// and holds only while that tree lives unchanged; nullptr means no such name.
const Json* findNode(const Json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (!node.contains("children")) return nullptr;
    for (auto& ch : node["children"]) // by reference: the pointer outlives the loop
        if (const Json* n = findNode(ch, name)) return n;
    return nullptr;
}

// The "\r\n" on both sides of "&" belongs to neither question. The "\n" inside the first question
// stays, while the answer "fi\nsh" is joined to "fish".
TEST(MChoiceAuthoring, QuestionsFromATextFileKeepTheirLineBreaksAndTheAnswersLoseThem) {
    Texts t("The ___ says\nmoo.#cow#duck\r\n&\r\nA ___ can swim.#fi\nsh#horse",
            {{"texts", "questions.txt"}, {"questions", "2"}});
    int total = 0;
    EXPECT_TRUE(t.check(&total).empty());
    EXPECT_EQ(total, 2);
    std::vector<std::string> texts;
    Json doc = t.build();
    for (auto& root : doc["roots"])
        textsOf(root, texts);
    ASSERT_FALSE(texts.empty()) << doc.dump().substr(0, 600);
    EXPECT_EQ(texts, (std::vector<std::string>{"The ___ says\nmoo.", "cow", "duck", "A ___ can swim.", "fish",
                                               "horse"}));
}

TEST(MChoiceAuthoring, CountsThatDifferAreReportedAtTheOptionWithTheFileAndItsLine) {
    // text is what questions.txt holds, line is the option line the report must carry, and
    // expected is only a part of the message.
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> options;
        int line;
        std::string expected;
    };
    const std::vector<std::pair<std::string, std::string>> two = {{"texts", "questions.txt"},
                                                                  {"questions", "2"}};
    const Case cases[] = {
        {"Q1#a#b&Q2#a#b&Q3#a#b", two, 11,
         "questions.txt: Incorrect number of Activity Objects, 2. They should be 3."},
        {"Q1#a#b&\n\nQ2#a#b#c", two, 11, "questions.txt:3: Incorrect number of children, 3, or texts, 4."},
        {"Q1#a#b#c&Q2#a#b",
         {{"texts", "questions.txt"}, {"questions", "2"}, {"answers", "3"}},
         11,
         "questions.txt:1: Incorrect number of children, 4, or texts, 3."},
        {"Q1#a#a&Q2#a#b", two, 11, "the answer \"a\" is given twice"},
        {"Q1#a#b", {{"texts", "missing.txt"}, {"questions", "1"}}, 11, "cannot read the texts file"},
        {"Q1#a#b", {{"texts", "questions.txt"}}, 11, "\"questions = N\" gives the number of questions"},
        {"Q1#a#b",
         {{"texts", "questions.txt"}, {"questions", "1"}, {"answers", "4"}},
         13,
         "answers is 2 or 3"},
        {"", {{"questions", "2"}}, 11, "questions goes with texts = FILE"},
    };
    for (const Case& c : cases) {
        Texts t(c.text, c.options);
        auto reports = t.check();
        // Exactly one report per case: a mistake must not set off others. The assertion also
        // guards reports[0] below.
        ASSERT_EQ(reports.size(), 1u) << c.expected << (reports.empty() ? "" : ", got: " + reports[0].second);
        EXPECT_NE(reports[0].second.find(c.expected), std::string::npos) << reports[0].second;
        EXPECT_EQ(reports[0].first, c.line) << c.expected;
    }
}

TEST(MChoiceAuthoring, TheThreeAnswerLayoutPutsThreeWordsInARowAndWantsThreeAQuestion) {
    Texts t("", {{"layout", "three"}});
    // The constructor made a text block with a text question; both are replaced to get a picture
    // block of three lesson words.
    t.source.kind = "mchoice";
    t.source.items.clear();
    t.source.items.push_back({{"cat", "dog", "horse"}, 20});
    EXPECT_TRUE(t.check().empty());
    Json doc = t.build();
    const Json* page = nullptr;
    // Taken by reference, because page points into doc and is read until the end of the layout
    // checks.
    for (auto& root : doc["roots"])
        if (!page) page = findNode(root, "Question1");
    ASSERT_TRUE(page);
    const char* names[] = {"Answer", "Answer (1)", "Answer (2)"};
    // The centre answer is at 0 and its neighbours 374.5 to each side; at a width of 353 that
    // leaves a gap of 21.5 between tiles.
    const float xs[] = {-374.5f, 0, 374.5f};
    for (int i = 0; i < 3; ++i) {
        const Json* a = findNode(*page, names[i]);
        ASSERT_TRUE(a) << names[i];
        EXPECT_FLOAT_EQ((*a)["position"][0].get<float>(), xs[i]) << names[i];
        EXPECT_FLOAT_EQ((*a)["size"][0].get<float>(), 353) << names[i];
        EXPECT_FLOAT_EQ((*a)["size"][1].get<float>(), 108) << names[i];
    }

    t.source.items.push_back({{"dog", "cat"}, 21});
    t.source.options[0].second = "row";
    auto reports = t.check();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 11);
    EXPECT_NE(reports[0].second.find("layout is column or three"), std::string::npos);
    t.source.options[0].second = "three";
    reports = t.check();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 21);
    EXPECT_NE(reports[0].second.find("takes 3 words a question, not 2"), std::string::npos);
}

} // namespace
