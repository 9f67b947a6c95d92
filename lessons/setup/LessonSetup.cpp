/*
 * Publishes the opened lesson to the save manager and the loader, then makes sure its progress
 * record exists and covers the configured entries. The id, title and bundle path set here are what
 * the navigation, results and SceneData code read later, so this must run before an entry's scene
 * opens.
 */
#include "lessons/setup/LessonSetup.h"

#include <algorithm>

#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"

void LessonSetup::onCreated() {
    if (lessonID.empty()) return rt::logError("Lesson ID NOT set !!");
    SaveLoadManager* saves = SaveLoadManager::Instance();
    if (!saves) return rt::logError("LessonSetup: no SaveLoadManager in the root scene");
    saves->lessonID = lessonID;
    if (bundlePath.empty()) return rt::logError("Bundle path NOT set !!");
    if (AssetBundleLoader* loader = AssetBundleLoader::Instance()) loader->LessonBundlePath = bundlePath;
    saves->lessonTitle = lessonTitle;

    lessonData.data.clear();
    for (const LessonObject& o : lessonObjects) {
        // Only the configuration is copied; the progress fields keep their defaults, which makes
        // this list the blank record.
        ActivityData a;
        a.sceneID = o.sceneID;
        a.name = o.name;
        a.totalScore = o.total;
        a.isActivity = o.isActivity;
        a.showOnScore = o.showOnScore;
        lessonData.data.push_back(a);
    }
    // Kept in a static so that NextAct can read it after the menu has closed.
    numOfActs = int(std::count_if(lessonObjects.begin(), lessonObjects.end(),
                                  [](const LessonObject& o) { return o.isActivity; }));
    const std::string key = lessonInfoKey(lessonID);
    Storage& storage = Storage::Instance();
    if (!storage.DataSaveExists(key)) return saves->Save(key, lessonData);
    // A record that cannot be read would stop every activity of the lesson: start it afresh instead.
    try {
        // Loaded into a separate object, so a failed read leaves the blank lessonData intact for
        // the handler below.
        LessonData stored;
        storage.LoadData(key, stored);
        // Entries the book gained since the record was made join it, so they too can be completed.
        bool grown = false;
        // Entries are matched by scene id alone. A stored one keeps its progress, name and total,
        // and a new one goes to the end: Act1, Act2 plus a configured Act3 becomes three entries.
        for (const ActivityData& a : lessonData.data)
            if (std::none_of(stored.data.begin(), stored.data.end(),
                             [&](const ActivityData& s) { return s.sceneID == a.sceneID; }))
                stored.data.push_back(a), grown = true;
        if (grown) saves->Save(key, stored);
    } catch (const StorageError& e) {
        rt::logError("the record of lesson ", lessonID, " cannot be read (", e.what(), "); it starts afresh");
        saves->Save(key, lessonData);
    }
}
