/*
 * Cuts an entry at its bars into tokens, derives the tile texts, the ending and the solutions from
 * them, and compares a joined row with a solution.
 */
#include "activities/unscramble/SentenceModel.h"

#include "core/helpers/ExtensionManager.h"

namespace unscramble {

SentenceTokens splitSentence(const std::string& entry, bool keepCase) {
    SentenceTokens s;
    size_t start = 0;
    for (;;) {
        size_t bar = entry.find('|', start);
        s.tokens.push_back(entry.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    s.ending = s.tokens.back();
    // An entry "The |cat|." gives the words "the " and "cat", while wordSolution stays "The cat"
    // and solution becomes "The cat.".
    for (size_t i = 0; i + 1 < s.tokens.size(); ++i) {
        const std::string& t = s.tokens[i];
        s.words.push_back(!keepCase && t == s.tokens.front() ? ExtensionManager::LowercaseFirst(t) : t);
        s.wordSolution += t;
    }
    s.solution = s.wordSolution + s.ending;
    return s;
}

bool readsAsSolution(const std::string& joined, const std::string& solution) {
    return joined == solution || ExtensionManager::UppercaseFirst(joined) == solution;
}

} // namespace unscramble
