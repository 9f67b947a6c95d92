#include "activities/mchoice/ChoiceCommon.h"

#include "content/saveload/SaveLoadManager.h"
#include "core/helpers/ExtensionManager.h"
#include "core/storage/Storage.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Node.h"

namespace mchoice {

SceneData* SaveSlot::load(rt::Runtime& runtime, const std::string& who, MChoiceSave& save) {
    SceneData* sd = SceneData::find(runtime);
    if (!sd) {
        rt::logError(who, ": no SceneData in the scene; progress is not saved");
        return nullptr;
    }
    m_key = sd->lessonID + sd->sceneID;
    m_enabled = sd->enableSave;
    if (SaveLoadManager* saves = SaveLoadManager::Instance())
        saves->Load(m_key, save);
    else
        try {
            Storage::Instance().LoadData(m_key, save);
        } catch (const StorageError& e) {
            rt::logError("cannot load \"", m_key, "\": ", e.what());
        }
    return sd;
}

void SaveSlot::store(const MChoiceSave& save) const {
    if (!m_enabled || m_key.empty()) return;
    try { // runs while the scene closes: a store that fails is reported, never thrown through it
        if (SaveLoadManager* saves = SaveLoadManager::Instance())
            saves->Save(m_key, save);
        else
            Storage::Instance().SaveData(m_key, save);
    } catch (const StorageError& e) {
        rt::logError("cannot store \"", m_key, "\": ", e.what());
    }
}

bool storedSolved(const MChoiceSave& save, size_t index) {
    return index < save.sentences.size() && save.sentences[index].isCorrect;
}

void rebuild(MChoiceSave& save, const std::vector<bool>& solved) {
    save.sentences.clear();
    for (bool s : solved) {
        SentenceSave entry;
        entry.isCorrect = s;
        save.sentences.push_back(entry);
    }
}

void reportQuestions(const std::string& who, const std::vector<rt::Ref<rt::Node>>& questions,
                     bool (*hasPanel)(const rt::Node&), const char* panelName,
                     bool (*isAnswer)(const rt::Node&)) {
    for (size_t i = 0; i < questions.size(); ++i) {
        const rt::Node* q = questions[i].get();
        if (!q) {
            rt::logError(who, ": question ", i + 1, " of the list is missing");
            continue;
        }
        if (!hasPanel(*q))
            rt::logError(who, ": question \"", q->name(), "\" has no ", panelName, "; it is never judged");
        bool answers = false;
        for (int c = 0; c < q->childCount() && !answers; ++c)
            answers = isAnswer(*q->child(c));
        if (!answers) rt::logError(who, ": question \"", q->name(), "\" has no answers");
    }
}

void shuffleAnswers(rt::Node& question, bool (*isAnswer)(const rt::Node&)) {
    std::vector<rt::Node*> answers;
    std::vector<rt::Vec3> places;
    for (int i = 0; i < question.childCount(); ++i)
        if (rt::Node* c = question.child(i); isAnswer(*c)) {
            answers.push_back(c);
            places.push_back(c->localPosition());
        }
    ExtensionManager::Shuffle(places);
    for (size_t k = 0; k < answers.size(); ++k)
        answers[k]->setLocalPosition(places[k]);
}

} // namespace mchoice
