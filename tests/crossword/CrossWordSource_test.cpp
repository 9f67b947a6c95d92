// The packer's crossword kind: what its check accepts and reports in a lesson file's block.

#include <gtest/gtest.h>

#include "tests/bookpack/SourceBlock.h"

namespace {

using bookpack::ActivitySource;

bookpack::Lesson schoolLesson() {
    bookpack::Lesson l;
    l.id = "L1";
    // The entry with a space is a real lesson word, so the case that uses it can fail only for its
    // space and not for being unknown.
    for (const char* w : {"pencil", "book", "cat", "school bag"})
        l.words.push_back({w, "λέξη", "", 0});
    return l;
}

/// A block from line 10 on, one item a line.
ActivitySource block(std::vector<std::vector<std::string>> items) {
    return test::sourceBlock("crossword", std::move(items));
}

using Report = test::SourceReport;

// The total is optional, for tests that look only at the reports.
std::vector<Report> check(const ActivitySource& a, int* total = nullptr) {
    return test::checkSource(schoolLesson(), a, total);
}

TEST(CrossWordSource, WordsAcrossAndDownEachScoreOneAndGreekClueComesFromTheLesson) {
    int total = 0;
    // CAT runs down from the C of PENCIL in column 4, and ΓΗ down column 6. Row width is counted
    // in letters: the fourth row has 6 letters but 7 bytes in UTF-8. The word γη is not in the
    // lesson and is accepted with its own clue, while pencil and book give none and rely on the
    // lesson.
    auto reports = check(block({{"row", "PENCIL"},
                                {"row", "...A.."},
                                {"row", "...T.."},
                                {"row", ".....Γ"},
                                {"row", "BOOK.Η"},
                                {"across", "1", "pencil"},
                                {"down", "2", "cat", "It says miaow."},
                                {"across", "3", "book"},
                                {"down", "4", "γη", "The ground under our feet"}}),
                         &total);
    // Prints each unexpected report with its line, which says more than a failed count would.
    for (auto& r : reports)
        ADD_FAILURE() << r.line << ": " << r.message;
    EXPECT_EQ(total, 4);
}

TEST(CrossWordSource, MistakesAreReportedAtTheirLines) {
    struct Case {
        std::vector<std::string> item;
        int line;
        const char* says;
    } cases[] = {
        {{"across", "3", "desk", "A table at school"}, 14, "does not lie across"},
        {{"down", "3", "pencil"}, 14, "does not lie down"},
        {{"across", "3", "ruler"}, 14, "not a word of this lesson"},
        {{"across", "x", "book"}, 14, "number is 1, 2, 3"},
        {{"across", "1", "book"}, 14, "given twice"},
        {{"across", "4", "book"}, 14, "without gaps"},
        {{"across", "3", "school bag"}, 14, "no spaces"},
        {{"row", "pencil"}, 14, "capital letters"},
        {{"row", "PENCILS"}, 14, "every row has 6 squares"},
        {{"diagonal", "3", "book"}, 14, "an item is"},
    };
    for (const Case& c : cases) {
        auto reports = check(block({{"row", "PENCIL"},
                                    {"row", "...A.."},
                                    {"row", "...T.."},
                                    {"across", "1", "pencil"},
                                    c.item,
                                    {"down", "2", "cat"}}));
        bool found = false;
        // Other reports may come along: BOOK reusing number 1 is also absent from this grid. Only
        // the expected text at the expected line counts.
        for (auto& r : reports)
            found = found || (r.line == c.line && r.message.find(c.says) != std::string::npos);
        EXPECT_TRUE(found) << c.says;
    }
}

TEST(CrossWordSource, EveryLetterBelongsToOneWordAndAWordLiesInOnePlaceAsAWhole) {
    auto reports = check(block({{"row", "PENCIL"},
                                {"row", "...A.."},
                                {"row", "...TB."},
                                {"across", "1", "pencil"},
                                {"down", "2", "cat"}}));
    bool leftOver = false;
    for (auto& r : reports)
        leftOver = leftOver || (r.line == 12 &&
                                r.message.find("the B in square 5 belongs to no word") != std::string::npos);
    EXPECT_TRUE(leftOver);

    reports = check(
        block({{"row", "CAT.CAT"}, {"row", "......."}, {"across", "1", "cat"}, {"across", "2", "cat"}}));
    bool twice = false;
    for (auto& r : reports)
        twice = twice || (r.line == 12 && r.message.find("in 2 places") != std::string::npos);
    EXPECT_TRUE(twice);
}

} // namespace
