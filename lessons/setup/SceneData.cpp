/*
 * Gives an entry's scene its own working copy of its progress and puts it back when the scene
 * closes. onCreated must come first, as it fills the ids and activityData that NextAct and
 * ActivityRecord obtain through find().
 */
#include "lessons/setup/SceneData.h"

#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "runtime/scene/RoutineScheduler.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"

SceneData* SceneData::find(rt::Runtime& runtime) {
    return runtime.findComponent<SceneData>(rt::Inactive::Include);
}

bool SceneData::templatePending() {
    // An unset handle counts as not pending, which covers an empty template name and an absent
    // loader.
    return templateLoad && runtime().routines().isRunning(templateLoad);
}

void SceneData::onCreated() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    if (!saves) return rt::logError("SceneData: no SaveLoadManager in the root scene");
    lessonID = saves->lessonID;
    // Position 1 is the activity scene just loaded after the root scene.
    rt::Scene* scene = runtime().sceneCount() > 1 ? runtime().scene(1) : nullptr;
    sceneID = scene ? scene->name() : node().scene()->name();
    if (!templateName.empty()) {
        if (AssetBundleLoader* loader = AssetBundleLoader::Instance())
            templateLoad = loader->loadScene(templateName, kTemplatesBundle, false);
        else
            rt::logError("SceneData: no loader for the template \"", templateName, "\"");
    }
    saves->Load(lessonInfoKey(lessonID), lessonData);
    activityData.reset();
    // Makes a copy, so changes by the entry's script reach lessonData only in onDestroyed. If a
    // scene id occurs twice, the last entry wins.
    for (const ActivityData& a : lessonData.data)
        if (a.sceneID == sceneID) activityData = std::make_shared<ActivityData>(a);
    if (!activityData) rt::logError("\"", sceneID, "\" is not an entry of lesson ", lessonID);
}

void SceneData::onDestroyed() {
    // A scene that is not an entry of the lesson has nothing to write back.
    if (!enableSave || !activityData) return;
    SaveLoadManager* saves = SaveLoadManager::Instance();
    if (!saves) return rt::logError("SceneData: no SaveLoadManager to store ", sceneID, " into");
    for (ActivityData& a : lessonData.data)
        if (a.sceneID == sceneID) a = *activityData;
    // Saves the whole list as loaded in onCreated, with just this scene's entry replaced.
    saves->Save(lessonInfoKey(lessonID), lessonData);
}
