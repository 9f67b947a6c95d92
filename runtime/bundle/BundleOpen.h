#pragma once
// Opening a bundle on a later frame: the central directory and the manifest are read on a worker
// thread with its own libzip handle, so a large bundle never stalls the frame loop. Poll isDone() once
// per frame (a routine can `co_await waitFor(open)`), then take result(). Destroying an unfinished open
// waits for the worker, which only reads.
//
//   auto open = std::make_unique<BundleOpen>(root / "Assets/bookmenu");
//   co_await waitFor(*open);
//   auto bundle = open->result();

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "runtime/bundle/Bundle.h"

namespace rt {

class BundleOpen {
public:
    explicit BundleOpen(std::filesystem::path file);
    ~BundleOpen();
    BundleOpen(const BundleOpen&) = delete;
    BundleOpen& operator=(const BundleOpen&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    bool isDone() const { return m_done.load(std::memory_order_acquire); }
    /// Only once isDone().
    const Result<std::shared_ptr<Bundle>>& result() const;

private:
    std::filesystem::path m_file;
    std::optional<Result<std::shared_ptr<Bundle>>> m_result;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace rt
