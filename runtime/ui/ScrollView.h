#pragma once
// ScrollView: a viewport (clipped by a RectMask) showing part of a larger content node, moved by
// dragging, the wheel or scroll bars. Movement is clamped: the content never leaves a gap at an edge.
// Normalized positions run 0..1: vertical 1 is the top, horizontal 0 the left edge.

#include "runtime/input/PointerEvents.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/UiEvent.h"
#include "runtime/ui/UiSystem.h"

namespace rt {

class ScrollView : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler,
                   public AfterLayout {
public:
    Ref<Node> content;
    Ref<Node> viewport; // none: this node
    bool horizontal = true, vertical = true;
    /// Canvas units per wheel step.
    float scrollSensitivity = 40;
    Ref<Scrollbar> horizontalScrollbar, verticalScrollbar;
    UiEvent<Vec2> onValueChanged;

    template <class V>
    void fields(V& v) {
        v("content", content);
        v("viewport", viewport);
        v("horizontal", horizontal);
        v("vertical", vertical);
        v("scrollSensitivity", scrollSensitivity);
        v("horizontalScrollbar", horizontalScrollbar);
        v("verticalScrollbar", verticalScrollbar);
        v("onValueChanged", onValueChanged);
    }

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float x);
    void setVerticalNormalizedPosition(float y);

    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;
    void afterLayout() override;

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    Node& view() const;
    Bounds viewBounds() const;
    Bounds contentBounds() const; // in the viewport's space, grown to the view where it is smaller
    void setAxis(int axis, float normalized);
    void moveContent(Vec2 delta);
    void clamp();
    void syncScrollbars();
    void changed();

    bool m_dragging = false;
    Vec2 m_pointerStart, m_contentStart;
    Vec2 m_lastReported{-1, -1};
    void connectScrollbars();
    ListenerId m_hListener = 0, m_vListener = 0;
    Ref<Scrollbar> m_hookedH, m_hookedV;
    bool m_syncing = false;
};

} // namespace rt
