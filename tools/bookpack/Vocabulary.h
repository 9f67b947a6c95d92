#pragma once
// The vocabulary of the book: the word list file (Assets/BookVocabulary.xml), each lesson's vocabulary
// screen and read-along, the glossary screen, and the read-along's recording and timing, which are made
// from the spoken phrases once espeak-ng has recorded them.

#include <filesystem>
#include <string>

#include "runtime/base/Result.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/SceneDoc.h"

namespace bookpack {

class Ui;
struct BundlePlan;

/// The word list of every lesson in menu order.
std::string vocabularyXml(const Book& book);

/// The lesson's "Vocabulary" scene.
Json vocabularyScreen(Ui& ui, const Lesson& lesson);
/// The lesson's "Reading" scene (the lesson has a read-along); its recording and timing go into `plan`.
Json readAlongScreen(BundlePlan& plan, Ui& ui, const Lesson& lesson);
/// The book menu bundle's "Glossary" scene.
Json glossaryScreen(Ui& ui, const Book& book);

/// The staged recording of passage phrase `index` (before they are joined).
std::string passagePhraseKey(const Lesson& lesson, size_t index);
/// Where the read-along's timing is kept in its bundle.
std::string readingTimingPath(const Lesson& lesson);
/// Joins the spoken phrases (audio/<key>.wav in `staging`) into the read-along's recording, with a short
/// pause after each, and writes its SubRip timing beside it.
rt::Result<void> makeReadAlong(const Lesson& lesson, const std::filesystem::path& staging);

} // namespace bookpack
