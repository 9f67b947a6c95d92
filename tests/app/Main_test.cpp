// The tetradio executable as a learner or a school starts it: refused arguments, a boot that never
// reaches its first screen, and data folders that each keep their own progress.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program. runApp hands it to posix_spawn, so the child sees
// the setenv and unsetenv calls made just before.
extern char** environ;

namespace {
namespace fs = std::filesystem;

// The status stays -1 when the process could not be spawned. Otherwise it is the exit code, or 128
// plus the signal number: a child killed by signal 11 gives 139.
struct AppRun {
    int status = -1;
    std::string output; // standard output and error together
};

/// Runs the application headless with `args`, its homes inside `home`.
AppRun runApp(const test::IsolatedHome& home, std::vector<std::string> args) {
    // These change the test process's own environment and stay in force for later runs. With SDL's
    // dummy drivers and no display variables, the child needs neither a screen nor a sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    fs::path out = home.path() / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // One home serves several runs, so O_TRUNC keeps an earlier run's messages out of this run's
    // output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order they were added. Standard error copies what standard output is
    // at that moment, so the open has to come first.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    args.insert(args.begin(), TETRADIO_EXE);
    // The pointers refer to the buffers of the strings in args, so args must not change from here
    // until the spawn; the program name is therefore inserted before this.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    AppRun run;
    if (posix_spawn(&pid, TETRADIO_EXE, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Blocks until the child ends, so the output file is complete when it is read below.
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = test::readFile(out);
    return run;
}

/// The packaged sample book's configuration with `change` applied to its text.
fs::path sampleBookWith(const fs::path& dir, const std::string& from, const std::string& to) {
    std::string text = test::readFile(fs::path(TETRADIO_EXE).parent_path() / "book.json");
    size_t at = text.find(from);
    // An ASSERT cannot be used in a function that returns a value. When the text is not found, the
    // failure is recorded and the copy is written unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    fs::path file = dir / "book.json";
    test::writeFile(file, text);
    return file;
}
} // namespace

TEST(Main, RefusesInputsItCannotUseWithAMessageAndBeforeAnyWork) {
    test::IsolatedHome home;
    test::TempDir dir;
    // 2 << 20 spaces make a file of 2 MiB, so its size is refused before its content matters.
    test::writeFile(dir / "huge.json", std::string(2 << 20, ' '));
    fs::path rootData = sampleBookWith(dir.path(), "\"DEFAULT_PATH\": \"\"", "\"DEFAULT_PATH\": \"/\"");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--book", "/dev/zero"}, "not a regular file"},
        {{"--book", dir.path().string()}, "is a folder"},
        {{"--book", (dir / "huge.json").string()}, "too large"},
        {{"--book", rootData.string()}, "DEFAULT_PATH"},
        {{"--scenario", dir.path().string(), "--out", (dir / "out").string()}, "is a folder"},
        {{"--scenario", "/dev/zero", "--out", (dir / "out").string()}, "not a regular file"},
        {{"--data-dir", "/", "--headless"}, "cannot hold the book's data"},
        {{"--window", "16384x16384", "--headless"}, "--window takes"},
    };
    for (const Case& c : cases) {
        AppRun run = runApp(home, c.args);
        EXPECT_NE(run.status, 0) << c.args[0] << " " << c.args[1];
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args[1] << ": " << run.output;
        EXPECT_FALSE(fs::exists(dir / "out")) << "nothing ran";
    }
}

TEST(Main, AHeadlessRunThatNeverReachesTheBookMenuFails) {
    test::IsolatedHome home;
    test::TempDir dir;
    // A core package the application does not ship with: the boot cannot go on.
    fs::path book = sampleBookWith(dir.path(), "platform_OSMusic.zip", "platform_OSMissing.zip");
    AppRun run = runApp(home, {"--book", book.string(), "--headless", "--out", (dir / "shots").string()});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the book menu did not open"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "shots" / "bookmenu.png"));
}

TEST(Main, EachDataFolderKeepsItsOwnPreferencesOutsideIt) {
    test::IsolatedHome home;
    test::TempDir dir;
    fs::path config = home.path() / "config" / "tetradio" / "tetradio-sample-book";
    // Walks the whole home each time, so a store that turns up in an unexpected place is found
    // too.
    auto storesNow = [&] {
        std::set<fs::path> found;
        for (auto& e : fs::recursive_directory_iterator(home.path()))
            if (e.path().filename() == "preferences.sqlite") found.insert(e.path());
        return found;
    };
    // The run without --data-dir sets the baseline: exactly one store, at the book's own path.
    ASSERT_EQ(runApp(home, {"--headless", "--out", (dir / "shots").string()}).status, 0);
    std::set<fs::path> book = storesNow();
    ASSERT_EQ(book, std::set<fs::path>{config / "preferences.sqlite"});

    std::set<fs::path> seen = book;
    // "anna" exists before its run, "bruno" does not. "anna/" names the first folder again and
    // must add no store, so the total is 1 + 2 = 3.
    for (const char* learner : {"anna", "bruno", "anna/"}) {
        fs::create_directories(dir / "anna");
        AppRun run = runApp(
            home, {"--headless", "--data-dir", (dir / learner).string(), "--out", (dir / "shots").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        for (const fs::path& p : storesNow())
            EXPECT_FALSE(p.string().starts_with(dir.path().string())) << p << " is inside a data folder";
        // Paths already in the set are not added twice, so its size counts distinct stores over
        // all four runs.
        seen.merge(storesNow());
    }
    EXPECT_EQ(seen.size(), 3u) << "the book's own store and one per data folder (\"anna/\" is \"anna\")";
}
