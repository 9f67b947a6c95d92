#pragma once
// The download test world (managers in a headless root scene, nginx on 127.0.0.1, a real SQLite file)
// with packages served under pkgs/ and an update information file listing them. A "run" of the update
// checker is one life of its scene object: created, checking until it is done, destroyed.

#include <nlohmann/json.hpp>

#include "content/update/UpdateDownloader.h"
#include "content/update/UpdateManager.h"
#include "tests/download/DownloadWorld.h"

namespace updatetest {

using dltest::World;

struct UpdateWorld {
    World w;
    std::string infoUrl() const { return w.nginx->filesUrl() + "update-info.txt"; }
    std::string packageUrl(const std::string& name) const { return w.nginx->filesUrl() + "pkgs/" + name; }

    UpdateWorld() { UpdateManager::configuredURL = infoUrl(); }
    ~UpdateWorld() { UpdateManager::configuredURL.clear(); }

    void serve(const std::string& name, const std::string& bytes) {
        test::writeFile(w.served() / "pkgs" / name, bytes);
    }
    void writeInfo(const std::string& version, const std::vector<std::string>& addresses) {
        std::string text = version + "\n";
        for (auto& a : addresses)
            text += a + "\r\n";
        test::writeFile(w.served() / "update-info.txt", text);
        // nginx's ETag comes from the time and size: a rewrite within the same second must still differ.
        namespace fs = std::filesystem;
        fs::last_write_time(w.served() / "update-info.txt",
                            fs::file_time_type::clock::now() + std::chrono::seconds(10 * ++m_rewrites));
    }
    int m_rewrites = 0;
    /// Requests logged so far are the fixture's own: served() leaves them out.
    void mark(size_t logged) { m_mark = w.nginx->waitForLogEntries(logged).size(); }
    size_t m_mark = 0;
    /// The ETag nginx gives the file now.
    std::string eTagOf(const std::string& url) {
        auto request = rt::net::defaultClient().head(url);
        EXPECT_TRUE(w.runUntil([&] { return request->isDone(); }, 10));
        return request->header("ETag");
    }
    /// Stores the record of an installed package (its ETag as given).
    void install(const std::string& name, const std::string& eTag, const std::string& url = "") {
        DLC d;
        d.URL = url.empty() ? packageUrl(name) : url;
        d.name = "Package " + name;
        d.isDownloaded = true;
        d.remoteETag = eTag;
        Storage::Instance().SaveData(name, d);
    }

    /// One run of the checker: made, left to check until done (or `cut` says to stop), destroyed.
    struct Run {
        std::vector<std::string> updates;
        bool checkDone = false;
        std::vector<std::string> urls;
    };
    Run run(const std::function<bool()>& cut = {}) {
        auto node = std::make_unique<rt::Node>("Updates");
        UpdateManager* m = &node->add<UpdateManager>();
        rt::Node* n = &w.h.root().adoptRoot(std::move(node));
        w.h.runtime.frame();
        EXPECT_TRUE(w.runUntil([&] { return !m->isChecking() || (cut && cut()); }, 30));
        Run r;
        for (auto& d : m->updates)
            r.updates.push_back(d.fileName());
        n->destroy();
        w.h.runtime.frame();
        UpdateManagerRecord stored;
        Storage::Instance().LoadData(UpdateManager::kStorageKey, stored);
        r.checkDone = stored.checkDone;
        r.urls = stored.urls;
        return r;
    }
    /// HEAD requests nginx logged for packages, by file name, and GETs of the info file. nginx logs a
    /// request a moment after answering: waits (at most 3 s) for the `expected` number of info GETs.
    struct Log {
        std::vector<std::string> heads;
        size_t infoGets = 0;
    };
    Log served(size_t expectedInfoGets) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (true) {
            Log log;
            auto entries = w.nginx->accessLog();
            entries.erase(entries.begin(), entries.begin() + long(std::min(m_mark, entries.size())));
            for (auto& e : entries) {
                if (e.method == "HEAD" && e.uri.find("/pkgs/") != std::string::npos)
                    log.heads.push_back(e.uri.substr(e.uri.rfind('/') + 1));
                if (e.method == "GET" && e.uri.ends_with("update-info.txt")) ++log.infoGets;
            }
            if (log.infoGets >= expectedInfoGets || std::chrono::steady_clock::now() > deadline) return log;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

} // namespace updatetest
