#pragma once
// The sample book's videos, made at pack time with the ffmpeg program: for each lesson with a "video:"
// or "story:" line, a short clip (640 x 360, H.264 and AAC) of the lesson's picture and first words
// moving over its colour, with the words' recordings as its sound; a side-by-side stereoscopic version
// where the lesson asks for one; a SubRip file per "video:" clip; and a thumbnail from the clip.
//
//   <out>/L1/Video1.mp4, <out>/L1/SVideo1.mp4, <out>/L3/GVideo3.mp4   (into the lessons' packages)
//   <out>/thumbs/Video/L-1.png                                        (the library's pictures)
//   <out>/subs/Video/L-1.srt                                          (subtitles of the library and lesson)

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/base/Result.h"

namespace bookpack {

struct Book;
struct Lesson;
struct LessonVideo;

struct VideoClip {
    const Lesson* lesson = nullptr;
    const LessonVideo* source = nullptr;
    std::string category; // "Video" (with subtitles, and a lesson activity) or "GVideo"
    /// Inside the lesson's package folder: "Video1.mp4".
    std::string file() const;
    std::string stereoFile() const; // empty without a stereoscopic version
    std::string thumbAsset() const; // in the book menu's bundle: "thumbs/Video/L-1.png"
    std::string subsFile() const;   // relative to the output: "subs/Video/L-1.srt"; empty for "GVideo"
};

/// Every clip of the book, lessons in menu order, "Video" clips before "GVideo" ones.
std::vector<VideoClip> bookVideos(const Book& book);
/// The words a clip shows and says (at most four), and the seconds each part lasts.
constexpr double kTitleSeconds = 3, kWordSeconds = 3;
constexpr size_t kClipWords = 4;
/// The clip's SubRip text: the title, then each word with its Greek, as the clip shows them.
std::string clipSubtitles(const VideoClip& clip);

/// The ffmpeg program on PATH, or empty.
std::string findFfmpeg();

struct VideoInputs {
    std::function<std::filesystem::path(const std::string& name)> picture;  // a lesson cover or word tile
    std::function<std::filesystem::path(const std::string& key)> recording; // a word's WAV
};

/// Makes every clip, its stereoscopic version, subtitles and thumbnail under `outDir` (layout above).
/// ffmpeg's messages go to a log in `workDir`; a failure names the clip and the end of that log.
rt::Result<void> makeVideos(const std::string& ffmpeg, const std::vector<VideoClip>& clips,
                            const VideoInputs& inputs, const std::filesystem::path& outDir,
                            const std::filesystem::path& workDir,
                            const std::function<void(size_t done)>& progress = {});

} // namespace bookpack
