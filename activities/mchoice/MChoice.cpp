/*
 * Runs a multiple-choice activity: restores solved questions, shuffles the answers, shows the
 * questions through a pager and judges the pressed answers at a check. Answer handles its own
 * press and colours, and MChoice later reads its IsPressed and IsTrue flags. The panel's isCorrect
 * flag holds the result for a question; it steers locking, clearing and the saved record. A check
 * therefore judges first, then locks solved questions, clears the others and rebuilds the record
 * last.
 */
#include "activities/mchoice/MChoice.h"

#include "activities/mchoice/MChoiceText.h"
#include "core/events/EventManager.h"
#include "core/frame/CorrectKnob.h"
#include "core/frame/SwitchPanel.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace {
Answer* answer(const rt::Node* n) {
    return n ? n->get<Answer>() : nullptr;
}
// This and isAnswer are plain functions because the shared mchoice helpers take them as function
// pointers.
bool hasPanel(const rt::Node& n) {
    return n.get<McPanel>() != nullptr;
}
bool isAnswer(const rt::Node& n) {
    return n.get<Answer>() != nullptr;
}
McPanel* panel(const NodeRef& q) {
    return q ? q->get<McPanel>() : nullptr;
}
// One marker per solved question is enough: the pager only asks whether a page carries one.
void markCorrect(rt::Node& question) {
    if (!question.get<CorrectKnob>()) question.add<CorrectKnob>();
}
} // namespace

// --- Answer ---

void Answer::onActivated() {
    EventManager::Instance().AddListener<ClearAnswerEvent, Answer>(this, &Answer::ClearAnswer);
}

void Answer::onDeactivated() {
    EventManager::Instance().RemoveListener<ClearAnswerEvent, Answer>(this, &Answer::ClearAnswer);
}

void Answer::onPointerDown(rt::PointerEventData&) {
    if (enabled()) Press();
}

void Answer::Press() {
    // This answer listens to the event as well, so it goes out before the answer marks itself
    // pressed; in the other order its own handler would run on the fresh press.
    EventManager::Instance().Dispatch(clearAnswerEvent);
    IsPressed = true;
    paint(selectedColor, selectedTextColor);
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
}

// Also enables the answer again, which is how a restart unlocks a question that DisableObjects had
// locked.
void Answer::ClearIt() {
    setEnabled(true);
    IsPressed = false;
    paint(clearSelectedColor, clearSelectedTextColor);
}

// The label is taken to be the first child; a missing image, child or text just leaves that part
// unpainted.
void Answer::paint(rt::Color tile, rt::Color text) {
    if (auto* img = node().get<rt::Image>()) img->setColor(tile);
    rt::Node* label = node().child(0);
    if (auto* t = label ? label->get<rt::Text>() : nullptr) t->setColor(text);
}

// --- MChoice ---

void MChoice::setUp() {
    for (auto& q : ActivityObjects)
        if (q) q->setActive(true);
    mchoice::reportQuestions(name(), ActivityObjects, hasPanel, "McPanel", isAnswer);
    // The record is opened before LoadActivity reads it, and the pager is set up last, when the
    // questions are already restored and shuffled.
    SD = m_record.open(runtime(), name(), Save);
    if (SD && SD->activityData) activityData = SD->activityData;
    MainManager::setUp();
    LoadActivity();
    Shuffle();
    // The pager may not exist yet, as it can come with the template; the routine then calls page()
    // later.
    if (switchPanel())
        page();
    else
        startRoutine(pageWhenPagerArrives());
}

void MChoice::page() {
    if (SwitchPanel* pager = switchPanel()) pager->Init(ActivityObjects);
    // Follows Init, so the pager has received its pages before the colouring is requested.
    if (activityData && activityData->isChecked) EventManager::Instance().Dispatch(ColorKnobEvent{});
}

rt::Routine MChoice::pageWhenPagerArrives() {
    // The pager comes with the template scene: wait for its load to end, not for a number of frames.
    co_await rt::until([this] { return switchPanel() || !SD || !SD->templatePending(); });
    // The wait can also end without a pager, when there is no scene data or the template is no
    // longer pending, so the pager is tested again.
    if (!switchPanel())
        rt::logError(name(), ": no pager in the scene or its template; every question shows at once");
    else
        page();
}

void MChoice::onDestroyed() {
    m_record.store(Save);
}

// An empty record leaves the panels' flags as they are. Otherwise entry i belongs to question i,
// and a question beyond the end of the record becomes unsolved.
void MChoice::LoadActivity() {
    if (!Save.sentences.empty())
        for (size_t i = 0; i < ActivityObjects.size(); ++i) {
            rt::Node* q = ActivityObjects[i].get();
            McPanel* p = panel(ActivityObjects[i]);
            if (!p) continue;
            p->isCorrect = mchoice::storedSolved(Save, i);
            if (!p->isCorrect) continue;
            markCorrect(*q);
            for (int c = 0; c < q->childCount(); ++c)
                if (Answer* a = answer(q->child(c)); a && a->IsTrue) {
                    // The true answers count as pressed, so the next check gives the restored
                    // question its point again.
                    a->IsPressed = true;
                    a->paint(correctAnswerColor, correctAnswerTextColor);
                }
        }
    for (auto& q : ActivityObjects)
        if (q) DisableObjects(*q);
}

// Locks the whole question, wrong answers included, but only once its panel is marked solved; for
// others it does nothing, so it can be called on the full list.
void MChoice::DisableObjects(rt::Node& question) {
    McPanel* p = question.get<McPanel>();
    if (!p || !p->isCorrect) return;
    for (int c = 0; c < question.childCount(); ++c)
        if (Answer* a = answer(question.child(c))) {
            a->setEnabled(false);
            if (a->IsTrue) a->paint(correctAnswerColor, correctAnswerTextColor);
        }
}

// Relies on isCorrect being up to date, so OnCheck calls it after judging. Unsolved questions lose
// their pressed answer and are ready for another try.
void MChoice::ClearWrong() {
    for (auto& q : ActivityObjects) {
        McPanel* p = panel(q);
        if (!p || p->isCorrect) continue;
        for (int c = 0; c < q->childCount(); ++c)
            if (Answer* a = answer(q->child(c))) a->ClearIt();
    }
}

void MChoice::Shuffle() {
    for (auto& q : ActivityObjects)
        if (q) mchoice::shuffleAnswers(*q, isAnswer);
}

void MChoice::rebuildSave() {
    std::vector<bool> solved;
    for (auto& q : ActivityObjects) {
        McPanel* p = panel(q);
        // A missing question or panel still adds a false entry; skipping it would shift the later
        // results to the wrong index when the record is loaded.
        solved.push_back(p && p->isCorrect);
    }
    mchoice::rebuild(Save, solved);
}

// The score is counted afresh, not added to: one question solved earlier and one solved now give
// 2. A check sets isCorrect but does not take it back; that is left to OnRestart.
void MChoice::OnCheck(CheckEvent&) {
    activityData->score = 0;
    for (auto& q : ActivityObjects) {
        McPanel* p = panel(q);
        if (!p) continue;
        // A solved question keeps its pressed true answer, so it counts again at every check; one
        // point a question even where several answers are true.
        for (int c = 0; c < q->childCount(); ++c)
            if (Answer* a = answer(q->child(c)); a && a->IsPressed && a->IsTrue) {
                p->isCorrect = true;
                markCorrect(*q);
                activityData->score += 1;
                break;
            }
    }
    for (auto& q : ActivityObjects)
        if (q) DisableObjects(*q);
    ClearWrong();
    rebuildSave();
}

void MChoice::OnRestart(RestartEvent&) {
    Shuffle();
    for (auto& q : ActivityObjects) {
        McPanel* p = panel(q);
        if (!p) continue;
        // Each flag is reset before rebuildSave, so the record then holds one unsolved entry per
        // question instead of being empty.
        p->isCorrect = false;
        for (int c = 0; c < q->childCount(); ++c)
            if (Answer* a = answer(q->child(c))) a->ClearIt();
    }
    rebuildSave();
}

void registerMChoiceComponents() {
    rt::registerComponent<MChoice>("MChoice");
    rt::registerComponent<Answer>("Answer");
    rt::registerComponent<McPanel>("McPanel");
    rt::registerComponent<MChoiceText>("MChoiceText");
    rt::registerComponent<AnswerMChoiceText>("AnswerMChoiceText");
    rt::registerComponent<MChoiceTextPanel>("MChoiceTextPanel");
    rt::registerComponent<MChoiceTextPanelDimensions>("MChoiceTextPanelDimensions");
}
