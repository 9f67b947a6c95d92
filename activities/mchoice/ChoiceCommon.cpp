/*
 * Converts between solved flags and the stored record, reports unplayable questions and shuffles
 * answers, holding no state of its own. The callers pass functions that recognise their panel and
 * answer components, so nothing here depends on those types. Record and question list are matched
 * by index alone.
 */
#include "activities/mchoice/ChoiceCommon.h"

#include "core/helpers/ExtensionManager.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Node.h"

namespace mchoice {

bool storedSolved(const MChoiceSave& save, size_t index) {
    return index < save.sentences.size() && save.sentences[index].isCorrect;
}

// Unsolved questions get an entry too, which keeps the indexes aligned: flags true, false, true
// give three entries, and storedSolved for index 3 is false.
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

// Only positions change; child order and children that are not answers stay as they are. Answers
// at heights 10, 20 and 30 may end at 30, 10 and 20.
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
