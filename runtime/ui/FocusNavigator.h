#pragma once
// FocusNavigator: plays every screen without a pointer. Owned by the UI system, it reads the keys of
// each frame after the pointer events.
//
// What takes focus: active, interactable controls (Button, Toggle, Dropdown, Slider, InputField) and
// nodes with a component that takes clicks, presses or drags (tiles, cells, drag items), when they are
// visible, on screen, and a tap at their centre would reach them. When a popup is open (something that
// blocks the pointer over the whole screen), only what lies above it can take focus. A Focusable
// component opts a node out (`skip`) or in, `order` sorts before the reading order, and `group` on a
// container reads its contents as one block. A node that covers the whole screen is a backdrop and is
// not focused unless a Focusable opts it in.
//
// Reading order: by the centre of the node's screen rectangle, rows from top to bottom (centres closer
// than half the smaller height share a row), left to right within a row. It is worked out again at
// every key, so it follows new screens, popups and moved items; the focus stays on its node while that
// can still take focus, goes back to where it was before a popup or list covered it, else, while its
// screen is still up, to the node nearest to where it stood (a solved tile's neighbour: found and shown
// by the next key, which does nothing else), else to the first.
//
// Keys (a text field being edited keeps every key except Tab; its Escape ends the edit and does not
// also close or quit):
//   Tab, Shift+Tab      next, previous (wrapping); the first Tab shows the ring on the first node
//   Left Right Up Down  the nearest node in that direction (an open drop-down list's items are a
//                       column); with none that way, the scroll view around the focus (or the topmost
//                       one) scrolls; on a slider, step its value
//   Enter, Space        press the node: a tap at its centre through the event system (buttons and
//                       toggles click, a drop-down opens, a text field starts editing); a node that can
//                       be dragged is picked up instead, unless it also takes clicks (then it clicks,
//                       unless Focusable::dragFirst says otherwise)
//   Escape              cancels a pick-up, closes an open drop-down list, else closes the topmost popup
//                       (CancelHandler); only with none of these is the key left for quit or back
//
// Keyboard drag: after a pick-up the ring turns thicker and another colour and the item lifts a little;
// Tab and arrows move among everything that takes focus plus drop targets; Enter or Space on another
// node plays a real drag from the item's centre to that node's centre (press, begin drag, a few drag
// steps, drop, end drag), so the screen's own drag code judges it; on the item itself, it is put back.
//
// The ring is drawn after all canvases, hidden until the first navigation key and again on pointer use;
// a control the pointer selects (a text field clicked into) takes the focus with it.

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/scene/Object.h"

namespace rt {

class EventSystem;
class Node;
class Renderer;
class UiSystem;

class FocusNavigator {
public:
    enum class Direction { Left, Right, Up, Down };

    explicit FocusNavigator(UiSystem& ui) : m_ui(ui) {}

    /// The focused node (kept while the ring is hidden), or nullptr.
    Node* focused() const { return m_focus.get(); }
    bool ringVisible() const { return m_ringShown && m_focus; }
    /// The item picked up by the keyboard, or nullptr.
    Node* carried() const { return m_carried.get(); }
    /// A keyboard drag is being played (a few frames).
    bool dragging() const { return m_plan.active; }

    /// What can take focus now, in order.
    std::vector<Node*> focusables();
    /// Focuses `node` and shows the ring.
    void focus(Node* node);
    void next();
    void previous();
    /// False if nothing lies that way.
    bool move(Direction d);
    /// Enter or Space on the focused node.
    void press();
    /// Escape; false if nothing took it.
    bool cancel();

    /// The frame's keys (installed as the event system's key handler).
    void handleKeys(EventSystem& events);
    /// Once the frame's layout is done: moves the focus if the screen took it away.
    void afterLayout();
    /// After all canvases.
    void drawRing(Renderer& renderer);
    /// Folds what the ring shows into the frame's hash.
    uint64_t hashRing(uint64_t h);

private:
    struct Candidate {
        Node* node;
        RectF bounds;
        int order;
        Node* group; // the nearest container read as a block, or nullptr
    };
    std::vector<Candidate> candidates();
    bool takesFocus(size_t entry, RectF& bounds);
    bool stillFocusable(const Node& node);
    static std::vector<Candidate> readingOrder(std::vector<Candidate> all);
    enum class Settled { Kept, Restored, Nearest, First, None };
    int modalStart();
    bool isCovered(const Node& n) const;
    /// Keeps the focus if it can still be focused, else brings it back from under a cover, else to the node
    /// nearest to where it last stood, else to the first.
    /// With `pickNearest` false, a focus that would go to the nearest node is dropped, to be found later.
    Settled settle(bool pickNearest = true);
    /// The old focus went with its screen (its root gone or hidden, or a panel filling the screen hidden).
    bool screenGone(Node* f) const;
    void step(int by);
    void pickUp(Node& item);
    void putDown(Node& target);
    void dropCarry();
    void playDrag(EventSystem& events);
    void tap(Node& node);
    void scrollIntoView(Node& node);
    bool scroll(Direction d);
    bool ringRect(RectF& rect, float& scale) const;

    UiSystem& m_ui;
    Ref<Node> m_focus;
    std::optional<RectF> m_lastFocusAt; // where the focus stood when it was last moved, on which screen
    Ref<Node> m_lastFocusRoot;
    bool m_ringShown = false;
    std::vector<Ref<Node>> m_covered; // focus before a popup or list covered it, innermost last
    Ref<Node> m_carried;
    Vec3 m_lift, m_liftedAt;
    uint64_t m_checkedStructure = 0;
    struct Plan {
        bool active = false;
        Vec2 from, to;
        int frame = 0;
        Ref<Node> target, item;
    } m_plan;
    int m_modal = -1; // entry index of the last cover found
};

} // namespace rt
