/*
 * Implements the recolouring, hit testing and change hashing shared by drawable UI nodes. The
 * setters and activation hooks mark the runtime dirty when one exists, and visualHash folds
 * colour, tint and rectangle into one number that subclasses extend.
 */
#include "runtime/ui/Graphic.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "runtime/scene/Runtime.h"

namespace rt {

uint64_t hashBytes(uint64_t h, const void* data, size_t size) {
    return hashMix(h, std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size)));
}

void Graphic::onActivated() {
    markChanged();
}
void Graphic::onDeactivated() {
    markChanged();
}

void markChanged() {
    if (Runtime::exists()) Runtime::current().markDirty();
}

void Graphic::setColor(Color c) {
    color = c;
    if (Runtime::exists()) Runtime::current().markDirty();
}

void Graphic::setAlpha(float a) {
    Color c = color;
    c.a = a;
    setColor(c);
}

Color Graphic::drawColor(float alpha) const {
    Color c = color * tint;
    c.a *= alpha;
    return c;
}

bool Graphic::hitLocal(Vec2 local) const {
    return node().rect().contains(local);
}

uint64_t Graphic::visualHash(RectF r) const {
    uint64_t h = hashColor(0, color);
    h = hashColor(h, tint);
    h = hashFloat(hashFloat(hashFloat(hashFloat(h, r.x), r.y), r.w), r.h);
    return h;
}

bool Graphic::screenToLocal(const Mat4& world, Vec2 screen, Vec2& local) {
    // Orthographic: solve for the point of the node's plane z = 0 that projects onto the screen point.
    float a = world.m[0][0], b = world.m[1][0], c = world.m[0][1], d = world.m[1][1];
    // Determinant of the matrix's 2x2 part. With a scale of 2 on both axes it is 4, and a screen
    // offset of (10, 6) becomes local (5, 3). Near zero there is no inverse to divide by.
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-6f) return false;
    float x = screen.x - world.m[3][0], y = screen.y - world.m[3][1];
    local = {(d * x - b * y) / det, (a * y - c * x) / det};
    return true;
}

} // namespace rt
