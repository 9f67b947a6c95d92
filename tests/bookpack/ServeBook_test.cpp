// scripts/serve-book against the packed sample book: a real nginx on 127.0.0.1, asked with plain HTTP.

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "settings/config/BookConfig.h"
#include "tests/bookpack/BookFixture.h"
#include "tests/support/Nginx.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A status of 0 means no usable answer came: the connection was refused, or reading ended before
// the blank line that closes the headers. The tests rely on this to see that a stopped server is
// gone.
struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

/// One request with "Connection: close", read to the end (at most 5 seconds).
Answer ask(int port, const std::string& method, const std::string& path, const std::string& extra = "") {
    Answer a;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The limit applies to each blocking read. A read that times out returns -1, which ends the
    // read loop like the end of the stream does, so a silent server yields status 0 rather than a
    // hang.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return a;
    }
    // The extra text goes in before the final blank line, so a header passed there must end in its
    // own CRLF. A POST passes its headers, a blank line and the body in one string; the CRLF added
    // here then falls after the Content-Length bytes and is not part of the body.
    std::string req =
        method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
    (void)!write(fd, req.data(), req.size());
    std::string raw;
    char buf[8192];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        raw.append(buf, size_t(n));
    close(fd);
    size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos) return a;
    std::istringstream head(raw.substr(0, end));
    std::string line;
    std::getline(head, line);
    // The number is taken after the first space: "HTTP/1.1 206 Partial Content" leaves "206
    // Partial Content", of which atoi reads 206.
    a.status = std::atoi(line.substr(line.find(' ') + 1).c_str());
    while (std::getline(head, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (auto& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // Splitting on newlines leaves the carriage return of each CRLF at the end of the value;
        // with it, comparing a content-length with a plain number would fail.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        // A header sent twice keeps only its last value.
        a.headers[name] = value;
    }
    // The 4 skips the blank line's CRLFCRLF. The body stays as it was sent, with no chunked
    // transfer encoding undone.
    a.body = raw.substr(end + 4);
    return a;
}

fs::path script() {
    // Without the variable the path is relative, so the tests must then be run from the source
    // folder.
    const char* src = std::getenv("TETRADIO_SOURCE_DIR");
    return fs::path(src ? src : ".") / "scripts/serve-book";
}

/// The script run as a child with its output in a file; stopped with SIGINT as Ctrl-C would.
class ServeBook {
public:
    ServeBook(const std::vector<std::string>& args, const fs::path& output) : m_output(output) {
        std::vector<std::string> argv = {"/bin/bash", script().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // These pointers lead into the strings of argv, so argv must not change or go away before
        // the exec. All strings are built before the fork, which leaves the child only system
        // calls to make.
        std::vector<char*> cargv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::string out = output.string();
        m_pid = fork();
        if (m_pid == 0) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            // Both streams share one open file and one offset, so errors and normal output land in
            // the order they were written without overwriting each other.
            dup2(fd, 2);
            // An ignored signal stays ignored across exec, and a non-interactive shell cannot trap
            // a signal that was ignored when it started. The default is restored so that the
            // script can react to SIGINT even if the test runner ignores it.
            signal(SIGINT, SIG_DFL);
            execv(cargv[0], cargv.data());
            // Reached only if exec fails. _exit skips the exit handlers and buffered output copied
            // from the test process; 127 stays distinct from the 1 that the refusal tests expect.
            _exit(127);
        }
    }
    // Does nothing once the script has been reaped, so a test may stop it itself and check the
    // status first.
    ~ServeBook() {
        // Ctrl-C first, so the script stops what it started; a kill leaves nginx and the report keeper.
        if (m_pid > 0 && stop(SIGINT) < 0) stop(SIGKILL);
    }

    /// Waits (at most 10 s) until the script says it serves; false if it ended first.
    bool waitUntilServing() {
        for (int i = 0; i < 1000; ++i) {
            // The output is read before the process is polled, so a script that printed the line
            // and ended at once still counts as having served.
            if (output().find("stop with Ctrl-C") != std::string::npos) return true;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // Once reaped, the pid may be given to another process, so it is forgotten here
                // and the status kept for a later waitForExit.
                m_pid = -1;
                m_status = status;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    /// Waits (at most 10 s) for the script to end by itself; its exit status, or -1.
    int waitForExit() {
        for (int i = 0; i < 1000 && m_pid > 0; ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = status;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The result is -1 both for a script still running after the wait and for one killed by a
        // signal. A script reaped earlier gives its saved status at once.
        return m_pid > 0 || !WIFEXITED(m_status) ? -1 : WEXITSTATUS(m_status);
    }
    int stop(int sig) {
        // The check matters: kill with pid -1 would signal every process the user is allowed to
        // signal.
        if (m_pid > 0) kill(m_pid, sig);
        return waitForExit();
    }
    // Direct children only, read from Linux's /proc. It must be called while the script runs,
    // since stop resets the pid and the path would then name no process.
    std::vector<pid_t> children() const {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(m_pid) + "/children");
        std::vector<pid_t> out;
        for (pid_t p; in >> p;)
            out.push_back(p);
        return out;
    }
    std::string output() const { return test::readFile(m_output); }

private:
    fs::path m_output;
    pid_t m_pid = -1;
    // The raw status from waitpid, to be read with the W macros and only after m_pid has gone back
    // to -1.
    int m_status = 0;
};

/// A build folder whose book-out is a copy of the packed sample book: the script writes its
/// configuration and the reports there, and tests run side by side.
fs::path buildFolder(const test::TempDir& dir) {
    // The parent folder has to exist first, because the recursive copy creates book-out itself but
    // not the folders above it.
    fs::create_directories(dir / "build");
    fs::copy(test::packedSampleBook(), dir / "build/book-out", fs::copy_options::recursive);
    return dir / "build";
}

} // namespace

TEST(ServeBook, ServesTheBookWithLookupRangesAndItsOwnConfiguration) {
    test::TempDir dir;
    fs::path build = buildFolder(dir);
    int port = test::freeLoopbackPort();
    ServeBook serve({"--port", std::to_string(port), build.string()}, dir / "output.txt");
    ASSERT_TRUE(serve.waitUntilServing()) << serve.output();
    std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

    Answer lookup = ask(port, "GET", "/lookup?bookName=Tetradio%20Sample%20Book");
    EXPECT_EQ(lookup.status, 200);
    EXPECT_EQ(lookup.body, base) << "the folder that holds Android/";
    EXPECT_EQ(ask(port, "GET", "/lookup").status, 404);
    EXPECT_EQ(ask(port, "GET", "/probe").status, 200);

    std::string zip = test::readFile(test::packedSampleBook() / "packages/L1.zip");
    Answer head = ask(port, "HEAD", "/Android/sample/L1.zip");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-length"], std::to_string(zip.size()));
    EXPECT_FALSE(head.headers["etag"].empty());
    EXPECT_TRUE(head.body.empty());
    // Both ends of an HTTP range are inclusive, so 10-19 is ten bytes and matches substr(10, 10).
    Answer part = ask(port, "GET", "/Android/sample/L1.zip", "Range: bytes=10-19\r\n");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, zip.substr(10, 10));

    Answer info = ask(port, "GET", "/Android/sample/update-info.txt");
    EXPECT_EQ(info.status, 200);
    EXPECT_TRUE(info.body.starts_with("1.0\n" + base + "Android/sample/Assets.zip\n")) << info.body;
    EXPECT_EQ(info.body.find("content.invalid"), std::string::npos) << "every address is this server's";

    auto config = loadBookConfig(build / "book-out" / "book-server.json");
    ASSERT_TRUE(config) << config.error();
    EXPECT_FALSE(config->EMBEDDED_ASSETS);
    EXPECT_EQ(config->URLConnect, base + "lookup");
    EXPECT_EQ(config->probeURL, base + "probe");
    EXPECT_EQ(config->updateInfoURL, base + "Android/sample/update-info.txt");
    // The placeholder stays in the configuration, although the served update information no longer
    // contains it.
    EXPECT_EQ(config->serverPlaceholder, "https://content.invalid/");
    EXPECT_EQ(config->EMAIL_URL, base + "report");
    EXPECT_NE(serve.output().find("\"URLConnect\": \"" + base + "lookup\""), std::string::npos)
        << "the configuration is printed";

    // Ctrl-C stops nginx with it: no process is left and the port is free again.
    auto children = serve.children();
    ASSERT_FALSE(children.empty());
    // Zero requires the script to handle the signal and exit normally; dying from SIGINT would
    // give -1. The children were listed beforehand because they cannot be looked up afterwards.
    EXPECT_EQ(serve.stop(SIGINT), 0) << serve.output();
    // Signal 0 delivers nothing and only tests existence. ESRCH is demanded because a permission
    // error would also fail the call while the process still lives.
    for (pid_t child : children)
        EXPECT_TRUE(kill(child, 0) != 0 && errno == ESRCH) << "process " << child << " is still there";
    EXPECT_EQ(ask(port, "GET", "/probe").status, 0);
}

TEST(ServeBook, RefusesABusyPortAndAMissingBook) {
    test::TempDir dir;
    fs::path build = buildFolder(dir);
    // Holds its port for the whole test, so the script started next finds it occupied.
    test::NginxServer busy(dir.path());
    ServeBook taken({"--port", std::to_string(busy.port()), build.string()}, dir / "taken.txt");
    EXPECT_EQ(taken.waitForExit(), 1);
    EXPECT_NE(taken.output().find("already in use"), std::string::npos) << taken.output();

    fs::create_directories(dir / "empty");
    ServeBook missing({(dir / "empty").string()}, dir / "missing.txt");
    EXPECT_EQ(missing.waitForExit(), 1);
    EXPECT_NE(missing.output().find("no packed book"), std::string::npos) << missing.output();

    ServeBook bad({"--port", "http", build.string()}, dir / "bad.txt");
    EXPECT_EQ(bad.waitForExit(), 1);
    EXPECT_NE(bad.output().find("not a port"), std::string::npos) << bad.output();

    ServeBook slow({"--rate", "fast", build.string()}, dir / "slow.txt");
    EXPECT_EQ(slow.waitForExit(), 1);
    EXPECT_NE(slow.output().find("not a rate: fast"), std::string::npos) << slow.output();
}

TEST(ServeBook, KeepsEachScoreReportAsAReadableFileAndPointsTheBookThere) {
    test::TempDir dir;
    fs::path build = buildFolder(dir);
    int port = test::freeLoopbackPort();
    ServeBook serve({"--port", std::to_string(port), build.string()}, dir / "output.txt");
    ASSERT_TRUE(serve.waitUntilServing()) << serve.output();
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
    auto config = loadBookConfig(build / "book-out" / "book-server.json");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->EMAIL_URL, base + "report");
    const fs::path reports = build / "book-out" / "reports";
    EXPECT_NE(serve.output().find("score reports posted to " + base + "report are kept in " +
                                  (build / "book-out" / "reports").string()),
              std::string::npos)
        << serve.output();

    // The name holds an escaped "&" and "+", which must come out as "& Co+": splitting fields
    // after decoding would cut it at the "&". The total decodes to "60<size=65>%</size>" and is
    // expected as "60%", without the markup.
    const std::string form =
        "email=teacher%40school.gr&name=%CE%9D%CE%AF%CE%BA%CE%BF%CF%82%20%26%20Co%2B&bookTitle=Tetradio"
        "&lessonTitle=At%20school&activityData=%7B%22data%22%3A%5B%7B%22sceneID%22%3A%22Act1%22%2C%22name%22%"
        "3A"
        "%22Match%22%2C%22score%22%3A3%2C%22totalScore%22%3A5%2C%22attempts%22%3A2%2C%22isChecked%22%3Atrue%"
        "2C"
        "%22isCompleted%22%3Atrue%7D%5D%7D&totalScore=60%3Csize%3D65%3E%25%3C%2Fsize%3E";
    // Files already present are noted so that only new ones count. The folder may not exist yet,
    // and iterating a missing one would throw.
    std::set<fs::path> before;
    if (fs::exists(reports))
        for (auto& e : fs::directory_iterator(reports))
            before.insert(e.path());
    Answer sent = ask(port, "POST", "/report",
                      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(form.size()) + "\r\n\r\n" + form);
    EXPECT_EQ(sent.status, 200) << sent.body;
    // The two refused requests come before the files are counted, so the count of one also proves
    // that neither left a report.
    EXPECT_EQ(ask(port, "GET", "/report").status, 405);
    EXPECT_EQ(ask(port, "POST", "/report", "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nhi").status,
              415);

    std::vector<fs::path> made;
    for (auto& e : fs::directory_iterator(reports))
        if (!before.count(e.path())) made.push_back(e.path());
    ASSERT_EQ(made.size(), 1u) << "one file for the one report taken";
    const std::string text = test::readFile(made[0]);
    fs::remove(made[0]);
    EXPECT_NE(text.find("name:        Νίκος & Co+\n"), std::string::npos) << text;
    EXPECT_NE(text.find("email:       teacher@school.gr\n"), std::string::npos) << text;
    EXPECT_NE(text.find("totalScore:  60%\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Match      3   5         2      yes        yes\n"), std::string::npos) << text;

    const std::vector<pid_t> started = serve.children();
    EXPECT_GE(started.size(), 2u) << "nginx and the report keeper";
    EXPECT_EQ(serve.stop(SIGINT), 0);
    for (pid_t p : started)
        EXPECT_NE(kill(p, 0), 0) << p << " is left behind";
}

TEST(ServeBook, ServesARebuiltBooksUpdateInformationAnewWhileRunning) {
    test::TempDir dir;
    buildFolder(dir);
    int port = test::freeLoopbackPort();
    ServeBook serve({"--port", std::to_string(port), (dir / "build").string()}, dir / "output.txt");
    ASSERT_TRUE(serve.waitUntilServing()) << serve.output();
    const std::string path = "/Android/sample/update-info.txt";
    Answer before = ask(port, "GET", path);
    ASSERT_EQ(before.status, 200);

    // The book rebuilt with one more package listed, as the packer writes it.
    const fs::path info = dir / "build/book-out/server/Android/sample/update-info.txt";
    test::writeFile(info, test::readFile(info) + "https://content.invalid/Android/sample/L9.zip\n");
    // The time is pushed 30 seconds ahead so that the file is clearly newer, even if the rewrite
    // falls within the same clock tick as the earlier version.
    fs::last_write_time(info, fs::file_time_type::clock::now() + std::chrono::seconds(30));
    Answer after;
    // Up to 100 tries 100 ms apart give about ten seconds; the loop leaves early once the etag
    // differs, and the checks below use the last answer.
    for (int i = 0; i < 100; ++i) { // the script looks once a second
        after = ask(port, "GET", path);
        if (after.headers["etag"] != before.headers["etag"]) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(after.headers["etag"], before.headers["etag"]) << serve.output();
    EXPECT_NE(after.body.find("http://127.0.0.1:" + std::to_string(port) + "/Android/sample/L9.zip\n"),
              std::string::npos)
        << after.body;
    EXPECT_EQ(serve.stop(SIGINT), 0);
}
