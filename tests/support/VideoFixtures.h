#pragma once
// Small video files made with the ffmpeg program for the player's and the video screens' tests. The
// picture is one flat grey whose luma encodes the frame number (16 + 4 n), encoded losslessly, so a
// test reads which frame is on screen from any pixel.

#include <filesystem>
#include <string>

namespace test {

struct ClipSpec {
    double seconds = 6;
    int fps = 10;
    int keyEvery = 20; // frames between key frames
    bool sound = true;
    int width = 64, height = 64;
};

/// Writes an H.264 (+ AAC) .mp4; false when ffmpeg is missing or fails (its output goes to the log).
bool makeClip(const std::filesystem::path& out, const ClipSpec& spec = {});
/// Any ffmpeg arguments after "-y -loglevel error"; false on failure.
bool runFfmpeg(const std::string& arguments);
/// The frame number a luma value stands for.
int frameOfLuma(int luma);

} // namespace test
