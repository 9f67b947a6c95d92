#include "runtime/archive/ZipDirectory.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "runtime/base/Log.h"

namespace rt::archive {

namespace {

constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr uint32_t Zip64EndSignature = 0x06064b50;
constexpr uint32_t EntrySignature = 0x02014b50;
constexpr size_t EndSize = 22;
constexpr size_t MaxCommentSize = 0xffff;

uint64_t readLe(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

bool readAt(std::ifstream& in, uint64_t offset, std::string& out, size_t size) {
    out.resize(size);
    in.seekg(std::streamoff(offset));
    in.read(out.data(), std::streamsize(size));
    return in.good() || (in.eof() && size_t(in.gcount()) == size);
}

const unsigned char* bytes(const std::string& s, size_t at = 0) {
    return reinterpret_cast<const unsigned char*>(s.data()) + at;
}

} // namespace

Result<std::vector<std::string>> readRawEntryNames(const std::filesystem::path& archive) {
    std::error_code ec;
    uint64_t fileSize = std::filesystem::file_size(archive, ec);
    if (ec) return fail(concat(archive.string(), ": ", ec.message()));
    std::ifstream in(archive, std::ios::binary);
    if (!in) return fail(concat(archive.string(), ": cannot open"));
    auto broken = [&](const char* why) { return fail(concat(archive.string(), ": ", why)); };
    if (fileSize < EndSize) return broken("not a zip archive");

    // The end record sits in the last 22 bytes plus at most a 64 KiB comment; search backwards.
    size_t tailSize = size_t(std::min<uint64_t>(fileSize, EndSize + MaxCommentSize));
    uint64_t tailStart = fileSize - tailSize;
    std::string tail;
    if (!readAt(in, tailStart, tail, tailSize)) return broken("cannot read the end of the archive");
    size_t endAt = std::string::npos;
    for (size_t i = tailSize - EndSize + 1; i-- > 0;) {
        if (readLe(bytes(tail, i), 4) == EndSignature) {
            endAt = i;
            break;
        }
    }
    if (endAt == std::string::npos) return broken("not a zip archive (no end of central directory)");

    const unsigned char* end = bytes(tail, endAt);
    uint64_t count = readLe(end + 10, 2);
    uint64_t dirSize = readLe(end + 12, 4);
    uint64_t dirOffset = readLe(end + 16, 4);
    if (count == 0xffff || dirSize == 0xffffffff || dirOffset == 0xffffffff) {
        if (endAt < 20) return broken("zip64 locator missing");
        const unsigned char* locator = bytes(tail, endAt - 20);
        if (readLe(locator, 4) != Zip64LocatorSignature) return broken("zip64 locator missing");
        std::string end64;
        if (!readAt(in, readLe(locator + 8, 8), end64, 56) || readLe(bytes(end64), 4) != Zip64EndSignature)
            return broken("zip64 end record unreadable");
        count = readLe(bytes(end64, 32), 8);
        dirSize = readLe(bytes(end64, 40), 8);
        dirOffset = readLe(bytes(end64, 48), 8);
    }
    if (dirOffset > fileSize || dirSize > fileSize - dirOffset)
        return broken("central directory out of range");
    // Each record takes at least 46 bytes, which bounds a lying count.
    if (count > dirSize / 46) return broken("central directory too short for its entry count");

    std::string dir;
    if (!readAt(in, dirOffset, dir, size_t(dirSize))) return broken("cannot read the central directory");
    std::vector<std::string> names;
    names.reserve(size_t(count));
    size_t at = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (dir.size() - at < 46 || readLe(bytes(dir, at), 4) != EntrySignature)
            return broken("central directory entry unreadable");
        size_t nameLength = size_t(readLe(bytes(dir, at + 28), 2));
        size_t extraLength = size_t(readLe(bytes(dir, at + 30), 2));
        size_t commentLength = size_t(readLe(bytes(dir, at + 32), 2));
        size_t recordSize = 46 + nameLength + extraLength + commentLength;
        if (dir.size() - at < recordSize) return broken("central directory entry unreadable");
        names.emplace_back(dir.data() + at + 46, nameLength);
        at += recordSize;
    }
    return names;
}

} // namespace rt::archive
