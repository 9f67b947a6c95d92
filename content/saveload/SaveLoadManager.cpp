#include "content/saveload/SaveLoadManager.h"

#include <algorithm>
#include <filesystem>

#include "core/storage/StorageRecords.h"
#include "runtime/base/Paths.h"
#include "runtime/scene/Fields.h"
#include "settings/main/MainSettings.h"

namespace fs = std::filesystem;

rt::Ref<SaveLoadManager> SaveLoadManager::s_instance;

namespace {
constexpr const char* kKey = "SaveLoadManager";

// The stored form: only the two lists.
struct SaveLoadRecord {
    std::vector<std::string> SavedDLC;
    std::vector<SavedLesson> SavedLessons;
    template <class V>
    void fields(V& v) {
        v("SavedDLC", SavedDLC);
        v("SavedLessons", SavedLessons);
    }
};
} // namespace

std::string packageFolderName(const std::string& fileName) {
    size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos) return fileName;
    std::string stem = fileName.substr(0, dot);
    // "..zip" must not name the data folder's parent, nor ".zip" the data folder itself.
    return rt::paths::isPlainFileName(stem) ? stem : fileName;
}

void SaveLoadManager::onCreated() {
    if (s_instance.alive() && s_instance.get() != this) {
        node().destroy();
        return;
    }
    s_instance = this;
    SaveLoadRecord record;
    try {
        Storage::Instance().LoadData(kKey, record);
    } catch (const StorageError& e) {
        rt::logError("the list of stored packages and lessons cannot be read, starting empty: ", e.what());
    }
    SavedDLC = std::move(record.SavedDLC);
    SavedLessons = std::move(record.SavedLessons);
}

void SaveLoadManager::onDestroyed() {
    // A duplicate never loaded the lists: storing its empty ones would lose the real ones.
    if (s_instance.get() != this) return;
    Storage::Instance().SaveData(kKey, SaveLoadRecord{SavedDLC, SavedLessons});
}

void SaveLoadManager::registerLessonKey(const std::string& saveName) {
    for (auto& lesson : SavedLessons)
        if (lesson.lessonID == lessonID) {
            if (std::find(lesson.saves.begin(), lesson.saves.end(), saveName) == lesson.saves.end())
                lesson.saves.push_back(saveName);
            return;
        }
    SavedLessons.push_back({lessonID, {saveName}});
}

void SaveLoadManager::registerPackageKey(const std::string& saveName) {
    if (std::find(SavedDLC.begin(), SavedDLC.end(), saveName) == SavedDLC.end()) SavedDLC.push_back(saveName);
}

void SaveLoadManager::DeleteDLC(const std::string& saveName) {
    // The name comes from a package address, i.e. from outside: it must not reach beyond the data folder.
    if (!rt::paths::isPlainFileName(saveName)) {
        rt::logError("DeleteDLC: refusing \"", saveName, "\": not a plain file name");
        return;
    }
    SavedDLC.erase(std::remove(SavedDLC.begin(), SavedDLC.end(), saveName), SavedDLC.end());
    Storage::Instance().DeleteData(saveName);

    MainSettings* settings = MainSettings::Instance();
    if (!settings || settings->DEFAULT_PATH.empty()) {
        rt::logError("DeleteDLC: DEFAULT_PATH NOT set !!; the files of ", saveName, " stay");
        return;
    }
    // The packaged-content folder is the application's own: only the record goes.
    if (settings->EMBEDDED_ASSETS) return;
    const fs::path data = settings->DEFAULT_PATH;
    std::error_code ec;
    fs::path folder = data / packageFolderName(saveName);
    if (fs::exists(fs::symlink_status(folder, ec))) {
        fs::remove_all(folder, ec); // links inside are removed, never followed
        if (ec) rt::logError("DeleteDLC: cannot delete ", folder.string(), ": ", ec.message());
    }
    fs::path file = data / saveName;
    if (!fs::remove(file, ec) && ec)
        rt::logError("DeleteDLC: cannot delete ", file.string(), ": ", ec.message());
}

void SaveLoadManager::DeleteLesson(const std::string& id) {
    auto it = std::find_if(SavedLessons.rbegin(), SavedLessons.rend(),
                           [&](const SavedLesson& l) { return l.lessonID == id; });
    if (it == SavedLessons.rend()) return;
    for (const auto& key : it->saves)
        Storage::Instance().DeleteData(key);
    SavedLessons.erase(std::next(it).base());
}

void registerSaveLoadComponents() {
    rt::registerComponent<SaveLoadManager>("SaveLoadManager");
}
