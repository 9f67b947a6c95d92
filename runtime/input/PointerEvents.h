#pragma once
// What a component implements to receive pointer and selection events. A component inherits the
// interfaces of the events it wants (class Tile : public Component, public PointerDownHandler ...).
//
// Delivery: an event goes to the topmost object under the pointer, or to its nearest ancestor that has
// an active, enabled component implementing that event's interface; every such component on that node
// receives it. Enter and exit go to each node entered or left along the chain of ancestors.

#include "runtime/base/Math.h"

namespace rt {

class Node;

struct PointerEventData {
    Vec2 position;      // screen pixels, y up
    Vec2 delta;         // movement since the previous pointer event
    Vec2 pressPosition; // where the press began
    Vec2 scrollDelta;
    int button = 0;
    int clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    Node* hit = nullptr;             // topmost object under the pointer now
    Node* pointerEnter = nullptr;    // the hovered object
    Node* pointerPress = nullptr;    // object that received the press
    Node* rawPointerPress = nullptr; // object hit at the press, handler or not
    Node* pointerDrag = nullptr;     // object being dragged
    bool used = false;
    void use() { used = true; }
};

/// Selection events carry only the object selected.
struct SelectionEventData {
    Node* selected = nullptr;
};

class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& e) = 0;
};
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
/// At the press, before any drag: the object that would be dragged.
class InitializePotentialDragHandler {
public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
/// An object is draggable when it (or an ancestor) implements this.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};
/// Released over this object while dragging something; comes before the dragged object's end drag.
class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual void onDrop(PointerEventData& e) = 0;
};
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(PointerEventData& e) = 0;
};
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void onSelect(SelectionEventData& e) = 0;
};
class DeselectHandler {
public:
    virtual ~DeselectHandler() = default;
    virtual void onDeselect(SelectionEventData& e) = 0;
};
/// Every frame, to the selected object (text fields read the keyboard here).
class UpdateSelectedHandler {
public:
    virtual ~UpdateSelectedHandler() = default;
    virtual void onUpdateSelected(SelectionEventData& e) = 0;
};

} // namespace rt
