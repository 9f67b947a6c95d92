/*
 * Calls parseCommandLine directly with the arguments that follow the program name. The first test
 * reads the fields of accepted lists; the second expects an error result for each list that is
 * malformed, out of range or incomplete.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

TEST(CommandLine, ReadsTheWindowScenarioAndSyncForms) {
    auto c = parseCommandLine(
        {"--book", "b.json", "--window", "800x600", "--scenario", "s.txt", "--out", "shots"});
    ASSERT_TRUE(c.ok()) << c.error();
    EXPECT_EQ(c->bookFile, "b.json");
    EXPECT_EQ(c->windowWidth, 800);
    EXPECT_EQ(c->windowHeight, 600);
    EXPECT_TRUE(c->headless) << "a scenario always runs headless";
    auto portrait = parseCommandLine({"--window", "4320x7680"});
    ASSERT_TRUE(portrait.ok()) << portrait.error();
    EXPECT_EQ(portrait->windowHeight, 7680) << "the largest display, either way up";

    auto s = parseCommandLine({"sync", "--group", "2", "--lesson", "L1", "--lesson", "L4", "--delete"});
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(s->sync);
    EXPECT_EQ(s->syncGroup, 2);
    // A repeated option collects its values in the order given instead of keeping the last one.
    EXPECT_EQ(s->syncLessons, (std::vector<std::string>{"L1", "L4"}));
    EXPECT_TRUE(s->syncDelete);
}

TEST(CommandLine, RefusesWhatItDoesNotUnderstand) {
    // The window cases sit just past the bounds: 7681 is one over the longest side and 4321x4321
    // is one over on the shorter side, while 4320x7680 passes above. The last case gives a
    // scenario without --out.
    for (auto args : std::vector<std::vector<std::string>>{{"--window", "big"},
                                                           {"--window", "10x10"},
                                                           {"--window", "16384x16384"},
                                                           {"--window", "7681x1080"},
                                                           {"--window", "4321x4321"},
                                                           {"--book"},
                                                           {"--frobnicate"},
                                                           {"--all"},
                                                           {"sync", "--group", "zero"},
                                                           {"--scenario", "s.txt"}})
        EXPECT_FALSE(parseCommandLine(args).ok()) << args[0];
}
