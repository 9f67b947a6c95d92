#include "content/download/DataFolderLock.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

DataFolderLock::Attempt DataFolderLock::tryTake(const std::string& folder) {
    Attempt a;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + "/" + kFileName;
    // The folder must be writable for anything a download does: checked here once, before any byte.
    if (::access(folder.c_str(), W_OK) != 0) {
        a.error = errno;
        return a;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        a.error = errno;
        return a;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            char text[32] = {};
            ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            int pid = 0;
            if (n > 0) std::from_chars(text, text + n, pid);
            a.outcome = Outcome::Held;
            a.holder = pid;
        } else {
            a.error = err;
        }
        ::close(fd);
        return a;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        // Telling who holds it is a courtesy; a full disk may refuse it and the lock still holds.
    }
    a.outcome = Outcome::Taken;
    a.lock.reset(new DataFolderLock(fd));
    return a;
}

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0) ::close(m_fd); // closing drops the flock
}
