/*
 * Parses short subtitle texts and checks the blocks, the reported errors and the lookup by time. A
 * broken block becomes an error entry while the blocks around it are kept. The lookup has three
 * answers, which the tests keep apart: a block, the blank block in a gap, and null once the last
 * block is over.
 */
#include "runtime/subrip/SubRip.h"

#include <gtest/gtest.h>

using rt::SubRip;

namespace {

const char* kTwoBlocks = "1\n00:00:02,000 --> 00:00:04,500\nHello\n\n2\n00:00:06,000 --> 00:00:08,000\nBye\n";

// The text shown at t: "<none>" once the subtitles are over, "" in a gap.
std::string at(const SubRip& s, double t) {
    const rt::SubtitleBlock* b = s.blockAt(t);
    return b ? b->Text : "<none>";
}

} // namespace

TEST(SubRip, LookupAnswersTheBlockTheGapOrTheEnd) {
    const SubRip s = SubRip::parse(kTwoBlocks);
    ASSERT_EQ(s.blocks().size(), 2u);
    EXPECT_TRUE(s.errors().empty());
    // Both ends of a block belong to it: 4.5 still shows Hello and 8.0 still shows Bye, while 8.01
    // is past the end. The time before the first block counts as a gap.
    struct Case {
        double t;
        const char* text;
    } cases[] = {{0.0, ""}, {1.99, ""},   {2.0, "Hello"}, {4.5, "Hello"},
                 {5.0, ""}, {6.0, "Bye"}, {8.0, "Bye"},   {8.01, "<none>"}};
    for (const Case& c : cases)
        EXPECT_EQ(at(s, c.t), c.text) << "at " << c.t;
    // Compares addresses: a gap answers the blank block held by the SubRip object itself, so the
    // pointer must not outlive that object.
    EXPECT_EQ(s.blockAt(1.0), &s.blank());
    EXPECT_DOUBLE_EQ(s.blocks()[0].Length, 2.5);
}

TEST(SubRip, ToleratesTheVariantsFoundInTheWild) {
    struct Case {
        const char* name;
        // In the first case the byte-order mark is a literal of its own, because a hex escape
        // swallows the hex digits that follow and would take the block number 1 with it.
        std::string text;
    } cases[] = {
        {"CRLF and a byte-order mark", "\xEF\xBB\xBF"
                                       "1\r\n00:00:02,000 --> 00:00:04,500\r\nHello\r\n\r\n"},
        {"period before the milliseconds", "1\n00:00:02.000 --> 00:00:04.500\nHello\n"},
        {"no final newline", "1\n00:00:02,000 --> 00:00:04,500\nHello"},
        {"no number", "00:00:02,000 --> 00:00:04,500\nHello\n"},
        {"tags removed",
         "1\n00:00:02,000 --> 00:00:04,500\n<i>Hel</i>{\\an8}<font color=\"#fff\">lo</font>\n"},
        {"position after the end time", "1\n00:00:02,000 --> 00:00:04,500 X1:10 X2:20\nHello\n"},
        {"short milliseconds", "1\n00:00:02,0 --> 00:00:04,5\nHello\n"},
    };
    for (const Case& c : cases) {
        const SubRip s = SubRip::parse(c.text);
        ASSERT_EQ(s.blocks().size(), 1u) << c.name;
        EXPECT_EQ(s.blocks()[0].Text, "Hello") << c.name;
        EXPECT_DOUBLE_EQ(s.blocks()[0].From, 2.0) << c.name;
        // Short milliseconds are read as a decimal fraction: 04,5 is 4.5 s and not 4.005 s.
        EXPECT_DOUBLE_EQ(s.blocks()[0].To, 4.5) << c.name;
        EXPECT_TRUE(s.errors().empty()) << c.name;
    }
}

TEST(SubRip, KeepsNumberingThatSkipsAndBlocksWithoutTheBlankLineBetween) {
    // No blank line separates the blocks, so the parser has to see that the 7 before a time line
    // starts a block, while "two lines" is still text of block 3.
    const SubRip s = SubRip::parse("3\n00:00:01,000 --> 00:00:02,000\nOne\ntwo lines\n"
                                   "7\n00:00:03,000 --> 00:00:04,000\nThree\n");
    ASSERT_EQ(s.blocks().size(), 2u);
    EXPECT_EQ(s.blocks()[0].Index, 3);
    EXPECT_EQ(s.blocks()[0].Text, "One\ntwo lines");
    EXPECT_EQ(s.blocks()[1].Index, 7);
}

TEST(SubRip, ReportsABrokenBlockWithItsLineAndKeepsTheRest) {
    const SubRip s = SubRip::parse("1\n00:00:01,000 --> 00:00:02,000\nOne\n\n"
                                   "2\n00:00:xx,000 --> 00:00:04,000\nBroken\n\n"
                                   "just text\n\n"
                                   "4\n00:00:09,000 --> 00:00:05,000\nBackwards\n\n"
                                   "5\n00:00:06,000 --> 00:00:07,000\nFive\n");
    ASSERT_EQ(s.blocks().size(), 2u);
    EXPECT_EQ(s.blocks()[1].Text, "Five");
    ASSERT_EQ(s.errors().size(), 3u);
    EXPECT_EQ(s.errors()[0].line, 5);
    EXPECT_EQ(s.errors()[1].line, 9);
    EXPECT_EQ(s.errors()[2].line, 11);
}

TEST(SubRip, EmptyOrGarbageTextHasNoBlocksAndEndsAtOnce) {
    for (const char* text : {"", "\n\n", "\xEF\xBB\xBF", "not a subtitle file at all"}) {
        const SubRip s = SubRip::parse(text);
        EXPECT_TRUE(s.blocks().empty());
        // Null and not the blank block: without any block there is no gap to wait through, so the
        // subtitles are over at time 0.
        EXPECT_EQ(s.blockAt(0), nullptr);
    }
}
