// Driver for compare.sh: the update check over 36 listed, installed packages against nginx on 127.0.0.1,
// beside a peer run in the same process: the same requests (one GET of the information file, one HEAD
// for each package) sent one after another through the same HTTP client and frame loop, with nothing
// looked up or stored. Rows: median wall time of RUNS interleaved runs, the requests nginx logged, and
// the checker's time over the peer's.
//
//   update_bench_tool RUNS

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/update/UpdateManager.h"
#include "core/storage/StorageRecords.h"
#include "tests/download/DownloadWorld.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPackages = 36;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Counted {
    size_t heads = 0, gets = 0, probes = 0; // package HEADs, information file GETs, connection checks
};

struct Bench {
    dltest::World w;
    std::vector<std::string> addresses;
    size_t logged = 0;

    Bench() {
        std::string info = "1.0\n";
        for (int i = 1; i <= kPackages; ++i) {
            const std::string name = "P" + std::to_string(i) + ".zip";
            test::writeFile(w.served() / "pkgs" / name, std::string(size_t(4096 + i), 'x'));
            addresses.push_back(w.nginx->filesUrl() + "pkgs/" + name);
            info += addresses.back() + "\n";
        }
        test::writeFile(w.served() / "update-info.txt", info);
        UpdateManager::configuredURL = w.nginx->filesUrl() + "update-info.txt";
        // Every package installed as it is served: the check finds nothing to update, as on most days.
        for (int i = 0; i < kPackages; ++i) {
            DLC d;
            d.URL = addresses[size_t(i)];
            d.name = "Package " + std::to_string(i + 1);
            d.isDownloaded = true;
            d.remoteETag = head(addresses[size_t(i)]);
            Storage::Instance().SaveData(d.fileName(), d);
        }
        logged = w.nginx->waitForLogEntries(size_t(kPackages)).size();
    }
    ~Bench() { UpdateManager::configuredURL.clear(); }

    std::string head(const std::string& url) {
        auto r = rt::net::defaultClient().head(url);
        w.runUntil([&] { return r->isDone(); }, 10);
        return r->header("ETag");
    }

    /// The requests nginx logged since the last call (waits for `expected` of them, at most 3 s).
    Counted served(size_t expected) {
        auto log = w.nginx->waitForLogEntries(logged + expected);
        Counted c;
        for (size_t i = logged; i < log.size(); ++i) {
            if (log[i].uri.ends_with("probe.txt"))
                ++c.probes;
            else
                (log[i].method == "HEAD" ? c.heads : c.gets) += 1;
        }
        logged = log.size();
        return c;
    }

    /// One life of the checker: created, checking until done, destroyed. Seconds of wall time.
    double check(bool fresh) {
        if (fresh) Storage::Instance().DeleteData(UpdateManager::kStorageKey);
        const auto start = Clock::now();
        auto node = std::make_unique<rt::Node>("Updates");
        UpdateManager* m = &node->add<UpdateManager>();
        rt::Node* n = &w.h.root().adoptRoot(std::move(node));
        w.h.runtime.frame();
        if (!w.runUntil([&] { return !m->isChecking(); }, 60)) std::fprintf(stderr, "check did not end\n");
        const bool done = m->checkDone;
        n->destroy();
        w.h.runtime.frame();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (!done) std::fprintf(stderr, "check not done\n");
        return s;
    }

    /// The peer: the same requests, one after another, nothing looked up or stored.
    double peer(bool packages) {
        const auto start = Clock::now();
        auto get = rt::net::defaultClient().get(UpdateManager::configuredURL);
        w.runUntil([&] { return get->isDone(); }, 10);
        if (packages)
            for (const std::string& a : addresses)
                head(a);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Bench b;
    std::vector<double> first, firstPeer, again, againPeer;
    Counted firstCount, againCount, peerCount;
    for (int r = 0; r < runs; ++r) {
        first.push_back(b.check(true));
        // A first check asks whether it is online, reads the information file, then checks it once more
        // before walking.
        firstCount = b.served(size_t(kPackages) + 3);
        again.push_back(b.check(false));
        againCount = b.served(2);
        firstPeer.push_back(b.peer(true));
        peerCount = b.served(size_t(kPackages) + 1);
        againPeer.push_back(b.peer(false));
        b.served(1);
    }
    const double f = median(first), fp = median(firstPeer), a = median(again), ap = median(againPeer);
    std::printf("update check, %d listed installed packages, nginx on 127.0.0.1, median of %d runs\n",
                kPackages, runs);
    std::printf("info: GETs of the information file; probes: connection checks (as nginx logged them)\n");
    std::printf("%-42s %10s %6s %6s %7s %9s\n", "", "median ms", "info", "HEADs", "probes", "vs peer");
    auto row = [](const char* what, double s, const Counted& c, double peerS) {
        std::printf("%-42s %10.2f %6zu %6zu %7zu %9.2f\n", what, s * 1000, c.gets, c.heads, c.probes,
                    s / peerS);
    };
    row("peer: 1 GET + 36 HEADs, nothing stored", fp, peerCount, fp);
    row("first check (no stored record)", f, firstCount, fp);
    row("peer: 1 GET", ap, Counted{0, 1, 0}, ap);
    row("next check, information file unchanged", a, againCount, ap);
    return firstCount.heads == size_t(kPackages) && againCount.heads == 0 ? 0 : 1;
}
