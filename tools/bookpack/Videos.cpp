/*
 * Makes the book's video files by running ffmpeg as a separate process. bookVideos lists the
 * clips, and makeVideos takes them one by one through argument list, run and next file. The moving
 * clip has to come first, because the stereoscopic version and the thumbnail are made from the
 * finished file. Pictures, speech and subtitles keep time because clipArguments and clipSubtitles
 * use the same part lengths and word count. A clip only points at its lesson, so the book must
 * outlive the list.
 */
#include "tools/bookpack/Videos.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tools/bookpack/BookSource.h"

extern char** environ;

// Sections: the book's clips - subtitles - running ffmpeg - making the clips.

namespace fs = std::filesystem;

namespace bookpack {

// ---- the book's clips ----

std::string VideoClip::file() const {
    return lesson->videoFile(category);
}

std::string VideoClip::stereoFile() const {
    return source->stereo ? lesson->videoFile(category, true) : std::string();
}

std::string VideoClip::thumbAsset() const {
    return "thumbs/" + category + "/" + lesson->thumbName() + ".png";
}

std::string VideoClip::subsFile() const {
    return category == "Video" ? "subs/" + category + "/" + lesson->thumbName() + ".srt" : std::string();
}

// Walks the menu once per category, which puts the "Video" clips first. The pointers stored lead
// into the lessons, which must stay in place while the list is in use.
std::vector<VideoClip> bookVideos(const Book& book) {
    std::vector<VideoClip> clips;
    for (const char* category : {"Video", "GVideo"})
        for (const Lesson* l : book.menuOrder()) {
            // The category is a char pointer; made into a std::string it is compared by text and
            // not by address.
            const LessonVideo& v = std::string(category) == "Video" ? l->video : l->story;
            if (v) clips.push_back({l, &v, category});
        }
    return clips;
}

// ---- subtitles ----

namespace {

// Rounds to whole milliseconds, then splits them: 65.25 s is 65250 ms and gives 00:01:05,250.
// Adding 0.5 rounds to nearest only for times from zero up.
std::string srtTime(double seconds) {
    long long ms = (long long)(seconds * 1000 + 0.5);
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

size_t wordsOf(const Lesson& l) {
    return std::min(kClipWords, l.words.size());
}

double clipSeconds(const Lesson& l) {
    return kTitleSeconds + kWordSeconds * double(wordsOf(l));
}

} // namespace

std::string clipSubtitles(const VideoClip& clip) {
    const Lesson& l = *clip.lesson;
    std::string srt;
    auto block = [&](int n, double from, double to, const std::string& text) {
        srt += std::to_string(n) + "\n" + srtTime(from) + " --> " + srtTime(to) + "\n" + text + "\n\n";
    };
    block(1, 0.3, kTitleSeconds - 0.2, clip.source->title + "\n" + clip.source->greekTitle);
    for (size_t i = 0; i < wordsOf(l); ++i) {
        // A cue begins 0.3 s into its part and stops 0.2 s before the end, so neighbours do not
        // overlap. The first word's part starts at 3 s; its cue, number 2 after the title, runs
        // from 3.3 to 5.8.
        double at = kTitleSeconds + kWordSeconds * double(i);
        block(int(i) + 2, at + 0.3, at + kWordSeconds - 0.2, l.words[i].english + " · " + l.words[i].greek);
    }
    return srt;
}

// ---- running ffmpeg ----

std::string findFfmpeg() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Takes the first directory with an executable ffmpeg. Empty entries, as from a doubled or
    // trailing colon, are skipped and do not mean the current directory.
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && access((fs::path(dir) / "ffmpeg").c_str(), X_OK) == 0)
            return (fs::path(dir) / "ffmpeg").string();
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

namespace {

std::string tail(const fs::path& log) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    auto nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

/// Runs ffmpeg with `args` (never through a shell), its output into `log`; at most 60 seconds.
rt::Result<void> ffmpegRun(const std::string& program, std::vector<std::string> args, const fs::path& log) {
    // The program becomes argv[0]. With -nostdin ffmpeg cannot ask before overwriting, so -y
    // answers in advance; the error level keeps routine output from becoming the last log line,
    // which tail() reports.
    args.insert(args.begin(), {program, "-nostdin", "-y", "-loglevel", "error"});
    // These pointers lead into the strings of args, so args must not change until the process is
    // started.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string logPath = log.string();
    // Opened for appending, so each run adds to the log. Descriptor 2 is copied from 1 after 1 has
    // been opened; the other way round errors would miss the log.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return rt::fail("cannot start " + program + ": " + std::strerror(rc));
    auto started = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(60)) {
            // The second waitpid collects the killed process, which would otherwise stay as a
            // zombie.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return rt::fail("ffmpeg took too long");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return rt::fail("ffmpeg failed: " + tail(log));
    return {};
}

std::string hexColour(rt::Color c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X%02X%02X", rt::toByte(c.r), rt::toByte(c.g), rt::toByte(c.b));
    return text;
}

std::string num(double v) {
    // %g writes 15 and not 15.000000. Its six significant digits are enough for the largest value
    // here, a delay of 12400 ms.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// ---- making the clips ----

// Every clip and its stereoscopic version: H.264 in 4:2:0 with a key frame every two seconds (at 24 fps),
// which any FFmpeg decodes and a seek reaches quickly.
const std::vector<std::string> kPictureCodec = {"-c:v", "libx264", "-preset", "ultrafast", "-crf",
                                                "30",   "-g",      "48",      "-pix_fmt",  "yuv420p"};

/// The lesson's picture, then each word's tile sliding side to side in its part, over the lesson's
/// colour with a light box crossing; each word said at the start of its part.
std::vector<std::string> clipArguments(const VideoClip& clip, const VideoInputs& in, const fs::path& out) {
    // The filter graph addresses inputs by position, so their order is fixed: 0 the colour, 1 the
    // cover, 2 to n + 1 the tiles, then the recordings. With four words the recordings are inputs
    // 6 to 9.
    const Lesson& l = *clip.lesson;
    const size_t n = wordsOf(l);
    const double total = clipSeconds(l);
    std::vector<std::string> a = {"-f", "lavfi", "-i",
                                  "color=c=" + hexColour(rt::lerp(l.colour, rt::Color::black(), 0.35f)) +
                                      ":s=640x360:r=24:d=" + num(total)};
    // A still picture is looped without end, so -t has to limit it.
    a.insert(a.end(), {"-loop", "1", "-t", num(total), "-i", in.picture(l.id).string()});
    for (size_t i = 0; i < n; ++i)
        a.insert(a.end(), {"-loop", "1", "-t", num(total), "-i", in.picture(l.wordKey(i)).string()});
    for (size_t i = 0; i < n; ++i)
        a.insert(a.end(), {"-i", in.recording(l.wordKey(i)).string()});

    std::string g = "[0:v]drawbox=x='mod(t*90,720)-80':y=296:w=60:h=28:color=white@0.5:t=fill[b0];";
    // The cover bobs 18 pixels around y = 80 until the title part ends. The quotes keep commas
    // inside an expression from being read as the start of the next filter.
    g += "[1:v]scale=200:200[p0];[b0][p0]overlay=x='(W-w)/2':y='(H-h)/2-18*sin(2*PI*t/3)':enable='lt(t," +
         num(kTitleSeconds) + ")'[v0];";
    for (size_t i = 0; i < n; ++i) {
        // Tile k goes over the result of the round before, [v0] for the first, and the outcome is
        // named for the next, so the rounds form one chain. The swing starts mid-frame at x = 210
        // and reaches 60 and 360; the second word shows from 6 to 9 s.
        double from = kTitleSeconds + kWordSeconds * double(i), to = from + kWordSeconds;
        std::string k = std::to_string(i + 1);
        g += "[" + std::to_string(i + 2) + ":v]scale=220:220[p" + k + "];[v" + std::to_string(i) + "][p" + k +
             "]overlay=x='(W-w)/2+150*sin(2*PI*(t-" + num(from) + ")/" + num(kWordSeconds) +
             ")':y='(H-h)/2':enable='between(t," + num(from) + "," + num(to) + ")'[v" + k + "];";
    }
    std::string mix;
    for (size_t i = 0; i < n; ++i) {
        // Speech starts 0.4 s into the part, in milliseconds as adelay takes it: 3400 for the
        // first word, 6400 for the second.
        double at = (kTitleSeconds + kWordSeconds * double(i) + 0.4) * 1000;
        std::string k = std::to_string(i);
        g += "[" + std::to_string(n + 2 + i) + ":a]aresample=48000,adelay=delays=" + num(at) + ":all=1[a" +
             k + "];";
        mix += "[a" + k + "]";
    }
    // normalize=0 keeps amix from turning the words down for the number of inputs. apad adds
    // endless silence and atrim cuts it, so the sound lasts as long as the picture.
    g += mix + "amix=inputs=" + std::to_string(n) +
         ":duration=longest:normalize=0,apad,atrim=0:" + num(total) + "[aout]";
    a.insert(a.end(), {"-filter_complex", g, "-map", "[v" + std::to_string(n) + "]", "-map", "[aout]"});
    a.insert(a.end(), kPictureCodec.begin(), kPictureCodec.end());
    a.insert(a.end(), {"-c:a", "aac", "-b:a", "64k", "-ac", "2", "-t", num(total), out.string()});
    return a;
}

/// Left and right views side by side, the right one shifted a little for depth.
std::vector<std::string> stereoArguments(const VideoClip& clip, const fs::path& from, const fs::path& out) {
    // Each eye gets a 320-pixel half. The right view loses 8 columns at its right and gains 8 at
    // its left in the clip's background colour (8 + 312 = 320), so its picture sits 8 pixels
    // further right.
    std::string pad = hexColour(rt::lerp(clip.lesson->colour, rt::Color::black(), 0.35f));
    std::vector<std::string> a = {
        "-i",
        from.string(),
        "-filter_complex",
        "[0:v]scale=320:360,split[l][r0];[r0]crop=312:360:0:0,pad=320:360:8:0:color=" + pad +
            "[r];[l][r]hstack[v]",
        "-map",
        "[v]",
        "-map",
        "0:a"};
    a.insert(a.end(), kPictureCodec.begin(), kPictureCodec.end());
    a.insert(a.end(), {"-c:a", "copy", out.string()});
    return a;
}

/// A path as a value inside a filter description, where ':' and quotes separate things.
std::string filterValue(const std::string& path) {
    std::string out;
    for (char ch : path) {
        if (ch == '\\' || ch == ':' || ch == '\'' || ch == ',' || ch == ';' || ch == '[' || ch == ']')
            out += '\\';
        out += ch;
    }
    return out;
}

std::string thumbFont() {
    for (const char* dir :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"}) {
        std::error_code ec;
        fs::path f = fs::path(dir) / "DejaVuSans-Bold.ttf";
        if (fs::is_regular_file(f, ec)) return f.string();
    }
    return {};
}

/// A frame from early in the clip with the title on a dark band (the title only where the font is).
std::vector<std::string> thumbArguments(const VideoClip& clip, const fs::path& from,
                                        const fs::path& titleFile, const fs::path& out) {
    std::string vf = "scale=432:243";
    // The title comes from a file, so its quotes and colons need no escaping here. Without a font
    // both band and title are left out.
    if (std::string font = thumbFont(); !font.empty())
        vf += ",drawbox=x=0:y=ih-52:w=iw:h=52:color=black@0.6:t=fill,drawtext=fontfile=" + filterValue(font) +
              ":textfile=" + filterValue(titleFile.string()) +
              ":fontcolor=white:fontsize=26:x=(w-text_w)/2:y=h-40";
    (void)clip;
    // 1.5 s falls inside the three-second title part, so the frame shows the cover.
    return {"-ss", "1.5", "-i", from.string(), "-frames:v", "1", "-vf", vf, out.string()};
}

rt::Result<void> writeText(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return rt::fail(path.string() + ": cannot be written");
    return {};
}

} // namespace

// Stops at the first failure and leaves the files made so far in place.
rt::Result<void> makeVideos(const std::string& ffmpeg, const std::vector<VideoClip>& clips,
                            const VideoInputs& inputs, const fs::path& outDir, const fs::path& workDir,
                            const std::function<void(size_t done)>& progress) {
    std::error_code ec;
    fs::create_directories(workDir, ec);
    const fs::path log = workDir / "ffmpeg.log";
    size_t done = 0;
    for (const VideoClip& c : clips) {
        auto failed = [&](const rt::Result<void>& r) {
            return rt::fail(c.lesson->id + " " + c.category + ": " + r.error());
        };
        fs::path folder = outDir / c.lesson->packageName();
        fs::create_directories(folder, ec);
        fs::path clip = folder / c.file();
        if (auto ok = ffmpegRun(ffmpeg, clipArguments(c, inputs, clip), log); !ok) return failed(ok);
        if (!c.stereoFile().empty())
            if (auto ok = ffmpegRun(ffmpeg, stereoArguments(c, clip, folder / c.stereoFile()), log); !ok)
                return failed(ok);
        fs::path thumb = outDir / c.thumbAsset();
        fs::create_directories(thumb.parent_path(), ec);
        // Lesson id and category together keep a lesson's two clips from sharing a title file.
        fs::path title = workDir / (c.lesson->id + c.category + ".txt");
        if (auto ok = writeText(title, c.source->title); !ok) return ok;
        if (auto ok = ffmpegRun(ffmpeg, thumbArguments(c, clip, title, thumb), log); !ok) return failed(ok);
        if (!c.subsFile().empty())
            if (auto ok = writeText(outDir / c.subsFile(), clipSubtitles(c)); !ok) return ok;
        if (progress) progress(++done);
    }
    return {};
}

} // namespace bookpack
