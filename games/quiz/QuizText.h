#pragma once
// The text rules of the quiz games: sentences split on single spaces, blanks widened to the widest
// filler, alternatives split on "#" and their parts on " ... ".

#include <functional>
#include <string>
#include <vector>

namespace quiz {

inline constexpr const char* kAlternativeSeparator = "#";
inline constexpr const char* kPartSeparator = " ... ";

/// A plain split: nothing trimmed, empty pieces kept.
std::vector<std::string> splitOn(const std::string& text, const std::string& separator);
/// Every "\n" becomes " \n", so a line feed starts the next word.
std::string separateLineFeeds(std::string sentence);
bool isBlank(const std::string& word);
/// Number of blank words in a sentence.
size_t countBlanks(const std::string& sentence);
/// Part `k` of an alternative, or "" when it has fewer parts.
std::string partOf(const std::string& alternative, size_t k);
/// The word without ".", "," and "!".
std::string withoutPunctuation(std::string word);

/// Width of a text laid out on one line.
using Measure = std::function<float(const std::string&)>;

/// The words of a sentence with each blank widened: "___" and one "_" more while narrower than the widest
/// filler of that blank plus 20, then the word's last character if it is not "_". A blank that starts a
/// line keeps its line feed.
std::vector<std::string> widenBlanks(const std::string& sentence,
                                     const std::vector<std::string>& alternatives, const Measure& width);

/// Why a question cannot be played with `buttons` answer buttons, or "" when it can.
std::string contentProblem(const std::string& sentence, const std::string& alternatives, size_t buttons);

} // namespace quiz
