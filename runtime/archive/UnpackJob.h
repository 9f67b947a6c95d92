#pragma once
// unpackZip on a worker thread, for the frame loop: start it, poll isDone() once per frame (a routine
// can await it), then take the result. Destroying a running job cancels it and waits for the clean-up.

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "runtime/archive/Unzip.h"

namespace rt::archive {

class UnpackJob {
public:
    UnpackJob() = default;
    ~UnpackJob();
    UnpackJob(const UnpackJob&) = delete;
    UnpackJob& operator=(const UnpackJob&) = delete;

    /// Begins unpacking. A job runs one unpack at a time; a finished job may be started again.
    void start(std::filesystem::path archive, std::filesystem::path destDir, UnpackLimits limits = {},
               CheckFn check = {});
    /// Asks the running unpack to stop; it then finishes as a failure that left nothing behind.
    void cancel();

    bool isStarted() const { return m_thread.joinable(); }
    bool isDone() const { return m_done.load(std::memory_order_acquire); }
    /// 0 to 1, from the bytes written against the bytes the archive claims.
    float progress() const { return m_progress.load(std::memory_order_relaxed); }
    /// Only once isDone().
    Result<UnpackStats> result() const;

private:
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<float> m_progress{0.0f};
    std::optional<Result<UnpackStats>> m_result;
};

} // namespace rt::archive
