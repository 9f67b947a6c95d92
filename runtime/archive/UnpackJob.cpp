/*
 * The worker thread writes m_result and only then stores m_done with release order, so a caller
 * that sees isDone() return true can read the result without a lock.
 */
#include "runtime/archive/UnpackJob.h"

#include <algorithm>
#include <utility>

namespace rt::archive {

UnpackJob::~UnpackJob() {
    cancel();
    // The worker uses this object's members, so they must outlive it.
    if (m_thread.joinable()) m_thread.join();
}

void UnpackJob::start(std::filesystem::path archive, std::filesystem::path destDir, UnpackLimits limits,
                      CheckFn check) {
    VERIFY(!isStarted() || isDone());
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // terminates the program.
    if (m_thread.joinable()) m_thread.join();
    m_result.reset();
    m_done.store(false);
    m_cancel.store(false);
    m_progress.store(0.0f);
    m_thread = std::thread(
        [this, archive = std::move(archive), destDir = std::move(destDir), limits, check = std::move(check)] {
            auto progress = [this](uint64_t done, uint64_t total) {
                // 50 of 200 bytes gives 0.25; a claimed total of 0 stays at 0 until success stores
                // 1.
                float p = total > 0 ? float(double(done) / double(total)) : 0.0f;
                m_progress.store(std::clamp(p, 0.0f, 1.0f), std::memory_order_relaxed);
                return !m_cancel.load(std::memory_order_relaxed);
            };
            m_result.emplace(unpackZip(archive, destDir, limits, progress, check));
            if (m_result->ok()) m_progress.store(1.0f, std::memory_order_relaxed);
            m_done.store(true, std::memory_order_release);
        });
}

void UnpackJob::cancel() {
    // Takes effect at the next progress call, whose false return stops unpackZip; start() clears
    // the flag.
    m_cancel.store(true, std::memory_order_relaxed);
}

Result<UnpackStats> UnpackJob::result() const {
    VERIFY(isDone() && m_result.has_value());
    return *m_result;
}

} // namespace rt::archive
