/*
 * Runs button clicks and toggle changes, and lets a group switch its other toggles off when one
 * comes on. Toggle clicks and both setters meet in set(), which updates the state, then the group,
 * the graphic and last the listeners. Groups hold raw pointers to toggles, which join while active
 * and leave on deactivation.
 */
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
    // Listeners hear only real changes, and one that sets the same value again does not loop.
    if (on == isOn) return;
    ToggleGroup* g = group.get();
    // The last toggle on in a group that must keep one stays on.
    if (!on && g && isActiveAndEnabled() && !g->allowSwitchOff) {
        bool othersOn = std::any_of(g->m_toggles.begin(), g->m_toggles.end(),
                                    [&](Toggle* t) { return t != this && t->isOn; });
        if (!othersOn) return;
    }
    isOn = on;
    if (g && isActiveAndEnabled()) g->join(*this);
    // The others go off before this toggle's own listeners run. isOn is already true here, so
    // their listeners find this toggle on.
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
        g->join(*this);
        if (isOn) g->notifyOn(*this);
    }
    showGraphic();
}

void Toggle::onUpdate() {
    Selectable::onUpdate();
    // The group may have been set from code after activation.
    if (ToggleGroup* g = group.get()) g->join(*this);
}

void Toggle::onDeactivated() {
    // Searches every group, since `group` may have changed after this toggle joined one.
    for (ToggleGroup* g : ToggleGroup::all())
        std::erase(g->m_toggles, this);
    Selectable::onDeactivated();
}

// --- ToggleGroup ---

namespace {
std::vector<ToggleGroup*> g_groups;
}

const std::vector<ToggleGroup*>& ToggleGroup::all() {
    return g_groups;
}
ToggleGroup::ToggleGroup() {
    g_groups.push_back(this);
}
ToggleGroup::~ToggleGroup() {
    std::erase(g_groups, this);
}

void ToggleGroup::join(Toggle& toggle) {
    if (std::find(m_toggles.begin(), m_toggles.end(), &toggle) == m_toggles.end())
        m_toggles.push_back(&toggle);
}

void ToggleGroup::notifyOn(Toggle& toggle) {
    // Loops over a copy because a listener may activate or deactivate toggles, which changes
    // m_toggles.
    for (Toggle* t : std::vector<Toggle*>(m_toggles))
        if (t != &toggle && t->isOn) {
            // Written directly rather than through set(), so the group logic does not run again
            // for this toggle.
            t->isOn = false;
            t->showGraphic();
            t->onValueChanged.invoke(false);
        }
}

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(m_toggles.begin(), m_toggles.end(), [](Toggle* t) { return t->isOn; });
}

// Bypasses set(), so allowSwitchOff is not consulted and the group can end with none on.
void ToggleGroup::setAllTogglesOff() {
    for (Toggle* t : std::vector<Toggle*>(m_toggles))
        if (t->isOn) {
            t->isOn = false;
            t->showGraphic();
            t->onValueChanged.invoke(false);
        }
}

} // namespace rt
