/*
 * Plays launches of the application against folders on disk and a preference store, and checks
 * when MainSettings wipes them, which data folder it settles on, and what it does each frame and
 * at the end of a run. A Machine keeps the folders and the store across launches, while each
 * launch builds a scene that is gone when the call returns. The platform object, the store and the
 * environment belong to the whole process, so a Machine has to exist before the first launch to
 * point paths and store at its temporary folder.
 */
#include <gtest/gtest.h>

#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "settings/main/MainSettings.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiHarness.h"

namespace fs = std::filesystem;

namespace {
// A minimal record for SaveData: the fields template hands the member to a visitor together with
// its name.
struct Record {
    int score = 0;
    template <class V>
    void fields(V& v) {
        v("score", score);
    }
};

// One machine: a data folder, a packaged-content folder and a preference store that outlive launches.
class Machine {
public:
    // Redirects process-wide paths, so the Machine built last is the one in effect; use one at a
    // time.
    Machine() {
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "packaged" / "bookmenu");
        Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
        rt::platform().persistentDataPath = (dir / "data").string();
        rt::platform().packagedContentPath = (dir / "packaged").string();
    }
    test::TempDir dir;

    /// Starts the application once: the root scene's settings object comes to life.
    void launch(const std::string& version, bool resetOnUpdate, bool embedded = false) {
        // The version and both flags are set before adoptRoot, because the settings object acts on
        // them as soon as it joins the scene.
        rt::platform().version = version;
        test::SceneHarness h;
        auto node = std::make_unique<rt::Node>("Settings");
        auto& s = node->add<MainSettings>();
        s.RESET_ON_UPDATE = resetOnUpdate;
        s.EMBEDDED_ASSETS = embedded;
        h.root().adoptRoot(std::move(node));
        // The path is already settled when adoptRoot returns. It is copied because the settings
        // object dies with the harness at the end of this method.
        dataPath = s.DEFAULT_PATH;
        h.runtime.frame();
    }
    // Leaves what an installed package leaves: its unpacked folder, its log and two stored
    // records. Tests can then tell a wipe of the files from a wipe of the store.
    void installPackage() {
        test::writeFile(dir / "data" / "L1" / "Assets" / "lesson1", "bundle");
        test::writeFile(dir / "data" / "L1.log", "L1.zip : \"etag\"");
        Storage::Instance().SaveData("L1.zip", Record{1});
        Storage::Instance().SaveData("L1.Info", Record{3});
    }
    // True only while both the folder and the log exist.
    bool packagePresent() { return fs::exists(dir / "data" / "L1") && fs::exists(dir / "data" / "L1.log"); }
    std::string dataPath;
};
} // namespace

TEST(MainSettings, FirstLaunchWithResetClearsTheFolderAndTheStoreThenRecordsTheVersion) {
    Machine m;
    m.installPackage(); // left over from an install whose version was never recorded
    // No version is stored yet, and that counts as a change, so the reset runs on this first
    // launch.
    m.launch("1.0", /*resetOnUpdate=*/true);
    EXPECT_EQ(m.dataPath, (m.dir / "data").string());
    EXPECT_FALSE(m.packagePresent());
    EXPECT_TRUE(fs::exists(m.dir / "data")) << "the folder itself stays";
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L1.zip"));
    EXPECT_EQ(Storage::Instance().GetString("AppVersion"), "1.0");
}

TEST(MainSettings, OnlyAVersionChangeWithResetWipesContentAndProgress) {
    // The rows are second launches after one at 1.0: the same version keeps everything, a new
    // version without reset does too, and only a new version with reset wipes.
    struct Case {
        std::string next;
        bool reset;
        bool kept;
    } cases[] = {{"1.0", true, true}, {"1.1", false, true}, {"1.1", true, false}};
    for (auto& c : cases) {
        Machine m;
        // Launched before the package is installed, so that 1.0 is on record; otherwise the next
        // launch would count as a first one and wipe the package in the rows with reset.
        m.launch("1.0", true);
        m.installPackage();
        m.launch(c.next, c.reset);
        EXPECT_EQ(m.packagePresent(), c.kept) << c.next << " reset=" << c.reset;
        EXPECT_EQ(Storage::Instance().DataSaveExists("L1.Info"), c.kept);
        // The new version is recorded whether or not anything was wiped.
        EXPECT_EQ(Storage::Instance().GetString("AppVersion"), c.next);
    }
}

TEST(MainSettings, EmbeddedContentNeverResetsAndReadsThePackagedFolder) {
    Machine m;
    m.launch("1.0", true);
    m.installPackage();
    // A change from 1.0 to 2.0 with reset on would wipe the data folder; the embedded flag
    // overrides that and moves the data path to the packaged folder.
    m.launch("2.0", true, /*embedded=*/true);
    EXPECT_EQ(m.dataPath, (m.dir / "packaged").string());
    EXPECT_TRUE(m.packagePresent());
    EXPECT_TRUE(Storage::Instance().DataSaveExists("L1.Info"));
}

TEST(MainSettings, TheHomeFolderAndTheRootAreNeverTheDataFolderNorWiped) {
    Machine m;
    test::TempDir home;
    test::writeFile(home / "thesis.txt", "years of work");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = oldHome ? oldHome : "";
    setenv("HOME", home.path().c_str(), 1);
    rt::platform().version = "9";
    // The home folder, its parent and the root: emptying any of the three would take thesis.txt
    // with it.
    for (std::string folder : {home.path().string(), home.path().parent_path().string(), std::string("/")}) {
        test::SceneHarness h;
        auto node = std::make_unique<rt::Node>("Settings");
        auto& s = node->add<MainSettings>();
        s.DEFAULT_PATH = folder;
        s.RESET_ON_UPDATE = true;
        // Capturing starts before adoptRoot, since the refusal is logged while the settings object
        // joins the scene.
        rt::LogCapture log;
        h.root().adoptRoot(std::move(node));
        EXPECT_TRUE(log.contains("refusing the data folder")) << folder;
        EXPECT_EQ(s.DEFAULT_PATH, rt::platform().persistentDataPath) << folder;
        // Set by hand afterwards, a reset still refuses to empty it.
        s.DEFAULT_PATH = folder;
        s.DeleteAppData();
        EXPECT_TRUE(log.contains("refusing to delete")) << folder;
    }
    setenv("HOME", saved.c_str(), 1);
    EXPECT_TRUE(fs::exists(home / "thesis.txt"));
}

// 2400 by 1080 is 2.22 times as wide as tall and matches height; 1920 by 1080 is 1.78 times and
// does not. A height of zero answers 0 as well.
TEST(MainSettings, ScreenShapeMatchesHeightOnlyForScreensTwiceAsWideAsTall) {
    EXPECT_EQ(MainSettings::screenMatchFor(2400, 1080), 1.0f);
    EXPECT_EQ(MainSettings::screenMatchFor(1920, 1080), 0.0f);
    EXPECT_EQ(MainSettings::screenMatchFor(1080, 1920), 0.0f);
    EXPECT_EQ(MainSettings::screenMatchFor(1920, 0), 0.0f);
}

TEST(MainSettings, QuitDeletesTheWindowSettingsAndADuplicateRemovesItself) {
    Machine m;
    auto& p = rt::platform();
    Storage::Instance().SetString(p.widthKey, "800");
    Storage::Instance().SetString(p.heightKey, "600");
    {
        // The inner block ends the harness, and the run with it, before the two window keys are
        // looked up below.
        test::SceneHarness h;
        auto first = std::make_unique<rt::Node>("Settings");
        auto& s = first->add<MainSettings>();
        h.root().adoptRoot(std::move(first));
        auto second = std::make_unique<rt::Node>("Settings2");
        second->add<MainSettings>();
        // The reference turns false once its node is destroyed, so it can be tested after the
        // frame, when a plain reference would dangle.
        rt::Ref<rt::Node> dup = &h.root().adoptRoot(std::move(second));
        h.runtime.frame();
        EXPECT_FALSE(dup);
        EXPECT_EQ(MainSettings::Instance(), &s);
    }
    EXPECT_FALSE(Storage::Instance().DataSaveExists(p.widthKey));
    EXPECT_FALSE(Storage::Instance().DataSaveExists(p.heightKey));
}

TEST(MainSettings, EveryFrameItShapesEveryCanvasScalerAndEscapeQuits) {
    Machine m;
    struct Case {
        rt::Vec2 screen;
        float match;
    } cases[] = {{{2400, 1080}, 1.0f}, {{1920, 1080}, 0.0f}, {{1080, 1920}, 0.0f}};
    for (auto& c : cases) {
        test::UiHarness h(c.screen);
        auto node = std::make_unique<rt::Node>("Settings");
        node->add<MainSettings>();
        h.root().adoptRoot(std::move(node));
        // Both scalers are added after the settings object came to life, so a search made once at
        // its start would miss them.
        auto& scaler = h.canvas.add<rt::CanvasScaler>();
        auto& later = h.scene.addRoot("LaterCanvas").add<rt::CanvasScaler>();
        h.runtime.frame();
        EXPECT_EQ(scaler.matchWidthOrHeight, c.match) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(later.matchWidthOrHeight, c.match);
        // Checked before the key press, so that the quit seen below can only come from Escape.
        EXPECT_FALSE(h.runtime.quitRequested());
        h.input().pressKey(rt::Key::Escape);
        h.runtime.frame();
        EXPECT_TRUE(h.runtime.quitRequested());
    }
}
