#pragma once
// The activities of a lesson as its source file lists them, and the builders that turn each kind into an
// activity scene of the lesson's bundle. In a lesson file, after the words and phrases:
//
//   activity: match | Words and pictures | Λέξεις και εικόνες    kind | English title | Greek title
//   option: style = pictures                                      options of the activity above
//   item: pencil                                                  its items; fields split on " | "
//
// The activities become the scenes Act1, Act2... in the order given; every lesson also gets the results
// screen "Score". A builder lays out only its board: the title bar with the back and next buttons, the
// instruction line and the scene's context (SceneData with the check strip's template) are common.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/bookpack/SceneDoc.h"

namespace bookpack {

struct Book;
struct Lesson;
struct BundlePlan;
class Ui;

struct ActivitySource {
    struct Item {
        std::vector<std::string> fields;
        int line = 0;
    };
    std::string kind;
    std::string title, greekTitle;
    std::vector<std::pair<std::string, std::string>> options; // in file order
    std::vector<int> optionLines;                             // the line of each option
    std::vector<Item> items;
    std::vector<std::string> decorations; // moving decorations of the page ("leaves", "sun"...)
    int line = 0;                         // of the "activity:" line
    int total = 0;                        // highest score, as the kind's check worked it out

    /// The value of an option, or `fallback` when it is not given.
    std::string option(const std::string& key, const std::string& fallback = {}) const;
    /// The line of an option, else the activity's line (for messages).
    int optionLine(const std::string& key) const;
};

/// Reports one mistake of the lesson file at a line: "FILE:LINE: message".
using ActivityReport = std::function<void(int line, const std::string& message)>;

/// What a builder works with while it lays out one activity scene.
struct ActivityScene {
    const Book& book;
    const Lesson& lesson;
    const ActivitySource& source;
    std::string sceneName; // "Act2"
    BundlePlan& plan;      // add the word pictures, recordings and effects the board uses
    Ui& ui;                // sprites of the lesson's bundle
    SceneDoc& doc;
    DocNode& canvas; // the activity's canvas, 1920 x 1080 reference units
    /// The free area between the title bar and the check strip: 1800 x 700 units, centred a little
    /// above the middle of the screen. Builders put their board here.
    DocNode& board;
};

struct ActivityKind {
    std::string name; // the kind as a lesson file writes it: "match"
    /// Application component types its scenes use (the packer's document check skips them).
    std::vector<std::string> componentTypes;
    /// Checks options and items against the lesson, reporting every mistake, and returns the highest
    /// score of the activity (used for its lesson record and the results screen).
    std::function<int(const Lesson&, const ActivitySource&, const ActivityReport&)> check;
    /// Lays out the board and the engine's components.
    std::function<void(ActivityScene&)> build;
    /// The scene loads the check and restart strip beside it (the games bring their own controls).
    bool checkStrip = true;
};

/// Every kind the packer knows, in a fixed order.
const std::vector<ActivityKind>& activityKinds();
/// The kind of that name, or nullptr.
const ActivityKind* findActivityKind(const std::string& name);

} // namespace bookpack
