/*
 * Turns the program's arguments into a CommandLine, or into an error message at the first one it
 * cannot accept. A leading "sync" switches the mode, one loop then reads the flags in any order,
 * and the rules that span several flags are checked after the loop, when all of them are known.
 * The help text is kept by hand beside the parser, so a new option needs a branch in
 * parseCommandLine and a line in usageText.
 */
#include "app/CommandLine.h"

#include <charconv>

#include <algorithm>

namespace {
// The largest displays made (8K, either way up); a headless screen of any larger size only costs memory.
constexpr int kMaxLongSide = 7680, kMaxShortSide = 4320;

// Writes w and h only on success, so a refused size leaves the caller's values alone.
bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    int width = 0, height = 0;
    auto a = std::from_chars(s.data(), s.data() + x, width);
    auto b = std::from_chars(s.data() + x + 1, s.data() + s.size(), height);
    // Both numbers must use up their whole part: "1280x720p" and "1280x720x2" stop short of the
    // end, and "1280x" has no digits for the height.
    if (a.ec != std::errc() || a.ptr != s.data() + x || b.ec != std::errc() || b.ptr != s.data() + s.size())
        return false;
    // The limits go by long and short side, not by width and height: 4320x7680 passes, while
    // 5000x5000 fails because its short side exceeds 4320.
    if (width < 160 || height < 120 || std::max(width, height) > kMaxLongSide ||
        std::min(width, height) > kMaxShortSide)
        return false;
    w = width, h = height;
    return true;
}
} // namespace

std::string usageLines() {
    // In the shape help2man reads, which makes the manual page from the help.
    return "Usage: tetradio [OPTION]...\n"
           "  or:  tetradio sync [--book FILE] [--data-dir DIR] [--all | --group N | --lesson ID ...] "
           "[--delete]\n"
           "  or:  tetradio sync [--book FILE] [--data-dir DIR] --update\n";
}

// Begins with usageLines, so the full help and the short text for a refused command line cannot
// drift apart.
std::string usageText() {
    return usageLines() +
           "\n"
           "The companion application of the course book: its lessons, activities, games, vocabulary and\n"
           "videos. Without --book it opens the sample book installed with it.\n"
           "\n"
           "Options:\n"
           "  --book FILE      the book's configuration (book.json) to open.\n"
           "  --data-dir DIR   keep the book's downloaded content in DIR instead of the configured folder.\n"
           "                   Each data folder is a learner of its own: its progress is kept apart,\n"
           "                   in the per-user configuration folder (not inside DIR), even for a book\n"
           "                   whose content ships with the application.\n"
           "  --window WxH     the window's size, e.g. 1280x720 (the default).\n"
           "  --fullscreen     fill the screen.\n"
           "  --headless       run without a window; screenshots of the book menu go to --out DIR.\n"
           "  --scenario FILE  play the steps of FILE headless, leaving its screenshots in --out DIR.\n"
           "  --out DIR        the folder for a headless run's screenshots.\n"
           "  --version        print the version and exit.\n"
           "  -h, --help       print this help and exit.\n"
           "\n"
           "tetradio sync downloads (or with --delete removes) lessons without a window: every lesson\n"
           "(--all), a group's (--group N) or the ones named (--lesson ID); --update brings the installed\n"
           "ones up to date.\n";
}

rt::Result<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    size_t i = 0;
    // The word counts only in first place; anywhere else the loop refuses it as an unknown
    // argument.
    if (!args.empty() && args[0] == "sync") c.sync = true, i = 1;
    // Moves i on to the value, so the loop's own increment then steps past it. The next argument
    // is taken as it is, even one that starts with dashes.
    auto value = [&](const std::string& flag) -> rt::Result<std::string> {
        if (i + 1 >= args.size()) return rt::fail(flag + " needs a value");
        return args[++i];
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--book" || a == "--data-dir" || a == "--window" || a == "--scenario" || a == "--out" ||
            a == "--group" || a == "--lesson") {
            // The reference a stays bound to the flag itself when value() moves i, so the
            // comparisons below still see the flag's name.
            auto v = value(a);
            if (!v) return rt::fail(v.error());
            if (a == "--book")
                c.bookFile = *v;
            else if (a == "--data-dir")
                c.dataDir = *v;
            else if (a == "--scenario")
                c.scenario = *v;
            else if (a == "--out")
                c.outDir = *v;
            else if (a == "--lesson")
                c.syncLessons.push_back(*v);
            else if (a == "--group") {
                // The whole value must be a number of at least 1: "3a" stops early and "0" is
                // refused, because 0 in syncGroup means that no group was given.
                auto r = std::from_chars(v->data(), v->data() + v->size(), c.syncGroup);
                if (r.ec != std::errc() || r.ptr != v->data() + v->size() || c.syncGroup < 1)
                    return rt::fail("--group takes a group number from 1");
            } else if (!parseSize(*v, c.windowWidth, c.windowHeight)) {
                // Of the flags that take a value, only --window reaches this branch; the others
                // are handled above.
                return rt::fail("--window takes WIDTHxHEIGHT from 160x120 up to 7680x4320 (or 4320x7680), "
                                "e.g. 1280x720");
            }
        } else if (a == "--fullscreen")
            c.fullscreen = true;
        else if (a == "--headless")
            c.headless = true;
        else if (a == "--version")
            c.version = true;
        else if (a == "--help" || a == "-h")
            c.help = true;
        else if (a == "--all")
            c.syncAll = true;
        else if (a == "--delete")
            c.syncDelete = true;
        else if (a == "--update")
            c.syncUpdate = true;
        else
            return rt::fail("unknown argument \"" + a + "\"");
    }
    if (!c.sync && (c.syncAll || c.syncGroup || !c.syncLessons.empty() || c.syncDelete || c.syncUpdate))
        return rt::fail("--all, --group, --lesson, --delete and --update belong to \"tetradio sync\"");
    if (!c.scenario.empty() && c.outDir.empty()) return rt::fail("--scenario needs --out DIR");
    // Set after the loop, so a scenario runs headless whether or not --headless was given.
    if (!c.scenario.empty()) c.headless = true;
    return c;
}
