// How an entry splits into words and an ending, and when a row reads as the solution.

#include <gtest/gtest.h>

#include "activities/unscramble/SentenceModel.h"

using unscramble::readsAsSolution;
using unscramble::splitSentence;

namespace {

struct SplitCase {
    const char* entry;
    bool keepCase;
    std::vector<std::string> words;
    const char* ending;
    const char* solution;
};

TEST(UnscrambleSentence, SplitsIntoWordsAndTheLastTokenAsEnding) {
    const SplitCase cases[] = {
        {"The |cat |sleeps|.", false, {"the ", "cat ", "sleeps"}, ".", "The cat sleeps."},
        {"I |like |apples|!", true, {"I ", "like ", "apples"}, "!", "I like apples!"},
        // Three tokens: two words and the ending; the word made from the first token is lower-cased.
        {"Good |morning|!", false, {"good ", "morning"}, "!", "Good morning!"},
        // A token equal to the ending is still a word when it is not the last token.
        {"Stop|!|now|!", false, {"stop", "!", "now"}, "!", "Stop!now!"},
        // A token equal to the first token starts in lower case wherever it stands.
        {"Go |Go |home|.", false, {"go ", "go ", "home"}, ".", "Go Go home."},
        // Empty tokens stay; an entry without a bar is only an ending.
        {"A||b|", false, {"a", "", "b"}, "", "Ab"},
        {"Hello", false, {}, "Hello", "Hello"},
        {"Ένα |μήλο|.", false, {"ένα ", "μήλο"}, ".", "Ένα μήλο."},
    };
    for (const SplitCase& c : cases) {
        auto s = splitSentence(c.entry, c.keepCase);
        EXPECT_EQ(s.words, c.words) << c.entry;
        EXPECT_EQ(s.ending, c.ending) << c.entry;
        EXPECT_EQ(s.solution, c.solution) << c.entry;
        EXPECT_EQ(s.wordSolution + s.ending, s.solution) << c.entry;
    }
}

TEST(UnscrambleSentence, ReadsAsSolutionAsWrittenOrWithACapitalFirstLetterOnly) {
    EXPECT_TRUE(readsAsSolution("the cat sleeps.", "The cat sleeps."));
    EXPECT_TRUE(readsAsSolution("The cat sleeps.", "The cat sleeps."));
    EXPECT_FALSE(readsAsSolution("cat the sleeps.", "The cat sleeps."));
    EXPECT_FALSE(readsAsSolution("The cat sleeps.", "the cat sleeps.")); // no lower-casing of the row
    EXPECT_FALSE(readsAsSolution("the cat sleeps", "The cat sleeps."));
}

} // namespace
