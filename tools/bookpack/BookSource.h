#pragma once
// The book's sources as the packer reads them: book.txt (title, version, addresses, groups) and one
// file per lesson in lessons/ (id, group, title, picture, words, phrases). Both are "key: value" lines;
// fields inside a value are separated by " | ", and "#" starts a comment line.
//
//   id: L1
//   group: 1                        a group number of book.txt, "welcome" or "holiday"
//   title: At school | Στο σχολείο
//   picture: ✎ | #3974C9            a symbol DejaVu Sans can draw, and the lesson's colour
//   word: pencil | μολύβι | ✎       English, Greek, optional symbol for the word's picture
//   phrase: Sit down. | Κάθισε.
//   example: Please sit down.      the example sentence of the word or phrase above it
//   traps: 2,5                      spelling-trap letters (1-based) of the word above it
//   readalong: Title | Τίτλος       a read-along activity; its "passage:" lines are its phrases in order
//   activity: match | Words and pictures | Λέξεις και εικόνες   then its option: and item: lines
//                                   (tools/bookpack/Activities.h)
//
// verbs.txt, when present, lists the irregular verbs in table order:
//   verb: go | went | gone | πηγαίνω   infinitive, past simple, past participle, Greek meaning
//
// Every mistake is reported as "FILE:LINE: message"; all of them are collected, not just the first.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/base/Math.h"
#include "tools/bookpack/Activities.h"

namespace bookpack {

struct SourceError {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

struct Entry {
    std::string english;
    std::string greek;
    std::string symbol; // empty: the picture is the word's drawing, or else its first letter
    int line = 0;
    std::string example;
    std::string traps; // comma-separated letter positions, or empty
};

enum class LessonKind { Group, Welcome, Holiday };

/// A clip the packer makes for a lesson (its words, spoken): "video:" plays as a lesson activity and in
/// the library's "Video" category with subtitles; "story:" only in the library's "GVideo" category.
struct LessonVideo {
    std::string title, greekTitle;
    bool stereo = false; // a side-by-side stereoscopic version too
    int line = 0;
    explicit operator bool() const { return line > 0; }
};

struct Lesson {
    std::string id; // "L" + number
    int number = 0;
    LessonKind kind = LessonKind::Group;
    int group = 0; // for LessonKind::Group
    std::string title, greekTitle;
    std::string symbol;
    rt::Color colour;
    int colourLine = 0; // the "picture:" line that gives the colour
    std::vector<Entry> words, phrases;
    std::vector<ActivitySource> activities; // scenes Act1, Act2... in this order
    std::string readTitle, readGreekTitle;  // a read-along activity when not empty
    std::vector<std::string> passage;       // its phrases in order
    LessonVideo video, story;               // optional; the video is the scene "Video"
    std::string file;

    /// The scene of an activity: "Act1" for the first.
    static std::string sceneName(size_t index) { return "Act" + std::to_string(index + 1); }
    /// The word of the lesson with that English text, or nullptr.
    const Entry* findWord(const std::string& english) const;
    /// Its index among the lesson's words, or -1.
    int wordIndex(const std::string& english) const;

    /// The package holding the lesson: "L1" (file "L1.zip").
    std::string packageName() const { return id; }
    /// Its bundle, relative to the data folder: "L1/lesson1".
    std::string bundlePath() const { return id + "/lesson" + std::to_string(number); }
    /// The clips inside the lesson's package folder: "Video1.mp4", "SVideo1.mp4", "GVideo1.mp4".
    std::string videoFile(const std::string& category, bool stereo = false) const {
        return (stereo ? "S" : "") + category + std::to_string(number) + ".mp4";
    }
    /// The library's thumbnail name for the lesson's clips: "L-1" (files L1/Video1.mp4 ...).
    std::string thumbName() const { return "L-" + std::to_string(number); }
    /// Entry keys naming a row and its recording: "L1W3", "L1P2" (counted from 1).
    std::string wordKey(size_t index) const { return id + "W" + std::to_string(index + 1); }
    std::string phraseKey(size_t index) const { return id + "P" + std::to_string(index + 1); }
    /// The read-along's recording: "L2Reading".
    std::string readingKey() const { return id + "Reading"; }
};

struct Group {
    int number = 0;
    std::string name, greekName;
    int line = 0;                       // in book.txt
    std::vector<const Lesson*> lessons; // in lesson-number order
};

struct VerbSource {
    std::string infinitive, past, participle, greek;
};

struct Book {
    Book() = default;
    Book(const Book&) = delete; // groups point into lessons
    Book& operator=(const Book&) = delete;

    std::filesystem::path dir;
    std::string title;
    std::string version;
    std::string email;
    std::string folder;      // DLC_FOLDER, e.g. "sample/"
    std::string placeholder; // server prefix replaced by the looked-up address
    std::vector<Group> groups;
    std::vector<Lesson> lessons; // by lesson number
    const Lesson* welcome = nullptr;
    const Lesson* holiday = nullptr;
    std::vector<VerbSource> verbs; // verbs.txt, in table order

    /// Every lesson in menu order: welcome, the groups' lessons, holiday.
    std::vector<const Lesson*> menuOrder() const;
};

/// Tells whether DejaVu Sans can draw a character; the packer passes the real font's answer.
using GlyphCheck = std::function<bool(char32_t)>;

/// Reads and checks the book in `dir`. On failure `errors` holds every problem found, in file order.
bool readBook(const std::filesystem::path& dir, const GlyphCheck& hasGlyph, Book& book,
              std::vector<SourceError>& errors);

} // namespace bookpack
