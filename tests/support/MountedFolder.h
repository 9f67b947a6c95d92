#pragma once
// A small file system (tmpfs) mounted over a folder for the length of a test: a disk that fills up, or a
// read-only one. Needs the right to mount (root); when the machine refuses,
// mounted() is false and why() says so, and the test skips.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace test {

class MountedFolder {
public:
    enum class Access { ReadWrite, ReadOnly };

    /// `size` as tmpfs takes it ("1m").
    MountedFolder(const std::filesystem::path& folder, const std::string& size, Access access)
        : m_folder(folder) {
        std::filesystem::create_directories(folder);
        const unsigned long flags = access == Access::ReadOnly ? MS_RDONLY : 0;
        const std::string options = "size=" + size;
        if (::mount("tetradio-test", folder.c_str(), "tmpfs", flags, options.c_str()) == 0)
            m_mounted = true;
        else
            m_why = std::strerror(errno);
    }
    ~MountedFolder() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& why() const { return m_why; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace test
