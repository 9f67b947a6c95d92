#pragma once
// The text side of an unscramble sentence, apart from any scene: how an entry of the data splits into
// movable words and a fixed ending, and when a row of words reads as the solution.
//
// An entry's tokens are separated by "|" (empty tokens stay). The last token is the ending; every other
// token is one word, even one whose text equals the ending's. Texts join with no separator, so the
// spaces between words belong to the tokens ("The |cat |sleeps|.").

#include <string>
#include <vector>

namespace unscramble {

struct SentenceTokens {
    std::vector<std::string> tokens; // as written
    std::vector<std::string> words;  // every token but the last, as shown on the tiles
    std::string ending;              // the last token
    std::string solution;            // every token joined, the ending included
    std::string wordSolution;        // the words' tokens joined as written, without the ending
};

/// Splits `entry`. Unless `keepCase`, a word whose token equals the first token starts in lower case,
/// so the capital letter gives no hint of where the sentence begins.
SentenceTokens splitSentence(const std::string& entry, bool keepCase);

/// Whether `joined` is `solution` as it stands or with its first letter in upper case.
bool readsAsSolution(const std::string& joined, const std::string& solution);

} // namespace unscramble
