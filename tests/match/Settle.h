#pragma once
// Frames until the matching board rests.

#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"

namespace matchtest {

/// Runs until nothing has moved for a few frames: a check or restart put off until the board rests runs
/// a frame after the last tween and may start tweens of its own.
inline void settle(rt::Runtime& runtime) {
    for (int i = 0, still = 0; i < 4000 && still < 3; ++i) {
        runtime.frame();
        still = runtime.tweens().count() == 0 ? still + 1 : 0;
    }
}

} // namespace matchtest
