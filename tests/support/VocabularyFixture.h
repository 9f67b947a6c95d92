#pragma once
// A generated word list the size of a whole book: 36 lessons of 30 words and 10 phrases (1,440 entries),
// with Greek translations, bracketed English entries and accented Greek initials among them.

#include <filesystem>
#include <string>

namespace test {

/// The file's text; the same every time.
std::string largeVocabularyXml(int lessons = 36, int words = 30, int phrases = 10);
/// Writes it as `folder`/Assets/BookVocabulary.xml.
void writeLargeVocabulary(const std::filesystem::path& folder);

} // namespace test
