// bench/classroom with a handful of clients: real tetradio sync processes against scripts/serve-book's
// nginx, each on a data folder and a home of its own.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBookOut = TETRADIO_BOOK_OUT;

fs::path benchScript() {
    const char* src = std::getenv("TETRADIO_SOURCE_DIR");
    return fs::path(src ? src : ".") / "bench/classroom/classroom.py";
}

struct Ended {
    int status = -1; // -1: ended by a signal, or stopped at the bound
    std::string output;
};

/// Runs `argv` in a process group of its own with `env` added, its output (both streams) in `outFile`,
/// for at most `wallSeconds` of real time; past that the whole group gets SIGTERM, then SIGKILL.
Ended runBounded(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& env,
                 const fs::path& outFile, double wallSeconds) {
    const std::string out = outFile.string();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        for (auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) _exit(126);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    Ended run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    int raw = 0;
    bool ended = false;
    while (!(ended = waitpid(child, &raw, WNOHANG) == child) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!ended) {
        kill(-child, SIGTERM);
        for (int i = 0; i < 200 && !(ended = waitpid(child, &raw, WNOHANG) == child); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ended) {
            kill(-child, SIGKILL);
            waitpid(child, &raw, 0);
        }
        raw = -1;
    }
    if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    run.output = test::readFile(outFile);
    return run;
}

Ended classroom(const test::TempDir& dir, std::vector<std::string> options) {
    std::vector<std::string> argv = {"python3", benchScript().string(), kBookOut.parent_path().string()};
    argv.insert(argv.end(), options.begin(), options.end());
    return runBounded(argv, {}, dir / "classroom.out", 300);
}

/// The package folders a full sync makes: one per zip the server holds ("Assets", "L1", ...).
std::vector<std::string> servedPackages() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(kBookOut / "server/Android/sample"))
        if (e.path().extension() == ".zip") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(Classroom, AHandfulOfClientsInstallEverythingAndTheServerSendsEachByteAboutOnce) {
    test::TempDir dir;
    // 1 MB/s a client: the book's largest package takes a few seconds, so the clients overlap.
    Ended run = classroom(dir, {"--clients", "4", "--rate", "1m", "--keep", (dir / "run").string(),
                                "--summary", (dir / "summary.json").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto figures = nlohmann::json::parse(test::readFile(dir / "summary.json"));
    EXPECT_TRUE(figures["failures"].empty()) << run.output;
    EXPECT_NE(run.output.find("4 clients over one alone: "), std::string::npos) << run.output;
    // The limit holds: nginx lets a second's worth out at once, so the 4.6 MB book menu package alone
    // takes over 3 s at 1 MB/s (a busy machine can only make it slower).
    EXPECT_GE(figures["peerSeconds"].get<double>(), 3.0) << run.output;
    EXPECT_GE(figures["peakConnections"].get<int>(), 1) << run.output;
    EXPECT_EQ(figures["errorAnswers"].get<int>(), 0) << run.output;

    // Every byte of every package at least once. Beyond that 1 %: answer headers, the lookup, probe and
    // update answers (a few kB a client), and bytes a resume after a cut would ask for again.
    int64_t book = 0;
    for (const std::string& p : servedPackages())
        book += int64_t(fs::file_size(kBookOut / "server/Android/sample" / (p + ".zip")));
    EXPECT_EQ(figures["bytesNeeded"].get<int64_t>(), 4 * book);
    const double needed = double(4 * book);
    EXPECT_GE(figures["packageBytesSent"].get<double>(), needed) << run.output;
    EXPECT_LE(figures["bytesSent"].get<double>(), needed * 1.01) << run.output;

    // Each data folder holds every package unpacked with its info file and no package file left over,
    // and its own records say so: a second sync (the server is gone by now) finds nothing to fetch.
    const fs::path bookFile = dir / "run/served/book-out/book-server.json";
    for (int i = 1; i <= 4; ++i) {
        const fs::path client = dir / "run" / ("client-0" + std::to_string(i));
        for (const std::string& p : servedPackages()) {
            EXPECT_TRUE(fs::is_regular_file(client / "data" / p / (p + ".log"))) << client << " " << p;
            EXPECT_FALSE(fs::exists(client / "data" / (p + ".zip"))) << client << " " << p;
        }
        const fs::path home = client / "home";
        Ended again = runBounded({TETRADIO_EXECUTABLE, "sync", "--book", bookFile.string(), "--data-dir",
                                  (client / "data").string(), "--all"},
                                 {{"XDG_CONFIG_HOME", (home / "config").string()},
                                  {"XDG_DATA_HOME", (home / "data").string()},
                                  {"XDG_STATE_HOME", (home / "state").string()}},
                                 dir / "again.out", 60);
        EXPECT_EQ(again.status, 0) << again.output;
        EXPECT_NE(again.output.find("nothing to download"), std::string::npos) << client << "\n"
                                                                               << again.output;
    }
}

TEST(Classroom, AServerStoppedMidRunEndsEveryClientWithAClearFailureNotAHang) {
    test::TempDir dir;
    // 64 kB/s: the first package alone takes over a minute, so the stop comes in the middle of it.
    Ended run = classroom(dir, {"--clients", "2", "--rate", "64k", "--no-peer", "--stop-server-after", "2",
                                "--cap", "120", "--summary", (dir / "summary.json").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("classroom: failures: 2\n"), std::string::npos) << run.output;
    for (const char* client : {"client-01", "client-02"})
        EXPECT_NE(run.output.find(std::string("classroom: failed ") + client +
                                  ": exit 1: tetradio sync: cannot reach the content server"),
                  std::string::npos)
            << run.output;
    EXPECT_EQ(run.output.find("did not finish within"), std::string::npos)
        << "the clients ended by themselves";
}
