#pragma once
// Helpers shared by the network tests: a frame pump and a receiver that records what it was given.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/net/HttpClient.h"

namespace nettest {

/// Polls the client like a frame loop until `done` holds or timeoutMs passed; false on timeout.
inline bool pumpUntil(rt::net::HttpClient& client, const std::function<bool()>& done, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        client.waitForActivity(10);
        client.poll();
    }
    return true;
}

inline bool finish(rt::net::HttpClient& client, const std::shared_ptr<rt::net::HttpRequest>& request,
                   int timeoutMs = 5000) {
    return pumpUntil(
        client, [&] { return request->isDone(); }, timeoutMs);
}

/// Outlives its receiver, so a test can look after the request is gone.
struct ReceiverLog {
    std::vector<std::string> calls; // "headers 200", "length 42", "complete"
    std::string data;
    size_t dataCalls = 0;
    size_t largestBlock = 0;
    bool destroyed = false;
};

class RecordingReceiver : public rt::net::BodyReceiver {
public:
    explicit RecordingReceiver(std::shared_ptr<ReceiverLog> log) : m_log(std::move(log)) {}
    ~RecordingReceiver() override { m_log->destroyed = true; }

    /// Status the receiver accepts; 0 accepts any.
    int acceptStatus = 0;
    /// Stops receiving once this many bytes arrived; -1: never.
    int64_t stopAfter = -1;
    /// Runs inside receiveData (e.g. to release the request from within).
    std::function<void()> onData;

    bool receiveHeaders(int status, const rt::net::Headers&) override {
        m_log->calls.push_back("headers " + std::to_string(status));
        return acceptStatus == 0 || status == acceptStatus;
    }
    void receiveContentLength(int64_t length) override {
        m_log->calls.push_back("length " + std::to_string(length));
    }
    bool receiveData(const uint8_t* data, size_t length) override {
        ++m_log->dataCalls;
        m_log->largestBlock = std::max(m_log->largestBlock, length);
        m_log->data.append(reinterpret_cast<const char*>(data), length);
        if (onData) onData();
        return stopAfter < 0 || int64_t(m_log->data.size()) < stopAfter;
    }
    void completeContent() override { m_log->calls.push_back("complete"); }

private:
    std::shared_ptr<ReceiverLog> m_log;
};

} // namespace nettest
