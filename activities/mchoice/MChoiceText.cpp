/*
 * Runs a multiple choice activity whose questions are judged together on a check. A press travels
 * as an event: the pressed answer first settles the flags of its own question, then the listening
 * answers redraw themselves from their own flags. A check turns pressed answers into one solved
 * flag per question, freezes the solved questions and resets the others. The solved flags, not the
 * pressed answers, go into the stored record, and setup reads them back before it shuffles the
 * answers.
 */
#include "activities/mchoice/MChoiceText.h"

#include "core/events/EventManager.h"
#include "core/frame/CorrectKnob.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace {
AnswerMChoiceText* answer(const rt::Node* n) {
    return n ? n->get<AnswerMChoiceText>() : nullptr;
}
bool hasPanel(const rt::Node& n) {
    return n.get<MChoiceTextPanel>() != nullptr;
}
bool isAnswer(const rt::Node& n) {
    return n.get<AnswerMChoiceText>() != nullptr;
}
MChoiceTextPanel* panel(const NodeRef& q) {
    return q ? q->get<MChoiceTextPanel>() : nullptr;
}
template <class F>
void eachAnswer(const rt::Node& question, F f) {
    for (int c = 0; c < question.childCount(); ++c)
        if (AnswerMChoiceText* a = answer(question.child(c))) f(*a);
}
void markCorrect(rt::Node& question) {
    if (!question.get<CorrectKnob>()) question.add<CorrectKnob>();
}
} // namespace

// --- AnswerMChoiceText ---

void AnswerMChoiceText::onCreated() {
    mchoiceText = rt::Ref<MChoiceText>(node().findInParents<MChoiceText>());
}

void AnswerMChoiceText::onActivated() {
    EventManager::Instance().AddListener<OnAnswerClick, AnswerMChoiceText>(this,
                                                                           &AnswerMChoiceText::ClickAnswer);
}

void AnswerMChoiceText::onDeactivated() {
    EventManager::Instance().RemoveListener<OnAnswerClick, AnswerMChoiceText>(
        this, &AnswerMChoiceText::ClickAnswer);
}

void AnswerMChoiceText::onPointerDown(rt::PointerEventData&) {
    if (enabled()) Press();
}

// The flags must be settled before the event goes out, because ClickAnswer picks the look from
// them. If B is pressed and then A in the same question, B is cleared and A set, so the refresh
// draws B normal and A selected. A pressed answer of another question is redrawn as selected and
// keeps its choice.
void AnswerMChoiceText::Press() {
    if (rt::Node* question = node().parent())
        for (int c = 0; c < question->childCount(); ++c)
            if (AnswerMChoiceText* a = answer(question->child(c))) a->IsPressed = false;
    IsPressed = true;
    EventManager::Instance().Dispatch(OnAnswerClick{});
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
}

void AnswerMChoiceText::ClickAnswer(OnAnswerClick&) {
    if (IsPressed)
        SetSelected();
    else
        SetNormal();
}

void AnswerMChoiceText::look(const rt::Asset<rt::Sprite>& sprite, rt::Color text) {
    if (auto* img = node().get<rt::Image>()) {
        img->sprite = sprite;
        runtime().markDirty();
    }
    if (auto* t = node().findInChildren<rt::Text>(rt::Inactive::Include)) t->setColor(text);
}

void AnswerMChoiceText::SetNormal() {
    setEnabled(true);
    IsPressed = false;
    if (MChoiceText* m = mchoiceText.get()) look(m->normalSprite, m->normalTextColor);
}

void AnswerMChoiceText::SetSelected() {
    IsPressed = true;
    if (MChoiceText* m = mchoiceText.get()) look(m->selectedSprite, m->selectedTextColor);
}

// Disabling the answer also makes onPointerDown ignore it, until SetNormal enables it again.
void AnswerMChoiceText::SetCorrect() {
    setEnabled(false);
    if (MChoiceText* m = mchoiceText.get()) look(m->correctSprite, m->correctTextColor);
}

void AnswerMChoiceText::SetFalse() {
    setEnabled(false);
    if (MChoiceText* m = mchoiceText.get()) look(m->falseSprite, m->falseTextColor);
}

// --- MChoiceTextPanel ---

void MChoiceTextPanel::CheckCorrect() {
    // A restored question has no pressed answers, so a solved flag must survive a pass that finds
    // no match; otherwise the next check would undo it.
    eachAnswer(node(), [this](AnswerMChoiceText& a) {
        if (a.IsPressed && a.IsTrue) isCorrect = true;
    });
}

void MChoiceTextPanel::Solve() {
    eachAnswer(node(), [](AnswerMChoiceText& a) {
        if (a.IsTrue)
            a.SetCorrect();
        else
            a.SetFalse();
    });
}

void MChoiceTextPanel::Unsolve() {
    eachAnswer(node(), [](AnswerMChoiceText& a) { a.SetNormal(); });
}

// --- MChoiceText ---

void MChoiceText::setUp() {
    mchoice::reportQuestions(name(), ActivityObjects, hasPanel, "MChoiceTextPanel", isAnswer);
    SD = m_record.open(runtime(), name(), Save);
    if (SD && SD->activityData) activityData = SD->activityData;
    MainManager::setUp();
    if (!Save.sentences.empty())
        for (size_t i = 0; i < ActivityObjects.size(); ++i) {
            MChoiceTextPanel* p = panel(ActivityObjects[i]);
            if (!p) continue;
            p->isCorrect = mchoice::storedSolved(Save, i);
            if (!p->isCorrect) continue;
            markCorrect(*ActivityObjects[i]);
            p->Solve();
        }
    // Shuffling after the restore is harmless to the record, which is indexed by question and not
    // by answer.
    Shuffle();
}

void MChoiceText::onDestroyed() {
    m_record.store(Save);
}

void MChoiceText::Shuffle() {
    for (auto& q : ActivityObjects)
        if (q) mchoice::shuffleAnswers(*q, isAnswer);
}

// An empty reference or an object without a panel still gets an entry (false), so that position i
// here is the i setUp reads back. With the first and third of three questions solved, the list is
// true, false, true.
void MChoiceText::rebuildSave() {
    std::vector<bool> solved;
    for (auto& q : ActivityObjects) {
        MChoiceTextPanel* p = panel(q);
        solved.push_back(p && p->isCorrect);
    }
    mchoice::rebuild(Save, solved);
}

// The score is recounted from zero, since questions solved earlier pass through here again: two
// solved before and one solved now give 3. An unsolved question loses its choice and can be
// answered again.
void MChoiceText::OnCheck(CheckEvent&) {
    activityData->score = 0;
    for (auto& q : ActivityObjects) {
        MChoiceTextPanel* p = panel(q);
        if (!p) continue;
        p->CheckCorrect();
        if (p->isCorrect) {
            p->Solve();
            markCorrect(*q);
            activityData->score += 1;
        } else {
            p->Unsolve();
        }
    }
    rebuildSave();
}

void MChoiceText::OnRestart(RestartEvent&) {
    Shuffle();
    for (auto& q : ActivityObjects)
        if (MChoiceTextPanel* p = panel(q)) {
            p->isCorrect = false;
            p->Unsolve();
        }
    rebuildSave();
}
