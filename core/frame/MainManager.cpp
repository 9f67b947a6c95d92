/*
 * Runs the check and restart cycle around the engine's own hooks. A request that arrives while the
 * board rests is carried out at once; otherwise it joins a queue that a single routine drains in
 * order. Each run updates activityData, calls the hook, publishes whether the next activity is
 * enabled, then settles completion and the score. SetCheck and SetRestart test activityData before
 * they queue or run anything, and runCheck and runRestart rely on that test.
 */
#include "core/frame/MainManager.h"

#include <utility>

#include "core/events/EventManager.h"
#include "core/frame/ControlPanel.h"
#include "core/frame/SwitchPanel.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"

void MainManager::setUp() {
    updateScore();
    CheckCompleted();
}

void MainManager::onActivated() {
    auto& bus = EventManager::Instance();
    bus.AddListener<CheckEvent, MainManager>(this, &MainManager::SetCheck);
    bus.AddListener<RestartEvent, MainManager>(this, &MainManager::SetRestart);
    bus.AddListener<SwitchEvent, MainManager>(this, &MainManager::OnSwitch);
    bus.AddListener<ScoreRequestEvent, MainManager>(this, &MainManager::onScoreRequest);
}

void MainManager::onDeactivated() {
    auto& bus = EventManager::Instance();
    bus.RemoveListener<CheckEvent, MainManager>(this, &MainManager::SetCheck);
    bus.RemoveListener<RestartEvent, MainManager>(this, &MainManager::SetRestart);
    bus.RemoveListener<SwitchEvent, MainManager>(this, &MainManager::OnSwitch);
    bus.RemoveListener<ScoreRequestEvent, MainManager>(this, &MainManager::onScoreRequest);
    // Leaving the screen drops what was waiting; the board it waited for goes too.
    m_waitingIsCheck.clear();
    // The handle is emptied before the routine is stopped, so a request put off after the next
    // activation can start a new one.
    if (m_waiter) stopRoutine(std::exchange(m_waiter, {}));
    runtime().tweens().stopAll();
}

void MainManager::OnSwitch(SwitchEvent& e) {
    Switch.currentItem = e.currentItem;
}

void MainManager::SetCheck(CheckEvent& e) {
    if (!activityData) return rt::logError(name(), ": no activity data; the check is ignored");
    // A non-empty queue also puts the request off, even if the board has just come to rest;
    // otherwise it would overtake the ones already waiting.
    if (isMoving() || !m_waitingIsCheck.empty()) {
        e.postponed = true;
        // The queue stores only the order, while one slot per kind stores the latest event. Check,
        // check, restart becomes [true, false].
        m_waitingCheck = e;
        // Pressing again while waiting asks for the same check once.
        if (m_waitingIsCheck.empty() || !m_waitingIsCheck.back()) m_waitingIsCheck.push_back(true);
        if (!m_waiter) m_waiter = startRoutine(carryOutWhenResting());
        return;
    }
    runCheck(e);
}

void MainManager::runCheck(CheckEvent& e) {
    activityData->isChecked = true;
    activityData->attempts += 1;
    // The attempt is already counted when the engine judges. CheckCompleted must come after this
    // call, because it compares the score that judging leaves behind.
    OnCheck(e);
    nextActivityEvent.isEnabled = true;
    EventManager::Instance().Dispatch(nextActivityEvent);
    CheckCompleted();
    updateScore();
}

void MainManager::SetRestart(RestartEvent& e) {
    if (!activityData) return rt::logError(name(), ": no activity data; the restart is ignored");
    if (isMoving() || !m_waitingIsCheck.empty()) {
        e.postponed = true;
        m_waitingRestart = e;
        if (m_waitingIsCheck.empty() || m_waitingIsCheck.back()) m_waitingIsCheck.push_back(false);
        if (!m_waiter) m_waiter = startRoutine(carryOutWhenResting());
        return;
    }
    runRestart(e);
}

rt::Routine MainManager::carryOutWhenResting() {
    while (!m_waitingIsCheck.empty()) {
        co_await rt::until([this] { return !isMoving(); });
        // The queue may have been emptied during the wait, and front() on an empty vector is
        // undefined.
        if (m_waitingIsCheck.empty()) break;
        bool check = m_waitingIsCheck.front();
        // Taken out before it runs, so a request of the same kind made meanwhile is not mistaken
        // for a duplicate of this one.
        m_waitingIsCheck.erase(m_waitingIsCheck.begin());
        auto& bus = EventManager::Instance();
        // The strip left the knobs alone when the request was put off: they follow it now.
        if (check) {
            runCheck(m_waitingCheck);
            bus.Dispatch(ColorKnobEvent{});
        } else {
            runRestart(m_waitingRestart);
            bus.Dispatch(ResetKnobEvent{});
        }
    }
    // SetCheck and SetRestart start a routine only while this handle is empty.
    m_waiter = {};
}

void MainManager::runRestart(RestartEvent& e) {
    activityData->isChecked = false;
    OnRestart(e);
    nextActivityEvent.isEnabled = false;
    EventManager::Instance().Dispatch(nextActivityEvent);
    // Zeroed before the two calls below, so both work from the new value: 5 of 5 becomes 0 of 5,
    // the completed flag is cleared and 0 is published.
    activityData->score = 0;
    CheckCompleted();
    updateScore();
}

void MainManager::CheckCompleted() {
    if (!activityData) return;
    // Decided afresh on each call: with a total of 5, a score of 5 sets the flag and sends the
    // event, and 4 clears the flag silently.
    if (activityData->score == activityData->totalScore) {
        activityData->isCompleted = true;
        EventManager::Instance().Dispatch(activityCompletedEvent);
    } else {
        activityData->isCompleted = false;
    }
}

void MainManager::updateScore() {
    if (!activityData || activityData->totalScore == 0) return rt::logError("totalScore NOT initialized !!");
    updateScoreEvent.score = activityData->score;
    updateScoreEvent.totalScore = activityData->totalScore;
    EventManager::Instance().Dispatch(updateScoreEvent);
}

void MainManager::onScoreRequest(ScoreRequestEvent&) {
    // Quietly: an engine without its record yet has nothing to show, and that is not an error here.
    if (!activityData || activityData->totalScore == 0) return;
    updateScore();
    // A strip that missed the completion (a finished activity opened again) must not offer Check.
    if (activityData->isCompleted) EventManager::Instance().Dispatch(activityCompletedEvent);
}

rt::Button* MainManager::checkButton() const {
    auto* panel = runtime().findComponent<ControlPanel>();
    return panel ? panel->checkButton.get() : nullptr;
}

SwitchPanel* MainManager::switchPanel() const {
    return runtime().findComponent<SwitchPanel>();
}
