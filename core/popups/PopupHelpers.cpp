/*
 * Drives a popup's waiting spinner and closes panels on a click or a cancel. PopupClose listens to
 * its button only while active, whereas OnPopUpClick stays attached from its start until it is
 * destroyed.
 */
#include "core/popups/InfoPopup.h"
#include "core/popups/PopupClose.h"
#include "core/popups/PopupWindow.h"
#include <cmath>

#include "runtime/scene/Runtime.h"
#include "runtime/ui/Button.h"

// --- InfoPopup ---

void InfoPopup::onUpdate() {
    rt::Node* l = loader.get();
    if (!l) return;
    auto* window = node().findInParents<PopupWindow>();
    rt::Text* info = window ? window->info.get() : nullptr;
    // A missing window or info text counts as waiting, so the loader then shows.
    bool waiting = !info || info->text.empty();
    if (l->activeSelf() != waiting) l->setActive(waiting);
    if (!waiting) return;
    if (rt::Node* spinner = l->child(0)) {
        rt::Vec3 e = spinner->localEuler();
        // fmod keeps the angle within one turn: at -270 degrees per second, half a second from 0
        // gives -135.
        e.z = std::fmod(e.z + rotationSpeed * runtime().clock().deltaTime(), 360.0f);
        spinner->setLocalEuler(e);
    }
}

// --- PopupClose ---

void PopupClose::OnClick() {
    if (rt::Node* p = popup.get()) p->destroy();
}

bool PopupClose::onCancel() {
    rt::Node* p = popup.get();
    // False reports that there was nothing to close, including a popup already on its way out.
    if (!p || p->isDestroying()) return false;
    if (auto* b = get<rt::Button>())
        b->click();
    else
        OnClick();
    return true;
}

void PopupClose::onActivated() {
    if (auto* b = get<rt::Button>()) m_listener = b->onClick.add([this] { OnClick(); }, this);
}

void PopupClose::onDeactivated() {
    if (auto* b = get<rt::Button>()) b->onClick.remove(m_listener);
}

// --- OnPopUpClick ---

void OnPopUpClick::OnClick() {
    if (rt::Node* p = popUpPanel.get()) p->setActive(false);
    // Word audio still playing stops here: PlayOneWord::PlayOneWordVars->ResetPreviousPlayingAudio().
}

bool OnPopUpClick::onCancel() {
    rt::Node* p = popUpPanel.get();
    if (!p || !p->activeInHierarchy()) return false;
    // Before onStart has attached the listener, a click would not reach OnClick, so it is called
    // directly.
    if (auto* b = get<rt::Button>(); b && m_attached)
        b->click();
    else
        OnClick();
    return true;
}

void OnPopUpClick::onStart() {
    if (auto* b = get<rt::Button>()) {
        m_listener = b->onClick.add([this] { OnClick(); }, this);
        m_attached = true;
    }
}

void OnPopUpClick::onDestroyed() {
    if (auto* b = get<rt::Button>(); b && m_attached) b->onClick.remove(m_listener);
}
