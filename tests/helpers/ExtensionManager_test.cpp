/*
 * Exercises the list and text helpers of ExtensionManager together with the UTF-8 functions.
 * Shuffling is checked on vectors that cannot change and then by counting the orders reached over
 * many runs; the letter cases run from a table of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/helpers/ExtensionManager.h"
#include "runtime/base/Utf8.h"

TEST(ExtensionManager, ShuffleKeepsTheElementsAndReachesEveryOrderEvenly) {
    std::vector<int> empty, one{7};
    ExtensionManager::Shuffle(empty);
    ExtensionManager::Shuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});

    rt::random::seedForTests(42);
    std::map<std::vector<int>, int> seen;
    const int runs = 6000;
    for (int i = 0; i < runs; ++i) {
        std::vector<int> v{1, 2, 3};
        ExtensionManager::Shuffle(v);
        ++seen[v];
    }
    ASSERT_EQ(seen.size(), 6u);
    // Three elements have 3! = 6 orders, so 6000 runs should give about 1000 of each; a count may
    // stray by 150.
    for (auto& [order, count] : seen)
        EXPECT_NEAR(count, runs / 6, runs / 6 * 0.15) << "not uniform";

    std::vector<std::string> s{"a", "b", "c"};
    ExtensionManager::Swap(s, 0, 2);
    EXPECT_EQ(s, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(ExtensionManager, FirstLetterCaseHandlesEnglishAndGreek) {
    struct Case {
        const char* in;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"apple", "Apple", "apple"}, {"", "", ""},          {"Zoo", "Zoo", "zoo"},
        {"άλογο", "Άλογο", "άλογο"}, {"Ένα", "Ένα", "ένα"}, {"σπίτι", "Σπίτι", "σπίτι"},
        {"élan", "Élan", "élan"},    {"1st", "1st", "1st"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ExtensionManager::UppercaseFirst(c.in), c.upper) << c.in;
        EXPECT_EQ(ExtensionManager::LowercaseFirst(c.in), c.lower) << c.in;
    }
    EXPECT_EQ(rt::utf8::length("Καλημέρα •"), 10u);
    // 0xC3 opens a two-byte sequence, but the string ends there; decoding starts at index 1, past
    // the intact letter.
    std::string broken = "a\xC3";
    size_t pos = 1;
    EXPECT_EQ(rt::utf8::decode(broken, pos), char32_t(0xFFFD)) << "a cut sequence decodes as a replacement";
}
