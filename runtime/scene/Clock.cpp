/*
 * Keeps the time of the frame loop, moving it on by a fixed step or by measured steady time once
 * per advance call.
 */
#include "runtime/scene/Clock.h"

#include <algorithm>

namespace rt {

Clock::Clock(ClockMode mode, double virtualStep)
    : m_mode(mode), m_step(virtualStep), m_start(std::chrono::steady_clock::now()), m_last(m_start) {}

double Clock::realtime() const {
    if (m_mode == ClockMode::Virtual) return m_time;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

double Clock::wallTime() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void Clock::advance() {
    ++m_frame;
    if (m_mode == ClockMode::Virtual) {
        m_delta = m_step;
    } else {
        auto now = std::chrono::steady_clock::now();
        // A stall of 2 s counts as 0.1 s, so in real mode time() can fall behind realtime().
        m_delta = std::clamp(std::chrono::duration<double>(now - m_last).count(), 0.0, 0.1);
        m_last = now;
    }
    m_time += m_delta;
}

} // namespace rt
