#include "core/frame/MainManager.h"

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
    runtime().tweens().stopAll();
}

void MainManager::OnSwitch(SwitchEvent& e) {
    Switch.currentItem = e.currentItem;
}

void MainManager::SetCheck(CheckEvent& e) {
    if (!activityData) return rt::logError(name(), ": no activity data; the check is ignored");
    activityData->isChecked = true;
    activityData->attempts += 1;
    OnCheck(e);
    nextActivityEvent.isEnabled = true;
    EventManager::Instance().Dispatch(nextActivityEvent);
    CheckCompleted();
    updateScore();
}

void MainManager::SetRestart(RestartEvent& e) {
    if (!activityData) return rt::logError(name(), ": no activity data; the restart is ignored");
    activityData->isChecked = false;
    OnRestart(e);
    nextActivityEvent.isEnabled = false;
    EventManager::Instance().Dispatch(nextActivityEvent);
    activityData->score = 0;
    CheckCompleted();
    updateScore();
}

void MainManager::CheckCompleted() {
    if (!activityData) return;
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
