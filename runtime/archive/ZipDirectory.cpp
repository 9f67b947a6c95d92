/*
 * Parses a zip's end records and central directory straight from the file's bytes, and hands out a
 * libzip handle only after those bytes have been cross-checked. readDirectory finds the end
 * record, follows the zip64 records when a value does not fit, and walks the directory into names
 * and, on request, CentralEntry values. openCheckedZip uses both lists side by side to compare
 * each local header with its record, and only then lets libzip open the archive and compares the
 * entry counts. A first failed check ends the work with a reason in the Result.
 */
#include "runtime/archive/ZipDirectory.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <unordered_set>

#include <zip.h>

#include "runtime/base/Log.h"

namespace rt::archive {

namespace {

// Signatures are written as readLe returns them: the file bytes 50 4b 05 06 come out as
// 0x06054b50.
constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr uint32_t Zip64EndSignature = 0x06064b50;
constexpr uint32_t EntrySignature = 0x02014b50;
constexpr uint32_t LocalSignature = 0x04034b50;
constexpr size_t EndSize = 22;
// The comment length is a 16-bit field, so the tail to search is at most 22 + 65535 = 65557 bytes.
constexpr size_t MaxCommentSize = 0xffff;

// Goes from the last byte to the first, so the bytes 50 4b give 0x4b50. It checks no bounds: the
// caller makes sure that the bytes are there, and 8 is the most that fits.
uint64_t readLe(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// False on a short read, so an offset past the end of the file needs no check beforehand. The
// stream stays failed after that, which is why callers give up at the first false.
bool readAt(std::ifstream& in, uint64_t offset, std::string& out, size_t size) {
    out.resize(size);
    in.seekg(std::streamoff(offset));
    in.read(out.data(), std::streamsize(size));
    return in.good() || (in.eof() && size_t(in.gcount()) == size);
}

const unsigned char* bytes(const std::string& s, size_t at = 0) {
    return reinterpret_cast<const unsigned char*>(s.data()) + at;
}

// readDirectory fills this by position, so the order of the fields matters.
struct CentralEntry {
    uint32_t flags = 0, method = 0, crc = 0;
    uint64_t localOffset = 0;
};

// The names of the central directory and, when asked, what each record says of its local header.
Result<std::vector<std::string>> readDirectory(const std::filesystem::path& archive,
                                               std::vector<CentralEntry>* entries) {
    // The error_code form turns a missing file into a failed Result instead of an exception.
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
    // Starts at the last place where a whole end record fits and counts down to 0: a tail of 100
    // bytes is tried from 78. Without a comment the first try hits.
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
    // All ones in a field means that the value is in the zip64 end record. One such field is
    // enough to take all three values from there. The 20-byte locator directly before the end
    // record says where that record is.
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
    // Compared by subtraction, because dirOffset + dirSize could wrap around for zip64 values. In
    // a file of 1000 bytes, offset 900 with size 200 is refused since only 100 bytes are left.
    if (dirOffset > fileSize || dirSize > fileSize - dirOffset)
        return broken("central directory out of range");
    // Each record takes at least 46 bytes, which bounds a lying count.
    if (count > dirSize / 46) return broken("central directory too short for its entry count");

    std::string dir;
    if (!readAt(in, dirOffset, dir, size_t(dirSize))) return broken("cannot read the central directory");
    std::vector<std::string> names;
    names.reserve(size_t(count));
    if (entries) entries->clear();
    size_t at = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // at never passes dir.size(), as each record is checked whole before it is stepped over,
        // so the subtraction cannot wrap.
        if (dir.size() - at < 46 || readLe(bytes(dir, at), 4) != EntrySignature)
            return broken("central directory entry unreadable");
        size_t nameLength = size_t(readLe(bytes(dir, at + 28), 2));
        size_t extraLength = size_t(readLe(bytes(dir, at + 30), 2));
        size_t commentLength = size_t(readLe(bytes(dir, at + 32), 2));
        size_t recordSize = 46 + nameLength + extraLength + commentLength;
        if (dir.size() - at < recordSize) return broken("central directory entry unreadable");
        // The explicit length keeps NUL bytes in the name, which openCheckedZip looks for.
        names.emplace_back(dir.data() + at + 46, nameLength);
        if (entries) {
            const unsigned char* r = bytes(dir, at);
            CentralEntry e{uint32_t(readLe(r + 8, 2)), uint32_t(readLe(r + 10, 2)),
                           uint32_t(readLe(r + 16, 4)), readLe(r + 42, 4)};
            if (e.localOffset == 0xffffffff) {
                // The zip64 extra field holds, in this order, only the values the record left at all ones.
                bool bigSize = readLe(r + 24, 4) == 0xffffffff, bigPacked = readLe(r + 20, 4) == 0xffffffff;
                const unsigned char* extra = r + 46 + nameLength;
                // Each extra block is a 2-byte id, a 2-byte size and then the data. A block that
                // claims more than is left ends the walk, and the offset stays at all ones.
                for (size_t x = 0; x + 4 <= extraLength;) {
                    uint64_t id = readLe(extra + x, 2), size = readLe(extra + x + 2, 2);
                    if (x + 4 + size > extraLength) break;
                    // With both sizes at all ones, 16 bytes come before the offset, so the block
                    // needs at least 24 bytes. With neither, the offset comes first and 8 are
                    // enough.
                    size_t skip = 8 * (size_t(bigSize) + size_t(bigPacked));
                    if (id == 1 && size >= skip + 8) e.localOffset = readLe(extra + x + 4 + skip, 8);
                    x += 4 + size_t(size);
                }
            }
            entries->push_back(e);
        }
        at += recordSize;
    }
    return names;
}

} // namespace

Result<std::vector<std::string>> readRawEntryNames(const std::filesystem::path& archive) {
    return readDirectory(archive, nullptr);
}

Result<zip*> openCheckedZip(const std::filesystem::path& archive) {
    // Every local header (what a streaming reader sees) must agree with the directory: its signature,
    // name, method and checksum. libzip's own check refuses sound zip64 archives of other packers.
    std::vector<CentralEntry> entries;
    auto raw = readDirectory(archive, &entries);
    if (!raw) {
        // Matches on the wording of readDirectory's two "not a zip archive" errors, so those texts
        // and this test must change together.
        if (raw.error().find("not a zip archive") != std::string::npos)
            return fail("not a zip archive (or cut short)");
        return fail(raw.error());
    }
    // The views point into the strings held by raw, which must stay unchanged while the set is in
    // use.
    std::unordered_set<std::string_view> seen;
    {
        std::ifstream in(archive, std::ios::binary);
        std::string local;
        for (size_t i = 0; i < raw->size(); ++i) {
            const std::string& name = (*raw)[i];
            // libzip shows a NUL inside a name as a space; only the stored bytes tell.
            if (name.find('\0') != std::string::npos)
                return fail(
                    concat("entry '", name.substr(0, name.find('\0')), "' refused: NUL byte in name"));
            if (!seen.insert(name).second) return fail(concat("entry '", name, "' refused: appears twice"));
            // Index i fits both lists, since readDirectory adds one entry for each name.
            const CentralEntry& e = entries[i];
            auto contradicts = [&](const char* what) {
                return fail(concat("entry '", name, "': its local header contradicts the central directory (",
                                   what, ")"));
            };
            // A local header has 30 fixed bytes and then the name. Its extra field may differ from
            // the directory's and is not read.
            if (!readAt(in, e.localOffset, local, 30 + name.size())) return contradicts("missing");
            const unsigned char* h = bytes(local);
            if (readLe(h, 4) != LocalSignature) return contradicts("signature");
            // The length is compared too, or a local name "ab.txt.exe" would pass for "ab.txt",
            // whose bytes it starts with.
            if (readLe(h + 26, 2) != name.size() || local.compare(30, name.size(), name) != 0)
                return contradicts("name");
            if (readLe(h + 8, 2) != e.method) return contradicts("method");
            // With a data descriptor the local checksum may be left zero.
            uint32_t crc = uint32_t(readLe(h + 14, 4));
            if (crc != e.crc && !((e.flags & 8) && crc == 0)) return contradicts("checksum");
        }
    }
    int code = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!za) {
        if (code == ZIP_ER_NOZIP) return fail("not a zip archive (or cut short)");
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The text is copied into the string before zip_error_fini releases the error's memory.
        std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(message);
    }
    zip_int64_t count = zip_get_num_entries(za, 0);
    // A negative count is tested first, because the cast would turn it into a huge number.
    if (count < 0 || raw->size() != uint64_t(count)) {
        // From here on the handle is open, so a refusal has to release it. On success it passes to
        // the caller.
        zip_discard(za);
        return fail(
            concat("inconsistent central directory (", raw->size(), " names for ", count, " entries)"));
    }
    return za;
}

} // namespace rt::archive
