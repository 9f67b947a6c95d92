/*
 * Turns queued pointer input into calls on the handler components of scene nodes. Each frame
 * process() passes the events one by one to handle(), which first lets updateHover() find the node
 * under the pointer and send exits and enters, then runs press(), moveWhilePressed() or release().
 * Targets are searched from the hit node up through its parents; those picked by press() are kept
 * in Refs until the gesture ends, and refreshData() copies them into the m_data that handlers
 * receive. Selection runs beside this and also changes on a press.
 */
#include "runtime/input/EventSystem.h"

#include <algorithm>

#include "runtime/base/Verify.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"

namespace rt {

// --- the dispatcher component ---

namespace {
std::vector<InputDispatcher*> g_dispatchers;
EventSystem* g_eventSystem = nullptr;
constexpr double kDoubleClickSeconds = 0.3;
} // namespace

// The list is in order of activation, so the front is the one active longest; when it is
// deactivated, the next takes over.
InputDispatcher* InputDispatcher::first() {
    return g_dispatchers.empty() ? nullptr : g_dispatchers.front();
}
void InputDispatcher::onActivated() {
    g_dispatchers.push_back(this);
}
void InputDispatcher::onDeactivated() {
    std::erase(g_dispatchers, this);
}

void registerInputComponents() {
    registerComponent<InputDispatcher>("InputDispatcher");
}

// The fallback is static, so its reference stays valid; a reference to the live system's input
// lasts only as long as that system.
Input& input() {
    static Input idle;
    return g_eventSystem ? g_eventSystem->input() : idle;
}

// --- the event system ---

EventSystem::EventSystem(Runtime& runtime) : m_runtime(runtime) {
    // The global pointer holds one system at a time; the destructor clears it, so another can be
    // made afterwards.
    VERIFY(!g_eventSystem);
    g_eventSystem = this;
    m_hook = m_runtime.addHook(FramePhase::Input, [this] { process(); });
}

EventSystem::~EventSystem() {
    // The hook captures this, so it has to go before the object does. The runtime must therefore
    // outlive the event system.
    m_runtime.removeHook(m_hook);
    g_eventSystem = nullptr;
}

EventSystem* EventSystem::current() {
    return g_eventSystem;
}

void EventSystem::setSelected(Node* node) {
    if (m_selecting || node == m_selected.get()) return;
    m_selecting = true; // a handler that selects something else meanwhile is ignored
    SelectionEventData e;
    if (Node* old = m_selected.get()) {
        e.selected = old;
        execute<DeselectHandler>(old, [&](DeselectHandler& h) { h.onDeselect(e); });
    }
    // Changed between the two calls: during onDeselect, selected() still gives the old node, and
    // during onSelect it gives the new one.
    m_selected = node;
    if (node) {
        e.selected = node;
        execute<SelectHandler>(node, [&](SelectHandler& h) { h.onSelect(e); });
    }
    m_selecting = false;
    m_runtime.markDirty();
}

// Reads the targets out of their Refs again, since a handler that just ran may have destroyed or
// changed one. It also clears the used mark, so each refresh starts the event unused.
void EventSystem::refreshData() {
    m_data.hit = m_hit.get();
    m_data.pointerPress = m_press.get();
    m_data.rawPointerPress = m_rawPress.get();
    m_data.pointerDrag = m_drag.get();
    m_data.pointerEnter = m_hovered.empty() ? nullptr : m_hovered.front().get();
    m_data.used = false;
}

void EventSystem::process() {
    // Runs before the dispatcher check, so keys work without a dispatcher. The pointer queue is
    // emptied here as well, so events that came while nobody listened are not replayed later.
    m_input.beginFrame();
    auto events = m_input.takePointerEvents();
    if (!InputDispatcher::first()) {
        // Nobody listens: forget the pointer's targets so a later dispatcher starts clean.
        m_press.reset();
        m_drag.reset();
        m_rawPress.reset();
        m_hovered.clear();
        m_hit.reset();
        m_data = {};
        return;
    }
    m_pointerPressed = false;
    for (const PointerInput& e : events) {
        m_realPointerSeen = true;
        if (e.kind == PointerInput::Kind::Down || e.kind == PointerInput::Kind::Scroll)
            m_pointerPressed = true;
        handle(e);
    }
    // The scene may have moved under a still pointer.
    if (events.empty() && m_pointerSeen && (!m_moved || m_moved())) {
        // The position is unchanged, so this makes the delta zero and only enters and exits can
        // result.
        updateHover(m_data.position);
        if (m_press && m_input.pointerHeld()) moveWhilePressed();
    }
    if (m_keyHandler) m_keyHandler();
    // Read after the key handler, so a selection that handler changed gets its update in the same
    // frame.
    if (Node* s = m_selected.get()) {
        SelectionEventData e{s};
        execute<UpdateSelectedHandler>(s, [&](UpdateSelectedHandler& h) { h.onUpdateSelected(e); });
    }
}

// Goes straight to handle(), so it counts neither as a real pointer seen nor as a press of this
// frame.
void EventSystem::inject(const PointerInput& e) {
    handle(e);
}

void EventSystem::restorePointer() {
    // A gesture in progress keeps its position; moving the pointer back now would drag the target
    // along.
    if (m_press || m_drag) return;
    if (m_realPointerSeen) {
        handle({PointerInput::Kind::Move, m_input.pointerPosition(), {}, 0});
        return;
    }
    // No pointer was ever used: nothing is hovered.
    updateHover({-1e9f, -1e9f});
    // Keeps process() from casting at that far-off position in later frames.
    m_pointerSeen = false;
}

// Each kind updates the hover first, so press(), release() and scrolling act on what lies under
// the event's own position.
void EventSystem::handle(const PointerInput& e) {
    m_pointerSeen = true;
    switch (e.kind) {
    case PointerInput::Kind::Move:
        updateHover(e.position);
        if (m_press || m_drag) moveWhilePressed();
        break;
    case PointerInput::Kind::Down:
        updateHover(e.position);
        press(e.button);
        break;
    case PointerInput::Kind::Up:
        updateHover(e.position);
        release();
        break;
    case PointerInput::Kind::Scroll:
        updateHover(e.position);
        m_data.scrollDelta = e.scroll;
        if (Node* target = findHandler<ScrollHandler>(m_hit.get())) {
            refreshData();
            execute<ScrollHandler>(target, [&](ScrollHandler& h) { h.onScroll(m_data); });
        }
        // Cleared so that later events do not carry an old scroll amount.
        m_data.scrollDelta = {};
        break;
    }
}

// Compares the chain from the hit node to its root with the nodes entered before. Moving from A to
// B, both children of P, turns {A, P} into {B, P}: A gets an exit, B an enter, and P, being in
// both, gets nothing.
void EventSystem::updateHover(Vec2 position) {
    m_data.delta = position - m_data.position;
    m_data.position = position;
    Node* hit = raycast(position);
    m_hit = hit;
    refreshData();

    // The new chain: the hit object and its ancestors. Nothing changed: nothing to send.
    std::vector<Node*>& chain = m_chain;
    chain.clear();
    for (Node* n = hit; n; n = n->parent())
        chain.push_back(n);
    if (chain.size() == m_hovered.size()) {
        bool same = true;
        // A node destroyed since then reads as null from its Ref, so it counts as a difference.
        for (size_t i = 0; i < chain.size() && same; ++i)
            same = m_hovered[i].get() == chain[i];
        if (same) return;
    }
    auto inChain = [&](Node* n) { return std::find(chain.begin(), chain.end(), n) != chain.end(); };

    // Exit what the pointer left, deepest first.
    std::vector<Ref<Node>> kept;
    for (auto& r : m_hovered) {
        Node* n = r.get();
        if (!n) continue;
        if (inChain(n)) {
            kept.push_back(r);
            continue;
        }
        execute<PointerExitHandler>(n, [&](PointerExitHandler& h) { h.onPointerExit(m_data); });
    }
    // Enter what it reached, from the hit object up.
    std::vector<Ref<Node>> hovered;
    for (Node* n : chain) {
        bool already = std::any_of(kept.begin(), kept.end(), [&](auto& r) { return r.get() == n; });
        if (!already) {
            // m_hovered is replaced only at the end, so refreshData() above filled in the old
            // front; the new hit is set by hand.
            m_data.pointerEnter = hit;
            execute<PointerEnterHandler>(n, [&](PointerEnterHandler& h) { h.onPointerEnter(m_data); });
        }
        hovered.push_back(n);
    }
    m_hovered = std::move(hovered);
}

void EventSystem::press(int button) {
    Node* hit = m_hit.get();
    m_data.button = button;
    m_data.pressPosition = m_data.position;
    m_data.eligibleForClick = true;
    m_data.dragging = false;
    m_data.delta = {};
    m_rawPress = hit;

    // Pressing elsewhere than the selection deselects it; a selectable selects itself on its press.
    if (findHandler<SelectHandler>(hit) != m_selected.get()) setSelected(nullptr);

    // A node with a press handler comes first, even if a click handler sits nearer to the hit; the
    // click handler is the fallback.
    Node* target = findHandler<PointerDownHandler>(hit);
    if (!target) target = findHandler<PointerClickHandler>(hit);
    double now = m_runtime.clock().realtime();
    // Counts presses on the same target, each measured from the one before: presses at 1.00, 1.20
    // and 1.45 seconds give 1, 2 and 3, and one at 1.80 starts again at 1.
    if (target && m_lastClick.get() == target && now - m_lastClickTime < kDoubleClickSeconds)
        ++m_data.clickCount;
    else
        m_data.clickCount = 1;
    m_lastClickTime = now;
    m_lastClick = target;

    m_press = target;
    // Looked up apart from the press target, so a pressed child and a draggable ancestor can share
    // one gesture.
    m_drag = findHandler<DragHandler>(hit);
    refreshData();
    if (target) execute<PointerDownHandler>(target, [&](PointerDownHandler& h) { h.onPointerDown(m_data); });
    if (Node* d = m_drag.get()) {
        refreshData();
        execute<InitializePotentialDragHandler>(
            d, [&](InitializePotentialDragHandler& h) { h.onInitializePotentialDrag(m_data); });
    }
}

void EventSystem::moveWhilePressed() {
    Node* drag = m_drag.get();
    // Drags follow movement: a still pointer sends nothing.
    if (!drag || (m_data.delta.x == 0 && m_data.delta.y == 0)) return;
    if (!m_data.dragging) {
        float threshold = InputDispatcher::first() ? InputDispatcher::first()->dragThreshold : 10.0f;
        Vec2 d = m_data.position - m_data.pressPosition;
        // Squares are compared to spare the root. With a threshold of 10, a move of (6, 8) gives
        // 100, which is not below 100, so the drag begins.
        if (d.x * d.x + d.y * d.y < threshold * threshold) return;
        m_data.dragging = true;
        refreshData();
        execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.onBeginDrag(m_data); });
        // A drag takes the gesture from a different pressed object: it is released without a click.
        if (Node* p = m_press.get(); p && p != drag) {
            execute<PointerUpHandler>(p, [&](PointerUpHandler& h) { h.onPointerUp(m_data); });
            m_data.eligibleForClick = false;
            m_press.reset();
            m_rawPress.reset();
        }
    }
    // Fetched again because the handlers above may have destroyed the node. The move that begins a
    // drag also sends its first onDrag.
    if (Node* d = m_drag.get()) {
        refreshData();
        execute<DragHandler>(d, [&](DragHandler& h) { h.onDrag(m_data); });
    }
}

// Sends up, click, drop and end of drag in that order, then forgets the targets. A click needs the
// nearest click handler under the pointer to be the pressed node itself.
void EventSystem::release() {
    refreshData();
    Node* hit = m_hit.get();
    bool clicked = false;
    if (Node* p = m_press.get()) {
        execute<PointerUpHandler>(p, [&](PointerUpHandler& h) { h.onPointerUp(m_data); });
        if (m_data.eligibleForClick && findHandler<PointerClickHandler>(hit) == m_press.get()) {
            refreshData();
            clicked = execute<PointerClickHandler>(m_press.get(),
                                                   [&](PointerClickHandler& h) { h.onPointerClick(m_data); });
        }
    }
    if (m_data.dragging && m_drag) {
        // A release that clicked is not a drop as well, but the drag still gets its end.
        if (!clicked) {
            if (Node* target = findHandler<DropHandler>(m_hit.get())) {
                refreshData();
                execute<DropHandler>(target, [&](DropHandler& h) { h.onDrop(m_data); });
            }
        }
        if (Node* d = m_drag.get()) {
            refreshData();
            execute<EndDragHandler>(d, [&](EndDragHandler& h) { h.onEndDrag(m_data); });
        }
    }
    m_press.reset();
    m_rawPress.reset();
    m_drag.reset();
    m_data.dragging = false;
    m_data.eligibleForClick = false;
    refreshData();
}

} // namespace rt
