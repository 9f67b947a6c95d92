// The packer's wheel kind and the decoration option: every mistake of a block is reported at its line.

#include <gtest/gtest.h>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Decorations.h"

namespace {

using bookpack::ActivitySource;

// Gives the parts of a block separate line ranges, so a reported number tells which part was
// blamed: 10 is the block itself, options count from 11 and items from 20. More than nine options
// would run into the items' range.
ActivitySource block(const char* kind, std::vector<std::vector<std::string>> items,
                     std::vector<std::pair<std::string, std::string>> options = {}) {
    ActivitySource source;
    source.kind = kind;
    source.line = 10;
    int line = 11;
    for (auto& o : options) {
        source.options.push_back(o);
        // `optionLines` runs parallel to `options`: the same index must belong to the same option.
        source.optionLines.push_back(line++);
    }
    line = 20;
    for (auto& fields : items)
        source.items.push_back({fields, line++});
    return source;
}

/// Decorations taken out first, then the kind's check, as the packer does it.
std::vector<std::pair<int, std::string>> check(ActivitySource source, int* total = nullptr) {
    // "boat" and "ship" share one Greek word on purpose; the case with the Greek in two bubbles
    // depends on it.
    bookpack::Lesson lesson;
    for (auto [en, el] :
         {std::pair{"plane", "αεροπλάνο"}, {"boat", "βάρκα"}, {"bus", "λεωφορείο"}, {"ship", "βάρκα"}})
        lesson.words.push_back({en, el, "", 1});
    std::vector<std::pair<int, std::string>> reports;
    bookpack::ActivityReport report = [&](int l, const std::string& m) { reports.emplace_back(l, m); };
    // `source` is a copy, so the decoration option removed here is still in the caller's block
    // afterwards.
    bookpack::takeDecorations(source, report);
    // The lookup result is used at once, so the block's kind must be one the packer knows.
    int t = bookpack::findActivityKind(source.kind)->check(lesson, source, report);
    if (total) *total = t;
    return reports;
}

TEST(WheelSource, EachMistakeOfABlockIsReportedAtItsLine) {
    const std::vector<std::string> good1{"plane"}, good2{"boat"}, good3{"bus"};
    struct Case {
        ActivitySource source;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {block("wheel", {good1, good2}), 10, "3 to 6 items, not 2"},
        {block("wheel", {good1, good2, good3, {"a", "α"}, {"b", "β"}, {"c", "γ"}, {"d", "δ"}}), 10,
         "3 to 6 items, not 7"},
        {block("wheel", {good1, good2, {"train"}}), 22, "\"train\" is not a word of this lesson"},
        {block("wheel", {good1, good2, good1}), 22, "\"plane\" is listed twice"},
        {block("wheel", {good1, good2, {"ship"}}), 22, "the Greek \"βάρκα\" is in two bubbles"},
        {block("wheel", {good1, good2, {"aeroplane ticket", "εισιτήριο"}}), 22, "too long for a wing"},
        {block("wheel", {good1, good2, {"a", "b", "c"}}), 22, "an item is a word of the lesson"},
        {block("wheel", {good1, good2, good3}, {{"style", "greek"}}), 11, "unknown option \"style\""},
        {block("wheel", {good1, good2, good3}, {{"decoration", "sun, snow"}}), 11,
         "unknown decoration \"snow\""},
        {block("wheel", {good1, good2, good3}, {{"decoration", "clock,clock"}}), 11,
         "\"clock\" is given twice"},
    };
    for (const Case& c : cases) {
        auto reports = check(c.source);
        // Exactly one report is required, so a mistake that also sets off a second message fails
        // too. The assertion comes before reports[0] is read because the list may be empty.
        ASSERT_EQ(reports.size(), 1u) << c.expected << (reports.empty() ? "" : ", got: " + reports[0].second);
        EXPECT_NE(reports[0].second.find(c.expected), std::string::npos) << reports[0].second;
        EXPECT_EQ(reports[0].first, c.line) << c.expected;
    }
}

TEST(WheelSource, AGoodBlockScoresOneAPairAndItsDecorationsAreNoOptionOfTheKind) {
    int total = 0;
    // "suitcase" is not in the lesson and passes because it carries its own Greek; the three pairs
    // give the total of 3.
    ActivitySource source =
        block("wheel", {{"plane"}, {"boat"}, {"suitcase", "βαλίτσα"}}, {{"decoration", "clouds, sun"}});
    EXPECT_TRUE(check(source, &total).empty());
    EXPECT_EQ(total, 3);
    // check() worked on its own copy, so the decorations are taken out again here to look at the
    // result. Options and their lines must empty together, or later indexes would no longer match.
    bookpack::takeDecorations(source, [](int, const std::string&) {});
    EXPECT_EQ(source.decorations, (std::vector<std::string>{"clouds", "sun"}));
    EXPECT_TRUE(source.options.empty());
    EXPECT_TRUE(source.optionLines.empty());
}

} // namespace
