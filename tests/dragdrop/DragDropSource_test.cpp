// The packer's dragdrop and category kinds: what their checks accept, score and report at a line.

#include <gtest/gtest.h>

#include "tests/bookpack/SourceBlock.h"

namespace {

using bookpack::ActivitySource;

// Tea and coffee carry the same ☕, which the "both show" case below depends on. The other three
// words leave that field empty and share one translation, and the good blocks show that a shared
// translation is not reported.
bookpack::Lesson foodLesson() {
    bookpack::Lesson l;
    l.id = "L3";
    for (const char* w : {"apple", "bread", "milk"})
        l.words.push_back({w, "λέξη", "", 0});
    l.words.push_back({"tea", "τσάι", "☕", 0});
    l.words.push_back({"coffee", "καφές", "☕", 0});
    return l;
}

ActivitySource block(const std::string& kind, std::vector<std::vector<std::string>> items) {
    return test::sourceBlock(kind, std::move(items));
}

using Report = test::SourceReport;

// Judges a block against foodLesson. The score is written to total when a caller passes a pointer;
// the mistake cases leave it null.
std::vector<Report> check(const ActivitySource& a, int* total = nullptr) {
    return test::checkSource(foodLesson(), a, total);
}

// The line must match exactly but the message only by a fragment, so its wording may change around
// that fragment. Further reports beside the wanted one do not fail a case.
bool reported(const std::vector<Report>& reports, int line, const std::string& says) {
    for (auto& r : reports)
        if (r.line == line && r.message.find(says) != std::string::npos) return true;
    return false;
}

// Three slots give 3 in the first block. In the second the two jar rows add nothing and the items
// apple, bread and milk make the 3. The front() calls run only when an expectation fails, so never
// on an empty list.
TEST(DragDropSource, GoodBlocksScoreOneATargetOrOneAnItem) {
    int total = 0;
    auto reports = check(block("dragdrop", {{"apple"}, {"bread"}, {"I drink ___.", "milk"}}), &total);
    EXPECT_TRUE(reports.empty()) << reports.front().message;
    EXPECT_EQ(total, 3);
    reports = check(
        block("category", {{"jar", "Food", "Φαγητό"}, {"apple"}, {"bread"}, {"jar", "Drinks"}, {"milk"}}),
        &total);
    EXPECT_TRUE(reports.empty()) << reports.front().message;
    EXPECT_EQ(total, 3);
}

TEST(DragDropSource, MistakesAreReportedAtTheirLines) {
    struct Case {
        const char* kind;
        std::vector<std::vector<std::string>> items;
        int line;
        const char* says;
    } cases[] = {
        {"dragdrop", {{"apple"}, {"pizza"}}, 11, "not a word of this lesson"},
        {"dragdrop", {{"apple"}, {"A ___.", "apple"}}, 11, "listed twice"},
        {"dragdrop", {{"apple"}, {" ", "milk"}}, 11, "prompt above the slot is empty"},
        {"dragdrop", {{"apple"}, {"a", "b", "c"}}, 11, "an item is"},
        {"dragdrop", {{"apple"}, {"Say ___.", "supercalifragilistic"}}, 11, "too long"},
        {"dragdrop", {{"apple"}}, 9, "2 to 6 items"},
        {"dragdrop", {{"tea"}, {"coffee"}}, 11, "both show"},
        {"category",
         {{"apple"}, {"jar", "Food"}, {"bread"}, {"jar", "Drinks"}, {"milk"}},
         10,
         "comes after the jar"},
        {"category", {{"jar", "Food"}, {"bread"}, {"jar", "Drinks"}}, 12, "1 to 4 items, not 0"},
        {"category",
         {{"jar", "Food"}, {"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"jar", "Drinks"}, {"milk"}},
         10,
         "not 5"},
        {"category", {{"jar", "Food"}, {"milk"}, {"jar", "Drinks"}, {"milk"}}, 13, "listed twice"},
        {"category", {{"jar"}, {"milk"}, {"jar", "Drinks"}, {"tea"}}, 10, "a jar is"},
        {"category", {{"jar", "Food"}, {"bread"}}, 9, "2 to 3 jars, not 1"},
    };
    for (const Case& c : cases) {
        auto reports = check(block(c.kind, c.items));
        EXPECT_TRUE(reported(reports, c.line, c.says)) << c.kind << ": " << c.says;
    }
    ActivitySource a = block("dragdrop", {{"apple"}, {"bread"}});
    a.options = {{"look", "sparkly"}, {"colour", "red"}};
    a.optionLines = {5, 6};
    auto reports = check(a);
    EXPECT_TRUE(reported(reports, 5, "look is plain or change"));
    EXPECT_TRUE(reported(reports, 6, "unknown option \"colour\""));
}

} // namespace
