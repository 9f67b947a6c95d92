/*
 * Builds the paths of video files from a thumbnail name or lesson number, and formats playback
 * times as text. Both library functions pass the name through split, so the plain and the stereo
 * path differ only by the "S" before the category. The two labels share the white colour tag and
 * take their times from minutesSeconds.
 */
#include "video/VideoPaths.h"

#include <algorithm>
#include <cstdio>

namespace video {

namespace {

struct ThumbParts {
    std::string folder; // the name without "-"
    std::string number; // between the first "-" and the next one
};

ThumbParts split(const std::string& name) {
    ThumbParts p;
    p.folder = name;
    p.folder.erase(std::remove(p.folder.begin(), p.folder.end(), '-'), p.folder.end());
    // Without a dash the number stays empty and the file is named by the category alone. "L-4-2"
    // gives folder "L42" and number "4".
    auto dash = name.find('-');
    if (dash != std::string::npos) {
        auto next = name.find('-', dash + 1);
        p.number = name.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
    }
    return p;
}

const char* kWhite = "<color=#ffffffff>";

} // namespace

std::string libraryFile(const std::string& dataDir, const std::string& thumbName,
                        const std::string& category) {
    ThumbParts p = split(thumbName);
    return dataDir + "/" + p.folder + "/" + category + p.number + ".mp4";
}

std::string libraryStereoFile(const std::string& dataDir, const std::string& thumbName,
                              const std::string& category) {
    ThumbParts p = split(thumbName);
    return dataDir + "/" + p.folder + "/S" + category + p.number + ".mp4";
}

std::string defaultLessonVideo(const std::string& lessonIndex) {
    return "Lesson" + lessonIndex + "/Video" + lessonIndex + ".mp4";
}

std::string minutesSeconds(std::int64_t ms) {
    // Negative times count as 0. Minutes never roll over into hours: 3725000 ms gives m = 62 and s
    // = 3725 - 3720 = 5, so "62:05".
    ms = std::max<std::int64_t>(0, ms);
    long long m = ms / 60000, s = ms / 1000 - 60 * m;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", m, s);
    return text;
}

std::string timeLabel(std::int64_t elapsedMs, std::int64_t lengthMs) {
    return kWhite + minutesSeconds(elapsedMs) + " / </color>" + minutesSeconds(lengthMs);
}

std::string endedLabel(std::int64_t lengthMs) {
    return std::string(kWhite) + "00:00 / </color>" + minutesSeconds(lengthMs);
}

} // namespace video
