// The packer's unscramble kinds: every mistake of a lesson file's block is reported at its line, and a good
// block becomes the engine's data (tokens with their spaces, the ending last, the sentences that keep
// their capital letter).

#include <gtest/gtest.h>

#include <utility>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Scenes.h"
#include "tools/bookpack/UiKit.h"

namespace {

using bookpack::ActivitySource;
using bookpack::Json;

// Gives each part of the block its own line: the block itself is at 10, every option at 11 and the
// items at 20, 21 and so on. The line a report carries therefore tells which part the packer
// blamed.
ActivitySource block(const char* kind, std::vector<std::vector<std::string>> items,
                     std::vector<std::pair<std::string, std::string>> options = {}) {
    ActivitySource source;
    source.kind = kind;
    source.line = 10;
    int line = 20;
    for (auto& o : options) {
        source.options.push_back(o);
        source.optionLines.push_back(11);
    }
    for (auto& fields : items)
        source.items.push_back({fields, line++});
    return source;
}

// Runs the kind's own check and collects its reports in the order they come. An unknown kind fails
// the expectation and returns an empty list instead of calling through null. The score is handed
// out only when the caller passes total.
std::vector<std::pair<int, std::string>> check(const ActivitySource& source, int* total = nullptr) {
    bookpack::Lesson lesson;
    std::vector<std::pair<int, std::string>> reports;
    const bookpack::ActivityKind* kind = bookpack::findActivityKind(source.kind);
    EXPECT_TRUE(kind) << source.kind;
    if (!kind) return reports;
    int score = kind->check(lesson, source, [&](int l, const std::string& m) { reports.emplace_back(l, m); });
    if (total) *total = score;
    return reports;
}

TEST(UnscrambleSource, EachMistakeOfABlockIsReportedAtItsLine) {
    struct Case {
        ActivitySource source;
        int line;
        const char* expected;
    };
    // Each block holds one mistake only, so that a single report is expected. The line is 20 for a
    // sentence, 11 for an option and 10 when the block as a whole is at fault, as with no
    // sentences.
    const Case cases[] = {
        {block("unscramble", {{"The cat is black"}}), 20, "ends with . ! or ?"},
        {block("unscramble", {{"Hello!"}}), 20, "2 to 8 words, not 1"},
        {block("unscramble", {{"One two three four five six seven eight nine."}}), 20, "2 to 8 words, not 9"},
        {block("unscramble-click", {{"Go go go!"}}), 20, "every word of the sentence is the same"},
        {block("unscramble", {{"Good night", "", "!"}}), 20, "a tile is empty"},
        {block("unscramble", {{"Good night", "Anna", ""}}), 20, "the ending (the last tile) is empty"},
        {block("unscramble", {{"A|b c."}}), 20, "cannot hold \"|\""},
        {block("unscramble", {{"Extraordinarily wonderful magnificent incomprehensible "
                               "uncharacteristically fantastic."}}),
         20, "too long for one row"},
        {block("unscramble", {{"I am ten."}}, {{"colour", "red"}}), 11, "unknown option \"colour\""},
        {block("unscramble", {{"I am ten."}}, {{"keep case", "2"}}), 11,
         "sentence numbers 1 to 1, not \"2\""},
        {block("unscramble", {}), 10, "1 to 8 sentences, not 0"},
    };
    for (const Case& c : cases) {
        auto reports = check(c.source);
        // Stops the test here when the count is wrong, since the next lines index reports[0]. It
        // also catches one mistake being reported twice.
        ASSERT_EQ(reports.size(), 1u) << c.expected;
        EXPECT_EQ(reports[0].first, c.line) << reports[0].second;
        EXPECT_NE(reports[0].second.find(c.expected), std::string::npos) << reports[0].second;
    }
}

TEST(UnscrambleSource, AGoodBlockScoresOneASentenceAndBuildsTheEnginesData) {
    ActivitySource source = block(
        "unscramble-click",
        {{"The cat is black."}, {"I'm fine, thank you!"}, {"Good night", "Anna", "!"}, {"Anna likes cats."}},
        {{"keep case", "4"}});
    int total = 0;
    EXPECT_TRUE(check(source, &total).empty());
    EXPECT_EQ(total, 4);

    bookpack::Book book;
    bookpack::Lesson lesson;
    lesson.colour = rt::Color::bytes(200, 80, 60);
    bookpack::BundlePlan plan;
    bookpack::Ui ui(plan);
    bookpack::SceneDoc doc("Act1");
    bookpack::DocNode& canvas = doc.root("Canvas");
    bookpack::DocNode& board = canvas.child("Board");
    bookpack::ActivityScene scene{book, lesson, source, "Act1", plan, ui, doc, canvas, board};
    bookpack::findActivityKind("unscramble-click")->build(scene);
    // The data component sits on a child of the board and the engine on the board itself, so they
    // are looked up in two loops. The pointer refers into the document's nodes, so doc must
    // outlive it.
    const Json* data = nullptr;
    std::string engine;
    for (auto& child : board.children())
        for (auto& c : child->components())
            if (c.type == "UnscrambleData") data = &c.fields;
    for (auto& c : board.components())
        engine = c.type;
    ASSERT_TRUE(data);
    EXPECT_EQ(engine, "UnscrambleClick");
    // A sentence given as one field is cut at its spaces and each space stays with the word before
    // it. One given as several fields keeps them as tiles, so "Good night" is a single word and
    // gains a space before "Anna" but "Anna" gains none before the ending.
    EXPECT_EQ((*data)["listOfSentences"], Json({"The |cat |is |black|.", "I'm |fine, |thank |you|!",
                                                "Good night |Anna|!", "Anna |likes |cats|."}));
    // The option counts sentences from 1 and the data from 0, so "keep case" 4 becomes index 3.
    EXPECT_EQ((*data)["nonCapitalized"], Json({1, 3})); // "I'm" always, the fourth as listed
}

} // namespace
