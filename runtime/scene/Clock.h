#pragma once
// The frame clock. Virtual (fixed steps, for headless runs and tests: exact and fast) or real.

#include <chrono>
#include <cstdint>

namespace rt {

enum class ClockMode { Virtual, Real };

class Clock {
public:
    explicit Clock(ClockMode mode = ClockMode::Virtual, double virtualStep = 1.0 / 60.0);

    ClockMode mode() const { return m_mode; }
    /// Seconds the current frame covers.
    float deltaTime() const { return float(m_delta); }
    /// Seconds since the runtime started, at this frame.
    double time() const { return m_time; }
    /// Wall-clock seconds since start, unaffected by the virtual step (equal to time() when virtual).
    double realtime() const;
    /// Wall-clock seconds since start in every mode: what waits for another party (a server, a worker, a
    /// process) are measured in, since a virtual frame costs no real time.
    double wallTime() const;
    uint64_t frameCount() const { return m_frame; }

    float fixedDeltaTime() const { return m_fixedStep; }
    void setFixedDeltaTime(float s) { m_fixedStep = s; }

    int targetFrameRate() const { return m_targetFps; }
    void setTargetFrameRate(int fps) { m_targetFps = fps; }
    double virtualStep() const { return m_step; }
    void setVirtualStep(double s) { m_step = s; }

    /// Starts a new frame: advances time by one step (virtual) or by the measured time (real, capped so
    /// a stall does not make everything jump).
    void advance();

private:
    ClockMode m_mode;
    double m_step;
    double m_time = 0;
    double m_delta = 0;
    uint64_t m_frame = 0;
    float m_fixedStep = 0.02f;
    int m_targetFps = 60;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_last;
};

} // namespace rt
