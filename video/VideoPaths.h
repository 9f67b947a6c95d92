#pragma once
// Where the videos of the library and of a lesson lie in the data folder, and the time label.
//
//   Library: the thumbnail "L-4" of category "Video" plays L4/Video4.mp4, and its stereoscopic version
//   L4/SVideo4.mp4 (the name without its "-", then the category and the number after the first "-").
//   Lesson:  "Lesson<k>/Video<k>.mp4" for lesson L<k>, unless the scene names its file.

#include <cstdint>
#include <string>

namespace video {

std::string libraryFile(const std::string& dataDir, const std::string& thumbName,
                        const std::string& category);
std::string libraryStereoFile(const std::string& dataDir, const std::string& thumbName,
                              const std::string& category);
/// "Lesson4/Video4.mp4" for the lesson number "4".
std::string defaultLessonVideo(const std::string& lessonIndex);

/// Minutes and seconds of whole milliseconds, two digits each at least: 75000 gives "01:15".
std::string minutesSeconds(std::int64_t ms);
/// The library's label while playing: elapsed in white, then the total.
std::string timeLabel(std::int64_t elapsedMs, std::int64_t lengthMs);
/// The label once the last video has ended: "00:00 / " in white, then the total.
std::string endedLabel(std::int64_t lengthMs);

} // namespace video
