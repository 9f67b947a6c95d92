#include "runtime/bundle/BundleOpen.h"

#include <system_error>

#include "runtime/base/Verify.h"

namespace rt {

BundleOpen::BundleOpen(std::filesystem::path file) : m_file(std::move(file)) {
    try {
        m_thread = std::thread([this] {
            m_result.emplace(Bundle::open(m_file));
            m_done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: open here rather than not at all.
        m_result.emplace(Bundle::open(m_file));
        m_done.store(true, std::memory_order_release);
    }
}

BundleOpen::~BundleOpen() {
    if (m_thread.joinable()) m_thread.join();
}

const Result<std::shared_ptr<Bundle>>& BundleOpen::result() const {
    VERIFY(isDone());
    return *m_result;
}

} // namespace rt
