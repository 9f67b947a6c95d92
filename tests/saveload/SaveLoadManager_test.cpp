// Installed-content bookkeeping on the real preference store and a real data folder.

#include <gtest/gtest.h>

#include "content/saveload/SaveLoadManager.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "settings/main/MainSettings.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The smallest record that can be stored: `fields` hands its one value over under the name
// "score".
struct Score {
    int score = 0;
    template <class V>
    void fields(V& v) {
        v("score", score);
    }
};

/// One machine (a data folder and a preference store) that outlives runs of the application.
class Machine {
public:
    // Points the process-wide store at a file inside this machine's own temporary folder, so tests
    // share no records. It has to happen before `start()`, because the manager reads its stored
    // lists while it comes to life.
    Machine() {
        rt::setLogToStderr(false);
        fs::create_directories(data());
        Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
    }
    fs::path data() const { return dir / "data"; }

    /// A run: the root scene with the settings and the bookkeeping comes to life; ends with `end()`.
    SaveLoadManager& start() {
        // The new harness is built before the assignment lets go of an old one, so `end()` must
        // come first or two runs would overlap.
        h = std::make_unique<test::SceneHarness>();
        auto node = std::make_unique<rt::Node>("Managers");
        auto& settings = node->add<MainSettings>();
        // Set while the node is still outside any scene, so the data folder is known before any
        // moment of the manager runs.
        settings.DEFAULT_PATH = data().string();
        auto& saves = node->add<SaveLoadManager>();
        // Ownership passes to the root scene. `saves` stays valid, since moving the pointer
        // doesn't move the node or its components.
        h->root().adoptRoot(std::move(node));
        h->runtime.frame();
        return saves;
    }
    /// A normal end of the run: quit, every destroyed moment runs.
    void end() {
        // Every reference handed out by `start()` dangles after the reset; a test that goes on
        // takes the new one from the next `start()`.
        h->runtime.shutdown();
        h.reset();
    }

    // Declared before `h` so that it is destroyed after it: when an ASSERT leaves a test early,
    // the harness goes first, while its folder still exists.
    test::TempDir dir;
    std::unique_ptr<test::SceneHarness> h;
};

// Reads straight from the store, past the manager. The start value -1 is stored by no test, so a
// read that changes nothing can't pass for a saved score.
Score loaded(const std::string& key) {
    Score s{-1};
    Storage::Instance().LoadData(key, s);
    return s;
}

} // namespace

TEST(SaveLoadManager, SavesRegisterTheirKeysUnderTheCurrentLessonOnce) {
    Machine m;
    SaveLoadManager& saves = m.start();
    saves.lessonID = "L1";
    saves.Save("L1.Info", Score{1});
    saves.Save("L1Act1", Score{2});
    // The same key again replaces the record, 2 becoming 3, but must not list the key a second
    // time.
    saves.Save("L1Act1", Score{3});
    // `lessonID` is read at the moment of each `Save`, so this switch sends the next key to a new
    // entry and leaves L1's keys where they are.
    saves.lessonID = "L2";
    saves.Save("L2Act1", Score{4});

    ASSERT_EQ(saves.SavedLessons.size(), 2u);
    EXPECT_EQ(saves.SavedLessons[0].lessonID, "L1");
    // Keys stand in the order of their first save, and the repeated L1Act1 counts once.
    EXPECT_EQ(saves.SavedLessons[0].saves, (std::vector<std::string>{"L1.Info", "L1Act1"}));
    EXPECT_EQ(saves.SavedLessons[1].saves, std::vector<std::string>{"L2Act1"});
    Score s;
    saves.Load("L1Act1", s);
    EXPECT_EQ(s.score, 3);
    m.end();
}

TEST(SaveLoadManager, DeletingALessonRemovesAllItsKeysAndNothingElse) {
    Machine m;
    SaveLoadManager& saves = m.start();
    saves.lessonID = "A";
    saves.Save("A.Info", Score{1});
    saves.Save("AAct2", Score{2});
    saves.lessonID = "B";
    saves.Save("B.Info", Score{3});

    // An ID without an entry is accepted quietly; both A and B must still be listed afterwards.
    saves.DeleteLesson("nobody");
    EXPECT_EQ(saves.SavedLessons.size(), 2u) << "a lesson that stored nothing changes nothing";

    saves.DeleteLesson("A");
    EXPECT_FALSE(Storage::Instance().DataSaveExists("A.Info"));
    EXPECT_FALSE(Storage::Instance().DataSaveExists("AAct2"));
    EXPECT_EQ(loaded("B.Info").score, 3);
    // ASSERT rather than EXPECT, because the next line indexes the vector and would read past its
    // end if B had been removed too.
    ASSERT_EQ(saves.SavedLessons.size(), 1u);
    EXPECT_EQ(saves.SavedLessons[0].lessonID, "B");
    m.end();
}

TEST(SaveLoadManager, TheListsSurviveANormalEndAndRecordsSurviveACrash) {
    Machine m;
    {
        SaveLoadManager& saves = m.start();
        saves.lessonID = "L1";
        saves.Save("L1.Info", Score{5});
        saves.SaveDLC("L1.zip", Score{1});
        // Storing the same package twice must leave one name in the list.
        saves.SaveDLC("L1.zip", Score{1});
        m.end();
    }
    // Read after the run has ended, so this is the text the next run will start from. The
    // comparison is exact: member names, their order and the compact spacing are all part of the
    // stored format.
    EXPECT_EQ(Storage::Instance().GetString("SaveLoadManager").value_or(""),
              R"({"SavedDLC":["L1.zip"],"SavedLessons":[{"lessonID":"L1","saves":["L1.Info"]}]})");

    SaveLoadManager& saves = m.start();
    // A new manager in a new harness: what it lists can only have come from the store.
    EXPECT_EQ(saves.SavedDLC, std::vector<std::string>{"L1.zip"});
    ASSERT_EQ(saves.SavedLessons.size(), 1u);
    EXPECT_EQ(saves.SavedLessons[0].saves, std::vector<std::string>{"L1.Info"});
    saves.lessonID = "L2";
    saves.Save("L2.Info", Score{7});
    // What a crash now would leave: the database file as it is on disk, opened afresh.
    Storage::setDatabasePath(m.dir / "config" / "preferences.sqlite");
    EXPECT_EQ(loaded("L2.Info").score, 7) << "the record was stored when it was made";
    EXPECT_NE(Storage::Instance().GetString("SaveLoadManager").value_or("").find("L2"), std::string::npos)
        << "the lists are stored as they change, so a crash keeps them";
    m.end();
}

TEST(SaveLoadManager, WhatAnotherProcessStoredMeanwhileIsNeitherLostNorRevived) {
    Machine m;
    SaveLoadManager& saves = m.start();
    saves.lessonID = "L1";
    saves.Save("L1.Info", Score{5});
    // Meanwhile the other process (a sync beside the window) stores its lists: a package, and progress of
    // lesson L3 that this run never saw.
    Storage::Instance().SetString(
        "SaveLoadManager", R"({"SavedDLC":["L2.zip"],"SavedLessons":[{"lessonID":"L1","saves":["L1.Info"]},)"
                           R"({"lessonID":"L3","saves":["L3.Info"]}]})");
    // Written past the manager, whose lists in memory therefore know neither L3 nor L2.zip.
    Storage::Instance().SaveData("L3.Info", Score{3});
    // The manager has to take in the stored lists before adding its own name. Writing only what it
    // holds in memory would drop L2.zip and lesson L3.
    saves.SaveDLC("L1.zip", Score{1});
    saves.lessonID = "L1";
    saves.Save("L1Match", Score{2});
    m.end();

    SaveLoadManager& again = m.start();
    // The stored name comes first and the one added afterwards follows it.
    EXPECT_EQ(again.SavedDLC, (std::vector<std::string>{"L2.zip", "L1.zip"}));
    // L1, with the keys of both sides joined, and L3, known only from the other side.
    ASSERT_EQ(again.SavedLessons.size(), 2u);
    EXPECT_EQ(again.SavedLessons[0].saves, (std::vector<std::string>{"L1.Info", "L1Match"}));
    // A reset of the lesson the other process saved still finds its keys.
    again.DeleteLesson("L3");
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L3.Info"));
    ASSERT_EQ(again.SavedLessons.size(), 1u);
    // And a lesson deleted by the other process stays deleted when this one ends.
    Storage::Instance().SetString("SaveLoadManager", R"({"SavedDLC":[],"SavedLessons":[]})");
    // The manager still holds L1 in memory here. Ending must not write that old list back over the
    // emptied one.
    m.end();
    EXPECT_EQ(Storage::Instance().GetString("SaveLoadManager").value_or(""),
              R"({"SavedDLC":[],"SavedLessons":[]})");
}

TEST(SaveLoadManager, StoredListsThatDoNotParseAreLoggedAndStartEmpty) {
    Machine m;
    // The object is never closed, so the parser fails as a whole and not on a single member.
    Storage::Instance().SetString("SaveLoadManager", "{\"SavedDLC\": 12");
    // Capturing begins before `start()`, because the stored lists are read during it.
    rt::LogCapture log;
    SaveLoadManager& saves = m.start();
    EXPECT_TRUE(saves.SavedDLC.empty());
    EXPECT_TRUE(log.contains("cannot be read")) << log.text();
    m.end();
}

TEST(SaveLoadManager, ASecondInstanceRemovesItselfWithoutTouchingTheStoredLists) {
    Machine m;
    SaveLoadManager& saves = m.start();
    saves.SaveDLC("L1.zip", Score{1});
    auto node = std::make_unique<rt::Node>("Duplicate");
    node->add<SaveLoadManager>();
    // A `Ref` and not a plain pointer: the node is expected to be gone after the next frame, and
    // only the reference can still be asked about it.
    rt::Ref<rt::Node> duplicate(&m.h->root().adoptRoot(std::move(node)));
    m.h->runtime.frame();
    EXPECT_FALSE(duplicate.alive());
    EXPECT_EQ(SaveLoadManager::Instance(), &saves);
    m.end();
    // A second run shows that neither the duplicate's removal nor the end of the first run emptied
    // the stored list.
    SaveLoadManager& next = m.start();
    EXPECT_EQ(next.SavedDLC, std::vector<std::string>{"L1.zip"});
    m.end();
}

TEST(SaveLoadManager, DeletingAPackageRemovesItsRecordFolderAndFile) {
    Machine m;
    SaveLoadManager& saves = m.start();
    // A package named L1.zip owns two things on disk: the folder L1, its name without the
    // extension, and the file L1.zip itself.
    test::writeFile(m.data() / "L1" / "Assets" / "lesson1", "bundle");
    test::writeFile(m.data() / "L1.zip", "partial");
    test::writeFile(m.data() / "L2" / "keep", "other package");
    saves.SaveDLC("L1.zip", Score{1});

    saves.DeleteDLC("L1.zip");
    EXPECT_FALSE(fs::exists(m.data() / "L1"));
    EXPECT_FALSE(fs::exists(m.data() / "L1.zip"));
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L1.zip"));
    EXPECT_TRUE(saves.SavedDLC.empty());
    // The neighbour's folder shows that the deletion was confined to this package.
    EXPECT_TRUE(fs::exists(m.data() / "L2" / "keep"));

    // Already gone from disk: the record still goes, and nothing fails.
    saves.SaveDLC("L1.zip", Score{1});
    saves.DeleteDLC("L1.zip");
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L1.zip"));
    m.end();
}

TEST(SaveLoadManager, DeleteDLCNeverReachesOutsideTheDataFolder) {
    Machine m;
    SaveLoadManager& saves = m.start();
    test::writeFile(m.dir / "outside" / "precious", "a file of the learner's");
    test::writeFile(m.dir / "outside.zip", "x");
    test::writeFile(m.data() / "L2" / "keep", "other package");
    // Names with a separator of either kind, an absolute path, the two dot names and the empty
    // name: each must be turned down before a path is built from it.
    const std::string names[] = {"../outside.zip", "../outside", "/etc/passwd", "a/b.zip", "..", ".", "",
                                 "..\\outside.zip"};
    for (const auto& name : names) {
        // A fresh capture for each name, so a message about an earlier one can't satisfy this
        // check.
        rt::LogCapture log;
        saves.DeleteDLC(name);
        EXPECT_TRUE(log.contains("not a plain file name")) << name;
    }
    // Names that look like the folder itself once the extension is cut.
    saves.DeleteDLC("..zip");
    saves.DeleteDLC(".zip");
    EXPECT_TRUE(fs::exists(m.dir / "outside" / "precious"));
    EXPECT_TRUE(fs::exists(m.dir / "outside.zip"));
    // Without its extension "..zip" is "." and ".zip" is empty. Joined to the data folder, both
    // mean the folder itself, and deleting that would take this file with it.
    EXPECT_TRUE(fs::exists(m.data() / "L2" / "keep"));
    m.end();
}
