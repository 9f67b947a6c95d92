#pragma once
// A real nginx on 127.0.0.1 for network tests: static files with HEAD, Range and ETag, a server-address
// lookup, fixed error statuses and redirects, and an access log that tells how many bytes went out.
//
//   /files/...           the root folder, as static files
//   /lookup?bookName=X   the content base address ("http://<Host header>/files/" unless configured)
//   /status/404, /status/500, /form (answers 200 "ok" to any method, POST included)
//   /redirect/files/...  302 to /files/...;  /redirect/loop  302 to itself;  /redirect/ftp  302 to ftp://

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/TempDir.h"

namespace test {

struct NginxOptions {
    /// Empty: the lookup answers for any non-empty bookName; else only for this title (others get 404).
    std::string lookupBookName;
    /// Empty: "http://<Host header>/files/", which also names a proxy in front when asked through it.
    std::string lookupAnswer;
};

struct AccessLogEntry {
    std::string method;
    std::string uri;
    int status = 0;
    int64_t bodyBytesSent = 0; // $body_bytes_sent
    int64_t bytesSent = 0;     // $bytes_sent, headers included
    std::string range;         // the request's Range header, "-" when absent
};

class NginxServer {
public:
    /// Starts nginx serving `root`; throws std::runtime_error (with nginx's error log) when it will not
    /// start.
    explicit NginxServer(std::filesystem::path root, NginxOptions options = {});
    /// Stops nginx and waits for it; no process is left behind.
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int port() const { return m_port; }
    /// "http://127.0.0.1:PORT/"
    std::string baseUrl() const;
    /// "http://127.0.0.1:PORT/files/": where the root folder is served.
    std::string filesUrl() const { return baseUrl() + "files/"; }
    const std::filesystem::path& root() const { return m_root; }
    pid_t pid() const { return m_pid; }

    /// Every request logged so far, oldest first. nginx writes a line when it finishes a request, which
    /// may be a moment after the client saw the answer: waitForLogEntries bridges that.
    std::vector<AccessLogEntry> accessLog() const;
    /// Waits (at most timeoutMs) until at least `count` entries are logged; returns the log.
    std::vector<AccessLogEntry> waitForLogEntries(size_t count, int timeoutMs = 3000) const;
    /// The packages served by GET, in order ("Assets", "L1", ...), once at least `expected` requests of
    /// any kind are logged.
    std::vector<std::string> packageGets(size_t expected = 0) const;
    /// Sum of $body_bytes_sent over the log.
    int64_t bodyBytesSent() const;

private:
    void start();
    void stop();

    std::filesystem::path m_root;
    NginxOptions m_options;
    TempDir m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

/// A port on 127.0.0.1 that nothing listens on at the moment of the call.
int freeLoopbackPort();

} // namespace test
