/*
 * Runs a tick-or-cross activity from the learner's first choice to the stored record. A press on a
 * marker opens its two options, and a choice there also sets the opposite choice on the other
 * markers of the question. A check walks the markers in a fixed order, freezes or resets them,
 * adds to the score and copies their state into two lists, which are what gets saved on
 * destruction. On start the lists are loaded back onto the markers, and an activity that was
 * already checked is checked again to rebuild its score and frozen markers. A shared static
 * reference tracks the marker whose options are open.
 */
#include "activities/tickcross/TickCross.h"

#include "core/events/EventManager.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

rt::Ref<DropDownScript> DropDownScript::Instance;
rt::Ref<DropDownScript> DropDownScript::currentDropDownEnabled;

// --- markers ---------------------------------------------------------------------------------------

void DropDownScript::onCreated() {
    Instance = rt::Ref<DropDownScript>(this);
}

void DropDownScript::onStart() {
    rt::Ref<DropDownScript> self(this);
    if (rt::Button* b = tick.get())
        b->onClick.add(
            [self] {
                if (self) self->OnTickClick();
            },
            this);
    if (rt::Button* b = cross.get())
        b->onClick.add(
            [self] {
                if (self) self->OnCrossClick();
            },
            this);
}

rt::Button* DropDownScript::button() const {
    return get<rt::Button>();
}

void DropDownScript::sound() const {
    if (UIClick) EventManager::Instance().Dispatch(SoundClipEvent(UIClick.value));
}

void DropDownScript::show(const rt::Asset<rt::Sprite>& sprite) {
    if (auto* img = get<rt::Image>()) img->setSprite(sprite.value);
}

// The tick option answers for both, as the two are shown and hidden together.
bool DropDownScript::isOpen() const {
    rt::Button* t = tick.get();
    return t && t->node().activeSelf();
}

void DropDownScript::close() {
    for (int i = 0; i < node().childCount(); ++i)
        node().child(i)->setActive(false);
}

// The shared reference decides the outcome. With A open, a press on B closes A, shows B's options
// and makes B current; a second press on B closes it and empties the reference. Code that closes a
// marker must therefore clear the reference too, or the next press on that marker would close it
// instead of opening it.
void DropDownScript::onPointerDown(rt::PointerEventData&) {
    rt::Button* b = button();
    if (b && !b->interactable) return; // frozen by a check
    sound();
    const bool wasOpen = isOpen();
    if (rt::Button* t = tick.get()) t->node().setActive(!wasOpen);
    if (rt::Button* c = cross.get()) c->node().setActive(!wasOpen);
    DropDownScript* open = currentDropDownEnabled.get();
    if (open && open != this) open->close();
    if (open != this) {
        if (rt::Button* t = tick.get()) t->node().setActive(true);
        if (rt::Button* c = cross.get()) c->node().setActive(true);
        currentDropDownEnabled = rt::Ref<DropDownScript>(this);
    } else {
        close();
        currentDropDownEnabled = {};
    }
}

// The result tells the caller whether there was anything to close.
bool DropDownScript::onCancel() {
    if (!isOpen()) return false;
    close();
    if (currentDropDownEnabled.get() == this) currentDropDownEnabled = {};
    return true;
}

std::vector<DropDownScript*> DropDownScript::others() const {
    std::vector<DropDownScript*> out;
    rt::Node* sentence = node().parent();
    rt::Node* question = sentence ? sentence->parent() : nullptr;
    Question* q = question ? question->get<Question>() : nullptr;
    if (!q) {
        rt::logError(node().path(), ": the marker's grandparent is no question; its choice is not linked");
        return out;
    }
    // A sentence without a usable marker is skipped, and so is this marker itself.
    for (auto& s : q->sentencesList) {
        auto* ts = s ? s->get<tickcross::Sentence>() : nullptr;
        auto* m = ts && ts->dropDown ? ts->dropDown->get<DropDownScript>() : nullptr;
        if (m && m != this) out.push_back(m);
    }
    return out;
}

// Linked markers count as played too, so a single choice answers the whole question. With three
// sentences, ticking the first crosses the second and third, while crossing the first ticks both
// of them. Each marker draws from its own sprites. If the question can't be found, only this
// marker changes.
void DropDownScript::choose(bool ticked) {
    sound();
    hasPlayed = true;
    isSelected = ticked;
    show(ticked ? tickImage : crossImage);
    for (DropDownScript* m : others()) {
        m->hasPlayed = true;
        m->isSelected = !ticked;
        m->show(ticked ? m->crossImage : m->tickImage);
    }
    close();
    currentDropDownEnabled = {};
}

void DropDownScript::OnTickClick() {
    choose(true);
}

void DropDownScript::OnCrossClick() {
    choose(false);
}

// --- the activity ----------------------------------------------------------------------------------

std::vector<DropDownScript*> MainScript::markers() const {
    // The order, by question and then by sentence, is the index used in the saved lists: with
    // questions of three and two sentences, the second question's markers are entries 3 and 4.
    // Reordering the content shifts saved choices onto other sentences.
    std::vector<DropDownScript*> out;
    for (auto& qn : questionsList) {
        Question* q = qn ? qn->get<Question>() : nullptr;
        if (!q) continue;
        for (auto& s : q->sentencesList) {
            auto* ts = s ? s->get<tickcross::Sentence>() : nullptr;
            if (auto* m = ts && ts->dropDown ? ts->dropDown->get<DropDownScript>() : nullptr)
                out.push_back(m);
        }
    }
    return out;
}

void MainScript::onStart() {
    countAttempt = false;
    SD = m_record.open(runtime(), name(), Save);
    if (SD && SD->activityData) activityData = SD->activityData;
    if (!activityData) {
        rt::logError(name(), ": no activity data from the scene; the score is kept for this visit only");
        activityData = std::make_shared<ActivityData>();
    }
    if (!Save.givenAnswers.empty()) givenAnswersList = Save.givenAnswers;
    if (!Save.hasPlayed.empty()) hasPlayedList = Save.hasPlayed;
    // Zero is needed before the repeated check below, because OnCheckClick adds to the score it
    // finds.
    activityData->score = 0;
    rt::Ref<MainScript> self(this);
    if (rt::Button* b = checkBtn.get())
        b->onClick.add(
            [self] {
                if (self) self->OnCheckClick();
            },
            this);
    if (rt::Button* b = restartBtn.get())
        b->onClick.add(
            [self] {
                if (self) self->OnRestartClick();
            },
            this);
    showScore();
    // markers() reads this list, so it has to be filled before the closing, the restore and the
    // check that follow.
    questionsList.clear();
    for (int i = 0; i < node().childCount(); ++i)
        if (node().child(i)->get<Question>()) questionsList.emplace_back(node().child(i));
    for (DropDownScript* m : markers())
        m->close();
    restore();
    if (activityData->isChecked) OnCheckClick(); // silent: countAttempt is clear
}

// For example, five stored answers and six markers restore entries 0 to 4 and log a warning; the
// sixth marker stays unplayed and both lists grow to six with false. The sprites come from the
// marker created last, whichever marker is being drawn.
void MainScript::restore() {
    if (givenAnswersList.empty()) return;
    const std::vector<DropDownScript*> all = markers();
    DropDownScript* looks = DropDownScript::Instance.get();
    // The content may have changed since the save: entries count by index where both exist; sentences
    // beyond the stored lists start unanswered and stored entries beyond the sentences are ignored.
    const size_t stored = std::min(givenAnswersList.size(), hasPlayedList.size());
    if (givenAnswersList.size() != all.size() || hasPlayedList.size() != all.size())
        rt::logWarning(name(), ": the save holds ", givenAnswersList.size(), " answers for ", all.size(),
                       " sentences; those beyond ", std::min(stored, all.size()), " are not restored");
    for (size_t k = 0; k < all.size() && k < stored; ++k) {
        DropDownScript* m = all[k];
        m->isSelected = givenAnswersList[k];
        m->hasPlayed = hasPlayedList[k];
        if (m->hasPlayed && looks) m->show(m->isSelected ? looks->tickImage : looks->crossImage);
    }
    givenAnswersList.resize(all.size(), false);
    hasPlayedList.resize(all.size(), false);
}

void MainScript::showScore() {
    if (rt::Text* t = scoreText.get())
        t->setText(std::to_string(activityData ? activityData->score : 0) + " / " +
                   std::to_string(activityData ? activityData->totalScore : 0));
}

// A marker is judged only if it has been played and its button is still interactable. Frozen
// markers are passed over, so the score can grow from check to check without counting a sentence
// twice.
void MainScript::OnCheckClick() {
    givenAnswersList.clear();
    hasPlayedList.clear();
    if (countAttempt && checkSound) EventManager::Instance().Dispatch(SoundClipEvent(checkSound.value));
    activityData->isChecked = true;
    nextActivityEvent.isEnabled = true;
    EventManager::Instance().Dispatch(nextActivityEvent);
    if (countAttempt) activityData->attempts += 1;
    for (DropDownScript* m : markers()) {
        rt::Button* b = m->button();
        const bool open = b && b->interactable;
        // Suppose the first of three sentences is true and the second was ticked. The first
        // (crossed) and second (ticked) are wrong and go back to unplayed, while the third
        // (crossed) is right and freezes without a point. Without the hasPlayed test, an untouched
        // false sentence would freeze as right, since isSelected starts as false.
        if (m->isSelected == m->isCorrect && open && m->hasPlayed) {
            b->setInteractable(false);
            if (m->isCorrect) activityData->score += 1;
        } else if (m->isSelected != m->isCorrect && open && m->hasPlayed) {
            m->hasPlayed = false;
            m->isSelected = false;
            m->show(initialDropDownSprite);
        }
        // The state is copied after the reset, so a wrong choice is saved as unplayed.
        givenAnswersList.push_back(m->isSelected);
        hasPlayedList.push_back(m->hasPlayed);
    }
    for (DropDownScript* m : markers())
        m->close();
    DropDownScript::currentDropDownEnabled = {};
    showScore();
    // With full marks there is nothing left to check; the button stays off until a restart.
    if (activityData->score == activityData->totalScore) {
        activityData->isCompleted = true;
        if (rt::Button* b = checkBtn.get()) b->setInteractable(false);
    }
}

// Emptying the lists means that leaving now saves no answers, and restore then returns at once on
// the next visit. The number of attempts is kept.
void MainScript::OnRestartClick() {
    if (restartSound) EventManager::Instance().Dispatch(SoundClipEvent(restartSound.value));
    nextActivityEvent.isEnabled = false;
    EventManager::Instance().Dispatch(nextActivityEvent);
    if (rt::Button* b = checkBtn.get()) b->setInteractable(true);
    activityData->isChecked = false;
    activityData->isCompleted = false;
    activityData->score = 0;
    showScore();
    givenAnswersList.clear();
    hasPlayedList.clear();
    for (DropDownScript* m : markers()) {
        m->show(initialDropDownSprite);
        m->isSelected = false;
        m->hasPlayed = false;
        if (rt::Button* b = m->button()) b->setInteractable(true);
        m->close();
    }
    DropDownScript::currentDropDownEnabled = {};
}

// The lists are saved rather than the markers' present state, so choices made since the last check
// are not stored.
void MainScript::onDestroyed() {
    Save.givenAnswers = givenAnswersList;
    Save.hasPlayed = hasPlayedList;
    m_record.store(Save);
}

void registerTickCrossComponents() {
    rt::registerComponent<MainScript>("MainScript");
    rt::registerComponent<Question>("Question");
    rt::registerComponent<tickcross::Sentence>("TickSentence");
    rt::registerComponent<DropDownScript>("DropDownScript");
}
