#pragma once
// A headless root scene with the bookkeeping and the loader, on a real preference store in a temporary
// place, and helpers that open a lesson menu and an activity scene made in code.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/frame/FrameComponents.h"
#include "core/popups/PopupManager.h"
#include "core/popups/PopupTemplates.h"
#include "core/popups/PopupWindow.h"
#include "core/storage/Storage.h"
#include "lessons/navigation/Navigation.h"
#include "lessons/results/Results.h"
#include "lessons/setup/LessonSetup.h"
#include "lessons/setup/SceneData.h"
#include "lessons/setup/SetupComponents.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/BundleWriter.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiComponents.h"
#include "settings/main/MainSettings.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace lessontest {

namespace fs = std::filesystem;

inline LessonObject entry(std::string id, std::string name, int total, bool activity) {
    return LessonObject{std::move(id), std::move(name), total, activity, true};
}

/// Act1 (activity, 5), Vocabulary (a part), Act2 (activity, 8).
inline std::vector<LessonObject> sampleLesson() {
    return {entry("Act1", "Pictures and words", 5, true), entry("Vocabulary", "Vocabulary", 0, false),
            entry("Act2", "Words and Greek", 8, true)};
}

class LessonWorld {
public:
    LessonWorld() {
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerPopupComponents();
        registerFrameComponents();
        registerSetupComponents();
        registerNavigationComponents();
        registerResultsComponents();
        fs::create_directories(dir / "data");
        Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
        auto node = std::make_unique<rt::Node>("Managers");
        settings = &node->add<MainSettings>();
        settings->DEFAULT_PATH = (dir / "data").string();
        saves = &node->add<SaveLoadManager>();
        loader = &node->add<AssetBundleLoader>();
        popups = &node->add<PopupManager>();
        auto& container = node->add<PrefabContainer>();
        addPopupTemplates(h.root(), container);
        popups->popupContainer = &container;
        h.root().adoptRoot(std::move(node));
        h.runtime.frame();
    }
    ~LessonWorld() { h.runtime.shutdown(); }

    /// Opens a lesson menu with the given entries, replacing the content scenes.
    LessonSetup& openMenu(const std::vector<LessonObject>& objects, const std::string& id = "L1") {
        auto scene = std::make_unique<rt::Scene>("LessonMenu");
        auto& setup = scene->addRoot("Lesson").add<LessonSetup>();
        setup.lessonID = id;
        setup.bundlePath = "book/" + id + "/Assets/lesson";
        setup.lessonTitle = "Lesson " + id.substr(1);
        setup.lessonObjects = objects;
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Replace);
        h.runtime.frame();
        return setup;
    }

    /// Opens an activity scene with a SceneData (no template), replacing the content scenes.
    SceneData& openActivity(const std::string& sceneID, bool enableSave = true) {
        auto scene = std::make_unique<rt::Scene>(sceneID);
        auto& data = scene->addRoot("Context").add<SceneData>();
        data.templateName.clear();
        data.enableSave = enableSave;
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Replace);
        h.runtime.frame();
        return data;
    }

    /// Closes every content scene (the lesson menu or activity), running their destroyed moments.
    void closeContent() {
        h.runtime.loadScene(std::make_unique<rt::Scene>("Empty"), rt::LoadMode::Replace);
        h.runtime.frame();
    }

    /// Frames until `done` holds (bundle opens finish in real time), then a few more; at most 5 s.
    void settle(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            h.runtime.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        h.runtime.runFor(0.3);
    }

    LessonData stored(const std::string& id = "L1") {
        LessonData d;
        Storage::Instance().LoadData(lessonInfoKey(id), d);
        return d;
    }

    test::IsolatedHome home;
    test::TempDir dir;
    test::SceneHarness h;
    MainSettings* settings = nullptr;
    SaveLoadManager* saves = nullptr;
    AssetBundleLoader* loader = nullptr;
    PopupManager* popups = nullptr;
};

/// Writes `scenes` as the bundle of lesson `id` into the data folder ("book/<id>/Assets/lesson").
inline void writeLessonBundle(const fs::path& data, const std::string& id,
                              std::vector<std::unique_ptr<rt::Scene>> scenes) {
    const std::string path = "book/" + id + "/Assets/lesson";
    rt::BundleWriter w(id);
    for (auto& s : scenes)
        ASSERT_TRUE(w.addScene(*s).ok()) << s->name();
    fs::create_directories((data / path).parent_path());
    auto written = w.write(data / path);
    ASSERT_TRUE(written.ok()) << written.error();
}

/// A lesson menu scene: LessonSetup with `objects`, and per entry a button with a SceneLoader and,
/// for activities, a CheckActivityState (others: CheckPartState).
inline std::unique_ptr<rt::Scene> menuScene(const std::string& id, const std::vector<LessonObject>& objects,
                                            std::shared_ptr<rt::Sprite> done) {
    auto scene = std::make_unique<rt::Scene>("LessonMenu");
    auto& setup = scene->addRoot("Lesson").add<LessonSetup>();
    setup.lessonID = id;
    setup.bundlePath = "book/" + id + "/Assets/lesson";
    setup.lessonTitle = "Lesson " + id.substr(1);
    setup.lessonObjects = objects;
    rt::Node& buttons = scene->addRoot("Buttons");
    for (const LessonObject& o : objects) {
        rt::Node& b = buttons.addChild(o.sceneID);
        b.add<rt::Image>();
        b.add<rt::Button>();
        b.add<SceneLoader>().sceneName = o.sceneID;
        rt::Asset<rt::Sprite> doneSprite{"done.png", done};
        if (o.isActivity)
            b.add<CheckActivityState>().doneSprite = doneSprite;
        else
            b.add<CheckPartState>().doneSprite = doneSprite;
    }
    return scene;
}

/// An activity scene: a SceneData without template and a next button.
inline std::unique_ptr<rt::Scene> activityScene(const std::string& name) {
    auto scene = std::make_unique<rt::Scene>(name);
    scene->addRoot("Context").add<SceneData>().templateName.clear();
    rt::Node& next = scene->addRoot("NextButton");
    next.add<rt::Image>();
    next.add<rt::Button>();
    next.add<NextAct>();
    return scene;
}

} // namespace lessontest
