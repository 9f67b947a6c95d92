#include "runtime/ui/Button.h"

#include "runtime/ui/Toggle.h"

#include <algorithm>

#include "runtime/scene/Runtime.h"

namespace rt {

// --- Button ---

void Button::click() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke();
}

void Button::onPointerClick(PointerEventData& e) {
    if (e.button != 0) return;
    click();
}

// --- Toggle ---

void Toggle::setIsOn(bool on) {
    set(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn) return;
    ToggleGroup* g = group.get();
    // The last toggle on in a group that must keep one stays on.
    if (!on && g && isActiveAndEnabled() && !g->allowSwitchOff) {
        bool othersOn = std::any_of(g->m_toggles.begin(), g->m_toggles.end(),
                                    [&](Toggle* t) { return t != this && t->isOn; });
        if (!othersOn) return;
    }
    isOn = on;
    if (on && g && isActiveAndEnabled()) g->notifyOn(*this);
    showGraphic();
    if (Runtime::exists()) Runtime::current().markDirty();
    if (notify) onValueChanged.invoke(isOn);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn);
}

void Toggle::onPointerClick(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn);
}

void Toggle::onActivated() {
    Selectable::onActivated();
    if (ToggleGroup* g = group.get()) {
        g->m_toggles.push_back(this);
        if (isOn) g->notifyOn(*this);
    }
    showGraphic();
}

void Toggle::onDeactivated() {
    if (ToggleGroup* g = group.get()) std::erase(g->m_toggles, this);
    Selectable::onDeactivated();
}

// --- ToggleGroup ---

void ToggleGroup::notifyOn(Toggle& toggle) {
    for (Toggle* t : std::vector<Toggle*>(m_toggles))
        if (t != &toggle && t->isOn) {
            t->isOn = false;
            t->showGraphic();
            t->onValueChanged.invoke(false);
        }
}

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(m_toggles.begin(), m_toggles.end(), [](Toggle* t) { return t->isOn; });
}

void ToggleGroup::setAllTogglesOff() {
    for (Toggle* t : std::vector<Toggle*>(m_toggles))
        if (t->isOn) {
            t->isOn = false;
            t->showGraphic();
            t->onValueChanged.invoke(false);
        }
}

} // namespace rt
