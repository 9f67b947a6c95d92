/*
 * Writes zip archives through libzip and then lets tests alter their bytes directly, for damage or
 * odd fields. The patch helpers work on the finished file, so they come after makeZip. Seeded
 * random data and folder snapshots supply content and before-and-after comparisons.
 */
#include "tests/support/ZipFixtures.h"

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "tests/support/TempDir.h"

namespace test {

void makeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr) << "zip_open " << code;
    for (const ZipEntry& e : entries) {
        zip_int64_t index = -1;
        if (e.kind == ZipEntry::Kind::Folder) {
            index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            ASSERT_NE(src, nullptr);
            index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
            // Once added, the source belongs to the archive; only after a failed add must it be
            // freed here.
            if (index < 0) zip_source_free(src);
        }
        ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(za);
        if (e.stored) {
            ASSERT_EQ(zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
        }
        uint32_t type = 0;
        switch (e.kind) {
        case ZipEntry::Kind::File:
            type = S_IFREG;
            break;
        case ZipEntry::Kind::Folder:
            type = S_IFDIR;
            break;
        case ZipEntry::Kind::Symlink:
            type = S_IFLNK;
            break;
        case ZipEntry::Kind::Fifo:
            type = S_IFIFO;
            break;
        }
        if (e.mode != 0 || e.kind == ZipEntry::Kind::Symlink || e.kind == ZipEntry::Kind::Fifo) {
            // Unix modes sit in the upper 16 bits of the external attributes. A symlink with mode
            // 0 gets S_IFLNK | 0777; plain files and folders with mode 0 keep libzip's default.
            uint32_t mode = type | (e.mode != 0 ? e.mode : 0777);
            ASSERT_EQ(
                zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16), 0);
        }
    }
    // The sources point into `entries`, which outlives this call.
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

int patchFile(const std::filesystem::path& path, const std::string& from, const std::string& to) {
    // Equal lengths keep every offset stored in the archive valid. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    EXPECT_EQ(from.size(), to.size());
    std::string data = readFile(path);
    int count = 0;
    // The search resumes after the replacement, so a `to` that contains `from` is not matched
    // again.
    for (size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + to.size())) {
        data.replace(at, from.size(), to);
        ++count;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    return count;
}

void truncateFile(const std::filesystem::path& path, uint64_t size) {
    std::filesystem::resize_file(path, size);
}

void pokeLe(const std::filesystem::path& path, uint64_t offset, uint64_t value, int bytes) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(offset));
    // Lowest byte first: 0x1234 with 2 bytes writes 0x34, then 0x12.
    for (int i = 0; i < bytes; ++i, value >>= 8)
        f.put(char(value & 0xff));
    ASSERT_TRUE(f.good());
}

uint64_t peekLe(const std::filesystem::path& path, uint64_t offset, int bytes) {
    std::ifstream f(path, std::ios::binary);
    f.seekg(std::streamoff(offset));
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint64_t(uint8_t(f.get())) << (8 * i);
    return v;
}

std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    // Fills whole 4-byte groups only; for size 10 the last 2 bytes stay zero.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t v = gen();
        std::memcpy(out.data() + i, &v, 4);
    }
    return out;
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> items;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        std::string rel = std::filesystem::relative(it->path(), root).string();
        // Links are tested first because is_directory() follows them and would report a link to a
        // folder as "dir".
        if (it->is_symlink())
            items[rel] = "link";
        else if (it->is_directory())
            items[rel] = "dir";
        else
            items[rel] = readFile(it->path());
    }
    return items;
}

} // namespace test
