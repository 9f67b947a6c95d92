// The quiz games' text rules, measured with a fixed-pitch stand-in (10 units a character), so widths are
// easy to reason about.

#include <gtest/gtest.h>

#include "games/quiz/QuizText.h"

namespace {

float tenPerChar(const std::string& s) {
    return float(s.size()) * 10;
}

TEST(QuizText, BlanksWidenToTheWidestFillerAndKeepOnlyAClosingMark) {
    struct Case {
        std::string sentence;
        std::vector<std::string> alternatives;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        // "pencil" is 60 wide: the blank grows while narrower than 80, one "_" at a time.
        {"I write with a _.", {"pencil", "pen"}, {"I", "write", "with", "a", "________."}},
        // Never shorter than three; a word ending in "_" keeps nothing after it.
        {"Go __", {"a"}, {"Go", "___"}},
        // Other characters of the word are dropped; only the last, when not "_", follows.
        {"It is x_y,", {"on"}, {"It", "is", "____,"}},
        // Each blank measures its own part of every alternative.
        {"_ and _!", {"ab ... abcdef", "abcd ... a"}, {"______", "and", "________!"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quiz::widenBlanks(c.sentence, c.alternatives, tenPerChar), c.words) << c.sentence;
}

TEST(QuizText, ALineFeedStartsTheNextWordAndSurvivesOnABlank) {
    EXPECT_EQ(quiz::separateLineFeeds("Our _ says:\nsit _."), "Our _ says: \nsit _.");
    auto words = quiz::widenBlanks(quiz::separateLineFeeds("Say:\n_ now"), {"hi"}, tenPerChar);
    EXPECT_EQ(words, (std::vector<std::string>{"Say:", "\n____", "now"}));
}

TEST(QuizText, PartsAndContentLimits) {
    EXPECT_EQ(quiz::partOf("ruler ... bag", 1), "bag");
    EXPECT_EQ(quiz::partOf("ruler", 1), "");
    EXPECT_EQ(quiz::withoutPunctuation("__.,!_"), "___");
    EXPECT_EQ(quiz::contentProblem("The _ is in my _.", "a ... b#c ... d", 4), "");
    EXPECT_NE(quiz::contentProblem("The _ is in my _.", "a ... b#c", 4).find("fewer parts"),
              std::string::npos);
    EXPECT_NE(quiz::contentProblem("A _.", "a#b#c#d#e", 4).find("more than the 4"), std::string::npos);
    EXPECT_NE(quiz::contentProblem("No blank.", "a#b", 4).find("no blank"), std::string::npos);
}

} // namespace
