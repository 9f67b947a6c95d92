// Keyboard focus: what can take it, reading order, the keys, keyboard drags and the ring.
//
// Sections: what takes focus, order and moves, pressing and dragging, the keys, the ring.

#include "runtime/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>

#include "runtime/input/EventSystem.h"
#include "runtime/input/PointerDriver.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Focusable.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Toggle.h"
#include "runtime/ui/UiSystem.h"

namespace rt {

namespace {

bool usable(const Component* c) {
    return c && c->isActiveAndEnabled() && !c->isDestroying();
}

template <class T>
T* usableOn(const Node& n) {
    for (int i = 0; i < n.componentCount(); ++i)
        if (auto* t = dynamic_cast<T*>(n.component(i)); t && usable(n.component(i))) return t;
    return nullptr;
}

enum class Kind { None, Control, Tap, Drag };

// Drag handlers that move the view rather than an item do not make a node draggable.
bool dragsItem(const Node& n) {
    for (int i = 0; i < n.componentCount(); ++i) {
        Component* c = n.component(i);
        if (!usable(c) || !dynamic_cast<DragHandler*>(c)) continue;
        if (dynamic_cast<Selectable*>(c) || dynamic_cast<ScrollView*>(c)) continue;
        return true;
    }
    return false;
}

Node* draggableAbove(Node* n) {
    for (; n; n = n->parent())
        if (dragsItem(*n)) return n;
    return nullptr;
}

Kind kindOf(Node& n) {
    auto* hint = usableOn<Focusable>(n);
    if (auto* sel = usableOn<Selectable>(n)) {
        if (dynamic_cast<Scrollbar*>(sel) && !hint) return Kind::None; // the view scrolls to the focus
        return sel->isInteractable() ? Kind::Control : Kind::None;
    }
    bool click = !handlersOn<PointerClickHandler>(&n).empty();
    bool down = !handlersOn<PointerDownHandler>(&n).empty();
    bool drag = dragsItem(n);
    bool dragFirst = hint && hint->dragFirst;
    if (!click && !down && !drag) {
        if (!hint || hint->group) return Kind::None; // a group marks its contents, not itself
        // Opted in without handlers of its own (a cell of a grid that handles its cells): its taps and
        // drags go to the handlers above it.
        // Marked drag-first, it is picked up even when what takes its gesture lies over it, not above it
        // in the tree (a grid's overlay that draws a line through the cells beneath).
        Node* d = draggableAbove(n.parent());
        bool clickAbove = findHandler<PointerClickHandler>(n.parent()) != nullptr;
        // Nothing above takes its taps just now (a tile whose pair is frozen): not a stop.
        if (!dragFirst && !d && !clickAbove && !findHandler<PointerDownHandler>(n.parent()))
            return Kind::None;
        return dragFirst || (d && !clickAbove) ? Kind::Drag : Kind::Tap;
    }
    if (click) return drag && dragFirst ? Kind::Drag : Kind::Tap;
    return drag ? Kind::Drag : Kind::Tap;
}

bool within(const Node* n, const Node* ancestor) {
    for (; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

// An opted-in cell without handlers of its own, under an overlay that takes the presses meant for it.
bool handledOver(const Node& cell, Node* hit) {
    bool own = !handlersOn<PointerClickHandler>(&cell).empty() ||
               !handlersOn<PointerDownHandler>(&cell).empty() || dragsItem(cell);
    return !own && hit && findHandler<PointerDownHandler>(hit) != nullptr;
}

bool overlaps(RectF a, RectF b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool covers(RectF a, RectF b) {
    constexpr float kSlack = 1;
    return a.x <= b.x + kSlack && a.y <= b.y + kSlack && a.x + a.w >= b.x + b.w - kSlack &&
           a.y + a.h >= b.y + b.h - kSlack;
}

ScrollView* scrollViewAbove(const Node& n) {
    for (const Node* p = n.parent(); p; p = p->parent())
        if (auto* sv = usableOn<ScrollView>(*p)) return sv;
    return nullptr;
}

// Screen pixels per canvas unit where the node is drawn.
float canvasScale(const Node& n) {
    float s = 1;
    for (const Node* p = &n; p; p = p->parent())
        if (auto* c = usableOn<Canvas>(*p)) s = c->scaleFactor();
    return s > 0 ? s : 1;
}

Dropdown* openDropdown(const std::vector<Canvas*>& canvases) {
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        std::vector<Dropdown*> all;
        (*it)->node().findAllInChildren(all);
        for (auto d = all.rbegin(); d != all.rend(); ++d)
            if ((*d)->isExpanded()) return *d;
    }
    return nullptr;
}

InputField* editingField(EventSystem& events) {
    Node* s = events.selected();
    auto* f = s ? usableOn<InputField>(*s) : nullptr;
    return f && f->isFocused() ? f : nullptr;
}

// Rows from top to bottom (centres closer than half the smaller height share a row), left to right in a
// row; within each `order`, lower first.
template <class T, class RectOf, class OrderOf>
void sortReading(std::vector<T>& v, RectOf rectOf, OrderOf orderOf) {
    std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) {
        if (orderOf(a) != orderOf(b)) return orderOf(a) < orderOf(b);
        return rectOf(a).center().y > rectOf(b).center().y;
    });
    for (size_t g = 0; g < v.size();) {
        size_t end = g;
        while (end < v.size() && orderOf(v[end]) == orderOf(v[g]))
            ++end;
        for (size_t row = g; row < end;) {
            RectF first = rectOf(v[row]);
            size_t last = row + 1;
            while (last < end) {
                RectF r = rectOf(v[last]);
                if (std::abs(first.center().y - r.center().y) > 0.5f * std::min(first.h, r.h)) break;
                ++last;
            }
            std::stable_sort(v.begin() + long(row), v.begin() + long(last), [&](const T& a, const T& b) {
                return rectOf(a).center().x < rectOf(b).center().x;
            });
            row = last;
        }
        g = end;
    }
}

} // namespace

// --- what takes focus ---

int FocusNavigator::modalStart() {
    // The last thing drawn that stops the pointer over the whole screen: nothing before it is reachable.
    // World-space canvases (seen through cameras) take no pointer, so no focus either.
    RectF screen = m_ui.screenArea();
    int start = int(m_ui.m_overlayBegin) - 1;
    const auto& entries = m_ui.m_entries;
    for (size_t i = m_ui.m_overlayBegin; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (!e.visible || !e.blocks || e.graphicCount == 0) continue;
        if (e.clipped && !covers(e.clip, screen)) continue;
        bool hits = false;
        for (int k = 0; k < e.graphicCount && !hits; ++k) {
            Graphic* g = m_ui.m_graphics[size_t(e.firstGraphic + k)];
            hits = usable(g) && g->raycastTarget;
        }
        if (hits && covers(worldBounds(*e.node, e.world), screen)) start = int(i);
    }
    return start;
}

bool FocusNavigator::takesFocus(size_t index, RectF& bounds) {
    const auto& e = m_ui.m_entries[index];
    if (!e.visible || e.alpha <= 0) return false;
    Node& n = *e.node;
    auto* hint = usableOn<Focusable>(n);
    if (hint && hint->skip) return false;
    Node* carried = m_carried.get();
    bool target = carried && &n != carried && !handlersOn<DropHandler>(&n).empty();
    if (kindOf(n) == Kind::None && !target) return false;
    RectF screen = m_ui.screenArea();
    bounds = worldBounds(n, e.world);
    if (bounds.w < 1 || bounds.h < 1) return false;
    if (!hint && covers(bounds, screen)) return false; // a backdrop
    Vec2 c = bounds.center();
    if (e.clipped && !e.clip.contains(c)) return scrollViewAbove(n) != nullptr; // scrolled to when focused
    if (!overlaps(bounds, screen)) return false;
    Node* hit = m_ui.hitAt(c);
    return within(hit, &n) || target || (carried && within(hit, carried)) || (hint && handledOver(n, hit));
}

std::vector<FocusNavigator::Candidate> FocusNavigator::candidates() {
    m_ui.ensureStructure();
    m_ui.refreshTransforms();
    std::vector<Candidate> out;
    const auto& entries = m_ui.m_entries;
    m_modal = modalStart();
    for (size_t i = size_t(m_modal + 1); i < entries.size();) {
        const auto& e = entries[i];
        if (!e.visible || e.alpha <= 0) {
            i = size_t(e.end);
            continue;
        }
        RectF b;
        if (!takesFocus(i++, b)) continue;
        Node& n = *e.node;
        auto* hint = usableOn<Focusable>(n);
        Node* group = nullptr;
        Focusable* groupHint = nullptr;
        for (Node* p = n.parent(); p && !group; p = p->parent())
            if (auto* h = usableOn<Focusable>(*p); h && h->group) {
                group = p;
                groupHint = h;
            }
        out.push_back({&n, b, hint ? hint->order : (groupHint ? groupHint->order : 0), group});
    }
    return readingOrder(std::move(out));
}

bool FocusNavigator::stillFocusable(const Node& node) {
    // One node's test, for every frame the screen changes under the ring: far cheaper than the list.
    m_ui.ensureStructure();
    m_ui.refreshTransforms();
    m_modal = modalStart();
    const auto& entries = m_ui.m_entries;
    for (size_t i = size_t(m_modal + 1); i < entries.size(); ++i)
        if (entries[i].node == &node) {
            RectF b;
            return takesFocus(i, b);
        }
    return false;
}

std::vector<FocusNavigator::Candidate> FocusNavigator::readingOrder(std::vector<Candidate> all) {
    // A block per group (at the group's rectangle), single nodes as they are; blocks and nodes in order,
    // then each block's contents in order.
    struct Unit {
        RectF bounds;
        int order;
        Node* group;
        std::vector<Candidate> members;
    };
    std::vector<Unit> units;
    for (Candidate& c : all) {
        if (Node* g = c.group) {
            auto it = std::find_if(units.begin(), units.end(), [&](const Unit& u) { return u.group == g; });
            if (it == units.end()) {
                auto* hint = usableOn<Focusable>(*g);
                units.push_back({worldBounds(*g, g->worldMatrix()), hint ? hint->order : 0, g, {}});
                it = units.end() - 1;
            }
            it->members.push_back(c);
        } else {
            units.push_back({c.bounds, c.order, nullptr, {c}});
        }
    }
    sortReading(
        units, [](const Unit& u) { return u.bounds; }, [](const Unit& u) { return u.order; });
    std::vector<Candidate> out;
    for (Unit& u : units) {
        sortReading(
            u.members, [](const Candidate& c) { return c.bounds; },
            [](const Candidate& c) { return c.order; });
        out.insert(out.end(), u.members.begin(), u.members.end());
    }
    return out;
}

bool FocusNavigator::isCovered(const Node& n) const {
    const auto& entries = m_ui.m_entries;
    for (size_t i = 0; i < entries.size() && int(i) < m_modal; ++i)
        if (entries[i].node == &n) return true;
    return false;
}

std::vector<Node*> FocusNavigator::focusables() {
    std::vector<Node*> out;
    for (const Candidate& c : candidates())
        out.push_back(c.node);
    return out;
}

bool FocusNavigator::screenGone(Node* f) const {
    Node* root = m_lastFocusRoot.get();
    if (!m_lastFocusAt || !root || root->isDestroying() || !root->activeInHierarchy()) return true;
    if (!f || f->isDestroying() || f->activeInHierarchy()) return false;
    // Hidden with a panel that filled most of the screen (a start scene giving way to the game): a new
    // screen.
    Node* hidden = f;
    for (Node* p = f; p; p = p->parent())
        if (!p->activeSelf()) hidden = p;
    if (hidden == f) return false;
    RectF b = worldBounds(*hidden, hidden->worldMatrix());
    RectF screen = m_ui.screenArea();
    return b.w * b.h >= 0.5f * screen.w * screen.h;
}

FocusNavigator::Settled FocusNavigator::settle(bool pickNearest) {
    auto list = focusables();
    auto has = [&](Node* n) { return n && std::find(list.begin(), list.end(), n) != list.end(); };
    Node* f = m_focus.get();
    if (has(f)) return Settled::Kept;
    // Covered (a popup, a list) rather than gone: come back to it when the cover goes.
    bool covered = f && !f->isDestroying() && f->activeInHierarchy() && isCovered(*f);
    if (covered) {
        std::erase_if(m_covered, [&](const Ref<Node>& r) { return r.get() == f; });
        m_covered.push_back(f);
        if (m_covered.size() > 8) m_covered.erase(m_covered.begin());
    }
    std::erase_if(m_covered, [](const Ref<Node>& r) { return !r.get() || r.get()->isDestroying(); });
    for (size_t i = m_covered.size(); i-- > 0;) {
        if (has(m_covered[i].get())) {
            m_focus = m_covered[i];
            m_covered.erase(m_covered.begin() + long(i), m_covered.end());
            return Settled::Restored;
        }
    }
    if (list.empty()) {
        m_focus.reset();
        return Settled::None;
    }
    // Gone from a screen that is still up (a pair solved, a word placed, new answer buttons): the node now
    // nearest to where it stood, so a long board is not walked again from its top after every move. A new
    // screen starts at its first node.
    if (!covered && !screenGone(f)) {
        if (!pickNearest) {
            m_focus.reset();
            return Settled::Nearest;
        }
        Vec2 at = m_lastFocusAt->center();
        Node* nearest = nullptr;
        float best = 0;
        for (Node* n : list) {
            Vec2 d = worldBounds(*n, n->worldMatrix()).center() - at;
            float dist = d.x * d.x + d.y * d.y;
            if (!nearest || dist < best) {
                nearest = n;
                best = dist;
            }
        }
        m_focus = nearest;
        return Settled::Nearest;
    }
    m_focus = list.front();
    return Settled::First;
}

// --- order and moves ---

void FocusNavigator::focus(Node* node) {
    m_focus = node;
    m_ringShown = node != nullptr;
    if (node) {
        scrollIntoView(*node);
        m_lastFocusAt = worldBounds(*node, node->worldMatrix());
        Node* root = node;
        while (root->parent())
            root = root->parent();
        m_lastFocusRoot = root;
    }
    if (Runtime::exists()) Runtime::current().markDirty();
}

void FocusNavigator::step(int by) {
    Settled s = settle();
    if (s == Settled::None) return;
    if (s == Settled::Restored || s == Settled::Nearest) {
        focus(m_focus.get());
        return;
    }
    auto list = focusables();
    int n = int(list.size());
    auto it = std::find(list.begin(), list.end(), m_focus.get());
    if (n == 0 || it == list.end()) return;
    int i = s == Settled::First ? (by > 0 ? 0 : n - 1) : (int(it - list.begin()) + by + n) % n;
    focus(list[size_t(i)]);
}

void FocusNavigator::next() {
    step(+1);
}
void FocusNavigator::previous() {
    step(-1);
}

bool FocusNavigator::move(Direction d) {
    Settled settled = settle();
    if (settled == Settled::None) return scroll(d);
    if (settled != Settled::Kept || !m_ringShown) {
        focus(m_focus.get()); // the first arrow shows where the focus is
        return true;
    }
    auto list = candidates();
    Node* f = m_focus.get();
    auto self = std::find_if(list.begin(), list.end(), [&](const Candidate& c) { return c.node == f; });
    if (self == list.end()) return false;
    RectF from = self->bounds;
    // A carried item is lifted a little: the arrows go from where it lies, so Down is not its neighbour.
    if (f == m_carried.get()) from.y -= m_lift.y;
    Vec2 c = from.center();
    bool horizontal = d == Direction::Left || d == Direction::Right;
    float sign = d == Direction::Right || d == Direction::Up ? 1.0f : -1.0f;
    Node* best = nullptr;
    float bestScore = 0;
    for (const Candidate& k : list) {
        if (k.node == f) continue;
        Vec2 kc = k.bounds.center();
        float along = sign * (horizontal ? kc.x - c.x : kc.y - c.y);
        if (along <= 1) continue;
        // The gap across the move (0 when the two overlap there): same row or column first.
        float gap =
            horizontal ? std::max({0.0f, k.bounds.y - (from.y + from.h), from.y - (k.bounds.y + k.bounds.h)})
                       : std::max({0.0f, k.bounds.x - (from.x + from.w), from.x - (k.bounds.x + k.bounds.w)});
        float across = std::abs(horizontal ? kc.y - c.y : kc.x - c.x);
        float score = along + 3 * gap + 0.1f * across;
        if (!best || score < bestScore) {
            best = k.node;
            bestScore = score;
        }
    }
    if (!best) return scroll(d);
    focus(best);
    return true;
}

bool FocusNavigator::scroll(Direction d) {
    // Nothing to focus that way: a long text or list moves instead, as the wheel would move it.
    ScrollView* sv = m_focus ? scrollViewAbove(*m_focus.get()) : nullptr;
    if (!sv) {
        const auto& entries = m_ui.m_entries;
        for (size_t i = entries.size(); i-- > size_t(modalStart() + 1) && !sv;)
            if (entries[i].visible) sv = usableOn<ScrollView>(*entries[i].node);
    }
    if (!sv) return false;
    PointerEventData e;
    constexpr float kWheelSteps = 3;
    e.scrollDelta = d == Direction::Up     ? Vec2{0, kWheelSteps}
                    : d == Direction::Down ? Vec2{0, -kWheelSteps}
                    : d == Direction::Left ? Vec2{-kWheelSteps, 0}
                                           : Vec2{kWheelSteps, 0};
    if ((d == Direction::Up || d == Direction::Down) ? !sv->vertical : !sv->horizontal) return false;
    sv->onScroll(e);
    if (Runtime::exists()) Runtime::current().markDirty();
    return true;
}

void FocusNavigator::scrollIntoView(Node& node) {
    ScrollView* sv = scrollViewAbove(node);
    Node* content = sv ? sv->content.get() : nullptr;
    if (!content) return;
    Node* viewport = sv->viewport ? sv->viewport.get() : &sv->node();
    RectF v = worldBounds(*viewport, viewport->worldMatrix());
    RectF b = worldBounds(node, node.worldMatrix());
    float dx = 0, dy = 0;
    if (sv->vertical) {
        if (b.y + b.h > v.y + v.h) dy = (v.y + v.h) - (b.y + b.h);
        if (b.y + dy < v.y) dy = v.y - b.y;
    }
    if (sv->horizontal) {
        if (b.x < v.x) dx = v.x - b.x;
        if (b.x + b.w + dx > v.x + v.w) dx = (v.x + v.w) - (b.x + b.w);
    }
    if (dx == 0 && dy == 0) return;
    content->setPosition(content->position() + Vec3{dx, dy, 0});
    if (Runtime::exists()) Runtime::current().markDirty();
}

// --- pressing and dragging ---

void FocusNavigator::tap(Node& node) {
    EventSystem* events = EventSystem::current();
    if (!events) return;
    Vec2 c = screenCenterOf(node);
    events->inject({PointerInput::Kind::Move, c, {}, 0});
    events->inject({PointerInput::Kind::Down, c, {}, 0});
    events->inject({PointerInput::Kind::Up, c, {}, 0});
    events->restorePointer();
}

void FocusNavigator::press() {
    Node* n = m_focus.get();
    if (!n) return;
    if (Node* item = m_carried.get()) {
        if (n == item)
            dropCarry();
        else
            putDown(*n);
        return;
    }
    Kind k = kindOf(*n);
    if (k == Kind::Drag) {
        pickUp(*n);
        return;
    }
    if (usableOn<Slider>(*n)) return; // its arrows step it
    auto* dropdown = usableOn<Dropdown>(*n);
    tap(*n);
    if (dropdown && dropdown->isExpanded()) {
        // Into the list, on the chosen item; back on the drop-down when the list goes.
        m_covered.push_back(n);
        Node* list = dropdown->list();
        std::vector<Toggle*> items;
        if (list) list->findAllInChildren(items);
        for (Toggle* t : items)
            if (t->isOn) focus(&t->node());
    }
}

void FocusNavigator::pickUp(Node& item) {
    m_carried = &item;
    // Lifted a little, so the pick-up shows on the item as well as on the ring.
    m_lift = {0, 10 * canvasScale(item), 0};
    item.setPosition(item.position() + m_lift);
    m_liftedAt = item.position();
    if (Runtime::exists()) Runtime::current().markDirty();
}

void FocusNavigator::dropCarry() {
    // A layout that placed the item again meanwhile has already undone the lift.
    if (Node* item = m_carried.get(); item && !item->isDestroying() && item->position() == m_liftedAt)
        item->setPosition(item->position() - m_lift);
    m_carried.reset();
    m_lift = {};
    if (Runtime::exists()) Runtime::current().markDirty();
}

void FocusNavigator::putDown(Node& target) {
    Node* item = m_carried.get();
    dropCarry();
    if (!item) return;
    m_plan = {true, screenCenterOf(*item), screenCenterOf(target), 0, &target, item};
}

void FocusNavigator::playDrag(EventSystem& events) {
    // A frame for the press, one for each step along the line, one for the release: what a quick
    // learner's finger does, so every engine's drag code sees the gesture it knows.
    constexpr int kSteps = 6;
    Plan& p = m_plan;
    if (p.frame == 0) {
        events.inject({PointerInput::Kind::Move, p.from, {}, 0});
        events.inject({PointerInput::Kind::Down, p.from, {}, 0});
    } else if (p.frame <= kSteps) {
        float t = float(p.frame) / float(kSteps);
        events.inject(
            {PointerInput::Kind::Move, {lerp(p.from.x, p.to.x, t), lerp(p.from.y, p.to.y, t)}, {}, 0});
    } else {
        events.inject({PointerInput::Kind::Up, p.to, {}, 0});
        events.restorePointer();
        p.active = false;
        // On the item where it landed; if it no longer takes focus (it froze), where it was put.
        m_focus = p.item ? p.item : p.target;
        auto list = focusables();
        auto has = [&](const Ref<Node>& r) {
            return r && std::find(list.begin(), list.end(), r.get()) != list.end();
        };
        if (!has(m_focus) && has(p.target)) m_focus = p.target;
    }
    ++p.frame;
}

bool FocusNavigator::cancel() {
    if (m_carried) {
        dropCarry();
        return true;
    }
    auto canvases = m_ui.rootCanvases();
    if (Dropdown* d = openDropdown(canvases)) {
        d->hide();
        return true;
    }
    const auto& entries = m_ui.m_entries;
    for (size_t i = entries.size(); i-- > 0;) {
        Node& n = *entries[i].node;
        if (!n.activeInHierarchy() || n.isDestroying()) continue;
        for (int k = 0; k < n.componentCount(); ++k) {
            Component* c = n.component(k);
            if (auto* h = dynamic_cast<CancelHandler*>(c); h && usable(c) && h->onCancel()) return true;
        }
    }
    return false;
}

// --- the keys ---

void FocusNavigator::handleKeys(EventSystem& events) {
    Input& in = events.input();
    if (m_plan.active) {
        playDrag(events);
        return;
    }
    if (events.pointerPressedThisFrame()) {
        m_ringShown = false;
        if (m_carried) dropCarry();
        // A control the pointer chose (a text field clicked into) is where the next Tab starts.
        if (Node* s = events.selected()) m_focus = s;
    }
    std::vector<KeyboardInput> keys = in.keyboardThisFrame();
    std::vector<Key> used;
    for (const KeyboardInput& k : keys) {
        if (k.isText()) continue;
        InputField* editing = editingField(events);
        bool took = false;
        switch (k.key) {
        case Key::Tab:
            if (editing) editing->deactivateInputField();
            step(in.shiftHeld() ? -1 : +1);
            took = true;
            break;
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down: {
            if (editing) break;
            Direction d = k.key == Key::Left    ? Direction::Left
                          : k.key == Key::Right ? Direction::Right
                          : k.key == Key::Up    ? Direction::Up
                                                : Direction::Down;
            if (!ringVisible()) {
                took = move(d);
                break;
            }
            if (auto* s = m_focus ? usableOn<Slider>(*m_focus.get()) : nullptr; s && s->isInteractable()) {
                bool vertical = s->direction == SliderDirection::BottomToTop ||
                                s->direction == SliderDirection::TopToBottom;
                bool reversed = s->direction == SliderDirection::RightToLeft ||
                                s->direction == SliderDirection::TopToBottom;
                bool across = vertical ? (d == Direction::Left || d == Direction::Right)
                                       : (d == Direction::Up || d == Direction::Down);
                bool up = d == Direction::Right || d == Direction::Up;
                if (!across && reversed) up = !up;
                float stepBy = s->wholeNumbers ? 1.0f : (s->maxValue - s->minValue) / 10;
                s->setValue(s->value + (up ? stepBy : -stepBy));
                took = true;
                break;
            }
            took = move(d);
            break;
        }
        case Key::Enter:
        case Key::Space:
            if (editing || k.repeat || !m_ringShown) break; // a gone node's neighbour is shown, not pressed
            if (settle() == Settled::Kept)
                press();
            else
                focus(m_focus.get()); // what was focused went: show where the focus is now
            took = true;
            break;
        case Key::Escape:
            if (editing) {
                in.useKeyDown(Key::Escape); // it ends the edit, and only that
                break;
            }
            if (k.repeat) break;
            took = cancel();
            break;
        default:
            break;
        }
        if (took) used.push_back(k.key);
        if (m_plan.active) break;
    }
    for (Key k : used)
        in.useKey(k);
}

void FocusNavigator::afterLayout() {
    // A layout group places its items every frame: the lift of a carried one goes back on after it.
    if (Node* item = m_carried.get(); item && !item->isDestroying() && !(item->position() == m_liftedAt)) {
        item->setPosition(item->position() + m_lift);
        m_liftedAt = item->position();
    }
    // The screen changed under a visible ring: the focus follows at once, not at the next key.
    if (!m_ringShown || m_plan.active || m_ui.m_structureGeneration == m_checkedStructure) return;
    m_checkedStructure = m_ui.m_structureGeneration;
    if (Node* f = m_focus.get(); f && stillFocusable(*f)) return;
    // A node gone from a screen still up: its neighbour is found at the next key, once the move's animation
    // has left the screen as it stays (not among what is there mid-flight), and that key shows it; until
    // then no ring is drawn.
    if (settle(false) == Settled::None) m_ringShown = false;
}

// --- the ring ---

bool FocusNavigator::ringRect(RectF& rect, float& scale) const {
    Node* n = m_focus.get();
    if (!m_ringShown || !n || n->isDestroying() || !n->activeInHierarchy()) return false;
    rect = worldBounds(*n, n->worldMatrix());
    scale = canvasScale(*n);
    return true;
}

namespace {

// A rounded band `width` wide just inside `outer`.
void addRoundedBand(std::vector<Vertex>& v, std::vector<int>& idx, RectF outer, float radius, float width,
                    Color color) {
    constexpr int kSegments = 6;
    radius = std::max({radius, width, 0.5f});
    radius = std::min({radius, outer.w * 0.5f, outer.h * 0.5f});
    width = std::min(width, radius);
    const Vec2 centres[4] = {{outer.x + outer.w - radius, outer.y + outer.h - radius},
                             {outer.x + radius, outer.y + outer.h - radius},
                             {outer.x + radius, outer.y + radius},
                             {outer.x + outer.w - radius, outer.y + radius}};
    int base = int(v.size());
    int count = 0;
    for (int corner = 0; corner < 4; ++corner) {
        for (int s = 0; s <= kSegments; ++s) {
            // Each corner reaches a little past its quarter: the pieces overlap, so the software
            // renderer leaves no hairline where they meet.
            constexpr float kQuarter = 1.5707964f, kPast = 0.03f;
            float a = float(corner) * kQuarter - kPast + float(s) / kSegments * (kQuarter + 2 * kPast);
            Vec2 dir{std::cos(a), std::sin(a)};
            Vec2 c = centres[corner];
            v.push_back({{c.x + dir.x * radius, c.y + dir.y * radius}, color, {0, 0}});
            v.push_back({{c.x + dir.x * (radius - width), c.y + dir.y * (radius - width)}, color, {0, 0}});
            ++count;
        }
    }
    for (int i = 0; i < count; ++i) {
        int a = base + 2 * i, b = base + 2 * ((i + 1) % count);
        idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

} // namespace

void FocusNavigator::drawRing(Renderer& renderer) {
    RectF r;
    float s = 1;
    if (!ringRect(r, s)) return;
    bool holding = m_carried != nullptr;
    // Dark, bright, dark: it shows on light and on dark screens alike. Thicker and warm while carrying.
    const float gap = 4 * s, dark = std::max(1.5f, 3.0f * s),
                bright = std::max(3.0f, (holding ? 11.0f : 7.0f) * s);
    const Color brightColor = holding ? Color::bytes(255, 70, 160) : Color::bytes(255, 204, 0);
    const Color darkColor = Color::bytes(12, 16, 28);
    float total = gap + dark + bright + dark;
    RectF outer{r.x - total, r.y - total, r.w + 2 * total, r.h + 2 * total};
    float radius = 12 * s + total;
    std::vector<Vertex> v;
    std::vector<int> idx;
    addRoundedBand(v, idx, outer, radius, dark, darkColor);
    RectF mid{outer.x + dark, outer.y + dark, outer.w - 2 * dark, outer.h - 2 * dark};
    addRoundedBand(v, idx, mid, radius - dark, bright, brightColor);
    RectF in{mid.x + bright, mid.y + bright, mid.w - 2 * bright, mid.h - 2 * bright};
    addRoundedBand(v, idx, in, radius - dark - bright, dark, darkColor);
    renderer.drawGeometry(nullptr, v, idx);
}

uint64_t FocusNavigator::hashRing(uint64_t h) {
    RectF r;
    float s = 1;
    if (!ringRect(r, s)) return hashMix(h, 0x5a17);
    for (float f : {r.x, r.y, r.w, r.h, s, m_carried ? 1.0f : 0.0f})
        h = hashFloat(h, f);
    return h;
}

} // namespace rt
