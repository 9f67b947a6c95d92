/*
 * Turns SubRip subtitle text into timed blocks and finds the block for a given moment. parse()
 * cuts the text into lines and walks them once, storing each good block and noting each bad one
 * with its line number, so one mistake does not lose the rest. Times go through parseTimeLine() to
 * parseTime(), where a negative value means unreadable. blockAt() then searches the blocks in the
 * order of the text, which nothing here sorts by time.
 */
#include "runtime/subrip/SubRip.h"

#include <cctype>
#include <cstdlib>

namespace rt {

namespace {

// Returns a view of the same characters, not a copy. The casts matter because isspace is undefined
// for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s) {
    // Empty is not a number, so a time with a missing part, such as ":05:01,000", is refused.
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    // A byte order mark left in place would keep the first line from being read as a block number.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The lines are views into text, which must outlive them. A final line end adds no empty
        // line: "a\r\nb\n" gives "a" and "b".
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// Removes <i>, </b>, <font color=...> and {\an8}-style tags; a lone "<" or "{" that opens no tag stays.
std::string stripTags(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '<' || (c == '{' && i + 1 < line.size() && line[i + 1] == '\\')) {
            const size_t close = line.find(c == '<' ? '>' : '}', i + 1);
            if (close != std::string_view::npos) {
                std::string_view inner = line.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
                // After "<" and an optional "/" a letter must follow, so "<3 you>" stays as text.
                // "{" gets here only when a backslash follows it, so "{note}" stays too.
                const bool tag =
                    c == '{' || (!inner.empty() && std::isalpha(static_cast<unsigned char>(inner[0])));
                if (tag) {
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(c);
    }
    return out;
}

bool isTimeLine(std::string_view line) {
    // Looks only for the arrow, so a damaged time line can be reported as unreadable instead of
    // missing.
    return line.find("-->") != std::string_view::npos;
}

// "start --> end [position...]": false when either side is not a time or the end comes first.
bool parseTimeLine(std::string_view line, double& from, double& to) {
    const size_t arrow = line.find("-->");
    if (arrow == std::string_view::npos) return false;
    std::string_view right = trim(line.substr(arrow + 3));
    // Drops whatever follows the end time, such as position values.
    right = right.substr(0, right.find_first_of(" \t"));
    from = SubRip::parseTime(trim(line.substr(0, arrow)));
    to = SubRip::parseTime(right);
    // Equal times are allowed and give a block of length 0. from and to are written even when the
    // result is false.
    return from >= 0 && to >= 0 && to >= from;
}

} // namespace

// Gives seconds, or -1 for anything not in this form. "00:01:02,5" becomes 60 + 2 + 0.5 = 62.5.
double SubRip::parseTime(std::string_view text) {
    // H+:MM:SS[,.]m{1,3}
    const size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) return -1;
    const size_t c2 = text.find(':', c1 + 1);
    if (c2 == std::string_view::npos) return -1;
    const size_t sep = text.find_first_of(",.", c2 + 1);
    if (sep == std::string_view::npos) return -1;
    const std::string_view h = text.substr(0, c1), m = text.substr(c1 + 1, c2 - c1 - 1),
                           s = text.substr(c2 + 1, sep - c2 - 1), ms = text.substr(sep + 1);
    if (!allDigits(h) || h.size() > 6 || !allDigits(m) || m.size() > 2 || !allDigits(s) || s.size() > 2 ||
        !allDigits(ms) || ms.size() > 3)
        return -1;
    // strtod needs a terminated string, which a view is not, hence the copy. Only digits get here,
    // so the locale's decimal sign does not matter.
    const auto num = [](std::string_view v) { return std::strtod(std::string(v).c_str(), nullptr); };
    const double minutes = num(m), secs = num(s);
    if (minutes >= 60 || secs >= 60) return -1;
    double frac = num(ms);
    for (size_t i = ms.size(); i < 3; ++i)
        frac *= 10; // "5" after the comma is 500 ms
    return num(h) * 3600 + minutes * 60 + secs + frac / 1000.0;
}

SubRip SubRip::parse(std::string_view text) {
    SubRip out;
    const std::vector<std::string_view> lines = splitLines(text);
    size_t i = 0;
    // A number directly above a time line starts a new block even without a blank line before it.
    // A subtitle line "42" followed by ordinary text stays text.
    const auto startsBlock = [&](size_t at) {
        return at + 1 < lines.size() && allDigits(trim(lines[at])) && isTimeLine(lines[at + 1]);
    };
    while (i < lines.size()) {
        if (trim(lines[i]).empty()) {
            ++i;
            continue;
        }
        // Lines are counted from 1 in errors, and a block is reported at its first line.
        const int firstLine = static_cast<int>(i) + 1;
        SubtitleBlock block;
        // Used when the block has no number of its own; only blocks stored so far are counted, not
        // failed ones.
        block.Index = static_cast<int>(out.m_blocks.size()) + 1;
        if (allDigits(trim(lines[i])) && i + 1 < lines.size() && isTimeLine(lines[i + 1])) {
            block.Index = std::atoi(std::string(trim(lines[i])).c_str());
            ++i;
        }
        if (!isTimeLine(lines[i]) || !parseTimeLine(lines[i], block.From, block.To)) {
            out.m_errors.push_back({firstLine, isTimeLine(lines[i]) ? "the time line cannot be read"
                                                                    : "a block has no time line"});
            // The current line is not blank, so at least one line is skipped and the outer loop
            // moves on.
            while (i < lines.size() && !trim(lines[i]).empty())
                ++i; // skip to the next blank line
            continue;
        }
        ++i;
        std::string body;
        while (i < lines.size() && !trim(lines[i]).empty() && !startsBlock(i)) {
            // No line break is added while the body is empty, so a first line made only of tags
            // leaves no empty line at the top.
            if (!body.empty()) body += '\n';
            body += stripTags(lines[i]);
            ++i;
        }
        block.Text = std::move(body);
        block.Length = block.To - block.From;
        out.m_blocks.push_back(std::move(block));
    }
    return out;
}

// Finds the first block that has not ended yet. With blocks at 1 to 2 and 4 to 5, 2 gives the
// first block, 3 gives the blank one for the gap, and 6 gives null. The pointer leads into this
// object, so it must not outlive it.
const SubtitleBlock* SubRip::blockAt(double seconds) const {
    for (const SubtitleBlock& b : m_blocks) {
        if (b.To >= seconds) return b.From <= seconds ? &b : &m_blank;
    }
    return nullptr;
}

} // namespace rt
