/*
 * Turns clicks on the check and restart buttons into bus events and shows the score that comes
 * back. Clicks and subscriptions are attached on activation and detached on deactivation. Each
 * click dispatches its request first, then the knob event unless a handler postponed it, then the
 * sound.
 */
#include "core/frame/ControlPanel.h"

#include "core/events/EventManager.h"

namespace {
void play(const rt::Asset<rt::AudioClip>& clip) {
    EventManager::Instance().Dispatch(SoundClipEvent(clip.value));
}
} // namespace

void ControlPanel::onActivated() {
    if (rt::Button* b = checkButton.get()) b->onClick.add([this] { OnClickCheck(); }, this);
    if (rt::Button* b = restartButton.get()) b->onClick.add([this] { OnClickRestart(); }, this);
    auto& bus = EventManager::Instance();
    // Subscribed before the request below: dispatch is synchronous, so an answer sent during it
    // reaches only handlers already registered.
    bus.AddListener<UpdateScoreEvent, ControlPanel>(this, &ControlPanel::OnUpdateScore);
    bus.AddListener<ActivityCompletedEvent, ControlPanel>(this, &ControlPanel::OnActComplete);
    // The engine may have published before this strip existed.
    bus.Dispatch(ScoreRequestEvent{});
}

void ControlPanel::onDeactivated() {
    if (rt::Button* b = checkButton.get()) b->onClick.removeOwner(this);
    if (rt::Button* b = restartButton.get()) b->onClick.removeOwner(this);
    auto& bus = EventManager::Instance();
    bus.RemoveListener<UpdateScoreEvent, ControlPanel>(this, &ControlPanel::OnUpdateScore);
    bus.RemoveListener<ActivityCompletedEvent, ControlPanel>(this, &ControlPanel::OnActComplete);
}

void ControlPanel::OnClickCheck() {
    rt::Button* check = checkButton.get();
    if (check) check->node().setActive(true);
    checkEvent.targetButton = check ? &check->node() : nullptr;
    auto& bus = EventManager::Instance();
    // The record is reused for every click, so a flag set last time must be cleared. Handlers have
    // run when Dispatch returns, so the flag can be read at once.
    checkEvent.postponed = false;
    bus.Dispatch(checkEvent);
    if (!checkEvent.postponed) bus.Dispatch(colorKnobEvent);
    play(checkSound);
}

void ControlPanel::OnClickRestart() {
    // Undoes the disabling done by OnActComplete, so the restarted activity can be checked again.
    if (rt::Button* check = checkButton.get()) {
        check->node().setActive(true);
        check->setInteractable(true);
    }
    rt::Button* restart = restartButton.get();
    restartEvent.targetButton = restart ? &restart->node() : nullptr;
    auto& bus = EventManager::Instance();
    restartEvent.postponed = false;
    bus.Dispatch(restartEvent);
    if (!restartEvent.postponed) bus.Dispatch(resetKnobEvent);
    play(restartSound);
}

void ControlPanel::OnUpdateScore(UpdateScoreEvent& e) {
    if (rt::Text* t = scoreText.get())
        t->setText(std::to_string(e.score) + "/" + std::to_string(e.totalScore));
}

void ControlPanel::OnActComplete(ActivityCompletedEvent&) {
    // The button stays visible but takes no clicks until OnClickRestart enables it.
    if (rt::Button* check = checkButton.get()) check->setInteractable(false);
}
