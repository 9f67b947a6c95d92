#pragma once
// A small HTTP server on 127.0.0.1 that keeps every request it gets (method, path, headers, body) and
// answers each with a chosen status, or with nothing at all (a peer that never answers).
//
//   test::RecordingServer server;            // answers 200 "ok"
//   server.setStatus(500);
//   post(server.url("/report"), ...);
//   auto got = server.waitForRequests(1);

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

class RecordingServer {
public:
    RecordingServer();
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path = "/") const;
    /// The status of later answers; 0: read the request and never answer.
    void setStatus(int status);

    std::vector<RecordedRequest> requests() const;
    /// Waits (real time, at most timeoutMs) until `count` requests arrived; returns them all.
    std::vector<RecordedRequest> waitForRequests(size_t count, int timeoutMs = 10000) const;

private:
    void serve();
    void handle(int fd);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_status{200};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<RecordedRequest> m_requests;
    std::vector<int> m_held; // connections left unanswered, closed at the end
    std::thread m_thread;
};

/// Decodes an application/x-www-form-urlencoded body into its fields, in order.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body);

} // namespace test
