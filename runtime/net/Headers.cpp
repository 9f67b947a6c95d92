/*
 * Keeps fields in a plain list and finds them by linear scan, so arrival order and repeated names
 * survive and the first match wins.
 */
#include "runtime/net/Headers.h"

namespace rt::net {

namespace {
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
// get returns a reference, so an absent field needs an object that outlives the call.
const std::string kEmpty;
} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

void Headers::add(std::string name, std::string value) {
    m_fields.emplace_back(std::move(name), std::move(value));
}

void Headers::continueLast(std::string_view more) {
    // A folded line before any field has nothing to continue and is dropped.
    if (m_fields.empty()) return;
    m_fields.back().second += ' ';
    m_fields.back().second += more;
}

bool Headers::has(std::string_view name) const {
    for (const auto& f : m_fields)
        if (equalsIgnoringCase(f.first, name)) return true;
    return false;
}

const std::string& Headers::get(std::string_view name) const {
    for (const auto& f : m_fields)
        if (equalsIgnoringCase(f.first, name)) return f.second;
    return kEmpty;
}

} // namespace rt::net
