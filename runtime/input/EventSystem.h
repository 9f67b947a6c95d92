#pragma once
// EventSystem: turns the pointer events of a frame into enter, exit, press, release, click, drag, drop
// and scroll events on the scene, and keeps the selected object. One exists per runtime (the shell's or
// a test's); it runs at the start of every frame.
//
// Pointer events reach the scene only while an InputDispatcher component is active in a loaded scene;
// keys are readable through input() either way. What lies under the pointer is answered by the raycaster
// the UI installs (the topmost object that takes hits, or nullptr).

#include <functional>
#include <vector>

#include "runtime/input/Input.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"

namespace rt {

class Runtime;

/// Must be active in a loaded scene for pointer input to reach it. It stands for a standalone pointer
/// and keyboard input module: nothing else needs setting up.
class InputDispatcher : public Component {
public:
    /// Pixels the pointer must move, pressed, before a drag begins.
    float dragThreshold = 10;

    template <class V>
    void fields(V& v) {
        v("dragThreshold", dragThreshold);
    }

    /// The first active dispatcher, or nullptr.
    static InputDispatcher* first();

protected:
    void onActivated() override;
    void onDeactivated() override;
};

using Raycaster = std::function<Node*(Vec2 screen)>;

class EventSystem {
public:
    explicit EventSystem(Runtime& runtime);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    /// The live event system, or nullptr.
    static EventSystem* current();

    Input& input() { return m_input; }
    /// `moved` tells whether anything on screen may have moved since the last frame; while it says no,
    /// a still pointer is not looked under again.
    void setRaycaster(Raycaster raycaster, std::function<bool()> moved = {}) {
        m_raycaster = std::move(raycaster);
        m_moved = std::move(moved);
    }
    Node* raycast(Vec2 screen) const { return m_raycaster ? m_raycaster(screen) : nullptr; }
    bool hasRaycaster() const { return bool(m_raycaster); }
    /// Runs every frame after the pointer events and before the selected object's update: the keyboard
    /// navigation of the UI reads (and may use up) the frame's keys there.
    void setKeyHandler(std::function<void()> handler) { m_keyHandler = std::move(handler); }
    bool hasKeyHandler() const { return bool(m_keyHandler); }

    // --- selection ---
    Node* selected() const { return m_selected.get(); }
    /// Deselects the previous object and selects `node` (nullptr: nothing), sending their events.
    void setSelected(Node* node);

    // --- pointer state ---
    Node* hovered() const { return m_data.hit; }
    Node* pressed() const { return m_press.get(); }
    Node* dragged() const { return m_drag.get(); }
    bool isDragging() const { return m_data.dragging && m_drag; }
    bool isPointerOverObject() const { return m_data.hit != nullptr; }
    const PointerEventData& pointerData() const { return m_data; }
    /// The learner pressed the pointer (or scrolled) this frame.
    bool pointerPressedThisFrame() const { return m_pointerPressed; }

    /// A pointer event made by the program (a keyboard press or drag played as taps), handled at once as
    /// if it came from the pointer. restorePointer() puts hover back where the real pointer is.
    void inject(const PointerInput& e);
    void restorePointer();

    /// The frame's input step: keyboard of this frame, pointer events in order, the selected object's
    /// update. Installed as the runtime's input hook.
    void process();

private:
    void handle(const PointerInput& e);
    void updateHover(Vec2 position);
    void press(int button);
    void release();
    void moveWhilePressed();
    void refreshData();

    Runtime& m_runtime;
    int m_hook = 0;
    Input m_input;
    Raycaster m_raycaster;
    std::function<bool()> m_moved;
    std::function<void()> m_keyHandler;
    bool m_pointerPressed = false;
    bool m_realPointerSeen = false;
    PointerEventData m_data;
    Ref<Node> m_hit, m_press, m_rawPress, m_drag;
    std::vector<Ref<Node>> m_hovered; // nodes that had enter and await exit, deepest first
    std::vector<Node*> m_chain;
    Ref<Node> m_selected;
    bool m_selecting = false;
    Ref<Node> m_lastClick;
    double m_lastClickTime = -1;
    bool m_pointerSeen = false;
};

/// The input of the live event system; without one, an input where nothing is ever pressed.
Input& input();

/// The handler components of type H on `node` that are active and enabled.
template <class H>
std::vector<Ref<Component>> handlersOn(const Node* node) {
    std::vector<Ref<Component>> out;
    if (!node || node->isDestroying() || !node->activeInHierarchy()) return out;
    for (int i = 0; i < node->componentCount(); ++i) {
        Component* c = node->component(i);
        if (dynamic_cast<H*>(c) && c->isActiveAndEnabled() && !c->isDestroying()) out.push_back(c);
    }
    return out;
}

/// `node` or its nearest ancestor with a handler of type H, or nullptr.
template <class H>
Node* findHandler(Node* node) {
    for (Node* n = node; n; n = n->parent())
        if (!handlersOn<H>(n).empty()) return n;
    return nullptr;
}

/// Calls `call(H&)` on every handler of type H on `node`; true if there was one.
template <class H, class F>
bool execute(Node* node, F&& call) {
    auto handlers = handlersOn<H>(node);
    for (auto& r : handlers)
        if (Component* c = r.get(); c && !c->isDestroying()) call(*dynamic_cast<H*>(c));
    return !handlers.empty();
}

void registerInputComponents();

} // namespace rt
