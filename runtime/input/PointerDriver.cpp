/*
 * Each gesture feeds the pointer position to the Input, then the button change if there is one,
 * and runs a frame so the scene reacts before the next step.
 */
#include "runtime/input/PointerDriver.h"

#include <algorithm>

#include "runtime/input/Input.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/Runtime.h"

namespace rt {

Vec2 screenCenterOf(const Node& node) {
    auto c = node.worldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

void PointerDriver::moveTo(Vec2 p) {
    m_input.movePointer(p);
    m_runtime.frame();
}

void PointerDriver::press(Vec2 p) {
    m_input.movePointer(p);
    m_input.pressPointer(p);
    m_runtime.frame();
}

void PointerDriver::release(Vec2 p) {
    m_input.movePointer(p);
    m_input.releasePointer(p);
    m_runtime.frame();
}

void PointerDriver::click(Vec2 p) {
    press(p);
    release(p);
}

void PointerDriver::drag(Vec2 from, Vec2 to, int steps) {
    // At least one move, which also keeps the division below from being by zero.
    steps = std::max(1, steps);
    press(from);
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps t is 0.25, 0.5, 0.75, 1, so the last move already lands on `to`.
        float t = float(i) / float(steps);
        moveTo({lerp(from.x, to.x, t), lerp(from.y, to.y, t)});
    }
    release(to);
}

} // namespace rt
