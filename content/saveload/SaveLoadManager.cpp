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

namespace {
SaveLoadRecord readStored() {
    SaveLoadRecord record;
    try {
        Storage::Instance().LoadData(kKey, record);
    } catch (const StorageError& e) {
        rt::logError("the list of stored packages and lessons cannot be read, starting empty: ", e.what());
    }
    return record;
}
} // namespace

void SaveLoadManager::onCreated() {
    if (s_instance.alive() && s_instance.get() != this) {
        node().destroy();
        return;
    }
    s_instance = this;
    SaveLoadRecord record = readStored();
    SavedDLC = std::move(record.SavedDLC);
    SavedLessons = std::move(record.SavedLessons);
}

void SaveLoadManager::onDestroyed() {
    // Every change went to the store when it was made (changeStored): writing the lists again here would
    // overwrite what another process (the window beside a sync) stored meanwhile.
}

template <class F>
void SaveLoadManager::changeStored(F&& change) {
    // Another process may share the store: the change is made to the lists as stored now, never to a
    // copy read at start, and the lists in memory follow what is stored.
    SaveLoadRecord record = readStored();
    if (change(record.SavedDLC, record.SavedLessons)) Storage::Instance().SaveData(kKey, record);
    SavedDLC = std::move(record.SavedDLC);
    SavedLessons = std::move(record.SavedLessons);
}

void SaveLoadManager::registerLessonKey(const std::string& saveName) {
    changeStored([&](std::vector<std::string>&, std::vector<SavedLesson>& lessons) {
        for (auto& lesson : lessons)
            if (lesson.lessonID == lessonID) {
                if (std::find(lesson.saves.begin(), lesson.saves.end(), saveName) != lesson.saves.end())
                    return false;
                lesson.saves.push_back(saveName);
                return true;
            }
        lessons.push_back({lessonID, {saveName}});
        return true;
    });
}

void SaveLoadManager::registerPackageKey(const std::string& saveName) {
    changeStored([&](std::vector<std::string>& packages, std::vector<SavedLesson>&) {
        if (std::find(packages.begin(), packages.end(), saveName) != packages.end()) return false;
        packages.push_back(saveName);
        return true;
    });
}

void SaveLoadManager::DeleteDLC(const std::string& saveName) {
    // The name comes from a package address, i.e. from outside: it must not reach beyond the data folder.
    if (!rt::paths::isPlainFileName(saveName)) {
        rt::logError("DeleteDLC: refusing \"", saveName, "\": not a plain file name");
        return;
    }
    changeStored([&](std::vector<std::string>& packages, std::vector<SavedLesson>&) {
        auto gone = std::remove(packages.begin(), packages.end(), saveName);
        if (gone == packages.end()) return false;
        packages.erase(gone, packages.end());
        return true;
    });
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
    changeStored([&](std::vector<std::string>&, std::vector<SavedLesson>& lessons) {
        auto it = std::find_if(lessons.rbegin(), lessons.rend(),
                               [&](const SavedLesson& l) { return l.lessonID == id; });
        if (it == lessons.rend()) return false;
        for (const auto& key : it->saves)
            Storage::Instance().DeleteData(key);
        lessons.erase(std::next(it).base());
        return true;
    });
}

void registerSaveLoadComponents() {
    rt::registerComponent<SaveLoadManager>("SaveLoadManager");
}
