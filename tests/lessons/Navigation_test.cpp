// Navigation between a lesson's screens through the real loader and a real lesson bundle, reset through
// the real popup, and the external program launcher.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/events/EventManager.h"
#include "core/storage/StorageRecords.h"
#include "tests/lessons/LessonWorld.h"

using namespace lessontest;

namespace {

// Moves between a lesson's screens by clicking real buttons on scenes read from a bundle on disk.
// OpenLesson writes that bundle and opens the menu, whose set-up declares the lesson that later
// activity scenes refer to, so the menu has to come before them. From there a test jumps with go,
// or clicks and waits with shown, and then inspects the content scene, which sits at index 1 after
// the root scene. The lesson lists Vocabulary between Act3 and Act4, so following the activities
// in order means skipping a part. The launcher test needs no bundle and runs on a plain
// LessonWorld.
std::vector<LessonObject> fourActs() {
    return {entry("Act1", "One", 5, true), entry("Act2", "Two", 5, true), entry("Act3", "Three", 5, true),
            entry("Vocabulary", "Vocabulary", 0, false), entry("Act4", "Four", 5, true)};
}

// Counts sound events for as long as it is in scope. The listener is registered with this object's
// address, so the destructor has to remove the same pair of object and method, or the shared
// manager would go on calling a dead object.
struct Sounds {
    int count = 0;
    Sounds() { EventManager::Instance().AddListener<SoundClipEvent, Sounds>(this, &Sounds::on); }
    ~Sounds() { EventManager::Instance().RemoveListener<SoundClipEvent, Sounds>(this, &Sounds::on); }
    void on(SoundClipEvent&) { ++count; }
};

/// A world with the four-activity lesson's bundle written and its menu open through the loader.
struct OpenLesson : LessonWorld {
    // The base constructor has already made the data folder and the loader. Both bundles must be
    // on disk before the last line asks the loader for the menu.
    OpenLesson() {
        std::vector<std::unique_ptr<rt::Scene>> scenes;
        auto menu = menuScene("L1", fourActs(), nullptr);
        rt::Node& reset = menu->addRoot("Reset");
        reset.add<rt::Button>();
        reset.add<ResetLesson>();
        rt::Node& bar = menu->addRoot("TitleBar");
        bar.add<TitleBar>().titleText = &bar.addChild("Title").add<rt::Text>();
        scenes.push_back(std::move(menu));
        // Act2 is listed in the lesson but gets no scene here, because no test opens it.
        for (const char* name : {"Act3", "Act4"}) {
            auto act = activityScene(name);
            auto* next = act->findComponent<NextAct>(rt::Inactive::Include);
            // The sprites carry a path and no picture, which is enough to tell afterwards which of
            // the two was chosen.
            next->spriteNext.path = "next.png";
            next->spriteScore.path = "score.png";
            scenes.push_back(std::move(act));
        }
        scenes.push_back(std::make_unique<rt::Scene>("Score"));
        auto act1 = activityScene("Act1");
        // activityScene clears the template name. Setting it again makes Act1 the one activity
        // here that brings in a second scene.
        act1->findComponent<SceneData>(rt::Inactive::Include)->templateName = "Templates";
        rt::Node& controls = act1->addRoot("Controls");
        for (const char* name : {"ToMenu", "ToBack", "Vocabulary"}) {
            rt::Node& n = controls.addChild(name);
            n.add<rt::Button>();
            // The name is a plain character pointer, so one side is turned into a std::string to
            // compare the text and not the addresses.
            if (name == std::string("ToMenu")) n.add<ToMenu>();
            if (name == std::string("ToBack")) n.add<ToBack>();
            if (name == std::string("Vocabulary")) n.add<SceneLoader>().sceneName = "Vocabulary";
        }
        scenes.push_back(std::move(act1));
        scenes.push_back(std::make_unique<rt::Scene>("Vocabulary"));
        writeLessonBundle(dir / "data", "L1", std::move(scenes));
        rt::BundleWriter templates("templates");
        rt::Scene strip("Templates");
        strip.addRoot("Strip");
        // EXPECT is used because the ASSERT macros return from the function they stand in, which a
        // constructor does not allow.
        EXPECT_TRUE(templates.addScene(strip).ok());
        EXPECT_TRUE(templates.write(dir / "data" / "Assets" / "templates").ok());
        go("LessonMenu");
    }
    // Opens a scene through the loader and waits for it. The log is captured so that a failed open
    // shows the loader's own messages. A failing ASSERT leaves this helper and not the calling
    // test, which carries on with whatever scene is open.
    void go(const std::string& scene) {
        rt::LogCapture log;
        loader->loadScene(scene, "book/L1/Assets/lesson", true);
        shown(scene);
        ASSERT_GT(h.runtime.sceneCount(), 1) << log.text();
        ASSERT_EQ(h.runtime.scene(1)->name(), scene) << log.text();
    }
    // Waits without judging: settle gives up after five seconds, so the caller has to check the
    // result. The count is tested first because index 1 need not exist while scenes are being
    // exchanged.
    void shown(const std::string& scene) {
        settle([&] { return h.runtime.sceneCount() > 1 && h.runtime.scene(1)->name() == scene; });
    }
    // Looks the component up on every call, since a reference kept from one activity would not
    // survive the change to the next. An activity with a NextAct must be open.
    NextAct& next() { return *h.runtime.findComponent<NextAct>(); }
    rt::Button& nextButton() { return *next().get<rt::Button>(); }
};

} // namespace

// Act3 has to lead to Act4 although Vocabulary stands between them in the list, and Act4, the last
// activity, has to lead to Score. The count of activities is 4 out of five entries for the same
// reason.
TEST(NextAct, LeadsThroughTheActivitiesAndFromTheLastToTheResults) {
    OpenLesson w;
    EXPECT_EQ(LessonSetup::numOfActs, 4);
    EXPECT_EQ(w.h.runtime.findComponent<TitleBar>()->titleText->getText(), "Lesson 1");
    w.go("Act3");
    EXPECT_EQ(w.next().nextScene, "Act4");
    EXPECT_EQ(w.next().get<rt::Image>()->sprite.path, "next.png");
    EXPECT_FALSE(w.nextButton().isInteractable());

    // Not clickable: nothing plays and nothing opens.
    Sounds sounds;
    // Calling the handler directly goes past the disabled button, so the component itself has to
    // refuse.
    w.next().OnClick();
    w.h.runtime.runFor(0.5);
    EXPECT_EQ(sounds.count, 0);
    EXPECT_EQ(w.loader->activeScene, "Act3");

    // This event unlocks the button of the open activity. The sound count is still 0 here, so the
    // 1 expected below comes from the click alone.
    NextActivityEvent enable;
    enable.isEnabled = true;
    EventManager::Instance().Dispatch(enable);
    w.nextButton().click();
    w.shown("Act4");
    EXPECT_EQ(sounds.count, 1);
    EXPECT_EQ(w.loader->activeScene, "Act4");
    EXPECT_EQ(w.next().get<rt::Image>()->sprite.path, "score.png");
    EXPECT_EQ(w.next().destination(), "Score");
}

// The flag is set on the live record, written when Act4 closes for the menu, and read back on the
// second visit. No NextActivityEvent is sent, so the stored flag alone must unlock the button.
TEST(NextAct, IsClickableAtOnceForAnActivityJudgedInAnEarlierVisit) {
    OpenLesson w;
    w.go("Act4");
    w.h.runtime.findComponent<SceneData>()->activityData->isChecked = true;
    w.go("LessonMenu");
    w.go("Act4");
    ASSERT_TRUE(w.nextButton().isInteractable());
    w.nextButton().click();
    w.shown("Score");
    EXPECT_EQ(w.loader->activeScene, "Score");
}

TEST(SceneData, LoadsItsTemplateBesideTheActivityAndKeepsTheActivitysName) {
    OpenLesson w;
    w.go("Act1");
    // go waits for Act1 only, and the template arrives from its own bundle, so it needs a wait of
    // its own. The three scenes are then the root, Act1 and Templates, with the activity still at
    // index 1.
    w.settle([&] { return w.h.runtime.findScene("Templates") != nullptr; });
    ASSERT_EQ(w.h.runtime.sceneCount(), 3);
    EXPECT_EQ(w.h.runtime.scene(2)->name(), "Templates");
    SceneData* data = w.h.runtime.findComponent<SceneData>();
    EXPECT_EQ(data->sceneID, "Act1");
    ASSERT_TRUE(data->activityData);
    // The 5 comes from the Act1 entry of the menu, which shows that the record was found under the
    // activity's name and not the template's.
    EXPECT_EQ(data->activityData->totalScore, 5);
}

TEST(Navigation, MenuBackAndEntryButtonsOpenTheirScreensInTheLessonsBundle) {
    struct Case {
        const char* control;
        bool favouriteIsOn;
        const char* opens;
    };
    // ToBack appears twice because its target depends on favouriteIsOn: the menu when it is off,
    // Vocabulary when it is on.
    for (Case c : {Case{"ToMenu", false, "LessonMenu"},
                   {"ToBack", false, "LessonMenu"},
                   {"ToBack", true, "Vocabulary"},
                   {"Vocabulary", false, "Vocabulary"}}) {
        OpenLesson w;
        w.settings->favouriteIsOn = c.favouriteIsOn;
        w.go("Act1");
        w.h.runtime.findPath(std::string("Controls/") + c.control)->get<rt::Button>()->click();
        // Waits until the loader's active scene and the scene really shown agree, so that neither
        // is examined halfway through a change.
        w.settle([&] { return w.loader->activeScene == c.opens && w.h.runtime.scene(1)->name() == c.opens; });
        EXPECT_EQ(w.h.runtime.scene(1)->name(), c.opens) << c.control;
    }
}

TEST(ResetLesson, YesDeletesTheLessonsProgressAndReopensAFreshMenu) {
    OpenLesson w;
    w.go("Act3");
    w.h.runtime.findComponent<SceneData>()->activityData->score = 4;
    // Stores something under the lesson id followed by the scene id, beside the lesson record. The
    // reset has to remove this as well as the scores.
    w.saves->Save("L1Act3", LessonObject{"answers", "", 0, false, false});
    w.go("LessonMenu");
    // Act3 is the third entry, hence index 2. The 4 proves that the score reached the store before
    // the reset, so the 0 below cannot pass by accident.
    ASSERT_EQ(w.stored().data[2].score, 4);

    w.h.runtime.findComponent<ResetLesson>()->get<rt::Button>()->click();
    w.h.runtime.runFor(0.5);
    rt::Node* popupNode = w.h.runtime.findPath("//ActionPopup3");
    ASSERT_NE(popupNode, nullptr);
    PopupWindow* popup = popupNode->get<PopupWindow>();
    EXPECT_EQ(popup->node().findPath("Panel/Message")->get<rt::Text>()->getText(),
              "This will reset your score.");
    popup->yes->click();
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L1Act3"));
    // The menu opens again and its set-up makes a fresh record.
    w.settle([] { return Storage::Instance().DataSaveExists("L1.Info"); });
    ASSERT_EQ(w.stored().data.size(), 5u);
    EXPECT_EQ(w.stored().data[2].score, 0);
    EXPECT_EQ(w.h.runtime.scene(1)->name(), "LessonMenu");
}

TEST(OpenGame, StartsAProgramInsideTheDataFolderWithoutAShell) {
    LessonWorld w;
    fs::path data = w.dir / "data";
    fs::path marker = w.dir / "started";
    // The script writes its argument count to the marker file, so the file proves both that the
    // program ran and how it was called.
    test::writeFile(data / "games" / "game.sh", "#!/bin/sh\necho \"$#\" > '" + marker.string() + "'\n");
    fs::permissions(data / "games" / "game.sh", fs::perms::owner_all);
    auto scene = std::make_unique<rt::Scene>("Games");
    rt::Node& n = scene->addRoot("Game");
    n.add<rt::Button>();
    auto& game = n.add<OpenGame>();
    // The path is written with a backslash and must still find games/game.sh.
    game.pathToExe = "games\\game.sh";
    w.h.runtime.loadScene(std::move(scene), rt::LoadMode::Replace);
    w.h.runtime.frame();
    n.get<rt::Button>()->click();
    // The program runs as a separate process, so the file is polled for up to 200 times 10 ms,
    // about two seconds.
    for (int i = 0; i < 200 && test::readFile(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::readFile(marker), "0\n"); // no arguments beyond its own name
    w.h.runtime.frame();

    // Paths that leave the folder, absolute paths and shell syntax are never run.
    for (const char* bad :
         {"../outside.sh", "games/../../outside.sh", "/bin/sh", "games/game.sh; touch pwned"}) {
        // A fresh capture for each path keeps a message about an earlier one from satisfying the
        // check. The third path begins inside the folder but climbs out of it: games/../../ ends
        // one level above.
        rt::LogCapture log;
        game.pathToExe = bad;
        EXPECT_EQ(game.resolvedPath(), "") << bad;
        game.OnClick();
        EXPECT_TRUE(log.contains("refused") || log.contains("no program")) << bad << ": " << log.text();
    }
    EXPECT_FALSE(fs::exists(data / "pwned"));
}
