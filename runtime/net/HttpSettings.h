#pragma once
// Transfer limits shared by every request of one HttpClient.

#include <cstddef>
#include <cstdint>
#include <string>

namespace rt::net {

/// "Tetradio/<version>".
std::string defaultUserAgent();

struct HttpSettings {
    int64_t connectTimeoutMs = 15000;
    /// A transfer slower than this many bytes per second for lowSpeedTimeSeconds is aborted (a stalled
    /// server must not hold a request forever).
    int64_t lowSpeedLimitBytesPerSecond = 1;
    int64_t lowSpeedTimeSeconds = 30;
    /// Whole-transfer limit; 0 means none (large packages may take long).
    int64_t totalTimeoutMs = 0;
    int maxRedirects = 5;
    std::string userAgent = defaultUserAgent();
    /// Receive block size: receivers get chunks up to this large.
    size_t receiveBufferBytes = 256 * 1024;
    /// A body kept as text larger than this fails the request instead of filling memory.
    int64_t maxTextBodyBytes = 16 * 1024 * 1024;
    // TLS peers and host names are always verified, and only http and https are spoken (also after
    // redirects); neither is a setting.
};

} // namespace rt::net
