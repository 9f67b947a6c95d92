// tetradio: the companion application. Reads the book's configuration, builds the root scene and runs
// it in a window, headless, through a scenario, or as `tetradio sync` without a window.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Folders.h"
#include "app/RootScene.h"
#include "app/sync/Sync.h"
#include "content/boot/BootDownloader.h"
#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/base/Paths.h"
#include "runtime/base/Platform.h"
#include "runtime/render/PictureDecoding.h"
#include "runtime/shell/Scenario.h"
#include "runtime/shell/Shell.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
    std::cerr << "tetradio: " << message << "\n";
    return 2;
}

/// Runs frames until the book menu is open; without a learner to answer, a boot that stops to ask (no
/// connection, damaged content) or takes longer than a download could ends the wait. Real seconds: the
/// boot waits on the disk and the network, which the virtual clock knows nothing of. Empty when it opened.
std::string waitForBookMenu(rt::Shell& s) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    rt::Runtime& runtime = s.runtime();
    while (!runtime.findScene("BookMenu")) {
        if (runtime.quitRequested()) return "the application quit";
        if (auto* boot = runtime.findComponent<BootDownloader>(rt::Inactive::Include);
            boot && !boot->halted.empty())
            return boot->halted;
        if (Clock::now() > deadline) return "it took longer than 5 minutes";
        s.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    auto cmd = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!cmd) return fail(cmd.error() + "\n" + usageLines() + "Options are listed by tetradio --help.");
    if (cmd->help) return std::cout << usageText(), 0;
    if (cmd->version) return std::cout << "tetradio " << TETRADIO_VERSION << "\n", 0;

    // The sample book: share/tetradio beside an installed executable's bin/, or beside a build's.
    fs::path resources = rt::paths::resourceDir("tetradio");
    fs::path bookFile = cmd->bookFile.empty() ? resources / "book.json" : fs::path(cmd->bookFile);
    auto config = loadBookConfig(bookFile);
    if (!config && cmd->bookFile.empty())
        return fail("the sample book cannot be opened: " + config.error() +
                    " (an installed tetradio keeps it in " +
                    rt::paths::installedResourceDir("tetradio").string() +
                    "; reinstall tetradio, or open a book with --book FILE)");
    if (!config) return fail(config.error());

    if (!cmd->dataDir.empty() && rt::paths::isRootOrHomeFolder(cmd->dataDir))
        return fail("--data-dir \"" + cmd->dataDir +
                    "\" cannot hold the book's data: " + rt::paths::kRootOrHomeFolder);

    std::string folder = bookFolder(config->BOOK_TITLE);
    fs::path stateDir = rt::paths::userStateDir("tetradio");
    std::error_code ec;
    fs::create_directories(stateDir, ec);
    rt::setLogFile((stateDir / "tetradio.log").string());
    Storage::setDatabasePath(preferencesFile(rt::paths::userConfigDir("tetradio"), folder, cmd->dataDir));

    // Before anything decodes pictures on threads of its own: the window's screens and sync's book menu.
    rt::initPictureDecoders();

    auto& platform = rt::platform();
    platform.version = TETRADIO_VERSION;
    platform.persistentDataPath = (rt::paths::userDataDir("tetradio") / folder).string();
    platform.packagedContentPath = (resources / "content").string();
    fs::create_directories(platform.persistentDataPath, ec);

    if (cmd->sync) {
        // The terminal shows the progress; the details go to the log file only.
        rt::setLogToStderr(false);
        SyncRequest request{cmd->syncAll, cmd->syncGroup, cmd->syncLessons, cmd->syncDelete, cmd->syncUpdate};
        SyncOutput output{std::cout, std::cerr, isatty(STDOUT_FILENO) != 0};
        int status = runSync(*config, cmd->dataDir, request, output);
        if (status == SyncFailed)
            std::cerr << "tetradio sync: details are in " << (stateDir / "tetradio.log").string() << "\n";
        return status;
    }

    // Read before any window opens: a scenario that cannot be run is refused at once.
    std::string scenarioText;
    if (!cmd->scenario.empty()) {
        auto text = rt::paths::readRegularFile(cmd->scenario, rt::kMaxScenarioBytes);
        if (!text) return fail("cannot read scenario " + text.error());
        scenarioText = std::move(*text);
    }

    rt::ShellOptions options;
    options.title = config->BOOK_TITLE;
    options.width = cmd->windowWidth;
    options.height = cmd->windowHeight;
    options.fullscreen = cmd->fullscreen;
    if (cmd->headless) options.mode = rt::ShellOptions::Mode::Headless;
    // A scenario needs its screenshots, not every frame in between.
    options.drawOnlyForScreenshots = !cmd->scenario.empty();
    auto shell = rt::Shell::create(options);
    if (!shell) return fail(shell.error());
    rt::Shell& s = **shell;
    platform.quit = [&s] { s.runtime().quit(); };

    registerAllComponents();
    buildRootScene(s.runtime(), *config, cmd->dataDir);

    if (!cmd->scenario.empty()) {
        auto result = rt::runScenarioText(s, scenarioText, cmd->scenario, cmd->outDir);
        s.runtime().shutdown();
        if (!result) return fail(result.error());
        return 0;
    }
    if (s.isHeadless()) {
        // No display: show what a learner would see, as pictures.
        fs::path out = cmd->outDir.empty() ? fs::current_path() / "tetradio-screens" : fs::path(cmd->outDir);
        fs::create_directories(out, ec);
        s.step();
        (void)s.screenshot((out / "boot.png").string());
        std::string stopped = waitForBookMenu(s);
        if (!stopped.empty()) {
            (void)s.screenshot((out / "boot.png").string());
            s.runtime().shutdown();
            return fail("the book menu did not open: " + stopped + " (the screen is in " +
                        (out / "boot.png").string() + ")");
        }
        s.run(3);
        auto shot = s.screenshot((out / "bookmenu.png").string());
        s.runtime().shutdown();
        if (!shot) return fail(shot.error());
        std::cout << "tetradio: no display; screenshots are in " << out.string() << "\n";
        return 0;
    }
    s.run();
    s.runtime().shutdown();
    return 0;
}
