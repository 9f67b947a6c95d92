#pragma once
// SubRip timing text (.srt): numbered blocks of "start --> end" and lines of text. Read by the subtitles of
// the video screens and by the read-along highlight, which both ask "which block belongs to time t".
//
//   auto subs = rt::SubRip::parse(text);
//   for (auto& e : subs.errors()) log(e.line, e.message);   // broken blocks are skipped, the rest kept
//   if (const SubtitleBlock* b = subs.blockAt(12.5)) show(b->Text); else subtitlesOver();

#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct SubtitleBlock {
    int Index = 0;
    double Length = 0; // To - From, seconds
    double From = 0;   // seconds
    double To = 0;     // seconds
    std::string Text;  // lines joined by "\n", formatting tags removed
};

struct SubRipError {
    int line = 0; // 1-based line of the text where the broken block starts
    std::string message;
};

class SubRip {
public:
    /// Reads SubRip text: a byte-order mark, CRLF or LF, "," or "." before the milliseconds, a missing final
    /// blank line and numbering that skips or is absent are all accepted. Tags such as <i>, <font ...> and
    /// {\an8} are removed. A block whose time line cannot be read is reported and skipped.
    static SubRip parse(std::string_view text);

    const std::vector<SubtitleBlock>& blocks() const { return m_blocks; }
    const std::vector<SubRipError>& errors() const { return m_errors; }

    /// The first block (in file order) whose end is at or after t: that block when it has started by t,
    /// otherwise the shared blank block (t falls in a gap). nullptr once every block has ended.
    const SubtitleBlock* blockAt(double seconds) const;

    /// The blank block blockAt() answers in gaps; compare against it to tell a gap from a line.
    const SubtitleBlock& blank() const { return m_blank; }

    /// Parses "HH:MM:SS,mmm" (or with "."); hours may have any number of digits, milliseconds 1 to 3.
    /// Returns a negative number when the text is not a time.
    static double parseTime(std::string_view text);

private:
    std::vector<SubtitleBlock> m_blocks;
    std::vector<SubRipError> m_errors;
    SubtitleBlock m_blank;
};

} // namespace rt
