/*
 * Answers HTTP on a loopback socket from one background thread, one connection at a time, and
 * keeps what each request contained. The thread accepts a connection, reads the request until its
 * body is complete, stores it under the mutex, wakes any waiting test, and then answers or keeps
 * the connection open. Tests get copies of the record under the same mutex; the status and the
 * stop flag are atomics, so they need no lock.
 */
#include "tests/support/RecordingServer.h"

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

RecordingServer::RecordingServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0) throw std::runtime_error("socket() failed");
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so servers in parallel tests don't collide;
    // getsockname below reads the choice back.
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, because the thread uses m_listen as soon as it runs.
    m_thread = std::thread([this] { serve(); });
}

RecordingServer::~RecordingServer() {
    // The join comes before the closes: afterwards nobody polls m_listen or appends to m_held,
    // which has no lock of its own.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
    for (int fd : m_held)
        ::close(fd);
}

std::string RecordingServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void RecordingServer::setStatus(int status) {
    m_status = status;
}

std::vector<RecordedRequest> RecordingServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<RecordedRequest> RecordingServer::waitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    // The wait releases the mutex so that handle() can add requests. After a timeout the result
    // may hold fewer than `count`, so callers check its size.
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [&] { return m_requests.size() >= count; });
    return m_requests;
}

void RecordingServer::serve() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms bound lets the loop notice m_stop even when no client connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd >= 0) handle(fd);
    }
}

namespace {
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

void RecordingServer::handle(int fd) {
    std::string data;
    char buf[8192];
    size_t headerEnd = std::string::npos;
    size_t wanted = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    RecordedRequest r;
    // Ends on a complete request, a closed connection, the 10 s deadline or a stop; whatever was
    // read by then is still recorded.
    while (std::chrono::steady_clock::now() < deadline && !m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, size_t(n));
        // Searching all the data finds a blank line split across two reads. For "POST /report
        // HTTP/1.1" the spaces are at 4 and 12, so the target is the 7 characters from 5.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string head = data.substr(0, headerEnd);
            size_t lineEnd = head.find("\r\n");
            std::string first = head.substr(0, lineEnd);
            size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
            r.method = first.substr(0, sp1);
            r.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
            size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
            while (at < head.size()) {
                size_t end = head.find("\r\n", at);
                if (end == std::string::npos) end = head.size();
                std::string line = head.substr(at, end - at);
                if (size_t colon = line.find(':'); colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    while (!value.empty() && value.front() == ' ')
                        value.erase(0, 1);
                    r.headers[lower(line.substr(0, colon))] = value;
                }
                at = end + 2;
            }
            wanted = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
        }
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + wanted) break;
    }
    if (headerEnd != std::string::npos) r.body = data.substr(headerEnd + 4, wanted);
    // Read before the request is published: a test that waits for this request and then calls
    // setStatus() changes only later answers.
    const int status = m_status;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the answer goes out, so a client that has its answer finds its request
        // in requests().
        m_requests.push_back(r);
    }
    m_changed.notify_all();
    if (status == 0) {
        m_held.push_back(fd);
        return;
    }
    const std::string body = status == 200 ? "ok" : "failed";
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Type: text/plain\r\n" +
        "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(fd);
}

std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body) {
    auto decode = [](const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                out += ' ';
            } else if (s[i] == '%' && i + 2 < s.size()) {
                out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += s[i];
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> fields;
    size_t at = 0;
    // `<=` keeps an empty last field: "a=1&" gives ("a", "1") and ("", ""), while an empty body
    // gives none.
    while (at <= body.size() && !body.empty()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(at, end - at);
        size_t eq = pair.find('=');
        fields.emplace_back(decode(pair.substr(0, eq)),
                            eq == std::string::npos ? "" : decode(pair.substr(eq + 1)));
        at = end + 1;
    }
    return fields;
}

} // namespace test
