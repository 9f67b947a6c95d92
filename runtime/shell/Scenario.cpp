// Scenario runner: parsing a line, then one function per command.

#include "runtime/shell/Scenario.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "runtime/base/Log.h"
#include "runtime/base/Paths.h"
#include "runtime/base/Random.h"
#include "runtime/input/PointerDriver.h"
#include "runtime/shell/Shell.h"
#include "runtime/ui/FocusNavigator.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"

namespace rt {

namespace {

// args and rest come from the same text: args has it cut into words with the quotes taken off,
// while rest keeps it as written, which `type` needs for runs of blanks and the messages need for
// showing what was found.
struct Line {
    std::string command;
    std::vector<std::string> args;
    std::string rest; // everything after the command, trimmed
};

// Returns a copy, empty when the text is all blanks. The "\r" matters for files with CRLF line
// ends, since getline removes only the "\n".
std::string trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// Words separated by blanks; "double quotes" hold blanks, with \" and \\ inside. False on an open quote.
bool splitWords(std::string_view s, std::vector<std::string>& out) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i >= s.size()) break;
        std::string word;
        // A quote counts only at the start of a word: 5"x is one plain word, while "a b"c gives
        // two words, a b and c.
        if (s[i] == '"') {
            ++i;
            bool closed = false;
            while (i < s.size()) {
                char c = s[i++];
                // The character after a backslash is taken as it is, whichever it is, so \" does
                // not close the word.
                if (c == '\\' && i < s.size()) {
                    word += s[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) return false;
        } else {
            while (i < s.size() && s[i] != ' ' && s[i] != '\t')
                word += s[i++];
        }
        // An empty pair of quotes still adds an empty word, which lets expect-text compare with an
        // empty text.
        out.push_back(std::move(word));
    }
    return true;
}

// The whole word must be a number: "1.5" passes, "1.5s" does not. The range test also refuses
// "nan" and "inf", which from_chars accepts. out may have been written even when the result is
// false.
bool parseSeconds(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= 0 && out < 1e6;
}

// Runs one scenario against a shell it does not own. Each line goes through execute(), which finds
// its nodes afresh, acts through the shell's input and usually runs a frame so that the next line
// sees the effect. The first failed Result ends the run. Only the current line, the quit flag and
// the log capture carry over from one line to the next.
class Runner {
public:
    Runner(Shell& shell, std::string name, std::string outDir)
        : m_shell(shell), m_name(std::move(name)), m_outDir(std::move(outDir)),
          m_pointer(shell.runtime(), shell.input()) {}

    Result<void> run(std::string_view text) {
        // A first frame lays the screens out, so the first click lands where the node is shown.
        frames(1);
        std::istringstream in{std::string(text)};
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            // Blank and comment lines are counted too, so the number in a message matches the one
            // in an editor.
            ++number;
            std::string line = trim(raw);
            if (line.empty() || line[0] == '#') continue;
            // Kept before the line runs, because failure() quotes both the text and the number.
            m_lineText = line;
            m_lineNumber = number;
            Result<void> r = execute(line);
            if (!r) return r;
            // Only the `quit` command ends the reading early, and it ends it as a success. When
            // the application itself asks to quit, the lines after it are still executed, so
            // expect-quit can check for it.
            if (m_quit) break;
        }
        return {};
    }

private:
    // Prints the message and also returns it as the error, so a caller has to do no more than
    // return the result.
    Result<void> failure(const std::string& expected, const std::string& found) {
        std::string msg = concat(m_name, ":", m_lineNumber, ": ", m_lineText, "\n  expected: ", expected,
                                 "\n  found: ", found);
        std::fprintf(stderr, "%s\n", msg.c_str());
        return fail(msg);
    }

    Node* resolve(const std::string& path) { return m_shell.runtime().findPath(path); }

    // On failure out is null for a missing node but set for an inactive one, so use it only after
    // checking the result.
    Result<void> activeNode(const std::string& path, Node*& out) {
        out = resolve(path);
        if (!out) return failure("a node at " + path, "none");
        if (!out->activeInHierarchy()) return failure(path + " active", "inactive");
        return {};
    }

    // Stops as soon as a quit is requested, so after that the commands run no more frames.
    void frames(int n) {
        for (int i = 0; i < n && !m_shell.runtime().quitRequested(); ++i)
            m_shell.step();
    }

    // Each command's branch returns, so reaching the end means that the command is unknown. Words
    // are split before the command is looked at, so an open quote fails on every command, `type`
    // included.
    Result<void> execute(const std::string& line) {
        Line l;
        size_t space = line.find_first_of(" \t");
        // The line is trimmed and not empty, so the command has at least one character. Without a
        // blank, space is npos and substr takes the whole line.
        l.command = line.substr(0, space);
        l.rest = space == std::string::npos ? std::string() : trim(line.substr(space));
        if (!splitWords(l.rest, l.args)) return failure("a closing quote", "an open quote");
        const std::string& c = l.command;
        // Checks the number of words; the usage text becomes the "expected" part of the message.
        // It is copied before the call returns, so a temporary string's c_str() may be passed.
        auto need = [&](size_t min, size_t max, const char* usage) -> Result<void> {
            if (l.args.size() < min || l.args.size() > max)
                return failure(usage, l.rest.empty() ? "nothing" : l.rest);
            return {};
        };

        if (c == "click" || c == "press" || c == "release") {
            if (auto r = need(1, 1, (c + " PATH").c_str()); !r) return r;
            Node* n = nullptr;
            // A release needs an active node as well: if the press hides its own node, the release
            // has to name another.
            if (auto r = activeNode(l.args[0], n); !r) return r;
            if (c == "click") m_pointer.click(*n);
            if (c == "press") m_pointer.press(*n);
            if (c == "release") m_pointer.release(*n);
            frames(1);
            return {};
        }
        if (c == "drag") {
            if (auto r = need(2, 3, "drag PATH PATH [steps]"); !r) return r;
            Node *from = nullptr, *to = nullptr;
            if (auto r = activeNode(l.args[0], from); !r) return r;
            // Both ends are looked up before the pointer moves, so a missing target does not leave
            // a drag half done.
            if (auto r = activeNode(l.args[1], to); !r) return r;
            int steps = 10;
            if (l.args.size() == 3) {
                auto [p, ec] = std::from_chars(l.args[2].data(), l.args[2].data() + l.args[2].size(), steps);
                if (ec != std::errc() || steps < 1 || steps > 1000)
                    return failure("a step count 1..1000", l.args[2]);
            }
            m_pointer.drag(*from, *to, steps);
            frames(1);
            return {};
        }
        if (c == "type") {
            // The raw text is used, so "a  b" keeps both blanks, which the split words would lose.
            std::string typed = l.rest;
            if (!typed.empty() && typed[0] == '"') {
                // A quoted text must be the whole argument; its word form has the escapes
                // resolved, so "\"hi\"" types the quotes too.
                if (l.args.size() != 1) return failure("type TEXT or type \"TEXT\"", l.rest);
                typed = l.args[0];
            }
            if (typed.empty()) return failure("type TEXT", "nothing");
            m_shell.input().enterText(typed);
            frames(1);
            return {};
        }
        if (c == "key") {
            if (auto r = need(1, 1, "key NAME"); !r) return r;
            // "Shift+Tab", "Ctrl+A": the keys before the last are held while it is pressed.
            std::vector<Key> keys;
            std::string_view name = l.args[0];
            for (size_t start = 0;;) {
                // For "Shift+Tab" the first turn finds the plus at 5 and takes "Shift", then start
                // is 6, no plus is left, and "Tab" ends the loop.
                size_t plus = name.find('+', start);
                std::string_view part =
                    name.substr(start, plus == std::string_view::npos ? plus : plus - start);
                Key k = keyFromName(part);
                // All names are checked before any key is pressed, so a wrong name leaves no key
                // held down.
                if (k == Key::Unknown)
                    return failure("a key name (Escape, Enter, Backspace, Left, Shift+Tab ...)", l.args[0]);
                keys.push_back(k);
                if (plus == std::string_view::npos) break;
                start = plus + 1;
            }
            for (Key k : keys)
                m_shell.input().pressKey(k);
            // This frame runs with all the keys down. They are then released last to first, so a
            // modifier outlasts the key it modifies, and the second frame sees them up.
            frames(1);
            for (auto k = keys.rbegin(); k != keys.rend(); ++k)
                m_shell.input().releaseKey(*k);
            frames(1);
            return {};
        }
        if (c == "seed") {
            // The shared random generator from here on, so shuffled boards come out the same each run.
            if (auto r = need(1, 1, "seed NUMBER"); !r) return r;
            uint64_t seed = 0;
            auto [p, ec] = std::from_chars(l.args[0].data(), l.args[0].data() + l.args[0].size(), seed);
            // The whole word must be read, so "12x" is refused, as are a minus sign and a number
            // beyond 64 bits.
            if (ec != std::errc() || p != l.args[0].data() + l.args[0].size())
                return failure("a whole number", l.args[0]);
            random::seedForTests(seed);
            return {};
        }
        if (c == "wait") {
            if (auto r = need(1, 1, "wait SECONDS"); !r) return r;
            double s = 0;
            if (!parseSeconds(l.args[0], s)) return failure("a number of seconds", l.args[0]);
            runFor(s);
            return {};
        }
        if (c == "wait-until") {
            if (auto r = need(2, 3, "wait-until PATH active|inactive [timeout]"); !r) return r;
            bool wantActive = l.args[1] == "active";
            if (!wantActive && l.args[1] != "inactive") return failure("active or inactive", l.args[1]);
            double timeout = 10;
            if (l.args.size() == 3 && !parseSeconds(l.args[2], timeout))
                return failure("a timeout in seconds", l.args[2]);
            const std::string& path = l.args[0];
            // The path is looked up on each call, so a node created or destroyed during the wait
            // is noticed.
            auto holds = [&] { return isActive(path) == wantActive; };
            // The timeout must pass on both clocks: the virtual one runs far ahead of real work such as a
            // download or an unpack on a worker thread, which only real time finishes.
            double end = m_shell.runtime().clock().time() + timeout;
            auto realEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
            // The state is tested before the first frame, so a condition that already holds runs
            // no frames.
            while (!holds() &&
                   (m_shell.runtime().clock().time() < end || std::chrono::steady_clock::now() < realEnd) &&
                   !m_shell.runtime().quitRequested()) {
                frames(1);
                // Once the runtime clock has passed its end, only real time is awaited; the short
                // sleep keeps these frames from taking a whole processor core.
                if (m_shell.runtime().clock().time() >= end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!holds())
                return failure(path + (wantActive ? " active" : " inactive") + " within " + l.args.back() +
                                   " s",
                               isActive(path) ? "active" : "inactive");
            return {};
        }
        if (c == "expect-text") {
            if (auto r = need(2, 2, "expect-text PATH \"TEXT\""); !r) return r;
            // An inactive node is accepted here, and the text must match exactly, blanks included.
            Node* n = resolve(l.args[0]);
            if (!n) return failure("a node at " + l.args[0], "none");
            std::string found;
            if (!textOf(*n, found)) return failure("a text at " + l.args[0], "a node without text");
            if (found != l.args[1]) return failure("\"" + l.args[1] + "\"", "\"" + found + "\"");
            return {};
        }
        if (c == "expect-active" || c == "expect-inactive") {
            if (auto r = need(1, 1, (c + " PATH").c_str()); !r) return r;
            bool want = c == "expect-active";
            bool is = isActive(l.args[0]);
            if (is != want) {
                // Looked up only to word the message: isActive() gives false both for a missing
                // node and for an inactive one.
                bool exists = resolve(l.args[0]) != nullptr;
                return failure(l.args[0] + (want ? " active" : " inactive"),
                               is ? "active" : (exists ? "inactive" : "no such node"));
            }
            return {};
        }
        if (c == "expect-focus") {
            // The keyboard focus is on that node (a text, a button's own name, or a path).
            if (auto r = need(1, 1, "expect-focus PATH"); !r) return r;
            Node* want = resolve(l.args[0]);
            Node* is = m_shell.ui().focus().focused();
            // A missing node and an absent focus are both null, so want is tested first; otherwise
            // a misspelt path would pass when nothing has the focus.
            if (!want || want != is)
                return failure(want ? l.args[0] : l.args[0] + " (no such node)",
                               is ? is->path() : "no focus");
            return {};
        }
        if (c == "expect-quit") {
            if (auto r = need(0, 0, "expect-quit"); !r) return r;
            if (!m_shell.runtime().quitRequested())
                return failure("the application asked to quit", "running");
            return {};
        }
        if (c == "expect-log") {
            if (auto r = need(1, 1, "expect-log \"TEXT\""); !r) return r;
            if (!m_log.contains(l.args[0]))
                return failure("a log line containing \"" + l.args[0] + "\"", "none");
            return {};
        }
        if (c == "screenshot") {
            if (auto r = need(1, 1, "screenshot NAME"); !r) return r;
            std::string name = l.args[0];
            // The ending is added before the name is checked, so the check covers the name that is
            // written: "menu" and "menu.png" both become menu.png.
            if (!name.ends_with(".png")) name += ".png";
            // Only a plain name: a scenario must not write outside its output folder.
            if (!paths::isPlainFileName(name)) return failure("a plain file name", l.args[0]);
            // With an error code create_directories does not throw; a folder that could not be
            // made shows up as the failed write below.
            std::error_code ec;
            std::filesystem::create_directories(m_outDir, ec);
            std::string path = (std::filesystem::path(m_outDir) / name).string();
            if (auto r = m_shell.screenshot(path); !r)
                return failure("a screenshot written to " + path, r.error());
            logInfo("scenario: screenshot ", path);
            return {};
        }
        if (c == "quit") {
            // m_quit stops the reading of lines, and the runtime's own request stops the loops
            // that run frames.
            m_quit = true;
            m_shell.runtime().quit();
            return {};
        }
        return failure("a command (click, press, release, drag, type, key, seed, wait, wait-until, "
                       "expect-text, expect-active, expect-inactive, expect-focus, expect-quit, expect-log, "
                       "screenshot, quit)",
                       c);
    }

    // A node being destroyed counts as inactive even while it can still be found.
    bool isActive(const std::string& path) {
        Node* n = resolve(path);
        return n && n->activeInHierarchy() && !n->isDestroying();
    }

    // Tries the node itself before its children, and an input field before a plain text at both
    // levels. So a field below the node wins over a label below it, even if the label comes first.
    // Inactive children are searched too.
    static bool textOf(const Node& n, std::string& out) {
        if (auto* f = n.get<InputField>()) return out = f->text, true;
        if (auto* t = n.get<Text>()) return out = t->text, true;
        if (auto* f = n.findInChildren<InputField>(Inactive::Include)) return out = f->text, true;
        if (auto* t = n.findInChildren<Text>(Inactive::Include)) return out = t->text, true;
        return false;
    }

    void runFor(double seconds) {
        Runtime& rt = m_shell.runtime();
        // The small allowance absorbs rounding: if thirty steps of 1/60 s add up to just under
        // 0.5, "wait 0.5" does not run a 31st frame. With 0 seconds no frame runs.
        double end = rt.clock().time() + seconds - 1e-9;
        while (rt.clock().time() < end && !rt.quitRequested())
            m_shell.step();
    }

    // Borrowed, and used by every command, so the shell must outlive the runner.
    Shell& m_shell;
    std::string m_name, m_outDir;
    PointerDriver m_pointer;
    // Captures for as long as the runner lives, so expect-log can find lines from the first frame
    // too.
    LogCapture m_log;
    std::string m_lineText;
    int m_lineNumber = 0;
    bool m_quit = false;
};

} // namespace

Result<void> runScenarioText(Shell& shell, std::string_view text, std::string_view name,
                             const std::string& outDir) {
    // A new runner for each call, so the line count, the quit flag and the captured log start
    // afresh.
    Runner runner(shell, std::string(name), outDir);
    return runner.run(text);
}

Result<void> runScenario(Shell& shell, const std::string& path, const std::string& outDir) {
    auto text = paths::readRegularFile(path, kMaxScenarioBytes);
    // A file that cannot be read is reported only through the result; failure() and its print to
    // stderr need a line to quote.
    if (!text) return fail("cannot read scenario " + text.error());
    return runScenarioText(shell, *text, path, outDir);
}

} // namespace rt
