#pragma once
// UTF-8 code points: decoding, encoding, and case mapping (ICU's, the same in every language).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

/// The code point starting at `pos` (inside `s`), advancing `pos` past it. Malformed bytes (cut, overlong,
/// surrogates) decode as U+FFFD one byte at a time, so every byte belongs to exactly one character.
char32_t decode(std::string_view s, size_t& pos);
void append(std::string& out, char32_t cp);
/// Upper and lower case of one code point (the simple mapping: "ς" gives "Σ", "ά" gives "Ά").
char32_t toUpper(char32_t cp);
char32_t toLower(char32_t cp);
/// Full upper case of a text: "σας" gives "ΣΑΣ", "straße" gives "STRASSE". Malformed bytes become U+FFFD.
std::string upper(std::string_view text);
/// Number of code points.
size_t length(std::string_view s);

} // namespace rt::utf8
