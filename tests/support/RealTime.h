#pragma once
// Frames on the virtual clock cost no real time, but downloads, unpacks and bundle opens finish only in
// real time. This runs frames until a condition holds, letting real time pass while transfers wait.

#include <chrono>
#include <functional>

#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Runtime.h"

namespace test {

/// Frames of `runtime` until `done` holds; false after `wallSeconds` of real time. `afterFrame` runs
/// after each frame (tests that watch what happens in between).
inline bool runUntilReal(rt::Runtime& runtime, const std::function<bool()>& done, double wallSeconds = 30,
                         const std::function<void()>& afterFrame = {}) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        rt::net::defaultClient().waitForActivity(2);
        runtime.frame();
        if (afterFrame) afterFrame();
    }
    return true;
}

} // namespace test
