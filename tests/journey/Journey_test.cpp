// The whole path of a learner through the real application, headless, against nginx serving the packed
// sample book: first start, a lesson downloaded and opened, pairs made and checked, the results; then a
// second start that finds the lesson installed and its state kept.

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/Nginx.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBookOut = TETRADIO_BOOK_OUT;
const fs::path kScenarios = TETRADIO_SCENARIOS;

class Journey : public ::testing::Test {
protected:
    void SetUp() override {
        nginx = std::make_unique<test::NginxServer>(kBookOut / "server");
        // The packed book, told to fetch everything from this server instead of using packaged content.
        auto book = nlohmann::ordered_json::parse(test::readFile(kBookOut / "book.json"));
        book["EMBEDDED_ASSETS"] = false;
        book["URLConnect"] = nginx->baseUrl() + "lookup";
        book["probeURL"] = nginx->filesUrl() + "Android/sample/update-info.txt";
        test::writeFile(dir / "book.json", book.dump(2));
    }

    /// One start of the application on a scenario; the home and data folders carry over between starts.
    int run(const std::string& scenario) {
        const fs::path home = dir / "home";
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
            (home / "config").string() + " XDG_DATA_HOME=" + (home / "data").string() +
            " XDG_STATE_HOME=" + (home / "state").string() + " " + TETRADIO_EXECUTABLE + " --book " +
            (dir / "book.json").string() + " --data-dir " + (dir / "data").string() + " --scenario " +
            (kScenarios / scenario).string() + " --out " + (dir / "screens").string() + " >" +
            (dir / "out").string() + " 2>&1";
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    test::IsolatedHome isolated;
    test::TempDir dir;
    std::unique_ptr<test::NginxServer> nginx;
};

} // namespace

TEST_F(Journey, ALessonIsDownloadedPlayedAndFoundAsItWasAfterARestart) {
    ASSERT_EQ(run("first_visit.txt"), 0) << test::readFile(dir / "out");
    auto gets = nginx->packageGets();
    EXPECT_EQ(std::count(gets.begin(), gets.end(), "L1"), 1) << "the lesson is fetched once";
    EXPECT_TRUE(fs::is_directory(dir / "data" / "L1"));

    ASSERT_EQ(run("second_visit.txt"), 0) << test::readFile(dir / "out");
    auto again = nginx->packageGets();
    EXPECT_EQ(std::count(again.begin(), again.end(), "L1"), 1) << "an installed lesson is not fetched again";
}
