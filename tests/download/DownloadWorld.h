#pragma once
// A headless root scene with the managers a download needs (MainSettings, SaveLoadManager,
// DBConnectionManager) and a downloader that records its callbacks, against a real nginx on 127.0.0.1,
// optionally behind the fault proxy. Frames run on the virtual clock; real time passes only while a
// transfer is waiting for the network.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/download/DataFolderLock.h"
#include "content/download/DownloadFileManager.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/net/DefaultClient.h"
#include "settings/connection/ConnectionHandler.h"
#include "settings/connection/DBConnectionManager.h"
#include "settings/main/MainSettings.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/Nginx.h"
#include "tests/support/RealTime.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace dltest {

/// A downloader as the concrete ones are: the manager plus the callbacks it implements.
class RecordingDownloader : public DownloadFileManager,
                            public IDownloadStart,
                            public IDownloadProgress,
                            public IDownloadComplete,
                            public IConnectionFailed {
public:
    std::vector<std::string> journal; // "start L1.zip", "complete L1.zip", "failed"
    std::vector<float> progress;

    void OnDownloadStart(DownloadStartEvent& e) override { journal.push_back("start " + e.fileName); }
    void OnDownloadProgress(DownloadProgressEvent& e) override { progress.push_back(e.progress); }
    void OnDownloadComplete(DownloadCompleteEvent& e) override {
        journal.push_back("complete " + e.fileName);
    }
    void OnConnectionFailed(ConnectionFailedEvent&) override { journal.push_back("failed"); }

    bool busy() const { return isBusy; }
    const DLC& current() const { return currentDLC; }
    int count(const std::string& entry) const {
        return int(std::count(journal.begin(), journal.end(), entry));
    }
};

/// Nothing in the folder but the data folder's lock file.
inline bool holdsNothing(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != DataFolderLock::kFileName) return false;
    return true;
}

inline const std::string kPlaceholder = "https://content.invalid/";
inline const std::string kBook = "Tetradio Test Book";

struct WorldOptions {
    bool proxy = false;         // lookup and packages through the fault proxy
    bool probeReachable = true; // false: the probe points at a port nobody listens on
    test::NginxOptions nginx;
};

class World {
public:
    explicit World(WorldOptions options = {}) {
        rt::setLogToStderr(false);
        std::filesystem::create_directories(data());
        std::filesystem::create_directories(served());
        Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
        rt::platform().kind = "Linux";
        rt::platform().persistentDataPath = data().string();
        downloadSettings() = DownloadSettings{};
        downloadSettings().serverPlaceholder = kPlaceholder;
        // Pauses before another attempt are real seconds: short here, so retries do not make a test slow.
        downloadSettings().retryDelaySeconds = 0.05;
        downloadSettings().maxRetryDelaySeconds = 0.4;
        test::writeFile(served() / "probe.txt", "ok");
        nginx = std::make_unique<test::NginxServer>(served(), options.nginx);
        if (options.proxy) proxy = std::make_unique<test::FaultProxy>(nginx->port());
        ConnectionHandler::probeURL =
            options.probeReachable ? nginx->filesUrl() + "probe.txt"
                                   : "http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/";
        ConnectionHandler::timeoutSeconds = 3.0;

        auto managers = std::make_unique<rt::Node>("Managers");
        settings = &managers->add<MainSettings>();
        settings->BOOK_TITLE = kBook;
        settings->DEFAULT_PATH = data().string();
        settings->DLC_FOLDER = "book/";
        saves = &managers->add<SaveLoadManager>();
        db = &managers->add<DBConnectionManager>();
        db->URLConnect = (proxy ? proxy->baseUrl() : nginx->baseUrl()) + "lookup";
        h.root().adoptRoot(std::move(managers));
        auto node = std::make_unique<rt::Node>("Downloader");
        downloader = &node->add<RecordingDownloader>();
        downloaderNode = node.get();
        h.root().adoptRoot(std::move(node));
        h.runtime.frame();
    }

    ~World() {
        h.runtime.shutdown();
        ConnectionHandler::probeURL.clear();
    }

    std::filesystem::path data() const { return dir / "data"; }
    std::filesystem::path served() const { return dir / "served"; }
    /// Where a package configured as "<placeholder>platform_OS<name>" is served on Linux.
    std::filesystem::path servedPackage(const std::string& name) const {
        return served() / "Android" / "book" / name;
    }
    static DLC package(const std::string& name, const std::string& id = "L1") {
        DLC d;
        d.URL = kPlaceholder + "platform_OS" + name;
        d.name = "Lesson " + id;
        d.id = id;
        return d;
    }

    /// Runs frames until `done` holds, letting real time pass while transfers wait; false after
    /// `wallSeconds` of real time.
    bool runUntil(const std::function<bool()>& done, double wallSeconds = 30) {
        return test::runUntilReal(h.runtime, done, wallSeconds, onFrame);
    }
    /// startDownload, then frames until the run ends (completed or failed).
    bool download(double wallSeconds = 30) {
        downloader->startDownload();
        return runUntil([&] { return !downloader->busy(); }, wallSeconds);
    }

    /// Requests nginx logged for this package (by the end of its address). nginx logs a request a moment
    /// after answering it: waits (at most 3 s) until at least `expected` are there.
    std::vector<test::AccessLogEntry> requestsFor(const std::string& name, size_t expected = 0) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (true) {
            std::vector<test::AccessLogEntry> out;
            for (auto& e : nginx->accessLog())
                if (e.uri.ends_with("/" + name)) out.push_back(e);
            if (out.size() >= expected || std::chrono::steady_clock::now() > deadline) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    test::IsolatedHome home;
    test::TempDir dir;
    std::unique_ptr<test::NginxServer> nginx;
    std::unique_ptr<test::FaultProxy> proxy;
    test::SceneHarness h;
    MainSettings* settings = nullptr;
    SaveLoadManager* saves = nullptr;
    DBConnectionManager* db = nullptr;
    RecordingDownloader* downloader = nullptr;
    rt::Node* downloaderNode = nullptr;
    std::function<void()> onFrame;
};

} // namespace dltest
