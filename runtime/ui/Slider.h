#pragma once
// Slider: a value between minValue and maxValue (0..1 by default) set by pressing or dragging along its
// track. The fill rectangle stretches to the value and the handle sits at it. onPress runs after a press
// moved the value to the pointer (a seek bar jumps there).
//
// Scrollbar: a handle of `size` (0..1 of the track) at `value` (0..1), dragged or paged by pressing the
// track; scroll views drive and follow it.

#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiEvent.h"

namespace rt {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public DragHandler, public InitializePotentialDragHandler {
public:
    Ref<Node> fillRect;
    Ref<Node> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    UiEvent<float> onValueChanged;
    UiEvent<> onPress;

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
        v("fillRect", fillRect);
        v("handleRect", handleRect);
        v("direction", direction);
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("wholeNumbers", wholeNumbers);
        v("value", value);
        v("onValueChanged", onValueChanged);
        v("onPress", onPress);
    }
    static void methods(MethodList<Slider>& m) { m("setValue", &Slider::setValue); }

    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void onPointerDown(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;

protected:
    void onActivated() override;

private:
    void set(float v, bool notify);
    void updateVisuals();
    void moveToPointer(Vec2 screen);
};

class Scrollbar : public Selectable,
                  public DragHandler,
                  public BeginDragHandler,
                  public InitializePotentialDragHandler {
public:
    Ref<Node> handleRect;
    SliderDirection direction = SliderDirection::BottomToTop;
    float value = 0;
    float size = 0.2f;
    int numberOfSteps = 0;
    UiEvent<float> onValueChanged;

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
        v("handleRect", handleRect);
        v("direction", direction);
        v("value", value);
        v("size", size);
        v("numberOfSteps", numberOfSteps);
        v("onValueChanged", onValueChanged);
    }

    void setValue(float v);
    void setValueWithoutNotify(float v);
    void setSize(float s);

    void onPointerDown(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;

protected:
    void onActivated() override;

private:
    void set(float v, bool notify);
    void updateVisuals();
    bool axisIsVertical() const;
    bool reversed() const;
    float m_dragOffset = 0; // where on the handle the drag took it, 0..1 of the free track
    bool m_dragging = false;
};

/// The point of a node's rectangle (0..1 on each axis) under a screen point; false if edge-on.
bool normalizedPointIn(const Node& node, Vec2 screen, Vec2& out);

} // namespace rt
