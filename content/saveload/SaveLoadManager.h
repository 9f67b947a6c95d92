#pragma once
// SaveLoadManager: the front door to what is stored about the book's content: package records, and
// per lesson the keys its progress was saved under, so a lesson's progress can be deleted as a whole.
// It carries the current lesson's id and title from the lesson menu to the activities. Its two lists are
// stored under "SaveLoadManager" as each change is made, re-read first, so two processes sharing the store
// (the window and `tetradio sync`) never overwrite each other's entries.

#include <string>
#include <vector>

#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"

struct SavedLesson {
    std::string lessonID;
    std::vector<std::string> saves; // every key stored while this lesson was current

    template <class V>
    void fields(V& v) {
        v("lessonID", lessonID);
        v("saves", saves);
    }
};

class SaveLoadManager : public rt::Component {
public:
    /// The single instance; empty before the root scene comes to life.
    static SaveLoadManager* Instance() { return s_instance.get(); }

    // Memory only: set by the lesson menu.
    std::string lessonID;
    std::string lessonTitle;

    // Stored under "SaveLoadManager".
    std::vector<std::string> SavedDLC;
    std::vector<SavedLesson> SavedLessons;

    /// Stores `data` under `saveName` and registers the key under the current lessonID.
    template <class T>
    void Save(const std::string& saveName, const T& data) {
        Storage::Instance().SaveData(saveName, data);
        registerLessonKey(saveName);
    }
    /// Loads `data` in place from `saveName`; a missing key changes nothing. Stored text that does not fit
    /// the record is logged and leaves the record as it was.
    template <class T>
    void Load(const std::string& saveName, T& data) {
        try {
            Storage::Instance().LoadData(saveName, data);
        } catch (const StorageError& e) {
            rt::logError("cannot load \"", saveName, "\": ", e.what());
        }
    }
    /// Stores a package record and remembers its key.
    template <class T>
    void SaveDLC(const std::string& saveName, const T& data) {
        Storage::Instance().SaveData(saveName, data);
        registerPackageKey(saveName);
    }
    /// Forgets a package record and removes the package (file and unpacked folder) from the data folder.
    /// A name that is not a plain file name is refused with a log line: nothing outside the data folder
    /// is ever deleted.
    void DeleteDLC(const std::string& saveName);
    /// Deletes every key stored for the lesson and forgets the lesson.
    void DeleteLesson(const std::string& lessonID);

    template <class V>
    void fields(V&) {}

protected:
    void onCreated() override;
    void onDestroyed() override;

private:
    void registerLessonKey(const std::string& saveName);
    void registerPackageKey(const std::string& saveName);
    /// Applies `change(SavedDLC, SavedLessons)` to the lists as stored; it returns whether it changed them.
    template <class F>
    void changeStored(F&& change);
    static rt::Ref<SaveLoadManager> s_instance;
};

/// A package file name without its extension: the name of its unpacked folder ("L1.zip" -> "L1").
/// A plain file name gives a plain folder name: ".zip" and "..zip" stay whole, never "" or ".".
std::string packageFolderName(const std::string& fileName);

/// Registers the bookkeeping component for scene documents.
void registerSaveLoadComponents();
