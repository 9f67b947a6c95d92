#pragma once
// Runs the application headless on the packaged sample book with a scenario; the home folders carry over
// between runs of one fixture, so a second run finds what the first one stored.

#include <filesystem>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "core/storage/Storage.h"
#include "tests/support/TempDir.h"

namespace reporting_test {

namespace fs = std::filesystem;

inline const fs::path kBookOut = TETRADIO_BOOK_OUT;
inline const fs::path kScenarios = TETRADIO_SCENARIOS;

struct AppRun {
    test::TempDir dir;
    std::string pathPrefix; // put first on PATH (stand-ins for system programs)

    fs::path home() const { return dir / "home"; }
    fs::path screens() const { return dir / "screens"; }
    fs::path data() const { return dir / "data"; }

    /// The packaged book, reporting to `emailUrl`.
    void writeBook(const std::string& emailUrl) {
        auto book = nlohmann::ordered_json::parse(test::readFile(kBookOut / "book.json"));
        book["EMAIL_URL"] = emailUrl;
        test::writeFile(dir / "book.json", book.dump(2));
    }

    int run(const std::string& scenario) {
        const std::string path = (pathPrefix.empty() ? "" : pathPrefix + ":") + std::string(getenv("PATH"));
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=" +
            home().string() + " PATH='" + path + "' XDG_CONFIG_HOME=" + (home() / "config").string() +
            " XDG_DATA_HOME=" + (home() / "data").string() +
            " XDG_STATE_HOME=" + (home() / "state").string() + " " + TETRADIO_EXECUTABLE + " --book " +
            (dir / "book.json").string() + " --data-dir " + data().string() + " --scenario " +
            (kScenarios / scenario).string() + " --out " + screens().string() + " >" +
            (dir / "out").string() + " 2>&1";
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string output() const { return test::readFile(dir / "out"); }

    /// Opens the preferences the runs wrote, for reading.
    bool openPreferences() {
        for (auto& e : fs::recursive_directory_iterator(home() / "config"))
            if (e.path().filename() == "preferences.sqlite") {
                Storage::setDatabasePath(e.path());
                return true;
            }
        return false;
    }
};

} // namespace reporting_test
