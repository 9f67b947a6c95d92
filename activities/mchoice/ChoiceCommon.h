#pragma once
// What the two multiple-choice engines share: the stored record and its key, and the shuffle of a
// question's answers by trading places.

#include <string>
#include <vector>

#include "core/records/ActivitySave.h"
#include "runtime/scene/Object.h"

namespace rt {
class Node;
class Runtime;
} // namespace rt
class SceneData;

/// One SentenceSave per question, in question order; only isCorrect is used.
struct MChoiceSave : BaseActivitySave {
    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
    }
};

namespace mchoice {

/// The engine's stored record under lesson id + scene id of the scene's context.
class SaveSlot {
public:
    /// Finds the context and loads `save` from it; nullptr (logged) when the scene has none.
    SceneData* load(rt::Runtime& runtime, const std::string& who, MChoiceSave& save);
    /// Stores `save` if the context allowed saving. The key was taken at load: the context's component
    /// may be gone by the time the engine is destroyed.
    void store(const MChoiceSave& save) const;

private:
    std::string m_key;
    bool m_enabled = false;
};

/// Whether question `index` is solved in the stored record. A record shorter than the question list (the
/// scene gained questions since it was stored) reads the missing ones as unsolved.
bool storedSolved(const MChoiceSave& save, size_t index);
/// The record rebuilt from each question's solved flag.
void rebuild(MChoiceSave& save, const std::vector<bool>& solved);

/// Logs, once as the activity opens, each question object that cannot be played: missing, without its
/// panel component (`panelName`), or without answers. The activity still runs with the others.
void reportQuestions(const std::string& who, const std::vector<rt::Ref<rt::Node>>& questions,
                     bool (*hasPanel)(const rt::Node&), const char* panelName,
                     bool (*isAnswer)(const rt::Node&));

/// The answers trade places: the k-th child that `isAnswer` accepts takes the k-th entry of the shuffled
/// list of their own local positions, so the set of places is unchanged.
void shuffleAnswers(rt::Node& question, bool (*isAnswer)(const rt::Node&));

} // namespace mchoice
