/*
 * Turns selection, pointer and canvas-group conditions into one visual state and writes it to a
 * graphic as a tint or a sprite. The event handlers update the pointer flags or the selection and
 * then call applyState(), which derives the state afresh through currentState(). The selection
 * itself is held by the EventSystem, not here. onUpdate() compares the derived state with the last
 * one shown, so changes that arrive without an event still reach the screen.
 */
#include "runtime/ui/Selectable.h"

#include "runtime/input/EventSystem.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"

namespace rt {

bool Selectable::isInteractable() const {
    return interactable && groupsAllowInteraction(node());
}

void Selectable::setInteractable(bool on) {
    if (interactable == on) return;
    interactable = on;
    // The flag is already cleared when the selection is given up, so a state computed during the
    // deselect reads Disabled.
    if (!on && isSelected()) {
        if (EventSystem* es = EventSystem::current()) es->setSelected(nullptr);
    }
    applyState();
}

void Selectable::select() {
    if (EventSystem* es = EventSystem::current()) es->setSelected(&node());
}

bool Selectable::isSelected() const {
    EventSystem* es = EventSystem::current();
    return es && es->selected() == &node();
}

// The order of the tests is the priority: a selected control shows Pressed while held down, and
// Selected rather than Highlighted while the pointer is over it.
Selectable::State Selectable::currentState() const {
    if (!isInteractable()) return State::Disabled;
    if (m_pointerDown) return State::Pressed;
    if (isSelected()) return State::Selected;
    if (m_pointerInside) return State::Highlighted;
    return State::Normal;
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return node().get<Graphic>();
}

void Selectable::applyState() {
    Graphic* g = graphic();
    State s = currentState();
    // Recorded before the check for a graphic, so a control without one does not run applyState()
    // again on every update.
    m_shown = s;
    m_applied = true;
    if (!g) return;
    if (transition == Transition::ColorTint) {
        const ColorBlock& c = colors;
        Color t = s == State::Disabled      ? c.disabledColor
                  : s == State::Pressed     ? c.pressedColor
                  : s == State::Selected    ? c.selectedColor
                  : s == State::Highlighted ? c.highlightedColor
                                            : c.normalColor;
        // The multiplier scales alpha as well as the colour: an alpha of 0.5 with a multiplier of
        // 1.5 becomes 0.75.
        t = {t.r * c.colorMultiplier, t.g * c.colorMultiplier, t.b * c.colorMultiplier,
             t.a * c.colorMultiplier};
        if (!(g->tint == t)) {
            g->tint = t;
            if (Runtime::exists()) Runtime::current().markDirty();
        }
    } else if (transition == Transition::SpriteSwap) {
        auto* image = dynamic_cast<Image*>(g);
        if (!image) return;
        // Captured once, before the first swap overwrites it; a later capture could take a state's
        // sprite for the normal one.
        if (!m_haveNormalSprite) {
            m_normalSprite = image->sprite;
            m_haveNormalSprite = true;
        }
        const Asset<Sprite>* want = s == State::Disabled      ? &spriteState.disabledSprite
                                    : s == State::Pressed     ? &spriteState.pressedSprite
                                    : s == State::Selected    ? &spriteState.selectedSprite
                                    : s == State::Highlighted ? &spriteState.highlightedSprite
                                                              : &m_normalSprite;
        // A state with no sprite of its own shows the normal one.
        if (!*want) want = &m_normalSprite;
        if (!(image->sprite == *want)) {
            image->sprite = *want;
            if (Runtime::exists()) Runtime::current().markDirty();
        }
    }
}

void Selectable::onActivated() {
    applyState();
}

void Selectable::onDeactivated() {
    // While off, the control gets no events, so a release or exit would be missed and it would
    // come back looking pressed or hovered.
    m_pointerDown = m_pointerInside = false;
    if (Graphic* g = graphic(); g && transition == Transition::ColorTint) g->tint = Color::white();
    if (transition == Transition::SpriteSwap && m_haveNormalSprite)
        if (auto* image = dynamic_cast<Image*>(graphic())) image->sprite = m_normalSprite;
    m_applied = false;
}

void Selectable::onUpdate() {
    // Canvas groups and selection can change from anywhere; the look follows within the frame.
    if (!m_applied || currentState() != m_shown) applyState();
}

void Selectable::onPointerDown(PointerEventData& e) {
    if (e.button != 0) return;
    if (isInteractable()) select();
    // Set even when not interactable, so a control enabled while the button is held shows Pressed
    // at once.
    m_pointerDown = true;
    applyState();
}

void Selectable::onPointerUp(PointerEventData& e) {
    if (e.button != 0) return;
    m_pointerDown = false;
    applyState();
}

void Selectable::onPointerEnter(PointerEventData&) {
    m_pointerInside = true;
    applyState();
}

void Selectable::onPointerExit(PointerEventData&) {
    m_pointerInside = false;
    applyState();
}

void Selectable::onSelect(SelectionEventData&) {
    applyState();
}
void Selectable::onDeselect(SelectionEventData&) {
    applyState();
}

} // namespace rt
