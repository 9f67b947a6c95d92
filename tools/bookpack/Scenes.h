#pragma once
// The screens of the book, laid out by code from the book's groups and lessons:
//   BookMenu   (bundle Assets/bookmenu)  title bar, group tabs, lesson cards, download and delete buttons
//   Templates  (bundle Assets/templates) the check and restart strip, and the pager with its knob
//   LessonMenu (each lesson's bundle)    the lesson's title, a back button, its words and phrases
// and the named objects: AudioClipsContainer (Assets/assets) and BGMusic (Music/music).
//
// The look: 1920 x 1080 reference canvas, warm paper background, one colour per lesson, large cards and
// buttons (at least 100 units tall), text of 26 units and up (labels that do not fit shrink, to 24 at
// least), every text readable on what lies behind it (Contrast.h).

#include <map>
#include <string>
#include <vector>

#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/SceneDoc.h"

namespace bookpack {

/// Component types the documents use that belong to the application, not the runtime; a document
/// check cannot build them until the application registers them.
extern const std::vector<std::string> kApplicationTypes;

/// A white shape that a screen tints, drawn by the packer under `path` in the screen's bundle.
struct UiSprite {
    int width = 0, height = 0;
    float radius = 0; // corner radius; a disc when width == height and radius == width / 2
    std::string mark; // drawn in ink on the shape (Painter::markedRect)
    rt::Color ink;
    bool markAtRight = false;
};

/// What one bundle holds: its scene documents, named objects, and the pictures it needs drawn.
struct BundlePlan {
    std::string path; // relative to the data folder: "Assets/bookmenu"
    std::map<std::string, Json> scenes;
    std::map<std::string, Json> objects;
    std::map<std::string, UiSprite> sprites; // asset path -> shape
    std::map<std::string, Json> documents;   // asset path -> JSON asset (animator controllers)
    std::vector<std::string> wordPictures;   // entry keys: "pictures/<key>.png"
    std::vector<std::string> lessonCovers;   // lesson ids: "pictures/<id>.png"
    std::vector<std::string> recordings;     // entry keys: "audio/<key>.wav"
    std::vector<std::string> effects;        // "sounds/<name>.wav"
    std::vector<std::string> stagedFiles;    // asset paths of files the packing writes (read-along timing)
    bool music = false;                      // "music/theme.wav"
    std::vector<std::string> videoFiles;     // thumbnails and subtitles made with the videos
    std::map<std::string, std::string> textAssets; // asset path -> contents (animator controllers)
    std::map<std::string, std::vector<std::uint8_t>> binaryAssets; // asset path -> bytes (navigation meshes)
};

/// The package addresses of the configuration and of the lesson buttons:
/// placeholder + "platform_OS" + package name + ".zip".
std::string packageUrl(const Book& book, const std::string& package);

BundlePlan bookMenuBundle(const Book& book);
BundlePlan templatesBundle();
BundlePlan assetsBundle(const Book& book);
BundlePlan musicBundle();
/// The lesson's bundle: "LessonMenu", "Phrases", one scene per activity ("Act1"...) and "Score".
BundlePlan lessonBundle(const Book& book, const Lesson& lesson);

/// How a lesson menu lays out its activity buttons: one column for a few, two for more, rows shrunk to fit
/// the panel down to kMinActivityCell.
struct ActivityGrid {
    int columns = 2, rows = 0;
    float cellHeight = 110;
    bool fits = true;
};
constexpr float kMinActivityCell = 90;
ActivityGrid activityGrid(const Lesson& lesson);
/// A lesson whose activities do not fit its menu, named at the first activity that does not.
std::vector<SourceError> lessonMenuErrors(const Book& book);

} // namespace bookpack
