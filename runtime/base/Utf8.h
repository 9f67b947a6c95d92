#pragma once
// UTF-8 code points: decoding, encoding and the simple case mapping of Latin and Greek letters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt::utf8 {

/// The code point starting at `pos`, advancing `pos` past it; a broken sequence gives U+FFFD and one byte.
char32_t decode(std::string_view s, size_t& pos);
void append(std::string& out, char32_t cp);
/// Upper and lower case of one code point (ASCII, Latin-1, Greek with its accented letters).
char32_t toUpper(char32_t cp);
char32_t toLower(char32_t cp);
/// Number of code points.
size_t length(std::string_view s);

} // namespace rt::utf8
