// The packer's check of the quiz games' lesson blocks: content the engine could not play is refused at
// its line, and a good block passes with one point a question.

#include <gtest/gtest.h>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"

namespace {

using bookpack::ActivitySource;

std::vector<std::pair<int, std::string>> checkBlock(const std::string& kindName,
                                                    const std::vector<std::vector<std::string>>& items,
                                                    int* total = nullptr) {
    bookpack::Lesson lesson;
    ActivitySource source;
    source.kind = kindName;
    source.line = 20;
    int line = 21;
    for (auto& fields : items)
        source.items.push_back({fields, line++});
    std::vector<std::pair<int, std::string>> reports;
    const bookpack::ActivityKind* kind = bookpack::findActivityKind(kindName);
    EXPECT_TRUE(kind) << kindName;
    // EXPECT_TRUE only records the failure and goes on, so the null kind needs its own return.
    if (!kind) return reports;
    int score = kind->check(lesson, source, [&](int l, const std::string& m) { reports.emplace_back(l, m); });
    if (total) *total = score;
    return reports;
}

TEST(QuizSource, ContentTheGameCannotPlayIsRefusedAtItsLine) {
    struct Case {
        std::vector<std::string> item;
        const char* expected;
    };
    const Case cases[] = {
        {{"The _ is in my _.", "ruler ... bag#rubber"}, "fewer parts than the 2 blanks"},
        {{"A _.", "a#b#c#d#e"}, "more than the 4 answer buttons"},
        {{"No blank here.", "a#b"}, "no blank"},
        {{"A _.", "a#a"}, "\"a\" is given twice"},
        {{"A _.", "a##b"}, "an alternative is empty"},
        {{"A _.", "only"}, "at least one wrong one"},
        {{"A _."}, "sentence with _ | right#wrong#wrong"},
    };
    for (const char* kind : {"soccer", "fishing", "spacecow", "golf"})
        for (const Case& c : cases) {
            auto reports = checkBlock(kind, {{"Fine _.", "a#b"}, c.item});
            ASSERT_EQ(reports.size(), 1u) << kind << ": " << c.expected;
            EXPECT_NE(reports[0].second.find(c.expected), std::string::npos) << reports[0].second;
            EXPECT_EQ(reports[0].first, 22) << "the item's own line";
        }
}

TEST(QuizSource, AGoodBlockScoresOneAQuestionAndTooManyQuestionsAreRefused) {
    int total = 0;
    // The first sentence has two blanks and a written backslash and n, and still scores one point:
    // two questions, total 2.
    EXPECT_TRUE(checkBlock("soccer",
                           {{"Our _ says:\\nsit _.", "teacher ... down#desk ... up"}, {"A _.", "a#b"}},
                           &total)
                    .empty());
    EXPECT_EQ(total, 2);
    std::vector<std::vector<std::string>> seven(7, {"A _.", "a#b"});
    auto reports = checkBlock("fishing", seven);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 20);
    EXPECT_NE(reports[0].second.find("1 to 6 questions"), std::string::npos);
    // A golf course has a hole a question, ten at most; its final panel packs ten rows.
    std::vector<std::vector<std::string>> ten(10, {"A _.", "a#b"});
    EXPECT_TRUE(checkBlock("golf", ten, &total).empty());
    EXPECT_EQ(total, 10);
    // The eleventh question is the first past the limit.
    ten.push_back({"A _.", "a#b"});
    reports = checkBlock("golf", ten);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 20);
    EXPECT_EQ(reports[0].second, "a golf course has at most 10 holes");
}

} // namespace
