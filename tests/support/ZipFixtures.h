#pragma once
// Test archives made on the spot with libzip, plus byte patches for the damage libzip refuses to write.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

struct ZipEntry {
    enum class Kind { File, Folder, Symlink, Fifo };
    std::string name;
    std::string data; // a symlink's target
    Kind kind = Kind::File;
    bool stored = false; // no compression
    uint32_t mode = 0;   // unix permission bits to record; 0: libzip's default
};

/// Writes the archive, entries in order. Aborts the test on a libzip error.
void makeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

/// Replaces every occurrence of `from` in the file by `to` (same length); returns how many there were.
int patchFile(const std::filesystem::path& path, const std::string& from, const std::string& to);
/// Cuts the file to `size` bytes.
void truncateFile(const std::filesystem::path& path, uint64_t size);
/// Overwrites `bytes` little-endian bytes at `offset`.
void pokeLe(const std::filesystem::path& path, uint64_t offset, uint64_t value, int bytes);
uint64_t peekLe(const std::filesystem::path& path, uint64_t offset, int bytes);

/// Incompressible bytes, the same for the same seed.
std::string randomBytes(size_t size, uint32_t seed);

/// Every item below `root` (relative path, then "dir", "link" or the file's content), to compare a
/// folder before and after.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root);

} // namespace test
