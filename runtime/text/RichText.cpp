/*
 * Turns text with inline tags into a list of visible characters, each with its source bytes and a
 * style index, and can put new colour tags into such text. parseRichText() walks the source once:
 * readTag() consumes a tag and updates the stacks of open colours and sizes, styleIndex() turns
 * the tops of those stacks into an entry of the style list, and the characters that follow carry
 * that index. wrapInColor() uses the recorded byte positions to insert tags by visible character
 * count.
 */
#include "runtime/text/RichText.h"

#include <algorithm>
#include <cstdio>

#include "runtime/base/Utf8.h"

namespace rt {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Six digits mean opaque, as alpha starts at 255: FF8000 gives 255, 128, 0, 255. out is untouched
// on failure.
bool parseHexColor(std::string_view hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = hi * 16 + lo;
    }
    out = Color::bytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

// Accepts digits with at most one point, no sign or exponent. scale is 0 before the point, then
// shrinks tenfold per digit: in 1.25 the 2 adds 0.2 and the 5 adds 0.05. Zero and sizes above 512
// are refused, which leaves the tag as visible text.
bool parseSize(std::string_view text, float& out) {
    if (text.empty() || text.size() > 8) return false;
    float value = 0, scale = 0;
    for (char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            if (scale == 0)
                value = value * 10 + float(c - '0');
            else
                value += float(c - '0') * (scale *= 0.1f);
        } else {
            return false;
        }
    }
    if (value <= 0 || value > 512) return false;
    out = value;
    return true;
}

// Separate stacks, so closing a colour leaves an open size alone, whichever was opened first.
struct TagState {
    std::vector<Color> colors;
    std::vector<float> sizes;
};

// Reads a tag at `pos` (which holds '<'). Applies it and returns its length, or 0 when it is not a tag.
std::size_t readTag(std::string_view s, std::size_t pos, TagState& state) {
    constexpr std::size_t kLongestTag = 20; // "<color=#RRGGBBAA>" and room to spare
    std::size_t close = s.find('>', pos + 1);
    if (close == std::string_view::npos || close - pos > kLongestTag) return 0;
    std::string_view body = s.substr(pos + 1, close - pos - 1);
    std::size_t length = close - pos + 1;
    if (body.starts_with("color=#")) {
        Color c;
        if (!parseHexColor(body.substr(7), c)) return 0;
        state.colors.push_back(c);
        return length;
    }
    if (body.starts_with("size=")) {
        float size = 0;
        if (!parseSize(body.substr(5), size)) return 0;
        state.sizes.push_back(size);
        return length;
    }
    if (body == "/color" && !state.colors.empty()) {
        state.colors.pop_back();
        return length;
    }
    if (body == "/size" && !state.sizes.empty()) {
        state.sizes.pop_back();
        return length;
    }
    return 0;
}

// With nothing open the style equals the default in styles[0], so text after the last closing tag
// returns to index 0.
int styleIndex(ParsedText& out, const TagState& state) {
    CharStyle style;
    if (!state.colors.empty()) {
        style.hasColor = true;
        style.color = state.colors.back();
    }
    if (!state.sizes.empty()) style.size = state.sizes.back();
    // A text has a handful of styles; a linear search beats hashing them.
    for (std::size_t i = 0; i < out.styles.size(); ++i)
        if (out.styles[i] == style) return int(i);
    out.styles.push_back(style);
    return int(out.styles.size()) - 1;
}

} // namespace

ParsedText parseRichText(std::string_view s, RichText rich) {
    ParsedText out;
    out.chars.reserve(s.size());
    bool tags = rich == RichText::On && s.find('<') != std::string_view::npos;
    TagState state;
    int style = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (tags && s[pos] == '<') {
            if (std::size_t length = readTag(s, pos, state)) {
                pos += length;
                style = styleIndex(out, state);
                continue;
            }
        }
        std::size_t begin = pos;
        char32_t cp = utf8::decode(s, pos);
        out.chars.push_back({cp, int(begin), int(pos), style});
    }
    return out;
}

int ParsedText::byteOfChar(int index) const {
    if (index < size()) return chars[std::size_t(std::max(index, 0))].byteBegin;
    return chars.empty() ? 0 : chars.back().byteEnd;
}

// Binary search for the first character that ends after byte, which relies on chars being in
// source order. In "<size=20>ab", byte 3 lies in the tag and gives character 0; byte 11 gives 2,
// the size.
int ParsedText::charAtByte(int byte) const {
    auto it = std::lower_bound(chars.begin(), chars.end(), byte,
                               [](const RichChar& c, int b) { return c.byteEnd <= b; });
    return int(it - chars.begin());
}

std::string ParsedText::plain() const {
    std::string out;
    out.reserve(chars.size());
    for (const RichChar& c : chars)
        utf8::append(out, c.cp);
    return out;
}

std::string colorTag(Color color) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "<color=#%02X%02X%02X%02X>", toByte(color.r), toByte(color.g),
                  toByte(color.b), toByte(color.a));
    return buf;
}

std::string wrapInColor(std::string_view source, int first, int end, Color color) {
    ParsedText parsed = parseRichText(source);
    // first is clamped before end because it is end's lower bound; a reversed range thus becomes
    // empty and the source comes back unchanged.
    first = std::clamp(first, 0, parsed.size());
    end = std::clamp(end, first, parsed.size());
    if (first == end) return std::string(source);
    // Tight around the characters, so a range inside one run of text nests inside that run's tags.
    std::size_t open = std::size_t(parsed.chars[std::size_t(first)].byteBegin);
    // Wrapping character 1 of "<size=20>abc</size>" gives open 10 and close 11, so the new tags
    // stand around b, inside the size tags.
    std::size_t close = std::size_t(parsed.chars[std::size_t(end - 1)].byteEnd);
    std::string out;
    out.reserve(source.size() + 28);
    out.append(source.substr(0, open));
    out += colorTag(color);
    out.append(source.substr(open, close - open));
    out += "</color>";
    out.append(source.substr(close));
    return out;
}

} // namespace rt
