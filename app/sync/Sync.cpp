// tetradio sync.
//   1. The catalog: lessons and groups read from the installed book menu
//   2. Terminal output: a progress bar on a terminal, plain lines otherwise
//   3. The run: core packages, then the lessons asked for, on a headless runtime

#include "app/sync/Sync.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>
#include <thread>

#include "app/RootScene.h"
#include "content/download/DataFolderLock.h"
#include "content/download/DownloadCallbacks.h"
#include "content/download/DownloadFileManager.h"
#include "content/menu/DeletePackages.h"
#include "content/menu/GroupButton.h"
#include "content/menu/LessonDownloader.h"
#include "content/menu/MenuPackages.h"
#include "content/update/UpdateDownloader.h"
#include "content/update/UpdateManager.h"
#include "core/storage/Storage.h"
#include "runtime/archive/Unzip.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Runtime.h"
#include "settings/connection/ConnectionHandler.h"
#include "settings/main/MainSettings.h"

namespace fs = std::filesystem;

// ---- 1. The catalog ----

namespace {

// Takes the first non-empty id among the button's files and falls back to the node's name, so
// files with ids "" and "L3" give "L3". The lesson list and the groups both get their ids here,
// which is what makes a group's entries match the lessons.
std::string lessonIdOf(const LessonDownloader& button) {
    for (const DLC& d : button.files)
        if (!d.id.empty()) return d.id;
    return button.node().name();
}

// Gives "1, 2" for the items 1 and 2, and "none" for an empty list, so an error message never ends
// in a blank.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (auto& i : items)
        out += (out.empty() ? "" : ", ") + i;
    return out.empty() ? "none" : out;
}

} // namespace

// The result points into `lessons`: it is null for an unknown id and goes stale once the vector
// grows.
const BookCatalog::Lesson* BookCatalog::find(const std::string& id) const {
    for (auto& l : lessons)
        if (l.id == id) return &l;
    return nullptr;
}

// Loads the menu scene only to read its buttons and tabs; no runtime runs it. The button pointers
// belong to that scene and are not used beyond this function. An unreadable bundle, a missing
// scene or a menu without lessons comes back as an error.
rt::Result<BookCatalog> readBookCatalog(const fs::path& bookMenuBundle) {
    auto bundle = rt::Bundle::open(bookMenuBundle);
    if (!bundle) return rt::fail(bundle.error());
    auto scene = (*bundle)->loadScene("BookMenu");
    if (!scene) return rt::fail(scene.error());

    std::vector<LessonDownloader*> buttons;
    (*scene)->findAllComponents(buttons, rt::Inactive::Include);
    // The order "download all" ends with: welcome first, holiday last, the groups' lessons between.
    auto rank = [](const LessonDownloader* b) {
        // Buttons found as Xmas, A, Welcome, B get the ranks 2, 1, 0, 1 and end up as Welcome, A,
        // B, Xmas.
        if (dynamic_cast<const WelcomeDownloader*>(b)) return 0;
        if (dynamic_cast<const XmasDownloader*>(b)) return 2;
        return 1;
    };
    // The sort has to be stable: lessons of equal rank keep the order in which the scene lists
    // them.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [&](const LessonDownloader* a, const LessonDownloader* b) { return rank(a) < rank(b); });
    BookCatalog catalog;
    for (LessonDownloader* b : buttons) {
        const std::string id = lessonIdOf(*b);
        // Keeps ids unique, as `find` stops at the first match. The check runs after sorting, so
        // the button that counts is the first in download order.
        if (catalog.find(id)) {
            rt::logWarning(bookMenuBundle.string(), ": lesson ", id, " has two buttons; the first counts");
            continue;
        }
        catalog.lessons.push_back({id, b->files, b->bundlePath, b->sceneName});
    }

    std::vector<GroupButton*> tabs;
    (*scene)->findAllComponents(tabs, rt::Inactive::Include);
    for (GroupButton* tab : tabs) {
        // Indexing creates the entry even when no button of the tab is usable, so such a group is
        // known and selects nothing instead of being refused. Tabs that share a groupID add to one
        // list.
        std::vector<std::string>& ids = catalog.groups[tab->groupID];
        for (auto& ref : tab->buttonList) {
            // Both an unset reference and one to a node without a lesson button end as null, and
            // the button is skipped with a warning.
            LessonDownloader* b = ref ? ref->get<LessonDownloader>() : nullptr;
            if (!b) {
                rt::logWarning(bookMenuBundle.string(), ": a button of group ", tab->groupID,
                               " is not a lesson button");
                continue;
            }
            ids.push_back(lessonIdOf(*b));
        }
    }
    if (catalog.lessons.empty())
        return rt::fail(bookMenuBundle.string() + ": the book menu lists no lessons");
    return catalog;
}

// Turns the request into lesson ids, then the ids into packages. `all` wins over a group and a
// group over single lessons; group 0 means that none was asked for. One unknown group or lesson
// fails the whole selection, with the known ones listed in the message.
rt::Result<std::vector<DLC>> selectPackages(const BookCatalog& catalog, const SyncRequest& request) {
    std::vector<std::string> ids;
    if (request.all) {
        for (auto& l : catalog.lessons)
            ids.push_back(l.id);
    } else if (request.group) {
        auto g = catalog.groups.find(request.group);
        if (g == catalog.groups.end()) {
            std::vector<std::string> known;
            for (auto& [n, _] : catalog.groups)
                known.push_back(std::to_string(n));
            return rt::fail("the book has no group " + std::to_string(request.group) +
                            " (its groups: " + joined(known) + ")");
        }
        ids = g->second;
    } else {
        ids = request.lessons;
    }

    std::vector<DLC> out;
    // Lessons may share packages, and the URL decides what counts as the same one. Lessons with
    // the URLs {u1, u2} and {u2, u3} give u1, u2, u3, in order of first mention.
    std::set<std::string> seen;
    for (auto& id : ids) {
        const BookCatalog::Lesson* l = catalog.find(id);
        if (!l) {
            std::vector<std::string> known;
            for (auto& k : catalog.lessons)
                known.push_back(k.id);
            return rt::fail("the book has no lesson \"" + id + "\" (its lessons: " + joined(known) + ")");
        }
        for (const DLC& d : l->files)
            if (seen.insert(d.URL).second) out.push_back(d);
    }
    return out;
}

// ---- 2. Terminal output ----

namespace {

// Turns download events into terminal output. `begin` sets the names and the total for a batch,
// then each package passes through `started`, `progress` and `completed`. `m_lineOpen` records
// that the cursor still stands on a drawn bar, which must be ended before other text is printed.
class ProgressReport {
public:
    explicit ProgressReport(SyncOutput& o) : m_o(o) {}

    void begin(const std::vector<DLC>& packages, int missing) {
        m_names.clear();
        // The events carry only file names, so the display names are looked up under
        // packageFileName. A package without a name is shown by its file name.
        for (const DLC& d : packages)
            m_names[packageFileName(d)] = d.name.empty() ? packageFileName(d) : d.name;
        m_done = 0;
        m_total = missing;
    }
    void started(const std::string& fileName) {
        m_current = nameOf(fileName);
        // No real percentage equals -1, so the first draw of a package is never skipped as
        // unchanged.
        m_percent = -1;
        m_quarter = 0;
        if (m_o.terminal)
            draw(0);
        else
            m_o.out << "downloading " << m_current << " (" << (m_done + 1) << " of " << m_total << ")\n"
                    << std::flush;
    }
    void progress(float p) {
        if (m_o.terminal) return draw(p);
        // A log gets a line at each quarter, so a long transfer shows it is alive.
        const int quarter = int(std::clamp(p, 0.0f, 1.0f) * 4);
        // At p = 0.6 the quarter is int(2.4) = 2, which prints "50 %"; 0.7 gives 2 again and
        // prints nothing. A jump from 0.2 to 0.8 prints only "75 %". The fourth quarter is left to
        // the "installed" line.
        if (quarter > m_quarter && quarter < 4)
            m_o.out << m_current << ": " << quarter * 25 << " %\n" << std::flush;
        // Keeps the highest quarter reached, so progress that falls back does not repeat a line.
        m_quarter = std::max(m_quarter, quarter);
    }
    void completed(const std::string& fileName) {
        if (m_o.terminal && m_lineOpen) {
            // The last progress event may have come short of the end, so the bar is filled before
            // its line is closed.
            draw(1);
            m_o.out << "\n";
            m_lineOpen = false;
        }
        // Counted only after the bar is drawn: the output shows `m_done + 1` as the package in
        // work, and an earlier step would show the next number on the finished bar.
        ++m_done;
        m_o.out << "installed " << nameOf(fileName) << "\n" << std::flush;
    }
    /// Ends a bar that is still drawn, so an error starts on a line of its own.
    void endLine() {
        // Does nothing when no bar is open, so every way out of a run may call it.
        if (m_lineOpen) m_o.out << "\n" << std::flush;
        m_lineOpen = false;
    }

private:
    std::string nameOf(const std::string& fileName) const {
        // A file that was not announced to `begin` is shown under its file name.
        auto it = m_names.find(fileName);
        return it == m_names.end() ? fileName : it->second;
    }
    void draw(float p) {
        const int percent = int(std::lround(std::clamp(p, 0.0f, 1.0f) * 100));
        // Progress can arrive far more often than the whole percentage changes; an unchanged bar
        // is not written again.
        if (percent == m_percent && m_lineOpen) return;
        m_percent = percent;
        constexpr int kWidth = 30;
        // The division rounds down: 50 % fills 15 of the 30 places and 99 % fills 29, so the bar
        // is full only at 100 %.
        const int filled = percent * kWidth / 100;
        // Cut or padded to 28 bytes. The carriage return writes over the old bar, and the fixed
        // width keeps a short name from leaving the end of a longer one behind.
        std::string name = m_current.substr(0, 28);
        name.resize(28, ' ');
        m_o.out << "\r" << name << " [" << std::string(size_t(filled), '#')
                << std::string(size_t(kWidth - filled), '-') << "] " << std::setw(3) << percent << " %  "
                << (m_done + 1) << "/" << m_total << std::flush;
        m_lineOpen = true;
    }

    SyncOutput& m_o;
    std::map<std::string, std::string> m_names; // package file -> display name
    std::string m_current;
    int m_done = 0, m_total = 0, m_percent = -1, m_quarter = 0;
    bool m_lineOpen = false;
};

/// The download manager with the four callbacks forwarded to the report.
class SyncDownloader : public DownloadFileManager,
                       public IDownloadStart,
                       public IDownloadProgress,
                       public IDownloadComplete,
                       public IConnectionFailed {
public:
    // Both pointers must be set before the node joins the scene, since the callbacks use them
    // without a check. The objects behind them must outlive the node.
    ProgressReport* report = nullptr;
    SyncOutput* output = nullptr;
    bool failed = false;
    // Holds the last failure event and is not cleared between downloads, so it means something
    // only while `failed` is set.
    ConnectionFailedEvent failure;
    std::vector<ExpectedScene> scenes; // what the application opens from the packages

    bool busy() const { return isBusy; }
    void OnDownloadStart(DownloadStartEvent& e) override { report->started(e.fileName); }
    void OnDownloadProgress(DownloadProgressEvent& e) override { report->progress(e.progress); }
    void OnDownloadComplete(DownloadCompleteEvent& e) override { report->completed(e.fileName); }
    void OnConnectionFailed(ConnectionFailedEvent& e) override {
        failed = true;
        // Copied because it is read after the frame loop, when the event passed in may be gone.
        failure = e;
    }

protected:
    void waitingForDataFolder(const std::string& message) override {
        // The bar has to be ended first, or the message would continue on its line.
        report->endLine();
        output->out << message << "\n" << std::flush;
    }
    std::vector<ExpectedScene> expectedScenes() const override { return scenes; }
};

// Set by the signals InterruptGuard catches; the run loop stops at its next frame.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void onInterrupt(int) {
    // Setting a sig_atomic_t flag is among the few things a signal handler may do. Printing and
    // stopping the download are left to the loops that read the flag.
    g_interrupted = 1;
}

/// SIGINT, SIGTERM and SIGHUP (the terminal of a remote session closed) stop the run cleanly while it
/// lasts; the handlers before are restored after.
struct InterruptGuard {
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    // Entry i holds the former action of kSignals[i]; the destructor relies on the same order.
    struct sigaction old[std::size(kSignals)] = {};
    InterruptGuard() {
        // Clears a signal left over from an earlier run, which would otherwise stop this one at
        // its first check.
        g_interrupted = 0;
        // Zeroed, so SA_RESTART is not set, and a system call that a signal interrupts may return
        // early instead of being resumed.
        struct sigaction sa {};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &sa, &old[i]);
    }
    ~InterruptGuard() {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &old[i], nullptr);
    }
};

/// The update downloader with its callbacks forwarded to the report instead of popups.
class SyncUpdater : public UpdateDownloader {
public:
    ProgressReport* report = nullptr;
    bool failed = false;
    void OnDownloadStart(DownloadStartEvent& e) override { report->started(e.fileName); }
    void OnDownloadProgress(DownloadProgressEvent& e) override { report->progress(e.progress); }
    void OnDownloadComplete(DownloadCompleteEvent& e) override { report->completed(e.fileName); }
    void OnConnectionFailed(ConnectionFailedEvent&) override { failed = true; }
};

// ---- 3. The run ----

/// Unloads everything (the bookkeeping stores its lists there) whichever way the run ends.
struct Shutdown {
    rt::Runtime& runtime;
    ~Shutdown() { runtime.shutdown(); }
};

/// Why the last run failed, from the manager's own log lines.
std::string failureReason(const std::string& log) {
    const std::string stopped = " stopped: ";
    // Searches from the end, so the latest stop counts. For a line ending in " stopped: disk full"
    // the result is "disk full", up to the line break or the end of the log.
    size_t at = log.rfind(stopped);
    if (at != std::string::npos) {
        size_t end = log.find('\n', at);
        return log.substr(at + stopped.size(),
                          end == std::string::npos ? std::string::npos : end - at - stopped.size());
    }
    // Looked for only when no stop was logged, because a stop line gives the more exact cause.
    if (log.find("no internet connection") != std::string::npos)
        return "the connection check " +
               (ConnectionHandler::probeURL.empty() ? std::string("(no probeURL is configured)")
                                                    : ConnectionHandler::probeURL) +
               " got no answer";
    return "the download did not finish";
}

// One headless runtime with the book's managers and a download node, used for every step of a
// sync. The constructor brings them to life; `installed` chooses the packages that the downloader
// works on, and `download`, `update` and `remove` drive frames or change the data folder. The
// deadline is fixed at construction, so the core packages and the lessons share one time limit.
class SyncRun {
public:
    SyncRun(const BookConfig& config, const std::string& dataDirOverride, SyncOutput& o)
        : m_o(o), m_report(o), m_deadline(std::chrono::steady_clock::now() +
                                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(o.wallSeconds))) {
        // Has to come before any scene is loaded, as the book menu names component types that must
        // be registered.
        registerAllComponents();
        rt::net::pollDefaultClientEachFrame(m_runtime);
        // The managers go in ahead of the download node, which works with the settings and
        // bookkeeping they provide.
        m_runtime.rootScene().adoptRoot(makeBookManagers(config, dataDirOverride));
        auto node = std::make_unique<rt::Node>("Sync");
        m_downloader = &node->add<SyncDownloader>();
        // Wired up before `adoptRoot`, where the node comes to life.
        m_downloader->report = &m_report;
        m_downloader->output = &o;
        m_runtime.rootScene().adoptRoot(std::move(node));
        m_runtime.frame();
    }

    rt::Runtime& runtime() { return m_runtime; }
    std::string dataFolder() const {
        // Without a MainSettings instance the folder is an empty string.
        MainSettings* s = MainSettings::Instance();
        return s ? s->DEFAULT_PATH : std::string();
    }
    bool installed(const std::vector<DLC>& packages) {
        // This is more than a query: it replaces the downloader's list, which `missingCount` and
        // `download` then use, and `isReady` refreshes the record of each package.
        m_downloader->files = packages;
        return m_downloader->isReady();
    }
    int missingCount() {
        // Reads the marks that `installed` has refreshed, so it has to be called after it.
        return int(std::count_if(m_downloader->files.begin(), m_downloader->files.end(),
                                 [](const DLC& d) { return !d.isDownloaded; }));
    }

    /// Downloads what of `packages` is missing; the status says how it went, and each package that
    /// failed is named with its cause.
    /// What the application opens from the packages, checked before they replace an install.
    void expect(std::vector<DownloadFileManager::ExpectedScene> scenes) {
        m_downloader->scenes = std::move(scenes);
    }

    int download(const std::vector<DLC>& packages) {
        if (installed(packages)) return SyncDone;
        // The total counts only missing packages: with five asked for and two present, the output
        // runs to 3.
        m_report.begin(packages, missingCount());
        // Starts before the download, so that `failureReason` finds this run's log lines and not
        // those of an earlier one.
        rt::LogCapture log;
        m_downloader->failed = false;
        m_downloader->startDownload();
        bool timedOut = false;
        // At least one frame runs even if the downloader is not busy yet. After that the loop ends
        // on a failure event or as soon as the downloader is idle.
        for (int frames = 0; !m_downloader->failed && (frames == 0 || m_downloader->busy()); ++frames) {
            if (g_interrupted) {
                m_downloader->interruptRun();
                m_report.endLine();
                m_o.err << "tetradio sync: interrupted; what was received so far is kept, and the next sync "
                           "goes on from there\n";
                return SyncInterrupted;
            }
            if (std::chrono::steady_clock::now() > m_deadline) {
                timedOut = true;
                break;
            }
            // Waits for the network are real seconds: with nothing in flight a frame sleeps a moment
            // instead of spinning.
            if (rt::net::defaultClient().activeCount() > 0)
                rt::net::defaultClient().waitForActivity(2);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_runtime.frame();
        }
        m_report.endLine();
        // Going idle without a failure event is not taken as success; the packages are checked
        // once more.
        if (!timedOut && !m_downloader->failed && m_downloader->isReady()) return SyncDone;
        const ConnectionFailedEvent& f = m_downloader->failure;
        if (timedOut) {
            m_downloader->interruptRun();
            m_o.err << "tetradio sync: gave up after " << int(m_o.wallSeconds) << " s\n";
        } else if (!m_downloader->failed || f.offline) {
            // Reached when the run ended without a failure event or the event says offline. The
            // cause is then taken from the log.
            m_o.err << "tetradio sync: cannot reach the content server: " << failureReason(log.text())
                    << "\n";
        }
        if (m_downloader->failed)
            for (const PackageFailure& p : f.failures)
                m_o.err << "tetradio sync: " << p.package << ": " << p.cause << "\n";
        // An offline run gets no count, as the connection message above already explains it.
        if (m_downloader->failed && !f.offline)
            m_o.err << "tetradio sync: " << f.failures.size() << " package"
                    << (f.failures.size() == 1 ? "" : "s") << " could not be installed\n";
        return SyncFailed;
    }

    /// Waits for the data folder's lock (saying so once); false when interrupted or the folder is unusable.
    std::unique_ptr<DataFolderLock> lockDataFolder() {
        // Keeps the waiting message to one line, however many attempts follow.
        bool said = false;
        while (!g_interrupted) {
            auto attempt = DataFolderLock::tryTake(dataFolder());
            if (attempt.outcome == DataFolderLock::Outcome::Taken) return std::move(attempt.lock);
            if (attempt.outcome == DataFolderLock::Outcome::Failed) {
                m_o.err << "tetradio sync: the data folder " << dataFolder()
                        << " cannot be used: " << std::strerror(attempt.error) << "\n";
                // Null stands for an unusable folder, reported here, as well as for an interrupted
                // wait.
                return nullptr;
            }
            if (!said)
                m_o.out << "another Tetradio is using " << dataFolder() << "; waiting for it to finish\n"
                        << std::flush;
            said = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return nullptr;
    }

    /// Checks the installed packages for updates and applies what it finds.
    int update() {
        auto node = std::make_unique<rt::Node>("Updates");
        node->setActive(false); // configured first, alive below
        auto& checker = node->add<UpdateManager>();
        auto& updater = node->add<SyncUpdater>();
        updater.updateManager = &checker;
        updater.askFirst = false;
        updater.restartAfter = false;
        updater.report = &m_report;
        rt::Node* n = &m_runtime.rootScene().adoptRoot(std::move(node));
        rt::LogCapture log;
        // The components come alive here, after the updater knows its checker and its options.
        // Activating the node earlier would start them unconfigured.
        n->setActive(true);
        m_runtime.frame(); // the check starts before its first frame
        if (checker.remoteURL.empty()) {
            m_o.err << "tetradio sync: the book names no update information (updateInfoURL)\n";
            return SyncBadRequest;
        }
        // No check in progress after the first frame means that it could not start, and the log
        // holds the reason.
        if (!checker.isChecking()) {
            m_o.err << "tetradio sync: cannot reach the content server: " << failureReason(log.text())
                    << "\n";
            return SyncFailed;
        }
        m_o.out << "checking the installed packages for updates\n" << std::flush;
        // `runUntil` has already reported the timeout when it returns false.
        if (!runUntil([&] { return !checker.isChecking(); })) return SyncFailed;
        // The check can also end without a result, so its end alone does not show that `updates`
        // can be relied on.
        if (!checker.checkDone) {
            m_o.err << "tetradio sync: the update check did not finish: "
                    << lastLine(log.text(), "update check") << "\n";
            return SyncFailed;
        }
        if (checker.updates.empty()) {
            m_o.out << "everything installed is up to date\n";
            return SyncDone;
        }
        m_o.out << "updates: " << UpdateDownloader::namesOf(checker.updates) << "\n" << std::flush;
        const std::vector<DLC> wanted = checker.updates;
        // Every update counts as missing although an older package is installed, so the total is
        // the full number.
        m_report.begin(wanted, int(wanted.size()));
        updater.applyUpdates();
        const bool finished = runUntil([&] { return !updater.applying(); });
        m_report.endLine();
        // The updater may stop without having applied everything, hence the second condition.
        if (!finished || !updater.applied()) {
            m_o.err << "tetradio sync: the update did not finish: " << failureReason(log.text()) << "\n";
            return SyncFailed;
        }
        m_o.out << "done: every update is installed\n";
        return SyncDone;
    }

    bool remove(std::vector<DLC> packages) {
        // Held until the function returns, so the sweep and the deletion both happen under the
        // lock.
        auto lock = lockDataFolder();
        if (!lock) return false;
        // Done only with the lock held: a staging folder could otherwise belong to a download
        // still running in another process.
        rt::archive::sweepStagingFolders(dataFolder());
        m_downloader->files = packages;
        m_downloader->isReady(); // refreshes each record, so the report can tell what was installed
        // Keeps the state from before the deletion, from which the lines below tell "deleted" from
        // "was not installed".
        const std::vector<DLC> before = m_downloader->files;
        deletePackages(packages);
        for (const DLC& d : before)
            m_o.out << (d.isDownloaded ? "deleted " : "was not installed: ")
                    << (d.name.empty() ? d.id : d.name) << "\n";
        return true;
    }

private:
    /// Runs frames until `done` (true) or the deadline passes (false).
    bool runUntil(const std::function<bool()>& done) {
        // The condition is tested first, so one that already holds runs no frame and cannot time
        // out.
        for (int frames = 0; !done(); ++frames) {
            if (std::chrono::steady_clock::now() > m_deadline) {
                m_o.err << "tetradio sync: gave up after " << int(m_o.wallSeconds) << " s\n";
                return false;
            }
            rt::net::defaultClient().waitForActivity(2);
            m_runtime.frame();
        }
        return true;
    }
    static std::string lastLine(const std::string& log, const std::string& containing) {
        // Stays as the answer when no line matches; otherwise the last matching line wins.
        std::string found = "no answer";
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find(containing) != std::string::npos) found = line;
        return found;
    }

    SyncOutput& m_o;
    ProgressReport m_report;
    std::chrono::steady_clock::time_point m_deadline;
    // Declared after `m_report`, so it is destroyed first and no node outlives the report it
    // points to. Its clock is virtual, which is why the deadline is measured with steady_clock.
    rt::Runtime m_runtime{rt::ClockMode::Virtual};
    // Owned by the "Sync" node in the root scene; valid until the runtime shuts down.
    SyncDownloader* m_downloader = nullptr;
};

} // namespace

// Refuses a bad request before anything is created, then makes sure the core packages are there,
// reads the catalog from the installed book menu, and downloads or deletes the packages selected
// from it. An update leaves this path early, as it needs no catalog.
int runSync(const BookConfig& config, const std::string& dataDirOverride, const SyncRequest& request,
            SyncOutput& output) {
    auto refuse = [&](const std::string& why) {
        output.err << "tetradio sync: " << why << "\n";
        return int(SyncBadRequest);
    };
    // Counts the ways of choosing content: --all together with --lesson gives 2 and is refused.
    // Deleting is not counted, since it only changes what is done with the choice.
    const int kinds =
        int(request.all) + int(request.group != 0) + int(!request.lessons.empty()) + int(request.update);
    if (kinds == 0) return refuse("say what to sync: --all, --group N, --lesson ID or --update");
    if (kinds > 1) return refuse("--all, --group, --lesson and --update go one at a time");
    if (request.update && request.remove) return refuse("--update downloads; it does not go with --delete");
    if (config.EMBEDDED_ASSETS)
        return refuse("this book's content ships with the application (EMBEDDED_ASSETS): there is nothing to "
                      "download or delete; use a configuration that names a content server (--book FILE)");

    // Declared before the run, so it is destroyed after it: signals are still caught while the
    // runtime shuts down.
    InterruptGuard interrupts;
    // Packages installed without their records would be fetched again by the next run: not a success.
    auto stored = [&](int status) {
        // A working store passes the status through unchanged; otherwise any status, even
        // SyncDone, becomes SyncFailed.
        if (Storage::Instance().keepsData()) return status;
        output.err << "tetradio sync: the records of what is installed cannot be stored: "
                   << Storage::Instance().problem() << "\n";
        return int(SyncFailed);
    };
    SyncRun run(config, dataDirOverride, output);
    // Declared after `run`, so it acts first when the function ends, while the runtime still
    // exists.
    Shutdown shutdown{run.runtime()};
    output.out << "data folder: " << run.dataFolder() << "\n";
    DownloadFileManager::sweepLeftovers(run.dataFolder());

    if (request.update) {
        if (!run.installed(config.corePackages))
            return refuse("the book is not installed yet, so there is nothing to update");
        return run.update();
    }

    // The lessons are listed by the book menu, which comes with the core packages.
    if (!run.installed(config.corePackages)) {
        if (request.remove)
            return refuse("the book menu is not installed, so there are no lessons to delete");
        output.out << "installing the book's core content\n" << std::flush;
        // Names the same bundle and scene that the catalog is read from below, so a package that
        // lacks them is noticed before it replaces an install.
        run.expect({{"Assets/bookmenu", "BookMenu"}});
        if (int status = run.download(config.corePackages); status != SyncDone) return status;
    }
    auto catalog = readBookCatalog(fs::path(run.dataFolder()) / "Assets" / "bookmenu");
    if (!catalog) {
        output.err << "tetradio sync: the installed book menu cannot be read: " << catalog.error() << "\n";
        return SyncFailed;
    }
    auto packages = selectPackages(*catalog, request);
    // Lesson and group names can be checked only now, so a mistyped one may be refused after the
    // core content was installed.
    if (!packages) return refuse(packages.error());

    if (request.remove) return stored(run.remove(*packages) ? SyncDone : SyncFailed);
    if (run.installed(*packages)) {
        output.out << "everything asked for is installed already; nothing to download\n";
        return stored(SyncDone);
    }
    std::vector<DownloadFileManager::ExpectedScene> scenes;
    // Covers the whole catalog, not only the lessons asked for. A lesson without a bundle path or
    // scene name gives nothing to check.
    for (const BookCatalog::Lesson& l : catalog->lessons)
        if (!l.bundlePath.empty() && !l.sceneName.empty()) scenes.push_back({l.bundlePath, l.sceneName});
    run.expect(std::move(scenes));
    if (int status = run.download(*packages); status != SyncDone) return stored(status);
    // Checked before the closing message, so that "done" is not printed when the records could not
    // be stored.
    if (int status = stored(SyncDone); status != SyncDone) return status;
    output.out << "done: every package asked for is installed\n";
    return SyncDone;
}
