#pragma once
// Rich text: inline tags <color=#RRGGBBAA>, <color=#RRGGBB> and </color>, <size=N> and </size>,
// nested. Tags take no room; anything that is not a well-formed tag (a bad colour, a closing tag with
// nothing open, an unknown name, a "<" without ">") is ordinary text and shown as written.
//
// Parsing keeps, for every character of the text without tags, where its bytes lie in the source,
// so callers can put tags around characters they count in visible text (highlighting inside words).

#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/Math.h"

namespace rt {

enum class RichText { Off, On };

struct CharStyle {
    bool hasColor = false;
    Color color;
    float size = 0; // 0: the text's own size
    bool operator==(const CharStyle&) const = default;
};

struct RichChar {
    char32_t cp = 0;
    int byteBegin = 0, byteEnd = 0; // in the source
    int style = 0;                  // index into ParsedText::styles
};

struct ParsedText {
    std::vector<RichChar> chars;
    std::vector<CharStyle> styles{CharStyle{}}; // styles[0]: no tag in effect

    int size() const { return int(chars.size()); }
    /// Source byte offset at which a tag put before character `index` goes; `index == size()` is the
    /// end of the last character (inside any closing tags that follow it).
    int byteOfChar(int index) const;
    /// The character whose bytes contain `byte`, or the next one; size() past the last.
    int charAtByte(int byte) const;
    /// The text without tags.
    std::string plain() const;
};

ParsedText parseRichText(std::string_view source, RichText rich = RichText::On);

/// "<color=#RRGGBBAA>" for a colour, as the tags are written.
std::string colorTag(Color color);
/// `source` with characters [first, end) (counted without tags) wrapped in a colour tag.
std::string wrapInColor(std::string_view source, int first, int end, Color color);

} // namespace rt
