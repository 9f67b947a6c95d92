/*
 * Runs nginx as a child process on a generated configuration in a temporary folder, and reads its
 * access log back as entries. Construction does the whole launch: pick a free port, write the
 * configuration, fork and exec, then poll until a connection is accepted. m_pid names the child
 * while there is one and is -1 otherwise, which is what stop() goes by. The log readers split
 * tab-separated lines in the order that start() puts into log_format, so the two must change
 * together.
 */
#include "tests/support/Nginx.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test {

namespace {

const char* kNginx = "/usr/sbin/nginx";

// Probes by connecting and closing at once, without sending a request. A refused connection just
// gives false, so start() can call this repeatedly while nginx comes up.
bool acceptsConnections(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

/// Text that goes between double quotes in nginx's configuration; refuses what would change its meaning.
std::string confString(const std::string& text) {
    if (text.find_first_of("\"\\$\r\n;{}") != std::string::npos)
        throw std::runtime_error("unsupported character in nginx configuration value: " + text);
    return "\"" + text + "\"";
}

/// A regular expression matching `title` as it may arrive in a raw query: unreserved characters as
/// they are, everything else percent-encoded (either hex case), a space also as "+".
std::string bookNamePattern(const std::string& title) {
    // Gives a regex for one hex digit: 3 stays "3", while 12 becomes "[Cc]", since clients may
    // write percent escapes in either case.
    auto hexDigit = [](int v) {
        const char* digits = "0123456789ABCDEF";
        char c = digits[v];
        if (c >= 'A') return std::string("[") + c + char(c - 'A' + 'a') + "]";
        return std::string(1, c);
    };
    // "~" tells nginx's map that the value is a case-sensitive regex; "^" here and "$" at the end
    // make it match the whole argument, not a part of it.
    std::string out = "~^";
    // Goes byte by byte, so a UTF-8 character becomes one escape per byte: "é" (C3 A9) gives
    // "%[Cc]3%[Aa]9", and a space gives "(?:%20|[+])". unsigned char keeps bytes above 127 from
    // turning into negative digit indexes.
    for (unsigned char c : title) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out += char(c);
        } else if (c == '.') {
            out += "[.]";
        } else {
            std::string encoded = "%" + hexDigit(c >> 4) + hexDigit(c & 15);
            out += c == ' ' ? "(?:" + encoded + "|[+])" : encoded;
        }
    }
    return out + "$";
}

// A file that can't be opened reads as an empty string, so start() can join both logs even when
// one was never created.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Binds to port 0, which makes the kernel choose a port, and reads the choice back with
// getsockname. The socket is closed before returning, so the port is not reserved; start() retries
// for that reason.
int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("could not find a free port");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

// The root is made absolute because nginx resolves relative paths against its prefix, here the
// temporary folder, and not against the test's working directory.
NginxServer::NginxServer(std::filesystem::path root, NginxOptions options)
    : m_root(std::filesystem::absolute(std::move(root))), m_options(std::move(options)) {
    start();
}

NginxServer::~NginxServer() {
    stop();
}

std::string NginxServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void NginxServer::start() {
    const auto& dir = m_dir.path();
    // The default answer is written without confString because it needs nginx to expand
    // $http_host; a configured answer is literal text, and confString rejects a "$" in it.
    std::string lookupAnswer =
        m_options.lookupAnswer.empty() ? "\"http://$http_host/files/\"" : confString(m_options.lookupAnswer);
    std::string bookMatch = m_options.lookupBookName.empty()
                                ? "\"~.\" 1;"
                                : "\"" + bookNamePattern(m_options.lookupBookName) + "\" 1;";

    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freeLoopbackPort();
        std::ostringstream conf;
        // As root, a worker would switch to "nobody", who cannot read our 0700 temporary folder.
        if (geteuid() == 0) conf << "user root;\n";
        // No daemon and no master process: the forked child itself serves the requests, so m_pid
        // is the process to signal and to wait for.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << confString((dir / "nginx.pid").string()) << ";\n"
             << "error_log " << confString((dir / "error.log").string()) << " warn;\n"
             << "events { worker_connections 128; }\n"
             << "http {\n"
             << "  log_format tetradio \"$request_method\\t$uri\\t$status\\t$body_bytes_sent\\t$bytes_sent\\t"
                "$http_range\";\n"
             << "  access_log " << confString((dir / "access.log").string()) << " tetradio;\n";
        // nginx's built-in temporary paths may lie in system folders that the test user can't
        // write to, so each one is moved into the temporary folder.
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            conf << "  " << temp << "_temp_path "
                 << confString((dir / (std::string(temp) + "_temp")).string()) << ";\n";
        conf << "  types { application/zip zip; text/plain txt; application/xml xml; }\n"
             << "  default_type application/octet-stream;\n"
             << "  sendfile on;\n"
             << "  absolute_redirect off;\n" // relative Location, so a proxy in front stays in the path
             << "  map $arg_bookName $tetradio_book_known { default 0; " << bookMatch << " }\n"
             << "  server {\n"
             << "    listen 127.0.0.1:" << m_port << ";\n"
             << "    server_name localhost;\n"
             << "    location /files/ { alias " << confString(m_root.string() + "/") << "; }\n"
             << "    location = /lookup {\n"
             << "      default_type text/plain;\n"
             << "      if ($tetradio_book_known = 0) { return 404; }\n"
             << "      return 200 " << lookupAnswer << ";\n"
             << "    }\n"
             << "    location = /status/404 { return 404; }\n"
             << "    location = /status/500 { return 500; }\n"
             << "    location = /form { default_type text/plain; return 200 \"ok\"; }\n"
             << "    location = /redirect/loop { return 302 /redirect/loop; }\n"
             << "    location = /redirect/ftp { return 302 ftp://127.0.0.1:1/file; }\n"
             << "    location /redirect/files/ { rewrite ^/redirect(/files/.*)$ $1 redirect; }\n"
             << "  }\n"
             << "}\n";
        std::filesystem::path confPath = dir / "nginx.conf";
        {
            // The inner scope closes the stream, so the whole text is in the file before nginx
            // reads it.
            std::ofstream out(confPath);
            out << conf.str();
        }
        // The log may hold "Address already in use" from the previous attempt, which would make a
        // different failure now look like another port clash.
        std::filesystem::remove(dir / "error.log");

        // Everything the child needs is prepared before fork: after it, only exec-safe calls.
        std::string prefix = dir.string() + "/", confText = confPath.string(),
                    errorLog = (dir / "error.log").string(), stderrPath = (dir / "stderr.log").string();
        const char* argv[] = {kNginx,           "-p", prefix.c_str(),   "-c",
                              confText.c_str(), "-e", errorLog.c_str(), nullptr};
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            // Dies with the test process, even when that one crashes.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The death signal covers only a parent that dies after prctl. If it died between fork
            // and prctl, the parent pid has already changed, and the child leaves here.
            if (getppid() != parent) _exit(127);
            int devnull = open("/dev/null", O_RDWR);
            int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
            }
            if (err >= 0) dup2(err, 2);
            execv(kNginx, const_cast<char* const*>(argv));
            _exit(127);
        }
        m_pid = pid;

        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool exited = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                exited = true;
                // waitpid has reaped the child, so its pid may be reused; forgetting it keeps
                // stop() from signalling a stranger.
                m_pid = -1;
                break;
            }
            if (acceptsConnections(m_port)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::string errors = readAll(dir / "error.log") + readAll(dir / "stderr.log");
        if (!exited) {
            // start() runs inside the constructor, so the throw below skips the destructor and the
            // child has to be ended here.
            stop();
            throw std::runtime_error("nginx did not accept connections within 5 s: " + errors);
        }
        // Only a port clash leads to another attempt; any other error, such as a rejected
        // configuration, is thrown at once with the log text.
        if (errors.find("Address already in use") == std::string::npos)
            throw std::runtime_error("nginx did not start: " + errors);
        // Someone took the port between our probe and nginx's bind: try another.
    }
    throw std::runtime_error("nginx found no free port");
}

void NginxServer::stop() {
    // kill() with 0 or -1 would signal a whole process group or every process within reach, so
    // nothing is sent without a real child.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // 0 means the child is still running. It gets 5 seconds to end after SIGTERM, then SIGKILL and
    // a blocking wait, so that no zombie remains.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_pid = -1;
}

std::vector<AccessLogEntry> NginxServer::accessLog() const {
    std::vector<AccessLogEntry> entries;
    std::ifstream in(m_dir.path() / "access.log");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> parts;
        std::stringstream fields(line);
        std::string part;
        while (std::getline(fields, part, '\t'))
            parts.push_back(part);
        if (parts.size() < 6) continue; // a line being written
        AccessLogEntry e;
        e.method = parts[0];
        e.uri = parts[1];
        e.status = std::atoi(parts[2].c_str());
        e.bodyBytesSent = std::atoll(parts[3].c_str());
        e.bytesSent = std::atoll(parts[4].c_str());
        e.range = parts[5];
        entries.push_back(std::move(e));
    }
    return entries;
}

// The log is read before the deadline is checked, so it is read at least once. On timeout the
// result can hold fewer than `count` entries; callers have to check the size.
std::vector<AccessLogEntry> NginxServer::waitForLogEntries(size_t count, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto entries = accessLog();
        if (entries.size() >= count || std::chrono::steady_clock::now() > deadline) return entries;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// `expected` counts all log entries, HEAD requests and lookups included, not just the packages
// returned. "/files/L1.zip" gives "L1".
std::vector<std::string> NginxServer::packageGets(size_t expected) const {
    std::vector<std::string> out;
    for (auto& e : waitForLogEntries(expected))
        if (e.method == "GET" && e.uri.ends_with(".zip"))
            out.push_back(std::filesystem::path(e.uri).stem().string());
    return out;
}

// Sums what is logged at this moment without waiting; call waitForLogEntries first when the last
// answer has to be counted.
int64_t NginxServer::bodyBytesSent() const {
    int64_t sum = 0;
    for (const auto& e : accessLog())
        sum += e.bodyBytesSent;
    return sum;
}

} // namespace test
