#include "runtime/ui/Graphic.h"

#include <cmath>
#include <cstring>

#include "runtime/scene/Runtime.h"

namespace rt {

uint64_t hashFloat(uint64_t h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return hashMix(h, bits);
}

uint64_t hashColor(uint64_t h, Color c) {
    return hashFloat(hashFloat(hashFloat(hashFloat(h, c.r), c.g), c.b), c.a);
}

uint64_t hashBytes(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t x = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
        x = (x ^ p[i]) * 1099511628211ull;
    return hashMix(h, x);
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

uint64_t Graphic::visualHash() const {
    uint64_t h = hashColor(0, color);
    h = hashColor(h, tint);
    RectF r = node().rect();
    h = hashFloat(hashFloat(hashFloat(hashFloat(h, r.x), r.y), r.w), r.h);
    return h;
}

bool Graphic::screenToLocal(const Mat4& world, Vec2 screen, Vec2& local) {
    // Orthographic: solve for the point of the node's plane z = 0 that projects onto the screen point.
    float a = world.m[0][0], b = world.m[1][0], c = world.m[0][1], d = world.m[1][1];
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-6f) return false;
    float x = screen.x - world.m[3][0], y = screen.y - world.m[3][1];
    local = {(d * x - b * y) / det, (a * y - c * x) / det};
    return true;
}

} // namespace rt
