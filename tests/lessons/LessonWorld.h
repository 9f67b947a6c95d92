#pragma once
// A headless root scene with the bookkeeping and the loader, on a real preference store in a temporary
// place, and helpers that open a lesson menu and an activity scene made in code.

#include <gtest/gtest.h>

#include <filesystem>

#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/storage/Storage.h"
#include "lessons/setup/LessonSetup.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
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
        fs::create_directories(dir / "data");
        Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
        auto node = std::make_unique<rt::Node>("Managers");
        settings = &node->add<MainSettings>();
        settings->DEFAULT_PATH = (dir / "data").string();
        saves = &node->add<SaveLoadManager>();
        loader = &node->add<AssetBundleLoader>();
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
};

} // namespace lessontest
