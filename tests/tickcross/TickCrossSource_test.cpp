// The packer's tick-or-cross kind: what its check accepts and reports in a lesson file's block.

#include <gtest/gtest.h>

#include "tests/bookpack/SourceBlock.h"

namespace {

using bookpack::ActivitySource;

ActivitySource block(std::vector<std::vector<std::string>> items) {
    return test::sourceBlock("tickcross", std::move(items));
}

using Report = test::SourceReport;

// Runs the check on a single block with an empty lesson around it. The kind must be registered and
// must leave checkStrip unset. Pass total only when the score matters.
std::vector<Report> check(const ActivitySource& a, int* total = nullptr) {
    const bookpack::ActivityKind* kind = bookpack::findActivityKind("tickcross");
    EXPECT_TRUE(kind && !kind->checkStrip) << "the board has its own check and restart";
    return test::checkSource(bookpack::Lesson{}, a, total);
}

TEST(TickCrossSource, EachQuestionScoresOne) {
    int total = 0;
    auto reports = check(block({{"question", "Cats"},
                                {"true", "A cat has four legs."},
                                {"false", "A cat has wings."},
                                {"question", "Fish"},
                                {"false", "A fish can walk."},
                                {"true", "A fish can swim."},
                                {"false", "A fish can sing."}}),
                         &total);
    for (auto& r : reports)
        ADD_FAILURE() << r.line << ": " << r.message;
    // Seven items hold two questions and five sentences, so the total counts questions, not
    // sentences.
    EXPECT_EQ(total, 2);
}

TEST(TickCrossSource, MistakesAreReportedAtTheirLines) {
    struct Case {
        std::vector<std::vector<std::string>> items;
        int line;
        const char* says;
    } cases[] = {
        {{{"question", "Q"}, {"true", "a"}, {"true", "b"}}, 10, "exactly one true sentence, not 2"},
        {{{"question", "Q"}, {"false", "a"}, {"false", "b"}}, 10, "exactly one true sentence, not 0"},
        {{{"question", "Q"}, {"true", "a"}}, 10, "2 to 4 sentences, not 1"},
        {{{"true", "a"}, {"question", "Q"}, {"true", "a"}, {"false", "b"}}, 10, "comes after its"},
        {{{"question", "Q"}, {"maybe", "a"}, {"true", "a"}, {"false", "b"}}, 11, "an item is"},
        {{{"question", "Q"}, {"true", ""}, {"true", "a"}, {"false", "b"}}, 11, "\"true | text\""},
        {{}, 9, "1 to 4 questions, not 0"},
        {{{"question", "Q1"},
          {"true", "a"},
          {"false", "b"},
          {"false", "c"},
          {"question", "Q2"},
          {"true", "a"},
          {"false", "b"},
          {"question", "Q3"},
          {"true", "a"},
          {"false", "b"},
          {"false", "c"}},
         10,
         "room for 5 sentences; they have 6"},
    };
    for (const Case& c : cases) {
        auto reports = check(block(c.items));
        bool found = false;
        // Line and text must match in the same report. Other reports for the block are ignored, so
        // a case may trigger more than one.
        for (auto& r : reports)
            found = found || (r.line == c.line && r.message.find(c.says) != std::string::npos);
        EXPECT_TRUE(found) << c.says;
    }
}

} // namespace
