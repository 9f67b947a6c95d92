#pragma once
// What the two multiple-choice engines share: the stored record, the check of the question list, and
// the shuffle of a question's answers by trading places.

#include <string>
#include <vector>

#include "core/records/ActivitySave.h"
#include "runtime/scene/Object.h"

namespace rt {
class Node;
} // namespace rt

/// One SentenceSave per question, in question order; only isCorrect is used.
struct MChoiceSave : BaseActivitySave {
    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
    }
};

namespace mchoice {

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
