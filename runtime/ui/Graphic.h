#pragma once
// Graphic: the base of everything the UI draws (Image, Text). Drawing walks the canvases in order and
// each tree in child order, so later siblings are drawn on top; pointer hits walk the other way.
//
// `color` is the content's colour; `tint` belongs to the widget that drives this graphic (a button's
// colour transition) and multiplies it without touching the content's value.

#include <cstdint>
#include <cstring>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/scene/Component.h"

namespace rt {

class Renderer;

class Graphic : public Component {
public:
    Color color = Color::white();
    /// Takes pointer hits; off makes the graphic transparent to the pointer.
    bool raycastTarget = true;
    Color tint = Color::white(); // not stored: set by selectables

    template <class V>
    void fields(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }

    void setColor(Color c);
    void setAlpha(float a);

    /// Draws through `world` with the canvas groups' alpha already multiplied in.
    virtual void draw(Renderer& renderer, const Mat4& world, float alpha) = 0;
    /// Whether the point (in the node's local space) counts as a hit; the rectangle by default.
    virtual bool hitLocal(Vec2 local) const;
    /// Everything that changes what this graphic draws, for noticing an unchanged frame; `rect` is the
    /// node's rectangle, which the UI already knows.
    virtual uint64_t visualHash(RectF rect) const;
    uint64_t visualHash() const { return visualHash(node().rect()); }

    /// The screen point in this node's local space, through the plane of its world matrix; false when
    /// the node is edge-on.
    static bool screenToLocal(const Mat4& world, Vec2 screen, Vec2& local);

protected:
    Color drawColor(float alpha) const;
    // The UI keeps a flattened copy of its trees; a graphic coming or going makes it look again.
    void onActivated() override;
    void onDeactivated() override;
};

/// Marks the runtime dirty: something on screen changed.
void markChanged();

/// Cheap mixing for visual hashes (they only need to notice that something changed).
inline uint64_t hashMix(uint64_t h, uint64_t v) {
    return (h ^ v) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
}
inline uint64_t hashFloat(uint64_t h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return hashMix(h, bits);
}
inline uint64_t hashColor(uint64_t h, Color c) {
    uint64_t a, b;
    float rg[2] = {c.r, c.g}, ba[2] = {c.b, c.a};
    std::memcpy(&a, rg, sizeof a);
    std::memcpy(&b, ba, sizeof b);
    return hashMix(hashMix(h, a), b);
}
uint64_t hashBytes(uint64_t h, const void* data, size_t size);

} // namespace rt
