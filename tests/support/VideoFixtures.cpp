/*
 * Builds ffmpeg command lines for test clips, runs them through the shell, and turns a measured
 * luma back into a frame number.
 */
#include "tests/support/VideoFixtures.h"

#include <cmath>
#include <cstdlib>

namespace test {

bool runFfmpeg(const std::string& arguments) {
    std::string command = "ffmpeg -nostdin -y -loglevel error " + arguments;
    return std::system(command.c_str()) == 0;
}

bool makeClip(const std::filesystem::path& out, const ClipSpec& s) {
    std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    // The defaults, 6 s at 10 fps, give 60 frames; the last, N = 59, has luma 252, still within a
    // byte.
    std::string frames = std::to_string(int(std::lround(s.seconds * s.fps)));
    std::string args = "-f lavfi -i color=black:s=" + size + ":r=" + std::to_string(s.fps) + " ";
    if (s.sound) args += "-f lavfi -i sine=frequency=440:sample_rate=48000 ";
    args += "-vf format=yuv420p,geq=lum='16+4*N':cb=128:cr=128 -frames:v " + frames +
            " -c:v libx264 -preset ultrafast -qp 0 -g " + std::to_string(s.keyEvery) + " ";
    if (s.sound) args += "-c:a aac -t " + std::to_string(s.seconds) + " ";
    args += "'" + out.string() + "'";
    return runFfmpeg(args);
}

int frameOfLuma(int luma) {
    // Rounding absorbs small colour conversion errors: luma 57 gives 10.25, so frame 10.
    return int(std::lround((luma - 16) / 4.0));
}

} // namespace test
