#pragma once
// A small file system of its own (a tmpfs mounted in a temporary folder) that a test can fill, to show
// what happens on a full disk. Mounting needs root; where it cannot be made, ok() is false and the test
// skips: GTEST_SKIP() unless disk.ok().

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace test {

class SmallDisk {
public:
    explicit SmallDisk(size_t kilobytes = 512);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    const std::string& why() const { return m_why; }
    const std::filesystem::path& path() const { return m_dir.path(); }
    std::filesystem::path operator/(const std::string& name) const { return m_dir.path() / name; }

    /// Writes a filler file until no byte more fits.
    void fill();

private:
    TempDir m_dir;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace test
