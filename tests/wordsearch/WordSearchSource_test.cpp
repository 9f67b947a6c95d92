// The packer's word-search kind: what its check accepts and reports in a lesson file's block.

#include <gtest/gtest.h>

#include "tests/bookpack/SourceBlock.h"

namespace {

using bookpack::ActivitySource;

bookpack::Lesson schoolLesson() {
    bookpack::Lesson l;
    l.id = "L1";
    for (const char* w : {"pencil", "ruler", "book", "desk", "school bag"})
        l.words.push_back({w, "λέξη", "", 0});
    return l;
}

/// A block: rows and words as the lesson file writes them, one line each from line 10 on.
ActivitySource block(std::vector<std::vector<std::string>> items) {
    return test::sourceBlock("wordsearch", std::move(items));
}

using Report = test::SourceReport;

std::vector<Report> check(const ActivitySource& a, int* total = nullptr) {
    return test::checkSource(schoolLesson(), a, total);
}

TEST(WordSearchSource, WordsAlongRowsAndColumnsEitherWayAreAcceptedAndEachScoresOne) {
    int total = 0;
    auto reports = check(block({{"row", "PENCIL"},
                                {"row", "KRELUR"},
                                {"row", "S....K"},
                                {"row", "E....O"},
                                {"row", "D....O"},
                                {"row", "K....B"},
                                {"word", "pencil"},
                                {"word", "ruler"}, // right to left
                                {"word", "book"},  // bottom to top
                                {"word", "desk"},  // bottom to top in the first column
                                {"word", "pen", "στυλό"}}),
                         &total);
    for (auto& r : reports)
        ADD_FAILURE() << r.line << ": " << r.message;
    EXPECT_EQ(total, 5);
}

TEST(WordSearchSource, MistakesAreReportedAtTheirLines) {
    struct Case {
        std::vector<std::string> item;
        int line; // where the report must point
        const char* says;
    } cases[] = {
        {{"word", "scissors"}, 13, "not a word of this lesson"},
        {{"word", "school bag"}, 13, "no spaces"},
        {{"word", "desk"}, 13, "is not in the rows"}, // its letters are there, but not in a line
        {{"row", "pEN"}, 13, "capital letters"},
        {{"row", "PENCILS"}, 13, "every row has 6 letters"},
        {{"grid", "PENCIL"}, 13, "an item is"},
    };
    for (const Case& c : cases) {
        auto reports = check(
            block({{"row", "PENCIL"}, {"row", "DE...."}, {"row", "..S.K."}, c.item, {"word", "pencil"}}));
        bool found = false;
        for (auto& r : reports)
            found = found || (r.line == c.line && r.message.find(c.says) != std::string::npos);
        EXPECT_TRUE(found) << c.says;
    }
    auto reports = check(block({{"row", "PENCIL"}, {"word", "pencil"}}));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].line, 9);
    EXPECT_NE(reports[0].message.find("rows"), std::string::npos) << reports[0].message;
}

} // namespace
