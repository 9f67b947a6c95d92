#pragma once
// The book's word list (Assets/BookVocabulary.xml): one element per lesson, named by the lesson id, holding
// `word` and `phrase` elements in any order. Each entry has four children (English, Greek, example,
// spelling-trap positions); "\n" written as backslash-n in a text is a line break.
//
//   <Vocabulary><L1><word><wordEnglish>pencil</wordEnglish><wordGreek>μολύβι</wordGreek>
//     <wordExample>My pencil is red.</wordExample><spellingTrapIndexes>2,5</spellingTrapIndexes></word>...
//
// Words and phrases are numbered among their own kind from 1 in file order; the number gives the entry's
// key (L12W3, L12P2), which names its row and its recording.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/Result.h"

namespace vocab {

enum class EntryKind { Word, Phrase };

struct VocabEntry {
    EntryKind kind = EntryKind::Word;
    int number = 0; // among the entries of its kind in its lesson, from 1
    std::string key;
    std::string english, greek, example; // line breaks replaced
    std::string spellingTrapIndexes;     // as written
};

struct VocabLesson {
    std::string id; // the element's name: "L12"
    std::vector<VocabEntry> words, phrases;
    /// Words, then phrases.
    std::vector<const VocabEntry*> all() const;
};

struct VocabularyFile {
    std::vector<VocabLesson> lessons; // in file order
    /// The first lesson named `id`, or nullptr.
    const VocabLesson* lesson(std::string_view id) const;

    /// Reads the file. A file that is missing or not well-formed fails with "FILE:LINE: reason". An entry
    /// lacking one of its children is left out with a log line naming the lesson and the entry.
    static rt::Result<VocabularyFile> read(const std::string& path);
    /// The same for text in memory; `name` stands for the file in messages.
    static rt::Result<VocabularyFile> parse(std::string_view text, const std::string& name);
};

/// The file's place: `base` (or, when empty, `dataFolder`) followed by "/Assets/BookVocabulary.xml".
std::string vocabularyPath(const std::string& base, const std::string& dataFolder);
/// The data folder of MainSettings, or empty.
std::string settingsDataFolder();
/// Backslash-n becomes a line break.
std::string replaceLineBreaks(std::string_view s);
/// "L12" + "W" + 3.
std::string entryKey(std::string_view lesson, EntryKind kind, int number);
/// The spelling-trap list split at commas; empty for an empty list.
std::vector<std::string> splitTrapIndexes(std::string_view list);

/// The notice a screen shows when the word list cannot be read.
inline constexpr const char* kUnreadableNotice = "The word list could not be read.";

} // namespace vocab
