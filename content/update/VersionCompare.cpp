/*
 * Splits two dotted texts into integers and lets the leftmost position that differs decide the
 * comparison.
 */
#include "content/update/VersionCompare.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr int kNotANumber = -999;

std::vector<std::string> parts(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        size_t dot = text.find('.', from);
        // An empty text still gives one empty piece, which number() then reports as kNotANumber.
        out.push_back(text.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos) return out;
        from = dot + 1;
    }
}

int number(std::string part) {
    // Surrounding blanks and a leading plus are accepted, as an integer parse usually does.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!part.empty() && blank(part.back()))
        part.pop_back();
    size_t start = 0;
    while (start < part.size() && blank(part[start]))
        ++start;
    if (start < part.size() && part[start] == '+') ++start;
    const char* first = part.data() + start;
    const char* last = part.data() + part.size();
    if (first == last) return kNotANumber;
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole piece must be digits that fit an int: "4b" or an overflowing number gives
    // kNotANumber.
    return ec == std::errc() && end == last ? value : kNotANumber;
}

} // namespace

bool VersionCompare::IsVersionLater(const std::string& candidate, const std::string& reference) {
    const auto a = parts(candidate), b = parts(reference);
    const size_t n = std::max(a.size(), b.size());
    // Zeros pad the shorter text: "1.4" against "1.4.1" compares 1,4,0 with 1,4,1 and returns
    // false.
    std::vector<int> x(n, 0), y(n, 0);
    for (size_t i = 0; i < a.size(); ++i)
        x[i] = number(a[i]);
    for (size_t i = 0; i < b.size(); ++i)
        y[i] = number(b[i]);
    for (size_t i = 0; i < n; ++i) {
        // A skipped position leaves the decision to later ones: "1.x.3" against "1.5.2" returns
        // true because 3 > 2.
        if (x[i] == kNotANumber || y[i] == kNotANumber) continue;
        if (x[i] < y[i]) return false;
        if (x[i] > y[i]) return true;
    }
    // No position differed, so equal versions count as later.
    return true;
}
