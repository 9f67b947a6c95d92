/*
 * Converts between key names and Key values through one table indexed by the enum's value. Parsing
 * tries three aliases first, then scans the table ignoring letter case.
 */
#include "runtime/input/Key.h"

#include <array>
#include <cctype>
#include <string>

namespace rt {

namespace {
// Order must follow the Key enum, since an entry's index is its key: "Left" sits at 4 because
// Key::Left is 4. A new key needs its name at the same place.
constexpr std::array<std::string_view, size_t(Key::Count)> kNames = {
    "Unknown", "Escape", "Backspace", "Delete", "Left",  "Right",   "Up",  "Down", "Enter", "Tab", "Home",
    "End",     "PageUp", "PageDown",  "Space",  "Shift", "Control", "Alt", "A",    "B",     "C",   "D",
    "E",       "F",      "G",         "H",      "I",     "J",       "K",   "L",    "M",     "N",   "O",
    "P",       "Q",      "R",         "S",      "T",     "U",       "V",   "W",    "X",     "Y",   "Z"};

// tolower takes an unsigned char value, so the casts keep a negative char from being undefined
// behaviour.
bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

Key keyFromName(std::string_view name) {
    if (sameLetters(name, "Return")) return Key::Enter;
    if (sameLetters(name, "Esc")) return Key::Escape;
    if (sameLetters(name, "Ctrl")) return Key::Control;
    for (size_t i = 1; i < kNames.size(); ++i)
        if (sameLetters(name, kNames[i])) return Key(i);
    return Key::Unknown;
}

std::string_view keyName(Key key) {
    size_t i = size_t(key);
    return i < kNames.size() ? kNames[i] : kNames[0];
}

} // namespace rt
