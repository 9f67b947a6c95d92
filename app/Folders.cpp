#include "app/Folders.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace fs = std::filesystem;

std::string bookFolder(const std::string& title) {
    std::string out;
    for (unsigned char c : title) {
        if (std::isalnum(c))
            out += char(std::tolower(c));
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "book" : out;
}

namespace {
// FNV-1a: stable from run to run and build to build, which std::hash is not.
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}
} // namespace

fs::path preferencesFile(const fs::path& configRoot, const std::string& book, const std::string& dataDir) {
    fs::path base = configRoot / book;
    if (dataDir.empty()) return base / "preferences.sqlite";
    // One spelling per folder: relative, with "..", a trailing slash or through a link, it is the same one.
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
    if (ec) full = fs::absolute(dataDir).lexically_normal();
    std::string key = full.string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    std::string name = bookFolder(fs::path(key).filename().string());
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
    return base / "profiles" / (name + "-" + hash) / "preferences.sqlite";
}
