#pragma once
// Selectable: the base of the controls (Button, Toggle, Slider, Scrollbar, Dropdown, InputField). It
// follows the pointer (hover, press), can be selected, and shows its state on a target graphic by colour
// tint or by sprite swap.
//
// `interactable` is separate from being enabled: a disabled component receives no events at all, while
// a non-interactable one still receives them, shows its disabled look and does not act.

#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Sprite.h"

namespace rt {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor = Color::bytes(245, 245, 245);
    Color pressedColor = Color::bytes(200, 200, 200);
    Color selectedColor = Color::bytes(245, 245, 245);
    Color disabledColor = Color::bytes(200, 200, 200, 128);
    float colorMultiplier = 1;

    template <class V>
    void fields(V& v) {
        v("normalColor", normalColor);
        v("highlightedColor", highlightedColor);
        v("pressedColor", pressedColor);
        v("selectedColor", selectedColor);
        v("disabledColor", disabledColor);
        v("colorMultiplier", colorMultiplier);
    }
};

struct SpriteState {
    Asset<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;

    template <class V>
    void fields(V& v) {
        v("highlightedSprite", highlightedSprite);
        v("pressedSprite", pressedSprite);
        v("selectedSprite", selectedSprite);
        v("disabledSprite", disabledSprite);
    }
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic; // none: the node's own graphic
    ColorBlock colors;
    SpriteState spriteState;

    template <class V>
    void fields(V& v) {
        v("interactable", interactable);
        v("transition", transition);
        v("targetGraphic", targetGraphic);
        v("colors", colors);
        v("spriteState", spriteState);
    }

    /// Interactable itself and allowed by the canvas groups above it.
    bool isInteractable() const;
    void setInteractable(bool on);
    /// Makes this the selected object.
    void select();
    bool isSelected() const;
    State currentState() const;
    Graphic* graphic() const;

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;
    void onSelect(SelectionEventData& e) override;
    void onDeselect(SelectionEventData& e) override;

protected:
    void onActivated() override;
    void onDeactivated() override;
    void onUpdate() override;
    /// Shows the current state on the target graphic (at once; the state is checked every frame).
    void applyState();
    bool m_pointerInside = false;
    bool m_pointerDown = false;

private:
    Asset<Sprite> m_normalSprite;
    bool m_haveNormalSprite = false;
    State m_shown = State::Normal;
    bool m_applied = false;
};

} // namespace rt
