/*
 * Mounts a size-limited tmpfs over a temporary folder and can use up its space; a failed mount is
 * kept as a reason instead of thrown, so the test can decide to skip.
 */
#include "tests/support/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace test {

SmallDisk::SmallDisk(size_t kilobytes) {
    std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
    if (::mount("tmpfs", m_dir.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        m_mounted = true;
    else
        m_why = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
    // Lazily: a database the code under test still holds open must not keep the mount up.
    if (m_mounted) ::umount2(m_dir.path().c_str(), MNT_DETACH);
}

void SmallDisk::fill() {
    int fd = ::open((m_dir.path() / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    char block[4096] = {};
    // Ever smaller chunks use up what the larger ones leave: once 4096 bytes no longer fit, 512
    // and then single bytes are tried.
    for (size_t chunk : {sizeof block, size_t(512), size_t(1)})
        while (::write(fd, block, chunk) == ssize_t(chunk)) {
        }
    ::close(fd);
}

} // namespace test
