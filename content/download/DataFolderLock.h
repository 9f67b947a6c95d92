#pragma once
// DataFolderLock: one process at a time downloads, unpacks or deletes in a data folder (the window and
// `tetradio sync` may share one). It is an flock() on "<folder>/.tetradio.lock": the system drops it when
// its holder ends, however it ends, so a killed process never leaves the folder locked. The holder
// writes its process id into the file, so the one who waits can say whom it waits for.

#include <memory>
#include <string>

class DataFolderLock {
public:
    enum class Outcome {
        Taken,
        Held,   // another holder has it (another process, or another downloader of this one)
        Failed, // the lock file cannot be made: the folder cannot be written
    };
    struct Attempt {
        Outcome outcome = Outcome::Failed;
        std::unique_ptr<DataFolderLock> lock; // when Taken
        int holder = 0;                       // when Held: the holder's process id, 0 if unknown
        int error = 0;                        // when Failed: errno
    };

    /// Tries to take the lock of `folder` (made when missing) without waiting.
    static Attempt tryTake(const std::string& folder);
    static constexpr const char* kFileName = ".tetradio.lock";

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
