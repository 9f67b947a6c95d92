// The update checker against nginx: which packages it asks for, what it collects, and how a check
// carries over from run to run in the real SQLite file.

#include <gtest/gtest.h>

#include "core/storage/StorageRecords.h"
#include "tests/support/RecordingServer.h"
#include "tests/update/UpdateWorld.h"

using namespace updatetest;
using Names = std::vector<std::string>;

namespace {

/// A, B and C listed; A installed as served, B installed but republished since, C not installed.
struct ThreeListed : UpdateWorld {
    // The files are written before eTagOf() asks nginx about A. B's recorded ETag is made up and
    // differs from the served one, and C gets no record at all, which is what makes it not
    // installed.
    ThreeListed() {
        serve("A.zip", "a");
        serve("B.zip", "b, republished");
        serve("C.zip", "c");
        writeInfo("1.4", {packageUrl("A.zip"), packageUrl("B.zip"), packageUrl("C.zip")});
        install("A.zip", eTagOf(packageUrl("A.zip")));
        install("B.zip", "\"5f00-1\"");
        // eTagOf() sent one HEAD for A.zip. The mark waits until it is logged and skips it;
        // otherwise served() would report A.zip once too often.
        mark(1);
    }
};

} // namespace

TEST(UpdateManager, AFirstRunAsksForEachInstalledListedPackageAndCollectsTheChangedOnes) {
    ThreeListed u;
    auto r = u.run();
    EXPECT_EQ(r.updates, Names{"B.zip"});
    EXPECT_TRUE(r.checkDone);
    EXPECT_TRUE(r.urls.empty());
    // Walked from the end of the list; the package that is not installed is not asked for.
    EXPECT_EQ(u.served(2).heads, (Names{"B.zip", "A.zip"}));

    // Reads the raw JSON and not the record type, to pin the member names and their order in the
    // database. ordered_json keeps that order, where plain json would sort the names.
    auto stored = nlohmann::ordered_json::parse(*Storage::Instance().GetString(UpdateManager::kStorageKey));
    Names members;
    for (auto& [k, _] : stored.items())
        members.push_back(k);
    EXPECT_EQ(members, (Names{"remoteURL", "updates", "urls", "checkDone", "remoteUpdateInfoETag",
                              "remoteUpdateInfoVersion"}));
    EXPECT_EQ(stored["remoteUpdateInfoVersion"], "1.4");
    EXPECT_EQ(stored["updates"][0]["remoteETag"], "\"5f00-1\"") << "the record as installed";
}

TEST(UpdateManager, AnUnchangedInfoFileAsksForNoPackageAndKeepsWhatWasFound) {
    ThreeListed u;
    u.run();
    auto again = u.run();
    EXPECT_EQ(again.updates, Names{"B.zip"});
    auto log = u.served(3);
    EXPECT_EQ(log.infoGets, 3u) << "read, checked; then checked once more";
    // The two are B and A from the first run, since the log covers both runs.
    EXPECT_EQ(log.heads.size(), 2u) << "no package asked for in the second run";
}

TEST(UpdateManager, ANewInfoFileIsWalkedAgainOnlyWhenItsVersionIsNotLower) {
    // heads counts both runs together: the first walk asks for B and A, which makes 2. Version 1.3
    // is lower than the stored 1.4 and adds nothing, while 1.4 and 1.5 each add a second walk,
    // which makes 4.
    struct Case {
        const char* version;
        size_t heads;
    } cases[] = {{"1.3", 2}, {"1.4", 4}, {"1.5", 4}};
    for (const Case& c : cases) {
        // A fresh world for each case, as the stored version and the log would otherwise carry
        // over into the next.
        ThreeListed u;
        u.run();
        // The addresses are the same as before; writeInfo() moves the file's time forward, so even
        // the 1.4 case has a new ETag.
        u.writeInfo(c.version, {u.packageUrl("A.zip"), u.packageUrl("B.zip"), u.packageUrl("C.zip")});
        auto r = u.run();
        EXPECT_EQ(u.served(5).heads.size(), c.heads) << c.version;
        EXPECT_TRUE(r.checkDone) << c.version;
        EXPECT_EQ(r.updates, Names{"B.zip"}) << c.version << ": found once, whatever the walks";
    }
}

TEST(UpdateManager, AnEmptyInfoFileSetsNothingAndStartsNothing) {
    UpdateWorld u;
    // Written directly because writeInfo() puts a newline after the version even when it is empty,
    // which would make the file one byte long.
    test::writeFile(u.w.served() / "update-info.txt", "");
    auto r = u.run();
    EXPECT_FALSE(r.checkDone);
    EXPECT_TRUE(r.urls.empty());
    UpdateManagerRecord stored;
    Storage::Instance().LoadData(UpdateManager::kStorageKey, stored);
    EXPECT_EQ(stored.remoteUpdateInfoVersion, "");
    EXPECT_EQ(stored.remoteUpdateInfoETag, "");
    EXPECT_TRUE(u.served(2).heads.empty());
}

TEST(UpdateManager, ARunCutHalfWayResumesWithTheAddressesLeftAndLeavesOutOneWithoutAnETag) {
    UpdateWorld u;
    // H answers nothing at first, then answers without an ETag.
    test::RecordingServer silent;
    silent.setStatus(0);
    u.serve("A.zip", "a");
    u.serve("B.zip", "b");
    const std::string hanging = silent.url("/pkgs/H.zip");
    u.writeInfo("2", {u.packageUrl("A.zip"), hanging, u.packageUrl("B.zip")});
    u.install("A.zip", "\"old-a\"");
    u.install("B.zip", "\"old-b\"");
    // The record has to carry the silent server's address, not the default one under nginx.
    u.install("H.zip", "\"old-h\"", hanging);

    // Stops the run as soon as the request for H arrives. The walk goes from the end, so B is
    // finished by then and A has not been reached.
    auto cut = u.run([&] { return !silent.requests().empty(); });
    EXPECT_FALSE(cut.checkDone);
    EXPECT_EQ(cut.urls, (Names{u.packageUrl("A.zip"), hanging})) << "B was looked at; H was being asked";
    EXPECT_EQ(u.served(2).heads, Names{"B.zip"});

    silent.setStatus(200);
    downloadSettings().headTimeoutSeconds = 1;
    auto resumed = u.run();
    EXPECT_TRUE(resumed.checkDone);
    EXPECT_TRUE(resumed.urls.empty());
    // The log spans both runs: B comes from the cut one and A from the resumed one. The request
    // for H went to the other server and so does not show here.
    EXPECT_EQ(u.served(3).heads, (Names{"B.zip", "A.zip"})) << "B is not asked again";
    // B was found before the cut, so its place in front of A shows that the stored updates were
    // carried over.
    EXPECT_EQ(resumed.updates, (Names{"B.zip", "A.zip"})) << "H, without an ETag, is left out";
}
