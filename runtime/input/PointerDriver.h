#pragma once
// PointerDriver: presses, releases, clicks and drags by node, as a learner would, feeding the event
// system's input and running frames in between. Scenario files and tests drive screens with it.

#include "runtime/base/Math.h"

namespace rt {

class Node;
class Runtime;
class Input;

/// The screen point at the centre of a node's rectangle.
Vec2 screenCenterOf(const Node& node);

class PointerDriver {
public:
    PointerDriver(Runtime& runtime, Input& input) : m_runtime(runtime), m_input(input) {}

    void moveTo(Vec2 p);
    void press(Vec2 p);
    void release(Vec2 p);
    void click(Vec2 p);
    /// Press at `from`, `steps` moves to `to` (a frame each), release there.
    void drag(Vec2 from, Vec2 to, int steps = 10);

    void click(const Node& n) { click(screenCenterOf(n)); }
    void press(const Node& n) { press(screenCenterOf(n)); }
    void release(const Node& n) { release(screenCenterOf(n)); }
    void drag(const Node& from, const Node& to, int steps = 10) {
        drag(screenCenterOf(from), screenCenterOf(to), steps);
    }

private:
    Runtime& m_runtime;
    Input& m_input;
};

} // namespace rt
