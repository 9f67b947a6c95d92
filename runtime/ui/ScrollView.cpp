/*
 * Moves a content node behind a viewport and keeps its position, the scroll bars and the change
 * event in step. Dragging, the wheel, the bars and the position setters shift the content through
 * moveContent() and then call changed(), which clamps it, updates the bars and reports a new
 * position. The layout pass ends in changed() too, so content that was resized is clamped again.
 * Bounds are worked out anew from the nodes at each use, in the viewport's space; what is stored
 * is the start of a drag, the last reported position and the bars being listened to.
 */
#include "runtime/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/Runtime.h"

namespace rt {

Node& ScrollView::view() const {
    return viewport ? *viewport.get() : node();
}

ScrollView::Bounds ScrollView::viewBounds() const {
    RectF r = view().rect();
    return {{r.x, r.y}, {r.x + r.w, r.y + r.h}};
}

ScrollView::Bounds ScrollView::contentBounds() const {
    Node* c = content.get();
    if (!c) return viewBounds();
    // The content's corners in the viewport's space.
    Mat4 toView = view().worldMatrix().inverseAffine() * c->worldMatrix();
    RectF r = c->rect();
    Vec3 a = toView.transformPoint({r.x, r.y, 0}), b = toView.transformPoint({r.x + r.w, r.y + r.h, 0});
    // Sorted per axis, since a mirrored content node swaps its corners.
    Bounds bounds{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    // Content smaller than the view behaves as view-sized content placed by its pivot.
    Bounds v = viewBounds();
    Vec2 vs = v.size(), cs = bounds.size();
    Vec2 pivot = c->pivot();
    // In a view 300 wide, content of 100 with pivot 0 gets 200 added on its right, and with pivot
    // 1 on its left. The result is never smaller than the view, which clamp() and setAxis() build
    // on.
    if (cs.x < vs.x) {
        float excess = vs.x - cs.x;
        bounds.min.x -= excess * pivot.x;
        bounds.max.x += excess * (1 - pivot.x);
    }
    if (cs.y < vs.y) {
        float excess = vs.y - cs.y;
        bounds.min.y -= excess * pivot.y;
        bounds.max.y += excess * (1 - pivot.y);
    }
    return bounds;
}

Vec2 ScrollView::normalizedPosition() const {
    Bounds v = viewBounds(), c = contentBounds();
    auto axis = [&](float vmin, float cmin, float vsize, float csize) {
        // Without room to scroll the division below would be by almost zero, so the answer is just
        // one end or the other.
        if (csize <= vsize + 0.001f) return vmin > cmin + 0.001f ? 1.0f : 0.0f;
        // Y grows upwards: a view from 0 to 100 over content from -200 to 100 gives 200 / 200 = 1,
        // the top.
        return std::clamp((vmin - cmin) / (csize - vsize), 0.0f, 1.0f);
    };
    return {axis(v.min.x, c.min.x, v.size().x, c.size().x), axis(v.min.y, c.min.y, v.size().y, c.size().y)};
}

void ScrollView::setAxis(int axis, float normalized) {
    Node* c = content.get();
    if (!c) return;
    Bounds v = viewBounds(), b = contentBounds();
    float vsize = axis == 0 ? v.size().x : v.size().y, csize = axis == 0 ? b.size().x : b.size().y;
    float vmin = axis == 0 ? v.min.x : v.min.y, cmin = axis == 0 ? b.min.x : b.min.y;
    // The reverse of normalizedPosition(): with the view starting at 0 and 200 of hidden content,
    // 1 puts the content's lower edge at -200.
    float want = vmin - std::clamp(normalized, 0.0f, 1.0f) * (csize - vsize);
    float delta = want - cmin;
    // Skips tiny moves, which would mark the runtime dirty for nothing.
    if (std::fabs(delta) < 0.001f) return;
    moveContent(axis == 0 ? Vec2{delta, 0} : Vec2{0, delta});
}

// Both axes move before changed() runs, so listeners hear of one change and not two.
void ScrollView::setNormalizedPosition(Vec2 p) {
    setAxis(0, p.x);
    setAxis(1, p.y);
    changed();
}
void ScrollView::setHorizontalNormalizedPosition(float x) {
    setAxis(0, x);
    changed();
}
void ScrollView::setVerticalNormalizedPosition(float y) {
    setAxis(1, y);
    changed();
}

void ScrollView::moveContent(Vec2 delta) {
    Node* c = content.get();
    if (!c) return;
    // Delta is in the viewport's space; the content's parent is normally the viewport itself.
    Mat4 viewWorld = view().worldMatrix();
    // Transformed as a vector, so the viewport's scale and rotation apply to the movement but its
    // location does not.
    Vec3 worldDelta = viewWorld.transformVector({delta.x, delta.y, 0});
    c->setPosition(c->position() + worldDelta);
    if (Runtime::exists()) Runtime::current().markDirty();
}

// As the content bounds are at least as large as the view, a gap can open at only one edge per
// axis. A view of 0 to 100 over content of -20 to 90 moves it by +10.
void ScrollView::clamp() {
    Bounds v = viewBounds(), c = contentBounds();
    Vec2 offset{};
    if (c.min.x > v.min.x)
        offset.x = v.min.x - c.min.x;
    else if (c.max.x < v.max.x)
        offset.x = v.max.x - c.max.x;
    if (c.min.y > v.min.y)
        offset.y = v.min.y - c.min.y;
    else if (c.max.y < v.max.y)
        offset.y = v.max.y - c.max.y;
    if (std::fabs(offset.x) > 0.001f || std::fabs(offset.y) > 0.001f) moveContent(offset);
}

void ScrollView::syncScrollbars() {
    // While this is set, the bar listeners ignore what they hear, so updating a bar does not
    // scroll the view again.
    m_syncing = true;
    Bounds v = viewBounds(), c = contentBounds();
    Vec2 n = normalizedPosition();
    if (Scrollbar* h = horizontalScrollbar.get()) {
        // The handle covers the visible share: a view of 100 over content of 400 gives 0.25.
        h->setSize(c.size().x > 0 ? std::clamp(v.size().x / c.size().x, 0.0f, 1.0f) : 1);
        h->setValueWithoutNotify(n.x);
    }
    if (Scrollbar* s = verticalScrollbar.get()) {
        s->setSize(c.size().y > 0 ? std::clamp(v.size().y / c.size().y, 0.0f, 1.0f) : 1);
        s->setValueWithoutNotify(n.y);
    }
    m_syncing = false;
}

void ScrollView::changed() {
    clamp();
    syncScrollbars();
    Vec2 n = normalizedPosition();
    // Normalized values run from 0 to 1, so a negative one can mark that nothing has been recorded
    // since activation.
    if (m_lastReported.x < 0) {
        m_lastReported = n; // where the view starts is not a change
        return;
    }
    if (!(n == m_lastReported)) {
        // Stored before the call, so a listener that sets the position again is compared with the
        // new value.
        m_lastReported = n;
        onValueChanged.invoke(n);
    }
}

void ScrollView::onInitializePotentialDrag(PointerEventData&) {}

void ScrollView::onBeginDrag(PointerEventData& e) {
    // Stays false if any check below fails, and onDrag() then ignores the rest of the gesture.
    m_dragging = false;
    if (e.button != 0 || !content) return;
    Vec2 local;
    // From the press, so the content keeps to the finger from the first pixel of the gesture.
    if (!Graphic::screenToLocal(view().worldMatrix(), e.pressPosition, local)) return;
    m_pointerStart = local;
    Bounds c = contentBounds();
    m_contentStart = c.min;
    m_dragging = true;
}

void ScrollView::onDrag(PointerEventData& e) {
    if (!m_dragging || e.button != 0) return;
    Vec2 local;
    if (!Graphic::screenToLocal(view().worldMatrix(), e.position, local)) return;
    // Measured from the start of the gesture, not from the last event. Pressing at 50 with the
    // content at -100 and moving to 80 asks for -70. After a pull past an edge, the content waits
    // until the pointer is back in range.
    Vec2 want = m_contentStart + (local - m_pointerStart);
    Bounds c = contentBounds();
    Vec2 delta = want - c.min;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    moveContent(delta);
    changed();
}

void ScrollView::onEndDrag(PointerEventData&) {
    m_dragging = false;
}

void ScrollView::onScroll(PointerEventData& e) {
    Vec2 d = e.scrollDelta;
    // A plain wheel scrolls whichever single axis the view has.
    if (vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) d = {0, d.x};
    if (horizontal && !vertical && std::fabs(d.y) > std::fabs(d.x)) d = {d.y, 0};
    // Wheel up shows what is above: the content moves down.
    Vec2 delta{-d.x * scrollSensitivity, -d.y * scrollSensitivity};
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    moveContent(delta);
    changed();
}

// Layout may have changed the size of the content or the view, so bounds and bars are brought up
// to date here. The bars are connected even when there is no content.
void ScrollView::afterLayout() {
    connectScrollbars();
    if (!content) return;
    changed();
}

void ScrollView::connectScrollbars() {
    // The bars may be set from code after activation; follow whatever is set now.
    if (!(m_hookedH == horizontalScrollbar)) {
        // The listener id belongs to the old bar, so it must be removed before both are
        // overwritten.
        if (Scrollbar* old = m_hookedH.get()) old->onValueChanged.remove(m_hListener);
        m_hookedH = horizontalScrollbar;
        if (Scrollbar* h = m_hookedH.get())
            m_hListener = h->onValueChanged.add(
                [this](float x) {
                    if (!m_syncing) setHorizontalNormalizedPosition(x);
                },
                this);
    }
    if (!(m_hookedV == verticalScrollbar)) {
        if (Scrollbar* old = m_hookedV.get()) old->onValueChanged.remove(m_vListener);
        m_hookedV = verticalScrollbar;
        if (Scrollbar* s = m_hookedV.get())
            m_vListener = s->onValueChanged.add(
                [this](float y) {
                    if (!m_syncing) setVerticalNormalizedPosition(y);
                },
                this);
    }
}

void ScrollView::onActivated() {
    addAfterLayout(this);
    // Makes the first changed() after activation record the position without reporting it.
    m_lastReported = {-1, -1};
    connectScrollbars();
}

void ScrollView::onDeactivated() {
    removeAfterLayout(this);
    if (Scrollbar* h = m_hookedH.get()) h->onValueChanged.remove(m_hListener);
    if (Scrollbar* s = m_hookedV.get()) s->onValueChanged.remove(m_vListener);
    // Without the reset, connectScrollbars() would take the same bars for connected at the next
    // activation and add no listeners.
    m_hookedH.reset();
    m_hookedV.reset();
    m_dragging = false;
}

} // namespace rt
