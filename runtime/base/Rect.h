#pragma once
// RectF: an axis-aligned rectangle in some local space, y up; shared by layout, drawing and text.

#include "runtime/base/Math.h"

namespace rt {

/// A rectangle in a node's local space: x, y is the lower left corner.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + w, y + h}; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const RectF&) const = default;
};

} // namespace rt
