/*
 * Ties a popup's buttons to its closing and to the caller's actions while it is active. Activation
 * notes which buttons it wired and the listener ids, and deactivation removes exactly those, even
 * if the public references changed in between. Escape clicks a button where it can, so it takes
 * the same path as a pointer. Closing is deferred to the end of the frame, which lets a handler
 * still play its sound after destroy().
 */
#include "core/popups/PopupWindow.h"

#include "core/events/EventManager.h"
#include "core/events/Events.h"
#include "core/popups/PopupManager.h"

void PopupWindow::onActivated() {
    if (rt::Button* b = cancel.get()) m_cancelId = b->onClick.add([this] { onCancelPressed(); }, this);
    if (rt::Button* b = yes.get()) m_yesId = b->onClick.add([this] { onYesAction(); }, this);
    if (rt::Button* b = no.get()) m_noId = b->onClick.add([this] { onNoAction(); }, this);
    m_wiredCancel = cancel;
    m_wiredYes = yes;
    m_wiredNo = no;
}

void PopupWindow::onDeactivated() {
    if (rt::Button* b = m_wiredCancel.get()) b->onClick.remove(m_cancelId);
    if (rt::Button* b = m_wiredYes.get()) b->onClick.remove(m_yesId);
    if (rt::Button* b = m_wiredNo.get()) b->onClick.remove(m_noId);
    m_wiredCancel.reset();
    m_wiredYes.reset();
    m_wiredNo.reset();
}

// The delay is read here: raising it from 0 later starts no timer.
void PopupWindow::onStart() {
    if (delay > 0) startRoutine(closeAfterDelay());
}

rt::Routine PopupWindow::closeAfterDelay() {
    co_await rt::seconds(delay);
    destroy();
}

void PopupWindow::clickSound() {
    PopupManager* popups = PopupManager::Instance();
    EventManager::Instance().Dispatch(SoundClipEvent(popups ? popups->clickSound : nullptr));
}

void PopupWindow::onYesAction() {
    if (yesAction) yesAction();
    if (closeOnClick) destroy();
    clickSound();
}

void PopupWindow::onNoAction() {
    if (noAction) noAction();
    if (closeOnClick) destroy();
    clickSound();
}

void PopupWindow::onCancelPressed() {
    destroy();
    clickSound();
}

bool PopupWindow::onCancel() {
    // A hidden or closing button is passed over, so Escape cannot press what the user cannot.
    auto live = [](rt::Button* b) { return b && b->node().activeInHierarchy() && !b->node().isDestroying(); };
    if (live(cancel.get()))
        cancel->click();
    else if (live(no.get()))
        no->click();
    else if (delay > 0)
        destroy();
    return true;
}

void PopupWindow::destroy() {
    node().destroy();
}

rt::Text* PopupWindow::labelOf(rt::Button* button) {
    return button ? button->node().findInChildren<rt::Text>(rt::Inactive::Include) : nullptr;
}
