#include "runtime/base/Utf8.h"

namespace rt::utf8 {

char32_t decode(std::string_view s, size_t& pos) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || pos + size_t(extra) >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    char32_t cp = b0 & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        auto b = static_cast<unsigned char>(s[pos + size_t(i)]);
        if ((b >> 6) != 0x2) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += size_t(extra) + 1;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

namespace {
// Greek letters with tonos or dialytika, which sit apart from the plain alphabet.
constexpr std::pair<char32_t, char32_t> kGreekAccented[] = {
    {U'ά', U'Ά'}, {U'έ', U'Έ'}, {U'ή', U'Ή'}, {U'ί', U'Ί'}, {U'ό', U'Ό'},
    {U'ύ', U'Ύ'}, {U'ώ', U'Ώ'}, {U'ϊ', U'Ϊ'}, {U'ϋ', U'Ϋ'},
};
} // namespace

char32_t toUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == U'ς') return U'Σ';
    if (c >= U'α' && c <= U'ω') return c - 32;
    for (auto [lower, upper] : kGreekAccented)
        if (c == lower) return upper;
    return c;
}

char32_t toLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= U'Α' && c <= U'Ω' && c != 0x3A2) return c + 32;
    for (auto [lower, upper] : kGreekAccented)
        if (c == upper) return lower;
    return c;
}

size_t length(std::string_view s) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); ++n) decode(s, pos);
    return n;
}

} // namespace rt::utf8
