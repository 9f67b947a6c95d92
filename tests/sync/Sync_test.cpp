// tetradio sync against a real nginx serving the packed sample book; records in a real SQLite file.

#include "app/sync/Sync.h"
#include "core/storage/StorageRecords.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/RootScene.h"
#include "content/download/DownloadFileManager.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/scene/Runtime.h"
#include "settings/connection/ConnectionHandler.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/Nginx.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// The packed book's output folder, set by the build. The tests use its server folder, its
// book.json and its embedded book menu, and copy whatever they need to change, so the original
// stays the same for every test.
const fs::path kBookOut = TETRADIO_BOOK_OUT;

// A small record for the delete test to save. The fields template shows each member under its name
// to whatever visitor the save code passes in, so a member left out of it would not be seen by
// that visitor.
struct Progress {
    std::string lessonID;
    int score = 0;
    template <class V>
    void fields(V& v) {
        v("lessonID", lessonID);
        v("score", score);
    }
};

// What one run left behind. The status starts at -1 and is replaced by the return value of
// runSync.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Fixture for two ways of running a sync: sync() calls runSync inside the test process and
// captures its text, while startSync() runs the real executable, for tests that need signals or
// two processes at once. Both work on the same data folder under dir, so a test can check the
// files, the records and the server's log after either.
class Sync : public ::testing::Test {
protected:
    // The database path, the platform and the download settings are global to the process, so each
    // test sets them again here and does not inherit what an earlier test changed.
    void SetUp() override {
        rt::setLogToStderr(false);
        Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
        rt::platform().kind = "Linux";
        rt::platform().persistentDataPath = data().string();
        downloadSettings() = DownloadSettings{};
        downloadSettings().retryDelaySeconds = 0.05; // real seconds: short, so retries do not slow the tests
        nginx = std::make_unique<test::NginxServer>(kBookOut / "server");
        auto read = loadBookConfig(kBookOut / "book.json");
        ASSERT_TRUE(read) << read.error();
        config = *read;
        // Packages must come from the server: a book with this flag set is refused by sync, as the
        // test of refused requests shows.
        config.EMBEDDED_ASSETS = false;
        // Two separate addresses: URLConnect is asked for the content server's base address,
        // probeURL serves the connection check. Tests break or redirect them one at a time.
        config.URLConnect = nginx->baseUrl() + "lookup";
        config.probeURL = nginx->filesUrl() + "Android/sample/update-info.txt";
        config.DEFAULT_PATH = data().string();
    }
    // The probe address is static and would outlive this test's server, so it is cleared before
    // the next test.
    void TearDown() override { ConnectionHandler::probeURL.clear(); }

    fs::path data() const { return dir / "data"; }

    // Reads config at the time of the call, so a test changes config first and then calls this.
    // The terminal flag chooses the bar that is redrawn in place; without it the output is that of
    // a plain stream.
    Outcome sync(SyncRequest request, bool terminal = false) {
        std::ostringstream out, err;
        SyncOutput output{out, err, terminal, 60};
        Outcome o;
        o.status = runSync(config, "", request, output);
        o.out = out.str();
        o.err = err.str();
        return o;
    }

    /// A later start of the application: its managers, and each lesson of the installed book menu asked
    /// whether it is ready, as its button asks.
    std::map<std::string, bool> readyAtStart() {
        std::map<std::string, bool> out;
        rt::Runtime runtime;
        // The frame below runs before any question is asked, so the managers and the button have
        // been through one frame. A single button serves all lessons: only its file list is
        // swapped between calls to isReady.
        runtime.rootScene().adoptRoot(makeBookManagers(config, ""));
        auto node = std::make_unique<rt::Node>("Button");
        auto& button = node->add<DownloadFileManager>();
        runtime.rootScene().adoptRoot(std::move(node));
        runtime.frame();
        // The lesson list comes from the installed menu, so the Assets package must already be
        // there. If the menu cannot be read, the test is marked failed and the map stays empty.
        auto catalog = readBookCatalog(data() / "Assets" / "bookmenu");
        EXPECT_TRUE(catalog) << catalog.error();
        if (catalog)
            for (auto& l : catalog->lessons) {
                button.files = l.files;
                out[l.id] = button.isReady();
            }
        runtime.shutdown();
        return out;
    }
    // The map is sorted by id, so the text has a fixed order: L1 ready, L2 not and L3 ready gives
    // "L1 L3".
    static std::string readyOnes(const std::map<std::string, bool>& ready) {
        std::string out;
        for (auto& [id, yes] : ready)
            if (yes) out += (out.empty() ? "" : " ") + id;
        return out;
    }
    /// A book file for the executable: the packed book's, with the content server behind `lookupBase`.
    fs::path writeBookFile(const std::string& lookupBase) {
        nlohmann::ordered_json book = nlohmann::ordered_json::parse(test::readFile(kBookOut / "book.json"));
        book["EMBEDDED_ASSETS"] = false;
        book["URLConnect"] = lookupBase + "lookup";
        // The connection check goes straight to nginx even when lookupBase is a proxy, so faults
        // set on the proxy do not reach it.
        book["probeURL"] = config.probeURL;
        const fs::path bookFile = dir / "book.json";
        test::writeFile(bookFile, book.dump(2));
        return bookFile;
    }
    /// Starts `tetradio sync --book BOOK --data-dir DATA ARGS` in its own process, in a home of its own
    /// under the test's folder (shared by every process started so); its output goes to dir/NAME.out and
    /// dir/NAME.err.
    pid_t startSync(const fs::path& bookFile, const std::string& name, std::vector<std::string> args) {
        const std::string home = (dir / "home").string();
        const std::string out = (dir / (name + ".out")).string(), err = (dir / (name + ".err")).string();
        // The first element becomes argv[0]; the caller's arguments follow the fixed ones.
        std::vector<std::string> all = {TETRADIO_EXECUTABLE, "sync",       "--book",
                                        bookFile.string(),   "--data-dir", data().string()};
        all.insert(all.end(), args.begin(), args.end());
        // The strings are built before the fork, so both processes have them. The parent returns
        // at once with the child's id, and exitStatus must later collect it.
        const pid_t child = fork();
        if (child == 0) {
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
            // Redirected before the exec, because the new program inherits the open descriptors.
            // Mode "w" empties the file, so a reused name holds only the latest run. The child
            // leaves with _exit so that it neither runs the test program's exit handlers nor
            // flushes its copied buffers.
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
            // execv wants writable character pointers ended by a null. They point into the strings
            // of `all`, which must not change after this.
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(TETRADIO_EXECUTABLE, argv.data());
            _exit(127);
        }
        return child;
    }
    /// Its exit status; -1 when a signal ended it.
    static int exitStatus(pid_t child) {
        int raw = 0;
        // Blocks until the child ends and also reaps it, so it can be called only once per child.
        if (waitpid(child, &raw, 0) != child || !WIFEXITED(raw)) return -1;
        return WEXITSTATUS(raw);
    }
    std::string output(const std::string& name) const { return test::readFile(dir / name); }
    /// Polls `done` for at most 20 real seconds.
    static bool waitUntil(const std::function<bool()>& done) {
        // A steady clock keeps the limit right if the system time is changed. The condition is
        // evaluated once more after the loop, so a result that arrives at the deadline still
        // counts, and `done` must bear being called repeatedly.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    /// Package GETs nginx served, in order ("Assets", "L1", ...).
    std::vector<std::string> packageGets(size_t expected = 0) const { return nginx->packageGets(expected); }

    test::IsolatedHome home;
    test::TempDir dir;
    // Declared after dir, so it is destroyed first: a test may let it serve a folder inside dir,
    // which must still exist while the server runs.
    std::unique_ptr<test::NginxServer> nginx;
    BookConfig config;
};

TEST_F(Sync, AGroupInstallsExactlyItsLessonsAndTheApplicationFindsThemInstalled) {
    Outcome o = sync({.group = 1});
    ASSERT_EQ(o.status, SyncDone) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("installed Lesson 1: At school\n"), std::string::npos) << o.out;

    // The core packages come first, then the group's lessons in order; L4 lies outside group 1 and
    // must not be requested.
    EXPECT_EQ(packageGets(), (std::vector<std::string>{"Assets", "Music", "L1", "L2", "L3"}));
    for (const char* folder : {"Assets", "Music", "L1", "L2", "L3"})
        EXPECT_TRUE(fs::is_directory(data() / folder)) << folder;
    EXPECT_FALSE(fs::exists(data() / "L4"));
    EXPECT_FALSE(fs::exists(data() / "L1.zip")) << "the archive is deleted once unpacked";

    EXPECT_EQ(readyOnes(readyAtStart()), "L1 L2 L3");
    // The bookkeeping's list reached the disk: a later delete finds the records.
    rt::Runtime runtime;
    runtime.rootScene().adoptRoot(makeBookManagers(config, ""));
    runtime.frame();
    // A copy, taken before the shutdown, so nothing is read from the manager once the runtime has
    // ended.
    std::vector<std::string> saved = SaveLoadManager::Instance()->SavedDLC;
    runtime.shutdown();
    // The order of the list is not part of the promise, only its contents.
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::string>{"Assets.zip", "L1.zip", "L2.zip", "L3.zip", "Music.zip"}));
}

TEST_F(Sync, DeletingALessonRemovesItsFolderRecordAndSavesAndNothingElse) {
    ASSERT_EQ(sync({.lessons = {"L2", "L3"}}).status, SyncDone);
    {
        // The learner worked in both lessons.
        rt::Runtime runtime;
        // This runtime lives in its own block and is shut down there, so the saves are finished
        // before the delete below starts.
        runtime.rootScene().adoptRoot(makeBookManagers(config, ""));
        runtime.frame();
        SaveLoadManager& saves = *SaveLoadManager::Instance();
        for (const char* id : {"L2", "L3"}) {
            // Set before the two saves, so both records are written while this lesson is the
            // current one. Their names differ in form, "L2.Info" and "L2Act1", and deleting the
            // lesson must catch both.
            saves.lessonID = id;
            saves.Save(std::string(id) + ".Info", Progress{id, 3});
            saves.Save(std::string(id) + "Act1", Progress{id, 5});
        }
        runtime.shutdown();
    }

    // Left by a sync that was killed while it unpacked.
    fs::create_directories(data() / ".unpack-L4-0123456789abcdef" / "new" / "L4");

    Outcome o = sync({.lessons = {"L2"}, .remove = true});
    ASSERT_EQ(o.status, SyncDone) << o.err;
    EXPECT_NE(o.out.find("deleted Lesson 2: Animals"), std::string::npos) << o.out;
    // The leftover belonged to L4 while the run deletes L2, so the sweep is not limited to the
    // lessons in the request.
    EXPECT_FALSE(fs::exists(data() / ".unpack-L4-0123456789abcdef")) << "swept";

    EXPECT_FALSE(fs::exists(data() / "L2"));
    EXPECT_TRUE(fs::is_directory(data() / "L3"));
    Storage& s = Storage::Instance();
    EXPECT_FALSE(s.DataSaveExists("L2.zip"));
    EXPECT_FALSE(s.DataSaveExists("L2.Info"));
    EXPECT_FALSE(s.DataSaveExists("L2Act1"));
    EXPECT_TRUE(s.DataSaveExists("L3.zip"));
    EXPECT_TRUE(s.DataSaveExists("L3.Info"));
    EXPECT_TRUE(s.DataSaveExists("L3Act1"));
    EXPECT_EQ(readyOnes(readyAtStart()), "L3");
}

TEST_F(Sync, EverythingWithEverythingInstalledFetchesNothing) {
    Outcome first = sync({.all = true}, /*terminal=*/true);
    ASSERT_EQ(first.status, SyncDone) << first.err;
    // The bar is redrawn in place and counts the packages of the run.
    EXPECT_NE(first.out.find("\r"), std::string::npos);
    // The count of 8 matches lessons L0 to L7. The server sees ten package requests, because
    // Assets and Music come on top.
    EXPECT_NE(first.out.find("] 100 %  8/8\n"), std::string::npos) << first.out;
    EXPECT_EQ(readyOnes(readyAtStart()), "L0 L1 L2 L3 L4 L5 L6 L7");
    // Waits until the first run's requests are logged: the ten packages and two more. A line
    // written late would otherwise be counted against the second run.
    const size_t served = nginx->waitForLogEntries(12).size();
    // The welcome lesson first and the holiday last, as the book menu's download-all does.
    std::vector<std::string> gets = packageGets();
    ASSERT_EQ(gets.size(), 10u);
    // Index 2 is the first lesson, after the two core packages.
    EXPECT_EQ(gets[2], "L0");
    EXPECT_EQ(gets.back(), "L7");

    Outcome again = sync({.all = true});
    EXPECT_EQ(again.status, SyncDone) << again.err;
    EXPECT_NE(again.out.find("nothing to download"), std::string::npos) << again.out;
    // Waits for one entry more than should come, which gives an unwanted request time to show up
    // in the log; the size stays at `served` when there was none.
    EXPECT_EQ(nginx->waitForLogEntries(served + 1, 300).size(), served) << "no request at all";
}

TEST_F(Sync, AnUnreachableServerIsAClearErrorAndANonZeroExit) {
    // A free port has no listener, so connecting to it fails at once instead of running into a
    // timeout.
    const std::string nobody = "http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/";
    struct Case {
        const char* what;
        std::string probe, lookup, says;
    } cases[] = {
        {"no connection", nobody + "probe", config.URLConnect,
         "cannot reach the content server: the connection check " + nobody + "probe"},
        {"no server address", config.probeURL, nobody + "lookup",
         "Book menu and shared screens: the content server's address could not be looked up"},
    };
    // Each case breaks one address and leaves the other working, and both are assigned every time
    // so that nothing carries over from the case before.
    for (auto& c : cases) {
        config.probeURL = c.probe;
        config.URLConnect = c.lookup;
        Outcome o = sync({.all = true});
        EXPECT_EQ(o.status, SyncFailed) << c.what;
        EXPECT_NE(o.err.find("tetradio sync: " + c.says), std::string::npos) << c.what << ": " << o.err;
        EXPECT_FALSE(fs::exists(data() / "Assets")) << c.what;
    }
}

TEST_F(Sync, LessonsThatFailAreEachNamedWithTheirCauseAndTheOthersInstall) {
    // A copy of the served book with lesson 2 missing, lesson 3 spoilt, and lesson 4 holding a bundle that
    // opens but not as the lesson's menu.
    const fs::path served = dir / "served";
    // A copy, since the packed book is shared by the other tests and the next lines damage it.
    fs::copy(kBookOut / "server", served, fs::copy_options::recursive);
    const fs::path lessons = served / "Android" / "sample";
    fs::remove(lessons / "L2.zip");
    // The bytes start with the signature of a real zip entry, so a check of the first bytes alone
    // would let them through.
    test::writeFile(lessons / "L3.zip", "PK\x03\x04 not an archive");
    fs::remove(lessons / "L4.zip");
    // This archive is sound and unpacks; its lesson4 file is really the book menu. Only a check of
    // the content itself can refuse it.
    test::makeZip(lessons / "L4.zip",
                  {{"L4/", "", test::ZipEntry::Kind::Folder},
                   {"L4/lesson4", test::readFile(kBookOut / "embedded/Assets/bookmenu")}});
    nginx = std::make_unique<test::NginxServer>(served);
    // The new server has its own address, so both URLs must be set again or the sync would still
    // ask the old one.
    config.URLConnect = nginx->baseUrl() + "lookup";
    config.probeURL = nginx->filesUrl() + "Android/sample/update-info.txt";

    Outcome o = sync({.lessons = {"L1", "L2", "L3", "L4"}});
    // One failed lesson is enough for a failed status, even though L1 was installed.
    EXPECT_EQ(o.status, SyncFailed);
    EXPECT_NE(o.out.find("installed Lesson 1: At school"), std::string::npos) << o.out;
    // The line break in the expected text pins the end of the message: the cause is given and
    // nothing follows it.
    EXPECT_NE(o.err.find("tetradio sync: Lesson 2: Animals: the server answered 404\n"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("tetradio sync: Lesson 3: Food: the package is broken\n"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("tetradio sync: Lesson 4: My family: the package is broken (it holds no usable "
                         "content)\n"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("3 packages could not be installed"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("cannot reach the content server"), std::string::npos)
        << "not told as a lost connection";
    EXPECT_EQ(readyOnes(readyAtStart()), "L1");
}

TEST_F(Sync, AnInterruptedSyncKeepsWhatItReceivedAndTheNextOneGoesOnFromThere) {
    test::FaultProxy proxy(nginx->port());
    const fs::path bookFile = writeBookFile(proxy.baseUrl());
    const fs::path partial = data() / "Assets.zip";
    const auto whole = fs::file_size(kBookOut / "server" / "Android" / "sample" / "Assets.zip");
    uintmax_t kept = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::error_code ec;
        // Each signal starts from nothing. With the previous partial file in place, the run would
        // resume and the byte counts below would no longer hold.
        fs::remove(partial, ec);
        // The first package's answer stops short; the progress line at a quarter says the process holds
        // that much, more than the two whole write blocks it has written: the rest is in its buffer.
        proxy.setFaults({.stallAfterBodyBytes = int64_t(whole / 4 + 100000)});
        const std::string run = "signal" + std::to_string(signal);
        const pid_t child = startSync(bookFile, run, {"--lesson", "L1"});
        ASSERT_GT(child, 0);
        EXPECT_TRUE(waitUntil([&] { return output(run + ".out").find(": 25 %") != std::string::npos; }))
            << output(run + ".out");
        kill(child, signal);
        // An exit status of its own shows that the signal was handled; a process ended by the
        // signal would give -1 here.
        EXPECT_EQ(exitStatus(child), int(SyncInterrupted)) << "stopped cleanly, not ended by the signal";
        EXPECT_NE(output(run + ".err").find("interrupted"), std::string::npos) << output(run + ".err");
        ASSERT_TRUE(fs::exists(partial));
        kept = fs::file_size(partial);
        EXPECT_GE(kept, whole / 4) << "every byte received is on the disk";
        EXPECT_LE(kept, whole / 4 + 100000);
    }

    // The next sync asks only for the rest.
    proxy.clearFaults();
    // Taken before the new run, so the loop below looks only at entries logged after this point.
    const size_t before = nginx->accessLog().size();
    EXPECT_EQ(exitStatus(startSync(bookFile, "second", {"--lesson", "L1"})), 0) << output("second.err");
    auto log = nginx->waitForLogEntries(before + 1);
    bool resumed = false;
    for (size_t i = before; i < log.size(); ++i)
        if (log[i].method == "GET" && log[i].uri.ends_with("/Assets.zip"))
            resumed = log[i].range.starts_with("bytes=" + std::to_string(kept) + "-");
    EXPECT_TRUE(resumed);
}

TEST_F(Sync, TwoSyncsOnOneDataFolderFetchEachPackageOnceAndBothSucceed) {
    test::FaultProxy proxy(nginx->port());
    // The first one to take the folder is held in its first package, so the second surely meets it there.
    proxy.setFaults({.stallAfterBodyBytes = 100000});
    const fs::path bookFile = writeBookFile(proxy.baseUrl());
    const pid_t first = startSync(bookFile, "a", {"--lesson", "L1"});
    ASSERT_GT(first, 0);
    // The bytes that went through the proxy prove that the first process is inside its download,
    // so it holds the folder before the second one starts.
    ASSERT_TRUE(waitUntil([&] { return proxy.responseBodyBytes() >= 100000; }));
    const pid_t second = startSync(bookFile, "b", {"--lesson", "L1"});
    ASSERT_GT(second, 0);
    EXPECT_TRUE(waitUntil([&] {
        return output("b.out").find("waiting for it to finish") != std::string::npos;
    })) << output("b.out")
        << output("b.err");
    proxy.clearFaults(); // ends the stall

    EXPECT_EQ(exitStatus(first), 0) << output("a.err");
    EXPECT_EQ(exitStatus(second), 0) << output("b.err");
    EXPECT_NE(output("a.out").find("installed Lesson 1"), std::string::npos) << output("a.out");
    // The second run finds the lesson already there and says so, instead of installing it again.
    EXPECT_NE(output("b.out").find("is installed"), std::string::npos) << output("b.out");
    std::map<std::string, int> gets;
    // The log may lag behind the processes, so the counts are rebuilt from the whole list on each
    // poll; adding to the old counts would make every package look fetched several times. It ends
    // when the core packages and L1 have all appeared.
    ASSERT_TRUE(waitUntil([&] {
        gets.clear();
        for (const std::string& p : packageGets())
            ++gets[p];
        return gets.size() == config.corePackages.size() + 1;
    }));
    for (const auto& [package, count] : gets)
        EXPECT_EQ(count, 1) << package << " was fetched more than once";
    EXPECT_TRUE(fs::is_directory(data() / "L1"));
    EXPECT_FALSE(fs::exists(data() / "L1.zip")) << "no partial file left";
}

TEST_F(Sync, RecordsThatCannotBeStoredAreAFailureWithTheReasonNotDone) {
    test::SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    Storage::setDatabasePath(disk / "preferences.sqlite");
    // Only the database lies on the full disk. The packages go to the data folder as usual, so the
    // failure comes from storing the records.
    disk.fill();
    Outcome o = sync({.lessons = {"L1"}});
    Storage::setDatabasePath(dir / "config" / "preferences.sqlite"); // lets go of the small disk
    EXPECT_EQ(o.status, SyncFailed);
    EXPECT_NE(o.err.find("cannot be stored: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("full"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("done"), std::string::npos) << o.out;
}

TEST_F(Sync, RequestsTheBookCannotAnswerAreRefused) {
    // Installs the core packages and L1 first, which makes the last check exact: if the request
    // list still holds just these three, no refused request fetched a package.
    ASSERT_EQ(sync({.lessons = {"L1"}}).status, SyncDone);
    struct Case {
        SyncRequest request;
        std::string says;
    } cases[] = {
        {{}, "say what to sync"},
        {{.all = true, .group = 1}, "one at a time"},
        {{.group = 3}, "the book has no group 3 (its groups: 1, 2)"},
        {{.lessons = {"L1", "../L1"}}, "the book has no lesson \"../L1\""},
    };
    for (auto& c : cases) {
        Outcome o = sync(c.request);
        EXPECT_EQ(o.status, SyncBadRequest) << c.says;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    config.EMBEDDED_ASSETS = true;
    Outcome o = sync({.all = true});
    EXPECT_EQ(o.status, SyncBadRequest);
    EXPECT_NE(o.err.find("ships with the application"), std::string::npos) << o.err;
    EXPECT_EQ(packageGets(), (std::vector<std::string>{"Assets", "Music", "L1"}));
}

TEST_F(Sync, TheExecutableSyncsAndSaysWhenTheServerIsGone) {
    nlohmann::ordered_json book = nlohmann::ordered_json::parse(test::readFile(kBookOut / "book.json"));
    book["EMBEDDED_ASSETS"] = false;
    book["URLConnect"] = config.URLConnect;
    book["probeURL"] = config.probeURL;
    const fs::path bookFile = dir / "book.json";
    test::writeFile(bookFile, book.dump(2));
    // Runs the program through the shell, which splits `args` into words. std::system returns a
    // raw wait status, so the exit code must be taken out of it; -1 stands for a run that did not
    // exit normally.
    auto run = [&](const std::string& args) {
        const std::string command = "env XDG_CONFIG_HOME=" + (dir / "home/config").string() +
                                    " XDG_DATA_HOME=" + (dir / "home/data").string() +
                                    " XDG_STATE_HOME=" + (dir / "home/state").string() + " " +
                                    TETRADIO_EXECUTABLE + " sync --book " + bookFile.string() +
                                    " --data-dir " + data().string() + " " + args + " >" +
                                    (dir / "out").string() + " 2>" + (dir / "err").string();
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(run("--lesson L5"), 0) << test::readFile(dir / "err");
    EXPECT_NE(test::readFile(dir / "out").find("installed Lesson 5"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(data() / "L5"));

    // Stops the server. Assets and L5 are installed by now, so the second run fails on reaching
    // the server and not on a missing book menu.
    nginx.reset();
    EXPECT_EQ(run("--lesson L6"), 1);
    const std::string err = test::readFile(dir / "err");
    EXPECT_NE(err.find("tetradio sync: cannot reach the content server"), std::string::npos) << err;
    EXPECT_NE(err.find("details are in"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(data() / "L6"));
}

TEST_F(Sync, ABrokenBookMenuIsAClearErrorNotACrash) {
    ASSERT_EQ(sync({.lessons = {"L1"}}).status, SyncDone);
    const std::string good = test::readFile(data() / "Assets" / "bookmenu");
    // Two kinds of damage: bytes that were never a menu, and the first half of the real one, which
    // begins correctly and then breaks off.
    for (const std::string& bytes : {std::string("not a zip at all"), good.substr(0, good.size() / 2)}) {
        test::writeFile(data() / "Assets" / "bookmenu", bytes);
        Outcome o = sync({.all = true});
        EXPECT_EQ(o.status, SyncFailed);
        EXPECT_NE(o.err.find("the installed book menu cannot be read: "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("bookmenu"), std::string::npos) << o.err;
    }
    EXPECT_FALSE(fs::exists(data() / "L2")) << "nothing is fetched without knowing the lessons";
}

} // namespace

TEST_F(Sync, TheServedFolderWorksUnchangedFromAPlainStaticServerWithALookupFile) {
    // What a static web server or a CDN holds: the served folder copied as it is, and one file whose whole
    // text is the base address, answered whatever the lookup's query string.
    fs::copy(kBookOut / "server", dir / "static", fs::copy_options::recursive);
    // Started before lookup.txt is written, because the file's text contains this server's
    // address, which is known only once the server exists.
    test::NginxServer plain(dir / "static");
    test::writeFile(dir / "static" / "lookup.txt", plain.filesUrl());
    config.URLConnect = plain.filesUrl() + "lookup.txt";
    config.probeURL = plain.filesUrl() + "Android/sample/update-info.txt";

    Outcome o = sync({.lessons = {"L1"}});
    ASSERT_EQ(o.status, SyncDone) << o.err;
    EXPECT_TRUE(fs::is_directory(data() / "L1"));
    EXPECT_EQ(plain.packageGets(3), (std::vector<std::string>{"Assets", "Music", "L1"}));
    // The fixture's nginx is still running, so an address left pointing at it would show up here.
    EXPECT_TRUE(packageGets().empty()) << "nothing from the fixture's own server";
}
