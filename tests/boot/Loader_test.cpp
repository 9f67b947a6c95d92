/*
 * Exercises AssetBundleLoader on a booted application: which scenes remain after a switch, which
 * one is active, which bundles stay loaded and how the display is covered meanwhile. The last
 * argument of loadScene chooses between replacing the current screen (true) and adding a scene
 * beside it (false); the root scene survives both. A switch counts as over when no fade layer is
 * left, not when its scene appears, so the waits watch fadeLayers().
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "content/fader/FaderCanvas.h"
#include "content/loader/AssetBundleLoader.h"
#include "lessons/setup/SceneData.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "settings/main/MainSettings.h"
#include "tests/boot/BootWorld.h"

using boottest::BootWorld;

namespace {
// A booted application on its book menu, with a lesson's bundle and the templates installed.
struct Booted : BootWorld {
    // The bundles are put in place before start(). The tests name them by their path within the
    // data folder, such as L1/lesson1.
    Booted() {
        preinstall("Assets");
        preinstall("Music");
        test::writeFile(data() / "L1" / "lesson1", boottest::bundleBytes(dir.path(), "lesson1", "Act1"));
        test::writeFile(data() / "L1" / "menu1", boottest::bundleBytes(dir.path(), "menu1", "LessonMenu"));
        test::writeFile(data() / "Assets" / "templates",
                        boottest::bundleBytes(dir.path(), "templates", "Templates"));
        test::writeFile(data() / "L1" / "lesson2", activityBundle());
        start();
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(runUntil([&] { return runtime.findScene("BookMenu") != nullptr; }));
        runFor(1.5); // the fade-out ends
    }
    AssetBundleLoader& loader() { return *AssetBundleLoader::Instance(); }
    /// Starts a switch and runs frames until it is over: the display uncovered again. The bundle opens
    /// on a worker thread, so real time must pass too.
    void switchTo(const std::string& scene, const std::string& bundle, bool unload) {
        loader().loadScene(scene, bundle, unload);
        EXPECT_TRUE(runUntil([&] { return fadeLayers() == 0; }));
    }
    // Keeps the runtime's own order, so tests compare the order as well as the names, with the
    // root first.
    std::vector<std::string> sceneNames() {
        std::vector<std::string> names;
        for (int i = 0; i < runtime.sceneCount(); ++i)
            names.push_back(runtime.scene(i)->name());
        return names;
    }
    // Inactive layers count too, so a hidden cover that was never removed keeps a switch from
    // looking finished.
    int fadeLayers() { return int(runtime.findAllComponents<FaderCanvas>(rt::Inactive::Include).size()); }
    /// The darkest fade layer's opacity: 1 while the display is covered.
    float darkness() {
        // Takes the highest single opacity and does not blend layers: 0.2 and 1.0 give 1.0. Layers
        // without a group are skipped, and no layers at all give 0.
        float a = 0;
        for (auto* f : runtime.findAllComponents<FaderCanvas>(rt::Inactive::Include))
            if (auto* g = f->group()) a = std::max(a, g->alpha);
        return a;
    }
    /// An activity scene whose context asks for the templates beside it while it loads.
    std::string activityBundle() {
        // Built by hand because the canvas needs a SceneData, which bundleBytes does not add. The
        // file goes beside the data folder, and the constructor stores its bytes under L1.
        rt::Scene s("Act2");
        rt::Node& canvas = s.addRoot("Canvas");
        canvas.add<rt::Canvas>();
        canvas.add<SceneData>().templateName = "Templates";
        rt::BundleWriter w("lesson2");
        EXPECT_TRUE(w.addScene(s).ok());
        EXPECT_TRUE(w.write(dir / "lesson2").ok());
        return test::readFile(dir / "lesson2");
    }
};
} // namespace

TEST(AssetBundleLoader, AReplacingSwitchFromAnActivityPairLeavesTheRootAndTheNewScene) {
    Booted w;
    w.switchTo("Act1", "L1/lesson1", true);
    w.switchTo("Templates", "Assets/templates", false);
    EXPECT_EQ(w.sceneNames(), (std::vector<std::string>{"Root", "Act1", "Templates"}));
    EXPECT_EQ(w.runtime.activeScene()->name(), "Templates") << "an adding switch makes its scene active";
    w.switchTo("LessonMenu", "L1/menu1", true);
    EXPECT_EQ(w.sceneNames(), (std::vector<std::string>{"Root", "LessonMenu"}));
    EXPECT_EQ(w.loader().activeScene, "LessonMenu");
    EXPECT_EQ(w.fadeLayers(), 0) << "every fade layer and cover is gone";
    // Of lesson1, templates and menu1 only the last is still loaded.
    EXPECT_EQ(w.loader().loadedBundles.size(), 1u) << "the previous switch's bundles were released";
}

// Both switches are asked for before a frame runs, so they overlap and may finish in either order.
TEST(AssetBundleLoader, ASwitchAskedForDuringAnAddingSwitchDoesNotTurnItIntoAReplacement) {
    Booted w;
    w.loader().loadScene("Templates", "Assets/templates", false);
    w.loader().loadScene("LessonMenu", "L1/menu1", true);
    // Whichever switch finishes first, the replacing switch's screen, once there, is never swapped out.
    bool seen = false, lost = false;
    // The last argument runs during the wait, so a screen that appeared and vanished again is
    // noticed even if the final state looks right.
    EXPECT_TRUE(test::runUntilReal(
        w.runtime, [&] { return w.fadeLayers() == 0; }, 30,
        [&] {
            bool there = w.runtime.findScene("LessonMenu") != nullptr;
            // Set only when the screen is gone after having been seen: present, present, absent
            // sets it, while absent, absent, present does not.
            lost |= seen && !there;
            seen |= there;
        }));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(lost) << "the adding switch replaced the screen";
    // Whether Templates is also there depends on the finishing order, so only a minimum is
    // required. It is fatal because the next line reads the scene at index 1.
    ASSERT_GE(w.runtime.sceneCount(), 2);
    EXPECT_EQ(w.runtime.scene(1)->name(), "LessonMenu") << "the replacing switch's screen stays";
}

TEST(AssetBundleLoader, AnActivityAndTheTemplateItAsksForOpenUnderOneCover) {
    Booted w;
    // Created before the switch so that the messages from both bundles fall within the capture.
    rt::LogCapture log;
    w.loader().loadScene("Act2", "L1/lesson2", true);
    int coverings = 0;
    bool covered = false, blockedThroughout = true;
    EXPECT_TRUE(test::runUntilReal(
        w.runtime, [&] { return w.fadeLayers() == 0; }, 30,
        [&] {
            bool now = w.darkness() > 0.999f;
            // Counts changes from uncovered to covered, not covered frames: darkness of 0.5, 1, 1,
            // 0.5, 1 would give 2. The threshold just under 1 allows for rounding in the fade.
            coverings += now && !covered;
            covered = now;
            auto faders = w.runtime.findAllComponents<FaderCanvas>(rt::Inactive::Include);
            bool blocks = std::any_of(faders.begin(), faders.end(),
                                      [](FaderCanvas* f) { return f->group()->blocksRaycasts; });
            // Once the last layer has gone there is nothing left to block input, so that frame is
            // let through.
            blockedThroughout &= blocks || w.fadeLayers() == 0;
        }));
    EXPECT_EQ(coverings, 1) << "the display went black more than once";
    EXPECT_TRUE(blockedThroughout);
    EXPECT_EQ(w.sceneNames(), (std::vector<std::string>{"Root", "Act2", "Templates"}));
    EXPECT_EQ(w.runtime.activeScene()->name(), "Templates");
    // Adding the template released nothing, so lesson2 and templates are both loaded; the
    // replacing switch below brings the count down to one.
    EXPECT_EQ(w.loader().loadedBundles.size(), 2u) << "the activity's bundle stays until the next switch";
    EXPECT_TRUE(log.contains("lesson2 loaded"));
    EXPECT_TRUE(log.contains("templates loaded"));
    w.switchTo("LessonMenu", "L1/menu1", true);
    EXPECT_EQ(w.sceneNames(), (std::vector<std::string>{"Root", "LessonMenu"}));
    EXPECT_EQ(w.loader().loadedBundles.size(), 1u);
}

TEST(AssetBundleLoader, TheDisplayIsCoveredDuringASwitchAndInputIsBlocked) {
    Booted w;
    w.loader().loadScene("Act1", "L1/lesson1", true);
    // Half of the one-second fade, so the opacity should be near 0.5; the tolerance below leaves
    // room for the length of a frame.
    w.runFor(0.5);
    auto faders = w.runtime.findAllComponents<FaderCanvas>();
    ASSERT_FALSE(faders.empty());
    EXPECT_TRUE(faders[0]->isFading);
    EXPECT_TRUE(faders[0]->group()->blocksRaycasts);
    EXPECT_NEAR(faders[0]->group()->alpha, 0.5f, 0.05f) << "a one-second fade is half way";
    EXPECT_TRUE(w.runUntil([&] { return w.fadeLayers() == 0; }));
    EXPECT_EQ(w.runtime.activeScene()->name(), "Act1");
}

TEST(AssetBundleLoader, AScreenThatCannotBeOpenedUncoversTheOldOneAndSaysSo) {
    Booted w;
    test::writeFile(w.data() / "L9" / "broken", "this is not a bundle");
    // Three ways to fail: a file that does not exist, a file that is no bundle, and a sound bundle
    // without the scene asked for.
    struct Case {
        const char* bundle;
        const char* scene;
    } cases[] = {{"L9/missing", "Act1"}, {"L9/broken", "Act1"}, {"L1/lesson1", "NoSuchScene"}};
    // One world serves all the cases, because a failed switch leaves the book menu in place as the
    // starting point for the next.
    for (auto& c : cases) {
        // A fresh capture for each case, so a message from an earlier one cannot satisfy the
        // check.
        rt::LogCapture log;
        w.switchTo(c.scene, c.bundle, true);
        EXPECT_EQ(w.sceneNames(), (std::vector<std::string>{"Root", "BookMenu"})) << c.bundle;
        EXPECT_EQ(w.fadeLayers(), 0) << "never left covered: " << c.bundle;
        PopupWindow* notice = w.popup("NotifyPopup");
        ASSERT_NE(notice, nullptr) << c.bundle;
        EXPECT_EQ(notice->info->getText(), AssetBundleLoader::kOpenFailedNotice);
        // The notice has the same text in every case; only the log tells which bundle was meant.
        EXPECT_TRUE(log.contains(c.bundle)) << log.text();
        // The notice must be gone before the next case, or that case could find this one's popup
        // instead of its own.
        w.runFor(3.1); // the notice closes itself
        EXPECT_EQ(w.popup("NotifyPopup"), nullptr);
    }
}

TEST(AssetBundleLoader, SoundSetUpGivesEffectsTheirVolumeAndEverythingElseTheMusicVolume) {
    Booted w;
    MainSettings::Instance()->SFXVolume = 0.3f;
    MainSettings::Instance()->musicVolume = 0.8f;
    rt::Node& n = w.runtime.findScene("BookMenu")->addRoot("Sounds");
    auto& click = n.addChild("Click").add<rt::AudioSource>();
    click.setClip(rt::AudioClip::silent("fx_click", 0.2f));
    auto& song = n.addChild("Song").add<rt::AudioSource>();
    // Both clip names contain "fx", but only the one that begins with it gets the effects volume;
    // this one counts as music.
    song.setClip(rt::AudioClip::silent("theme_fx", 1.0f));
    // A source without a clip has no name to go by and falls under the music volume.
    auto& empty = n.addChild("Empty").add<rt::AudioSource>();
    w.loader().soundSetUp();
    EXPECT_EQ(click.volume(), 0.3f);
    EXPECT_EQ(song.volume(), 0.8f);
    EXPECT_EQ(empty.volume(), 0.8f);
}
