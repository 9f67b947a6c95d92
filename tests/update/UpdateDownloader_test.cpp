// Applying updates: a republished package downloaded again over nginx and unpacked over the installed
// folder, with learner progress untouched; a broken republished package leaves the old content usable.

#include <gtest/gtest.h>

#include "core/storage/StorageRecords.h"
#include "tests/support/ZipFixtures.h"
#include "tests/update/UpdateWorld.h"

using namespace updatetest;
namespace fs = std::filesystem;

namespace {

// The default score of 0 tells a lost record apart from the 7 that the fixture saves.
struct Progress {
    int score = 0;
    template <class V>
    void fields(V& v) {
        v("score", score);
    }
};

/// L9 installed from an older publication, with progress saved; the server has a newer one.
struct Republished : UpdateWorld {
    // Leaves pkgs/L9.zip unwritten: each test puts its own version there before the check runs.
    // The recorded ETag has its quotes, as the header does, and cannot match a real one, because
    // nginx makes its ETags from hexadecimal digits and a hyphen.
    Republished() {
        test::writeFile(w.data() / "L9" / "content.txt", "old");
        install("L9.zip", "\"old-l9\"");
        Storage::Instance().SaveData("L9.Info", Progress{7});
        writeInfo("1", {packageUrl("L9.zip")});
    }
    /// A checker and an applier on one object, as the book menu has them.
    struct Apply {
        bool applied = false;
    };
    // Runs a check to its end, applies what it found and takes the node down again, so that the
    // tests can read the result from the disk and from storage. The package must be served before
    // the call.
    Apply checkAndApply() {
        auto node = std::make_unique<rt::Node>("Updates");
        auto* m = &node->add<UpdateManager>();
        auto* d = &node->add<UpdateDownloader>();
        d->updateManager = m;
        // Nothing here answers a question, and the test goes on after the update, so asking and
        // restarting are both off.
        d->askFirst = false;
        d->restartAfter = false;
        rt::Node* n = &w.h.root().adoptRoot(std::move(node));
        // Without this frame the wait could see a check that has not begun and take it for one
        // that is done.
        w.h.runtime.frame();
        EXPECT_TRUE(w.runUntil([&] { return !m->isChecking(); }));
        EXPECT_EQ(m->updates.size(), 1u);
        d->applyUpdates();
        EXPECT_TRUE(w.runUntil([&] { return !d->applying(); }, 60));
        // The result is copied out first because d belongs to the node destroyed next.
        Apply a{d->applied()};
        n->destroy();
        w.h.runtime.frame();
        return a;
    }
};

// Records are stored under the archive's file name, such as "L9.zip". A name with no record gives
// a default DLC.
DLC storedRecord(const std::string& name) {
    DLC d;
    Storage::Instance().LoadData(name, d);
    return d;
}

} // namespace

TEST(UpdateDownloader, ARepublishedPackageIsFetchedAgainAndUnpackedOverTheOldOneKeepingProgress) {
    Republished u;
    fs::create_directories(u.w.served() / "pkgs");
    // content.txt is in the old folder too and added.txt is not, so the test sees both a file
    // replaced and a file added.
    test::makeZip(
        u.w.served() / "pkgs" / "L9.zip",
        {{"L9/", "", test::ZipEntry::Kind::Folder}, {"L9/content.txt", "new"}, {"L9/added.txt", "added"}});
    // Asked of nginx before the update, so the stored record can be compared with the exact ETag
    // of this archive.
    const std::string eTag = u.eTagOf(u.packageUrl("L9.zip"));
    auto a = u.checkAndApply();
    EXPECT_TRUE(a.applied);
    EXPECT_EQ(test::readFile(u.w.data() / "L9" / "content.txt"), "new");
    EXPECT_EQ(test::readFile(u.w.data() / "L9" / "added.txt"), "added");
    EXPECT_FALSE(fs::exists(u.w.data() / "L9.zip")) << "the archive goes once unpacked";

    DLC record = storedRecord("L9.zip");
    EXPECT_TRUE(record.isDownloaded);
    EXPECT_TRUE(record.isUpdated);
    EXPECT_EQ(record.remoteETag, eTag);
    Progress p;
    Storage::Instance().LoadData("L9.Info", p);
    EXPECT_EQ(p.score, 7) << "progress is never touched by an update";
    UpdateManagerRecord stored;
    Storage::Instance().LoadData(UpdateManager::kStorageKey, stored);
    EXPECT_TRUE(stored.updates.empty()) << "nothing is offered again";
}

TEST(UpdateDownloader, ARepublishedPackageThatDoesNotUnpackLeavesTheOldContentAndTheOffer) {
    Republished u;
    // The download itself succeeds here and the failure comes at unpacking, after the new bytes
    // have arrived.
    u.serve("L9.zip", "this is not a zip archive");
    auto a = u.checkAndApply();
    EXPECT_FALSE(a.applied);
    EXPECT_EQ(test::readFile(u.w.data() / "L9" / "content.txt"), "old");
    DLC record = storedRecord("L9.zip");
    EXPECT_TRUE(record.isDownloaded) << "the old lesson is still installed and opens";
    EXPECT_EQ(record.remoteETag, "\"old-l9\"") << "so a later check still finds it changed";
    UpdateManagerRecord stored;
    Storage::Instance().LoadData(UpdateManager::kStorageKey, stored);
    ASSERT_EQ(stored.updates.size(), 1u) << "still offered, to try again";
}

// Does the steps of checkAndApply() by hand, because the stored record has to change between the
// check and the applying.
TEST(UpdateDownloader, APackageAnotherProcessInstalledMeanwhileIsNotFetchedAgain) {
    Republished u;
    // These bytes are no archive, so if the package were fetched after all, unpacking would fail
    // and applied() would be false.
    u.serve("L9.zip", "the new edition");
    auto node = std::make_unique<rt::Node>("Updates");
    auto* m = &node->add<UpdateManager>();
    auto* d = &node->add<UpdateDownloader>();
    d->updateManager = m;
    d->askFirst = false;
    d->restartAfter = false;
    u.w.h.root().adoptRoot(std::move(node));
    u.w.h.runtime.frame();
    ASSERT_TRUE(u.w.runUntil([&] { return !m->isChecking(); }));
    ASSERT_EQ(m->updates.size(), 1u);

    // tetradio sync --update on the same data folder took it first.
    DLC installed = storedRecord("L9.zip");
    installed.remoteETag = u.eTagOf(u.packageUrl("L9.zip"));
    installed.isUpdated = true;
    // Changes storage behind the checker's back: m->updates still holds the offer it made from the
    // old record. The applier can learn of the other install from storage alone.
    Storage::Instance().SaveData("L9.zip", installed);

    d->applyUpdates();
    EXPECT_TRUE(u.w.runUntil([&] { return !d->applying(); }, 10));
    EXPECT_TRUE(d->applied());
    EXPECT_TRUE(m->updates.empty());
    EXPECT_TRUE(u.w.nginx->packageGets(2).empty()) << "nothing downloaded";
    EXPECT_EQ(storedRecord("L9.zip").remoteETag, installed.remoteETag);
}
