/*
 * Turns quiz sentences and packed alternatives into words and parts, and checks that a question
 * can be played. Counting, widening and checking all rest on splitOn. A blank is a word holding an
 * underscore, and the blank with index j is filled by part j of an alternative.
 */
#include "games/quiz/QuizText.h"

#include <algorithm>

namespace quiz {

// There is one piece more than there are separators: "a##b" split on "#" gives "a", "" and "b",
// and empty text gives one empty piece. The separator must not be empty, or the search would never
// advance.
std::vector<std::string> splitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        out.push_back(text.substr(from, at - from));
    out.push_back(text.substr(from));
    return out;
}

std::string separateLineFeeds(std::string sentence) {
    // The step of 2 passes the inserted space and the line feed; a step of 1 would find the same
    // feed again.
    for (size_t at = 0; (at = sentence.find('\n', at)) != std::string::npos; at += 2)
        sentence.insert(at, " ");
    return sentence;
}

bool isBlank(const std::string& word) {
    return word.find('_') != std::string::npos;
}

size_t countBlanks(const std::string& sentence) {
    auto words = splitOn(separateLineFeeds(sentence), " ");
    return size_t(std::count_if(words.begin(), words.end(), isBlank));
}

std::string partOf(const std::string& alternative, size_t k) {
    auto parts = splitOn(alternative, kPartSeparator);
    return k < parts.size() ? parts[k] : std::string();
}

std::string withoutPunctuation(std::string word) {
    std::erase_if(word, [](char c) { return c == '.' || c == ',' || c == '!'; });
    return word;
}

std::vector<std::string> widenBlanks(const std::string& sentence,
                                     const std::vector<std::string>& alternatives, const Measure& width) {
    // Only spaces split here, so line feeds must already be separated, or text glued to a blank by
    // one is lost.
    std::vector<std::string> words = splitOn(sentence, " ");
    size_t j = 0;
    for (auto& w : words) {
        if (!isBlank(w)) continue;
        float widest = 0;
        for (auto& alt : alternatives)
            widest = std::max(widest, width(partOf(alt, j)));
        std::string suffix = w.back() == '_' ? std::string() : std::string(1, w.back());
        std::string blank = "___";
        // A long filler in a tiny font cannot loop for ever: the blank grows by a real width each time.
        while (width(blank) < widest + 20 && blank.size() < 400)
            blank += '_';
        w = (w.front() == '\n' ? "\n" : "") + blank + suffix;
        ++j;
    }
    return words;
}

std::string contentProblem(const std::string& sentence, const std::string& alternatives, size_t buttons) {
    const size_t blanks = countBlanks(sentence);
    auto alts = splitOn(alternatives, kAlternativeSeparator);
    if (blanks == 0) return "the sentence has no blank";
    if (alts.size() > buttons)
        return std::to_string(alts.size()) + " alternatives, more than the " + std::to_string(buttons) +
               " answer buttons";
    // Surplus parts are accepted; only too few are refused.
    for (auto& a : alts)
        if (splitOn(a, kPartSeparator).size() < blanks)
            return "the alternative \"" + a + "\" has fewer parts than the " + std::to_string(blanks) +
                   " blanks";
    return {};
}

} // namespace quiz
