#pragma once
// An engine's own save record (answers, layout), stored under the lesson id followed by the scene id.
// The key is taken from the scene's SceneData when the engine starts: that component may be gone by
// the time the engine is destroyed and writes the record back.

#include <string>

#include "content/saveload/SaveLoadManager.h"
#include "core/storage/Storage.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"

class ActivityRecord {
public:
    /// Finds the scene's context and loads `record` from it (a missing record leaves it as it is).
    /// Returns the context, or nullptr (logged for `engine`: nothing will be saved).
    template <class R>
    SceneData* open(rt::Runtime& runtime, const std::string& engine, R& record) {
        SceneData* sd = SceneData::find(runtime);
        if (!sd) {
            rt::logError(engine, ": no SceneData in the scene; progress is not saved");
            return nullptr;
        }
        m_key = sd->lessonID + sd->sceneID;
        m_enabled = sd->enableSave;
        if (SaveLoadManager* saves = SaveLoadManager::Instance())
            saves->Load(m_key, record);
        else
            try {
                Storage::Instance().LoadData(m_key, record);
            } catch (const StorageError& e) {
                rt::logError("cannot load \"", m_key, "\": ", e.what());
            }
        return sd;
    }

    /// Writes `record` back, unless the scene's context asked for no saving.
    template <class R>
    void store(const R& record) const {
        if (!m_enabled || m_key.empty()) return;
        if (SaveLoadManager* saves = SaveLoadManager::Instance())
            saves->Save(m_key, record);
        else
            Storage::Instance().SaveData(m_key, record);
    }

    const std::string& key() const { return m_key; }

private:
    std::string m_key;
    bool m_enabled = false;
};
