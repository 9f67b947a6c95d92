// FaultProxy: accept loop, then per connection: read the request's header block, rewrite it, forward;
// read the answer's header block, rewrite it, then forward the body under the cut and stall faults.

#include "tests/support/FaultProxy.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

// Limit for a header block whose blank line has not come yet; beyond it serve drops the connection
// instead of buffering without end.
constexpr size_t kMaxHead = 64 * 1024;
// Limit for the recorded copy of one request; bytes beyond it are still forwarded.
constexpr size_t kMaxRecorded = 64 * 1024;
constexpr size_t kKeptRequests = 64;
constexpr int kTickMs = 20; // how often blocked loops look at the stop flag

/// Sends all of it; false when the peer went first, with `unsent` set to what did not go.
bool sendAll(int fd, const char* data, size_t length, size_t* unsent = nullptr) {
    while (length > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error result; without it SIGPIPE could end the whole test process.
        ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0) {
            // What is left at this point never went out: if 600 of 1000 bytes were taken before
            // the failure, this reports 400.
            if (unsent) *unsent = length;
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

// The colon must follow the name directly, so Range matches neither If-Range nor a longer name.
// The size test comes first and keeps the index inside the line.
bool isNamed(const std::string& line, const std::string& name) {
    return line.size() > name.size() && line[name.size()] == ':' &&
           strncasecmp(line.c_str(), name.c_str(), name.size()) == 0;
}

/// Splits a header block (without its final blank line) into lines.
std::vector<std::string> headLines(const std::string& head) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find("\r\n", start);
        // The last line has no line break, because callers cut the block before it. start then
        // moves past the end and the loop stops.
        if (end == std::string::npos) end = head.size();
        lines.push_back(head.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string joinHead(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out + "\r\n";
}

// Returns a connected loopback socket that the caller must close, or -1 after closing its own.
int connectUpstream(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FaultProxy::FaultProxy(int upstreamPort, size_t maxConnections)
    : m_upstreamPort(upstreamPort), m_maxConnections(maxConnections) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) throw std::runtime_error("socket failed");
    // The port stays 0, so the system picks a free one; getsockname then writes it back into addr,
    // where m_port is read from.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only
    socklen_t len = sizeof addr;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listen, 64) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Closed by hand, because the destructor does not run when the constructor throws.
        close(m_listen);
        throw std::runtime_error("proxy could not listen on 127.0.0.1");
    }
    m_port = ntohs(addr.sin_port);
    // Started last: the loop uses the listening socket and the other members right away.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

FaultProxy::~FaultProxy() {
    // The order matters: the accept thread is joined first so that no connection can be added any
    // more, then the remaining ones are woken, joined and closed, and the listening socket goes
    // last.
    m_stop = true;
    m_acceptThread.join();
    {
        // Wakes connection threads blocked in send or recv.
        std::lock_guard lock(m_mutex);
        for (auto& c : m_connections) {
            // Shut down and not closed: a closed descriptor number could be given out again while
            // the connection's thread still uses it. reapFinished closes it after the join.
            shutdown(c->client, SHUT_RDWR);
            if (c->upstream >= 0) shutdown(c->upstream, SHUT_RDWR);
        }
    }
    reapFinished(true);
    close(m_listen);
}

std::string FaultProxy::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

// Connections already being served keep the copy of the faults they took at their start. Raising
// the generation also ends their stalls.
void FaultProxy::setFaults(ProxyFaults faults) {
    std::lock_guard lock(m_mutex);
    m_faults = std::move(faults);
    ++m_stallGeneration;
}

void FaultProxy::releaseStall() {
    // A stall lasts while the generation equals the one its connection saw at the start. A
    // connection that has not reached its stall point yet will therefore pass it without waiting.
    ++m_stallGeneration;
}

ProxyFaults FaultProxy::faults() const {
    std::lock_guard lock(m_mutex);
    return m_faults;
}

std::string FaultProxy::lastRequest() const {
    std::lock_guard lock(m_mutex);
    return m_requests.empty() ? std::string() : m_requests.back();
}

size_t FaultProxy::activeConnections() const {
    std::lock_guard lock(m_mutex);
    // Counts the unfinished ones, because finished connections stay in the list until they are
    // reaped.
    return size_t(std::count_if(m_connections.begin(), m_connections.end(),
                                [](const auto& c) { return !c->finished; }));
}

// Connections still running go on adding to the counters afterwards; the recorded requests are
// kept.
void FaultProxy::resetCounters() {
    m_requestCount = 0;
    m_responseBytes = 0;
    m_responseBodyBytes = 0;
    m_refused = 0;
}

// slot is a running number over all requests, and m_requestBase is how many were dropped from the
// front: with a base of 3, slot 5 is at index 2.
void FaultProxy::recordRequestBytes(size_t slot, const char* data, size_t length) {
    std::lock_guard lock(m_mutex);
    if (slot < m_requestBase) return; // already dropped from the kept few
    std::string& r = m_requests[slot - m_requestBase];
    // Takes only what still fits: with 60000 bytes recorded, 5536 of the next 10000 are added. The
    // inner min keeps the unsigned subtraction from wrapping.
    r.append(data, std::min(length, kMaxRecorded - std::min(kMaxRecorded, r.size())));
}

// Moves the connections out under the lock but joins them without it, since a connection thread
// may itself be waiting for m_mutex and the join would then never return.
void FaultProxy::reapFinished(bool all) {
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (all || (*it)->finished) {
                done.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : done) {
        c->thread.join();
        close(c->client);
        if (c->upstream >= 0) close(c->upstream);
    }
}

void FaultProxy::acceptLoop() {
    while (!m_stop) {
        reapFinished(false);
        pollfd p{m_listen, POLLIN, 0};
        // The timeout brings the loop back to the stop flag even when nobody connects.
        if (poll(&p, 1, kTickMs) <= 0) continue;
        int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Reaped again, so that connections that ended during the poll do not count against the
        // limit below.
        reapFinished(false);
        std::lock_guard lock(m_mutex);
        if (m_connections.size() >= m_maxConnections) {
            ++m_refused; // counted before the close the client sees, so a test reading it after is right
            close(fd);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->client = fd;
        // The list owns the Connection through a pointer, so its address stays the same and the
        // thread may hold raw until it is joined.
        Connection* raw = c.get();
        m_connections.push_back(std::move(c));
        raw->thread = std::thread([this, raw] {
            serve(*raw);
            // Lets both peers see the end at once, although the descriptors stay open until the
            // connection is reaped.
            shutdown(raw->client, SHUT_RDWR);
            if (raw->upstream >= 0) shutdown(raw->upstream, SHUT_RDWR);
            raw->finished = true; // the accept loop or the destructor joins and closes
        });
    }
}

void FaultProxy::serve(Connection& c) {
    const ProxyFaults faults = this->faults();
    const uint64_t stallGeneration = m_stallGeneration;
    char buffer[64 * 1024];

    // Request header block.
    std::string in;
    size_t headEnd = std::string::npos;
    while (!m_stop && headEnd == std::string::npos) {
        pollfd p{c.client, POLLIN, 0};
        if (poll(&p, 1, kTickMs) <= 0) continue;
        ssize_t n = recv(c.client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        in.append(buffer, size_t(n));
        // Searches all that was collected, so a blank line split between two reads is found as
        // well.
        headEnd = in.find("\r\n\r\n");
        if (headEnd == std::string::npos && in.size() > kMaxHead) return;
    }
    if (m_stop) return;

    size_t slot;
    {
        std::lock_guard lock(m_mutex);
        m_requests.emplace_back();
        if (m_requests.size() > kKeptRequests) {
            m_requests.erase(m_requests.begin());
            ++m_requestBase;
        }
        // Dropping the oldest raises the base by one, so earlier slots keep their meaning. For the
        // 65th request the base is 1 and 64 entries remain, which gives slot 64.
        slot = m_requestBase + m_requests.size() - 1;
    }
    ++m_requestCount;
    recordRequestBytes(slot, in.data(), in.size());

    std::vector<std::string> lines = headLines(in.substr(0, headEnd));
    // The connection headers go because the proxy sets its own below. Without the range headers
    // the server is asked for the full body.
    std::erase_if(lines, [&](const std::string& l) {
        if (isNamed(l, "Connection") || isNamed(l, "Keep-Alive") || isNamed(l, "Proxy-Connection"))
            return true;
        return faults.ignoreRange && (isNamed(l, "Range") || isNamed(l, "If-Range"));
    });
    // Makes the server close after its answer, and that close is how the loop at the end learns
    // that the answer is complete. One connection therefore serves one request.
    lines.push_back("Connection: close");
    // Bytes after the blank line are the start of the request body and follow the new head
    // unchanged.
    std::string outHead = joinHead(lines) + in.substr(headEnd + 4);

    c.upstream = connectUpstream(m_upstreamPort);
    if (c.upstream < 0 || !sendAll(c.upstream, outHead.data(), outHead.size())) return;

    // Answer: header block (interim 1xx blocks pass as they are), then the body under the faults.
    std::string answer;
    bool inBody = false;
    int64_t bodySent = 0;
    bool stalled = false;

    // Counted before the bytes go: a test that reads the counts once its client has the bytes must see
    // them. Bytes the client never got are taken off again.
    auto sendToClient = [&](const char* data, size_t length, bool body) {
        m_responseBytes += int64_t(length);
        if (body) m_responseBodyBytes += int64_t(length);
        size_t unsent = 0;
        if (sendAll(c.client, data, length, &unsent)) return true;
        m_responseBytes -= int64_t(unsent);
        if (body) m_responseBodyBytes -= int64_t(unsent);
        return false;
    };
    // Asks without waiting or reading. POLLRDHUP is also raised when the client shuts only its
    // sending side, so such a client counts as gone.
    auto clientGone = [&] {
        pollfd p{c.client, POLLRDHUP, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
    };
    // Waits for a stop, a new generation, the client leaving or the end of stallMs; a stallMs of 0
    // or less sets no time limit. Meanwhile this thread reads from neither side. The result tells
    // whether to go on sending.
    auto stall = [&] {
        auto start = std::chrono::steady_clock::now();
        while (!m_stop && m_stallGeneration == stallGeneration && !clientGone()) {
            if (faults.stallMs > 0 &&
                std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(faults.stallMs))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !m_stop && !clientGone();
    };
    // Forwards body bytes; false when the connection is to end.
    auto forwardBody = [&](const char* data, size_t length) {
        // A negative limit switches its fault off. With a stall at 40 and a cut at 100, a piece of
        // 150 bytes goes out as 40 bytes, the stall, then 60 bytes; the last 50 are dropped and
        // the connection ends.
        while (length > 0) {
            size_t take = length;
            if (faults.cutAfterBodyBytes >= 0) {
                if (bodySent >= faults.cutAfterBodyBytes) return false;
                take = std::min<size_t>(take, size_t(faults.cutAfterBodyBytes - bodySent));
            }
            if (faults.stallAfterBodyBytes >= 0 && !stalled) {
                if (bodySent >= faults.stallAfterBodyBytes) {
                    // Set before the wait, so a connection stalls once. The continue then works
                    // out the next piece afresh.
                    stalled = true;
                    if (!stall()) return false;
                    continue;
                }
                take = std::min<size_t>(take, size_t(faults.stallAfterBodyBytes - bodySent));
            }
            if (!sendToClient(data, take, true)) return false;
            bodySent += int64_t(take);
            data += take;
            length -= take;
        }
        // Ends the connection as soon as the last allowed byte is out, even when the piece stopped
        // exactly at the limit and no more data follows.
        return !(faults.cutAfterBodyBytes >= 0 && bodySent >= faults.cutAfterBodyBytes);
    };
    auto handleAnswerBytes = [&](const char* data, size_t length) {
        if (inBody) return forwardBody(data, length);
        answer.append(data, length);
        for (;;) {
            size_t end = answer.find("\r\n\r\n");
            // Without a complete head, true asks for more bytes, up to the size limit.
            if (end == std::string::npos) return answer.size() <= kMaxHead;
            std::vector<std::string> head = headLines(answer.substr(0, end));
            std::string rest = answer.substr(end + 4);
            // In "HTTP/1.1 100 Continue" index 9 is the first digit of the status, and a 1 there
            // marks an interim answer.
            bool interim = !head.empty() && head[0].size() > 9 && head[0][9] == '1';
            if (!interim) {
                std::erase_if(head, [&](const std::string& l) {
                    for (const auto& name : faults.dropResponseHeaders)
                        if (isNamed(l, name)) return true;
                    return false;
                });
                // A strong tag "abc" goes out as W/"abc"; a tag that is already weak stays as it
                // is.
                if (faults.weakETags)
                    for (std::string& l : head)
                        if (isNamed(l, "ETag") && l.find("W/") == std::string::npos) {
                            size_t colon = l.find(':');
                            size_t value = l.find_first_not_of(" \t", colon + 1);
                            l = "ETag: W/" + (value == std::string::npos ? std::string() : l.substr(value));
                        }
            }
            std::string block = joinHead(head);
            if (!sendToClient(block.data(), block.size(), false)) return false;
            answer.clear();
            if (!interim) {
                inBody = true;
                // A cut at 0 is checked here because rest may be empty, and forwardBody would then
                // not be called to notice it.
                if (faults.cutAfterBodyBytes == 0) return false;
                return rest.empty() || forwardBody(rest.data(), rest.size());
            }
            // Goes round again with what followed the interim block, since the final head may have
            // come in the same read.
            answer = rest;
        }
    };
    while (!m_stop) {
        pollfd p[2] = {{c.client, POLLIN, 0}, {c.upstream, POLLIN, 0}};
        if (poll(p, 2, kTickMs) <= 0) continue;
        // Hang-up and error count as readable, so that recv reports the end; left out, poll would
        // return at once again and again.
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = recv(c.client, buffer, sizeof buffer, 0);
            if (n <= 0) return; // the client went away
            recordRequestBytes(slot, buffer, size_t(n));
            if (!sendAll(c.upstream, buffer, size_t(n))) return;
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = recv(c.upstream, buffer, sizeof buffer, 0);
            if (n <= 0) return; // nginx finished the answer and closed
            if (!handleAnswerBytes(buffer, size_t(n))) return;
        }
    }
}

} // namespace test
