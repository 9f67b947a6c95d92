#include "content/download/InfoFile.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string localTimeText(fs::file_time_type t) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(t)));
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%c");
    return out.str();
}

/// One line per entry, whatever the names hold: a line break or another control character in a name
/// (from the archive, i.e. from outside) is written as an escape, and so is the back-slash itself.
std::string escaped(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < ' ' || c == 0x7f)
            out += std::string("\\x") + digits[c >> 4] + digits[c & 15];
        else
            out += char(c);
    }
    return out;
}
} // namespace

rt::Result<void> appendInfoFileBlock(const fs::path& infoFile, const std::string& packageFileName,
                                     const std::string& eTag, const fs::path& folder) {
    std::error_code ec;
    // The files as they lay before this block is written (the info file of an earlier install included).
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        auto time = entry.last_write_time(ec);
        if (ec) continue;
        entries.emplace_back(entry.path().filename().string(), localTimeText(time));
    }
    if (ec) return rt::fail("cannot list " + folder.string() + ": " + ec.message());
    std::sort(entries.begin(), entries.end());

    std::string block;
    if (fs::file_size(infoFile, ec) > 0 && !ec) block += '\n';
    block += escaped(packageFileName) + " : " + escaped(eTag) + "\n";
    for (const auto& [name, time] : entries)
        block += "\n" + escaped(name) + " : " + time;

    std::ofstream out(infoFile, std::ios::binary | std::ios::app);
    out << block;
    out.close();
    if (!out) return rt::fail("cannot write " + infoFile.string());
    return {};
}
