#pragma once
// UTF-8 decoding and encoding. Malformed bytes decode as U+FFFD one byte at a time, so every byte of
// the source belongs to exactly one character and offsets stay meaningful.

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

constexpr char32_t kReplacementChar = 0xFFFD;

/// The character starting at `pos`; `pos` moves past it. `pos` must be inside `s`.
char32_t decodeUtf8(std::string_view s, std::size_t& pos);
void appendUtf8(std::string& out, char32_t cp);
/// Number of characters.
std::size_t utf8Length(std::string_view s);

} // namespace rt
