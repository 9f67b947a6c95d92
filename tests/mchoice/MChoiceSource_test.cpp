// The packer's check of the two multiple-choice kinds: every mistake of a lesson file is reported at its
// line, and a good block passes with one point a question.

#include <gtest/gtest.h>

#include <utility>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"

namespace {

using bookpack::ActivitySource;

struct Case {
    const char* kind;
    std::vector<std::vector<std::string>> items;
    const char* expected; // part of the one message, or nullptr for none
};

// The lesson knows only cat, dog and horse. total is written only when given, and stays untouched
// if the kind is not found.
std::vector<std::pair<int, std::string>> checkBlock(const Case& c, int* total = nullptr) {
    bookpack::Lesson lesson;
    for (const char* w : {"cat", "dog", "horse"})
        lesson.words.push_back({w, "", "", 1});
    ActivitySource source;
    source.kind = c.kind;
    source.line = 10;
    int line = 11;
    for (auto& fields : c.items)
        source.items.push_back({fields, line++});
    std::vector<std::pair<int, std::string>> reports;
    const bookpack::ActivityKind* kind = bookpack::findActivityKind(c.kind);
    // An EXPECT with an early return, since gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_TRUE(kind) << c.kind;
    if (!kind) return reports;
    int score = kind->check(lesson, source, [&](int l, const std::string& m) { reports.emplace_back(l, m); });
    if (total) *total = score;
    return reports;
}

TEST(MChoiceSource, EachMistakeOfABlockIsReportedAtItsLine) {
    // In "mchoice" the first word is the one asked: "cow" fails there because the lesson lacks it,
    // and two items starting with "cat" ask the same thing twice. Five words give just the count
    // message, although "a" to "d" are no lesson words either.
    const Case cases[] = {
        {"mchoice", {{"cow", "cat", "dog"}}, "\"cow\" is not a word of this lesson"},
        {"mchoice", {{"cat"}}, "2 to 4 words"},
        {"mchoice", {{"cat", "dog", "dog"}}, "\"dog\" is given twice"},
        {"mchoice", {{"cat", "dog"}, {"cat", "horse"}}, "asked twice"},
        {"mchoice", {{"cat", "a", "b", "c", "d"}}, "2 to 4 words"},
        {"mchoice-text", {{"The ___ says moo.", "cow"}}, "2 to 4 answers"},
        {"mchoice-text", {{"", "cow", "cat"}}, "the question is empty"},
        {"mchoice-text", {{"A ___ can swim.", "fish", ""}}, "an answer is empty"},
        {"mchoice-text",
         {{"q1", "a", "b"}, {"q2", "a", "b"}, {"q3", "a", "b"}, {"q4", "a", "b"}, {"q5", "a", "b"}},
         "1 to 4 questions"},
    };
    for (const Case& c : cases) {
        auto reports = checkBlock(c);
        ASSERT_EQ(reports.size(), 1u) << c.kind << ": " << c.expected;
        EXPECT_NE(reports[0].second.find(c.expected), std::string::npos) << reports[0].second;
        // A mistake of one question points at its item line; a count at the activity line.
        bool aboutCount = std::string(c.expected).find("questions") != std::string::npos;
        // In every other case the last item is the bad one, so its line is 10 plus the number of
        // items: 11 for one item, 12 for the "asked twice" pair.
        EXPECT_EQ(reports[0].first, aboutCount ? 10 : int(10 + c.items.size())) << reports[0].second;
    }
}

TEST(MChoiceSource, AGoodBlockPassesWithOnePointAQuestion) {
    int total = 0;
    EXPECT_TRUE(
        checkBlock({"mchoice", {{"cat", "dog", "horse"}, {"horse", "cow"}}, nullptr}, &total).empty());
    EXPECT_EQ(total, 2);
    // The second question has four answers, the most allowed, and the first shows that text
    // outside ASCII is accepted.
    EXPECT_TRUE(checkBlock({"mchoice-text",
                            {{"γάτα", "cat", "dog"}, {"The ___ barks.", "dog", "cat", "cow", "duck"}},
                            nullptr},
                           &total)
                    .empty());
    EXPECT_EQ(total, 2);
}

} // namespace
