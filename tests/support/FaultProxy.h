#pragma once
// A small fault-injecting HTTP proxy on 127.0.0.1 for network tests, placed in front of NginxServer.
// One thread accepts, one thread serves each connection (at most maxConnections at a time; more are
// closed at once); all are joined in the destructor. Each connection carries exactly one request: the
// proxy makes both sides close after it ("Connection: close"), so faults apply to every request.
//
// Faults are read when a connection starts, so they are set between requests. Byte counts for cutting
// and stalling are BODY bytes of the answer: everything after the answer's header block.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct ProxyFaults {
    /// Close the connection after this many body bytes of the answer; -1: never.
    int64_t cutAfterBodyBytes = -1;
    /// Stop forwarding the answer after this many body bytes; -1: never. The stall lasts stallMs, or until
    /// releaseStall()/setFaults()/clearFaults() when stallMs is 0.
    int64_t stallAfterBodyBytes = -1;
    int stallMs = 0;
    /// Remove Range and If-Range from requests, so nginx answers a ranged request with 200 and the whole
    /// file.
    bool ignoreRange = false;
    /// Header fields removed from answers (names compared without case), e.g. {"Content-Length", "ETag"}.
    std::vector<std::string> dropResponseHeaders;
    /// Answers name their ETag as weak (W/"..."), as servers do that compress or build their answers;
    /// requests still reach nginx, which only knows the strong form, as they are.
    bool weakETags = false;
};

class FaultProxy {
public:
    explicit FaultProxy(int upstreamPort, size_t maxConnections = 16);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int port() const { return m_port; }
    /// "http://127.0.0.1:PORT/"
    std::string baseUrl() const;
    std::string filesUrl() const { return baseUrl() + "files/"; }

    void setFaults(ProxyFaults faults);
    void clearFaults() { setFaults({}); }
    /// Ends a stall that waits to be released.
    void releaseStall();

    /// Requests whose header block arrived.
    int requestCount() const { return m_requestCount; }
    /// Bytes sent to clients, headers included, and the body part of them.
    int64_t responseBytes() const { return m_responseBytes; }
    int64_t responseBodyBytes() const { return m_responseBodyBytes; }
    /// Connections being served now.
    size_t activeConnections() const;
    /// Connections closed at once because maxConnections were busy.
    int refusedConnections() const { return m_refused; }
    /// The last request as the client sent it (header block and body, up to 64 KiB).
    std::string lastRequest() const;
    void resetCounters();

private:
    struct Connection {
        std::thread thread;
        int client = -1;
        int upstream = -1;
        std::atomic<bool> finished{false};
    };

    void acceptLoop();
    void serve(Connection& c);
    void reapFinished(bool all);
    ProxyFaults faults() const;
    void recordRequestBytes(size_t slot, const char* data, size_t length);

    int m_upstreamPort;
    size_t m_maxConnections;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex; // guards everything below
    ProxyFaults m_faults;
    std::atomic<uint64_t> m_stallGeneration{0};
    std::list<std::unique_ptr<Connection>> m_connections;
    std::vector<std::string> m_requests; // the latest few, oldest first
    size_t m_requestBase = 0;            // index of m_requests[0] among all requests

    std::atomic<int> m_requestCount{0};
    std::atomic<int64_t> m_responseBytes{0};
    std::atomic<int64_t> m_responseBodyBytes{0};
    std::atomic<int> m_refused{0};
};

} // namespace test
