// A lesson republished on a real nginx serving the packed sample book: `tetradio sync --update` and the
// application's updates button each find it, fetch it again and install it over the old one, and the
// learner's progress stays.

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sync/Sync.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "settings/connection/ConnectionHandler.h"
#include "tests/support/Nginx.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBookOut = TETRADIO_BOOK_OUT;
const fs::path kScenarios = TETRADIO_SCENARIOS;

/// The packed book's server folder, copied so a package can be republished, served by nginx; its update
/// information names this server, as the script that serves a book writes it.
class Republish : public ::testing::Test {
protected:
    // The server has to be running before the addresses are written, because filesUrl() and
    // baseUrl() come from it. The patched book.json goes into dir, so the packed book in kBookOut
    // stays as it was for the next test.
    void SetUp() override {
        rt::setLogToStderr(false);
        fs::copy(kBookOut / "server", served(), fs::copy_options::recursive);
        nginx = std::make_unique<test::NginxServer>(served());
        const fs::path info = served() / "Android" / "sample" / "update-info.txt";
        auto book = nlohmann::ordered_json::parse(test::readFile(kBookOut / "book.json"));
        const std::string placeholder = book["serverPlaceholder"];
        std::string text = test::readFile(info), out;
        // Swaps the placeholder for the server's address on lines that start with it and copies
        // the others. On a last line without a newline, find gives npos: substr stops at the end
        // of the text and at becomes text.size(), which ends the loop. That line still gets a
        // newline in out.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            if (line.starts_with(placeholder)) line = nginx->filesUrl() + line.substr(placeholder.size());
            out += line + "\n";
            at = end == std::string::npos ? text.size() : end + 1;
        }
        test::writeFile(info, out);
        book["EMBEDDED_ASSETS"] = false;
        book["URLConnect"] = nginx->baseUrl() + "lookup";
        book["probeURL"] = nginx->filesUrl() + "Android/sample/update-info.txt";
        book["updateInfoURL"] = nginx->filesUrl() + "Android/sample/update-info.txt";
        test::writeFile(dir / "book.json", book.dump(2));
    }
    // probeURL is static and outlives the fixture, so an address left in it would reach later
    // tests in this process.
    void TearDown() override { ConnectionHandler::probeURL.clear(); }

    fs::path served() const { return dir / "served"; }
    fs::path data() const { return dir / "data"; }

    /// L1.zip again, with one more file; a later time, so nginx gives it a new ETag. The update information
    /// is touched with it, as the packer does when a package changed, so checkers look again.
    void republishL1() {
        const fs::path work = dir / "republish";
        fs::create_directories(work / "L1");
        const fs::path zip = served() / "Android" / "sample" / "L1.zip";
        // Without options copy_file throws when the target exists, so this helper can run once per
        // fixture.
        fs::copy_file(zip, work / "L1.zip");
        test::writeFile(work / "L1" / "republished.txt", "new in this edition");
        // zip runs inside work so that the entry is stored as L1/republished.txt, the path the
        // tests look for under the data folder.
        const std::string command = "cd '" + work.string() + "' && zip -q L1.zip L1/republished.txt";
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::copy_file(work / "L1.zip", zip, fs::copy_options::overwrite_existing);
        fs::last_write_time(zip, fs::file_time_type::clock::now() + std::chrono::seconds(60));
        // The size of this file does not change, so its time alone has to give it a new ETag.
        fs::last_write_time(served() / "Android" / "sample" / "update-info.txt",
                            fs::file_time_type::clock::now() + std::chrono::seconds(60));
    }
    size_t l1Gets() {
        auto gets = nginx->packageGets();
        return size_t(std::count(gets.begin(), gets.end(), "L1"));
    }

    // Runs the real executable on one scenario and returns its exit code. Launches within a test
    // share dir/home and dir/data, so the second starts from what the first left behind. dir/out
    // is overwritten by each launch and holds the output of the latest.
    int app(const std::string& scenario) {
        const fs::path home = dir / "home";
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
            (home / "config").string() + " XDG_DATA_HOME=" + (home / "data").string() +
            " XDG_STATE_HOME=" + (home / "state").string() + " " + TETRADIO_EXECUTABLE + " --book " +
            (dir / "book.json").string() + " --data-dir " + data().string() + " --scenario " +
            (kScenarios / scenario).string() + " --out " + (dir / "screens").string() + " >" +
            (dir / "out").string() + " 2>&1";
        // std::system gives a wait status, not an exit code: on Linux an exit code of 3 arrives as
        // 768. The -1 for an abnormal end cannot be mistaken for a real code, which lies between 0
        // and 255.
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Members are destroyed in reverse order, so the server object goes before the folder it
    // serves.
    test::IsolatedHome home;
    test::TempDir dir;
    std::unique_ptr<test::NginxServer> nginx;
};

// The score starts at 0, so a load that finds nothing cannot pass for the 3 that the test saves.
struct Progress {
    int score = 0;
    template <class V>
    void fields(V& v) {
        v("score", score);
    }
};

} // namespace

TEST_F(Republish, SyncUpdateFindsTheRepublishedLessonAndInstallsItKeepingProgress) {
    Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
    rt::platform().kind = "Linux";
    rt::platform().persistentDataPath = data().string();
    auto config = loadBookConfig(dir / "book.json");
    ASSERT_TRUE(config) << config.error();
    config->DEFAULT_PATH = data().string();
    // Each call gets fresh streams, so out holds the text of that run alone, standard output first
    // and then the error stream.
    auto sync = [&](SyncRequest request, std::string* out = nullptr) {
        std::ostringstream o, e;
        SyncOutput output{o, e, false, 120};
        int status = runSync(*config, "", request, output);
        if (out) *out = o.str() + e.str();
        return status;
    };
    ASSERT_EQ(sync({.lessons = {"L1"}}), SyncDone);
    Storage::Instance().SaveData("L1.Info", Progress{3});
    std::string out;
    ASSERT_EQ(sync({.update = true}, &out), SyncDone) << out;
    EXPECT_NE(out.find("everything installed is up to date"), std::string::npos) << out;
    // Still the one download of the first install: the update run that found nothing new fetched
    // no package.
    EXPECT_EQ(l1Gets(), 1u);

    republishL1();
    ASSERT_EQ(sync({.update = true}, &out), SyncDone) << out;
    // The newline straight after the title shows that no other lesson is named behind it.
    EXPECT_NE(out.find("updates: Lesson 1: At school\n"), std::string::npos) << out;
    EXPECT_NE(out.find("done: every update is installed"), std::string::npos) << out;
    EXPECT_EQ(test::readFile(data() / "L1" / "republished.txt"), "new in this edition");
    EXPECT_EQ(l1Gets(), 2u);
    Progress p;
    Storage::Instance().LoadData("L1.Info", p);
    EXPECT_EQ(p.score, 3);

    ASSERT_EQ(sync({.update = true}, &out), SyncDone) << out;
    EXPECT_NE(out.find("everything installed is up to date"), std::string::npos)
        << "not offered twice: " << out;
}

// The same update through the application, as two separate processes with the republishing between
// them. Whatever the second launch knows of the first comes from the shared folders.
TEST_F(Republish, TheBookMenuOffersTheRepublishedLessonAndTheLearnerFindsItWithTheirResults) {
    ASSERT_EQ(app("republish_first.txt"), 0) << test::readFile(dir / "out");
    republishL1();
    ASSERT_EQ(app("republish_apply.txt"), 0) << test::readFile(dir / "out");
    EXPECT_EQ(test::readFile(data() / "L1" / "republished.txt"), "new in this edition");
    EXPECT_EQ(l1Gets(), 2u);
}
