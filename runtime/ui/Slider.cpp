/*
 * Turns pointer positions into slider and scrollbar values, and values into the anchors of the
 * fill and handle nodes. Each control sends value changes through its private set(), which
 * constrains the value, updates the visuals and then tells listeners if it changed.
 * normalizedPointIn() gives the pointer as a fraction of a track node, flipped for reversed
 * directions. The scrollbar also keeps a grab offset from onBeginDrag() for use in onDrag().
 */
#include "runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/Runtime.h"

namespace rt {

// The result is not clamped, so a point outside the rectangle gives a value below 0 or above 1.
// With r.x = -50 and r.w = 200, a local x of 0 gives 0.25. An axis of zero size gives 0 instead of
// dividing by zero, and `out` is left alone on failure.
bool normalizedPointIn(const Node& node, Vec2 screen, Vec2& out) {
    Vec2 local;
    if (!Graphic::screenToLocal(node.worldMatrix(), screen, local)) return false;
    RectF r = node.rect();
    out = {r.w > 0 ? (local.x - r.x) / r.w : 0, r.h > 0 ? (local.y - r.y) / r.h : 0};
    return true;
}

namespace {
void dirty() {
    if (Runtime::exists()) Runtime::current().markDirty();
}
bool vertical(SliderDirection d) {
    return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom;
}
bool reverse(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
} // namespace

// --- Slider ---

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

void Slider::set(float v, bool notify) {
    // The limits may be given in either order; std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value;
    value = v;
    // Runs even when the value is unchanged, because onActivated() relies on it to place the
    // rectangles, and before the listeners, so they find the visuals up to date.
    updateVisuals();
    if (changed && notify) onValueChanged.invoke(value);
}

// Also works with swapped limits: value 2 with minValue 10 and maxValue 0 gives -8 / -10 = 0.8.
// Equal limits give 0, avoiding a division by zero.
float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    setValue(lerp(minValue, maxValue, std::clamp(n, 0.0f, 1.0f)));
}

void Slider::updateVisuals() {
    float n = normalizedValue();
    bool vert = vertical(direction), rev = reverse(direction);
    int axis = vert ? 1 : 0;
    if (Node* fill = fillRect.get()) {
        Vec2 amin{0, 0}, amax{1, 1};
        // At n = 0.3 the fill spans 0 to 0.3 of its parent, or 0.7 to 1 when reversed.
        if (rev) {
            (axis == 0 ? amin.x : amin.y) = 1 - n;
        } else {
            (axis == 0 ? amax.x : amax.y) = n;
        }
        fill->setAnchors(amin, amax);
    }
    if (Node* handle = handleRect.get()) {
        Vec2 amin{0, 0}, amax{1, 1};
        float at = rev ? 1 - n : n;
        if (axis == 0)
            amin.x = amax.x = at;
        else
            amin.y = amax.y = at;
        handle->setAnchors(amin, amax);
        // The anchors meet at one point along the axis, so an offset left on that axis would shift
        // the handle off the value. The offset across the track is kept.
        Vec2 ap = handle->anchoredPosition();
        (axis == 0 ? ap.x : ap.y) = 0;
        handle->setAnchoredPosition(ap);
    }
    dirty();
}

void Slider::moveToPointer(Vec2 screen) {
    // The track is the handle's area (its parent), else the fill's area, else the slider itself.
    const Node* track = &node();
    if (Node* h = handleRect.get(); h && h->parent())
        track = h->parent();
    else if (Node* f = fillRect.get(); f && f->parent())
        track = f->parent();
    Vec2 p;
    if (!normalizedPointIn(*track, screen, p)) return;
    float n = vertical(direction) ? p.y : p.x;
    if (reverse(direction)) n = 1 - n;
    setNormalizedValue(n);
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (e.button != 0 || !isInteractable()) return;
    // The value moves before onPress runs, so its listeners read the new one.
    moveToPointer(e.position);
    onPress.invoke();
}

void Slider::onDrag(PointerEventData& e) {
    if (e.button != 0 || !isInteractable()) return;
    moveToPointer(e.position);
}

void Slider::onInitializePotentialDrag(PointerEventData&) {}

// Setting the stored value again brings it into range and places the rectangles without telling
// listeners.
void Slider::onActivated() {
    Selectable::onActivated();
    set(value, false);
}

// --- Scrollbar ---

bool Scrollbar::axisIsVertical() const {
    return vertical(direction);
}
bool Scrollbar::reversed() const {
    return reverse(direction);
}

void Scrollbar::setValue(float v) {
    set(v, true);
}
void Scrollbar::setValueWithoutNotify(float v) {
    set(v, false);
}

void Scrollbar::set(float v, bool notify) {
    v = std::clamp(v, 0.0f, 1.0f);
    // N steps leave N - 1 gaps: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. With 0 or 1 steps
    // the value stays continuous.
    if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    bool changed = v != value;
    value = v;
    updateVisuals();
    if (changed && notify) onValueChanged.invoke(value);
}

void Scrollbar::setSize(float s) {
    s = std::clamp(s, 0.0f, 1.0f);
    if (s == size) return;
    size = s;
    updateVisuals();
}

void Scrollbar::updateVisuals() {
    Node* handle = handleRect.get();
    if (!handle) return;
    // The handle's start travels over the track left free by its size. Value 0.25 and size 0.2
    // give 0.2 to 0.4; reversed, 0.6 to 0.8.
    float start = value * (1 - size);
    if (reversed()) start = 1 - start - size;
    Vec2 amin{0, 0}, amax{1, 1};
    if (axisIsVertical()) {
        amin.y = start;
        amax.y = start + size;
    } else {
        amin.x = start;
        amax.x = start + size;
    }
    if (handle->anchorMin() == amin && handle->anchorMax() == amax) return;
    handle->setAnchors(amin, amax);
    dirty();
}

void Scrollbar::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (e.button != 0 || !isInteractable()) return;
    Node* handle = handleRect.get();
    const Node* track = handle && handle->parent() ? handle->parent() : &node();
    Vec2 p;
    if (!normalizedPointIn(*track, e.position, p)) return;
    float along = axisIsVertical() ? p.y : p.x;
    if (reversed()) along = 1 - along;
    // `along` is already flipped, so the unreversed start is the one to compare. A page is the
    // handle's size, but at least 0.05 so a tiny handle still moves: at value 0.5 and size 0.2, a
    // press at 0.9 gives 0.7.
    float start = value * (1 - size);
    if (along >= start && along <= start + size) return; // on the handle: a drag may follow
    // On the track: a page towards the pointer.
    setValue(value + (along < start ? -1.0f : 1.0f) * std::max(size, 0.05f));
}

void Scrollbar::onInitializePotentialDrag(PointerEventData&) {}

void Scrollbar::onBeginDrag(PointerEventData& e) {
    // Cleared first, so a drag refused below is ignored by onDrag().
    m_dragging = false;
    if (e.button != 0 || !isInteractable()) return;
    Node* handle = handleRect.get();
    const Node* track = handle && handle->parent() ? handle->parent() : &node();
    Vec2 p;
    // Uses the press position, not the current one, so the handle does not jump by the distance
    // covered before the drag began.
    if (!normalizedPointIn(*track, e.pressPosition, p)) return;
    float along = axisIsVertical() ? p.y : p.x;
    if (reversed()) along = 1 - along;
    // At value 0.5 and size 0.2 the handle starts at 0.4, so a press at 0.45 stores 0.05. Dragging
    // to 0.61 then gives (0.61 - 0.05) / 0.8 = 0.7.
    m_dragOffset = along - value * (1 - size);
    m_dragging = true;
}

void Scrollbar::onDrag(PointerEventData& e) {
    if (!m_dragging || e.button != 0 || !isInteractable()) return;
    Node* handle = handleRect.get();
    const Node* track = handle && handle->parent() ? handle->parent() : &node();
    Vec2 p;
    if (!normalizedPointIn(*track, e.position, p)) return;
    float along = axisIsVertical() ? p.y : p.x;
    if (reversed()) along = 1 - along;
    float free = 1 - size;
    // A handle that fills the track has nowhere to go, and dividing by the free length would fail.
    if (free <= 0) return;
    setValue((along - m_dragOffset) / free);
}

void Scrollbar::onActivated() {
    Selectable::onActivated();
    updateVisuals();
}

} // namespace rt
