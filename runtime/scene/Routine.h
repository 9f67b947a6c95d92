#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the runtime on later frames.
//
//   Routine Fader::fadeIn() {
//       co_await seconds(0.5f);
//       co_await until([&] { return request->isDone(); });
//       co_await loadNext();          // runs another routine to its end, like a call across frames
//   }
//   startRoutine(fadeIn());
//
// Waits: nextFrame(), seconds(s), secondsRealtime(s), until(pred), endOfFrame(), waitFor(op) for any
// object with isDone(), and another Routine or a RoutineHandle. seconds() follows the runtime clock
// (virtual in headless runs); secondsRealtime() waits wall-clock seconds in every mode, for pauses that
// give another party (a server, a worker) its time.
//
// Await a routine call directly, never through `?:` (`co_await (a ? f() : g())`): g++ 12 then keeps
// a copy of the routine that still owns it, and the routine is destroyed twice.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace rt {

class RoutineScheduler;

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, Until, EndOfFrame, Routine };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double untilTime = 0;
    uint64_t frame = 0;
    uint64_t routine = 0;
    std::function<bool()> predicate;
};

/// Identifies a started routine; empty when default-constructed.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }
    Handle release() { return std::exchange(m_handle, {}); }

    // Awaiting a routine from inside another: it runs at once, and the caller goes on when it ends.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle caller);
    void await_resume() const noexcept {}

private:
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
} // namespace detail

detail::WaitAwaiter nextFrame();
detail::WaitAwaiter seconds(float s);
detail::WaitAwaiter secondsRealtime(float s);
detail::WaitAwaiter until(std::function<bool()> predicate);
detail::WaitAwaiter endOfFrame();
detail::WaitAwaiter waitRoutine(RoutineHandle handle);

/// Waits until `op.isDone()`; `op` must outlive the wait (a request held by the routine does).
template <class Op>
detail::WaitAwaiter waitFor(const Op& op) {
    if constexpr (requires { op->isDone(); })
        return until([p = &*op] { return p->isDone(); });
    else
        return until([&op] { return op.isDone(); });
}

} // namespace rt
