/*
 * Keeps started coroutines in one list and resumes each when the wait it recorded has come due. A
 * co_await leaves a RoutineWait in the coroutine's promise through setWait(); resume() walks the
 * list, asks ready() about that wait and lets step() run the coroutine to its next suspension.
 * When a coroutine ends, finish() wakes the caller that awaited it. Ending or stopping an entry
 * just sets a flag, and compact() frees the frames afterwards. Entries are passed around by id
 * because running a coroutine can start others and reallocate the list.
 */
#include "runtime/scene/Routine.h"

#include <algorithm>

#include "runtime/base/Log.h"
#include "runtime/base/Verify.h"
#include "runtime/scene/Clock.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/RoutineScheduler.h"
#include "runtime/scene/Runtime.h"

namespace rt {

// --- awaiters ---

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& rt = Runtime::current();
    RoutineWait w = std::move(wait);
    // untilTime arrives as a duration and becomes a point in time here, so the count starts at the
    // co_await: seconds(0.5f) awaited at clock time 2.0 is due at 2.5.
    if (w.kind == WaitKind::Seconds) w.untilTime += rt.clock().time();
    if (w.kind == WaitKind::SecondsRealtime) w.untilTime += rt.clock().wallTime();
    // NextFrame and Until compare against this stamp: a wait made in frame 10 is not ready before
    // frame 11.
    w.frame = rt.clock().frameCount();
    rt.routines().setWait(h, std::move(w));
}

bool Routine::await_suspend(Handle caller) {
    // The scheduler takes over the frame; without release() the Routine's destructor would destroy
    // it a second time.
    Handle child = release();
    VERIFY(child);
    RoutineHandle started = Runtime::current().routines().startChild(caller, child);
    // A child that ended at once lets the caller go on without a frame's delay.
    return Runtime::current().routines().isRunning(started);
}

detail::WaitAwaiter nextFrame() {
    return {RoutineWait{WaitKind::NextFrame}};
}
detail::WaitAwaiter seconds(float s) {
    RoutineWait w{WaitKind::Seconds};
    w.untilTime = s;
    return {std::move(w)};
}
detail::WaitAwaiter secondsRealtime(float s) {
    RoutineWait w{WaitKind::SecondsRealtime};
    w.untilTime = s;
    return {std::move(w)};
}
detail::WaitAwaiter until(std::function<bool()> predicate) {
    RoutineWait w{WaitKind::Until};
    w.predicate = std::move(predicate);
    return {std::move(w)};
}
detail::WaitAwaiter endOfFrame() {
    return {RoutineWait{WaitKind::EndOfFrame}};
}
// Makes no parent link, unlike awaiting a Routine: stopping the waiter leaves the other routine
// running. If that one has already ended, the waiter goes on at the next ordinary pass.
detail::WaitAwaiter waitRoutine(RoutineHandle handle) {
    RoutineWait w{WaitKind::Routine};
    w.routine = handle.id;
    return {std::move(w)};
}

// --- scheduler ---

RoutineScheduler::~RoutineScheduler() {
    // Stopped entries hold their frames until compact() erases them, so whatever is still listed
    // has a frame to destroy.
    for (auto& e : m_entries)
        if (e.handle) e.handle.destroy();
}

// Stopped entries count as gone. The pointer is good until m_entries next grows.
RoutineScheduler::Entry* RoutineScheduler::find(uint64_t id) {
    for (auto& e : m_entries)
        if (e.id == id && !e.stopped) return &e;
    return nullptr;
}
const RoutineScheduler::Entry* RoutineScheduler::find(uint64_t id) const {
    for (auto& e : m_entries)
        if (e.id == id && !e.stopped) return &e;
    return nullptr;
}
RoutineScheduler::Entry* RoutineScheduler::findByHandle(Routine::Handle h) {
    for (auto& e : m_entries)
        if (e.handle == h && !e.stopped) return &e;
    return nullptr;
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    uint64_t id = m_nextId++;
    Entry e;
    e.id = id;
    e.handle = h;
    e.owner = owner;
    e.hasOwner = owner != nullptr;
    // Listed before the first step, because step() and setWait() look the coroutine up here.
    m_entries.push_back(std::move(e));
    step(id); // a routine runs at once up to its first wait
    return {id};
}

RoutineHandle RoutineScheduler::startChild(Routine::Handle caller, Routine::Handle child) {
    Entry* parent = findByHandle(caller);
    VERIFY(parent);
    // Copied out now, as push_back below may reallocate and leave `parent` dangling.
    uint64_t parentId = parent->id;
    Component* owner = parent->owner.get();
    // Carried over separately: if the owner is already deleted, the child still counts as owned
    // and the next resume() stops it instead of treating it as ownerless.
    bool hasOwner = parent->hasOwner;
    parent->handle.promise().wait = RoutineWait{WaitKind::Routine};
    uint64_t id = m_nextId++;
    parent->handle.promise().wait.routine = id;
    Entry e;
    e.id = id;
    e.handle = child;
    e.owner = owner;
    e.hasOwner = hasOwner;
    e.parent = parentId;
    m_entries.push_back(std::move(e));
    step(id);
    return {id};
}

void RoutineScheduler::setWait(Routine::Handle h, RoutineWait wait) {
    if (findByHandle(h)) h.promise().wait = std::move(wait);
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    return handle.id && find(handle.id);
}

int RoutineScheduler::count() const {
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.stopped; }));
}

// Marks without destroying, so a routine may stop itself: it runs on to its next suspension and
// compact() frees it later. A caller awaiting the stopped routine is not stopped; ready() no
// longer finds the child and lets the caller go on.
void RoutineScheduler::stop(RoutineHandle handle) {
    Entry* e = find(handle.id);
    if (!e) return;
    e->stopped = true;
    m_needsCompact = true;
    uint64_t id = e->id;
    // A routine awaited as a call is part of its caller: stopping one stops the chain below it.
    for (auto& other : m_entries)
        if (other.parent == id && !other.stopped) stop({other.id});
}

void RoutineScheduler::stopAll(const Component* owner) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        auto& e = m_entries[i];
        if (e.stopped || !e.hasOwner) continue;
        Component* o = e.owner.get();
        // Entries whose owner has been deleted go too. Awaited children need no search, since
        // startChild() gave them the same owner.
        if (o == owner || !o) {
            e.stopped = true;
            m_needsCompact = true;
        }
    }
}

bool RoutineScheduler::ready(const Entry& e, bool endOfFrame) const {
    const RoutineWait& w = e.handle.promise().wait;
    switch (w.kind) {
    case WaitKind::None:
        return !endOfFrame;
    case WaitKind::NextFrame:
        return !endOfFrame && m_clock.frameCount() > w.frame;
    // The tolerance absorbs rounding: a clock at 2.4999999999 satisfies a wait until 2.5.
    case WaitKind::Seconds:
        return !endOfFrame && m_clock.time() >= w.untilTime - 1e-9;
    case WaitKind::SecondsRealtime:
        return !endOfFrame && m_clock.wallTime() >= w.untilTime;
    // The frame test comes first, so the predicate is not called in the frame of the co_await. An
    // empty predicate is never ready.
    case WaitKind::Until:
        // Like every wait, it resumes on a later frame, even when the condition already holds.
        return !endOfFrame && m_clock.frameCount() > w.frame && w.predicate && w.predicate();
    case WaitKind::EndOfFrame:
        return endOfFrame;
    case WaitKind::Routine:
        return !endOfFrame && !find(w.routine);
    }
    return false;
}

void RoutineScheduler::step(uint64_t id) {
    Entry* e = find(id);
    if (!e || e->running) return;
    Routine::Handle h = e->handle;
    // Cleared before resuming, because the next co_await writes its wait during resume(); clearing
    // afterwards would wipe it.
    h.promise().wait = {};
    // Blocks a second resume of a coroutine already executing, and holds back compact(), so `h` is
    // still valid below even if the routine stopped itself.
    e->running = true;
    h.resume();
    // The entry list may have grown while the routine ran, and the routine may have stopped itself.
    for (auto& entry : m_entries)
        if (entry.id == id) entry.running = false;
    e = find(id);
    if (h.done() || !e) {
        // An exception goes no further than the log: finish() still runs, and an awaiting caller
        // goes on as after a normal end.
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& ex) {
                logError("routine failed: ", ex.what());
            } catch (...) {
                logError("routine failed with an unknown error");
            }
        }
        if (e) finish(id);
    }
}

void RoutineScheduler::finish(uint64_t id) {
    Entry* e = find(id);
    if (!e) return;
    e->stopped = true;
    m_needsCompact = true;
    uint64_t parent = e->parent;
    // The caller resumes at once, as after a function call.
    if (parent) {
        Entry* p = find(parent);
        // A running parent is still inside Routine::await_suspend(), which returns false for an
        // ended child and so continues it; stepping it here would resume a coroutine that is not
        // suspended.
        if (p && p->handle.promise().wait.kind == WaitKind::Routine &&
            p->handle.promise().wait.routine == id && !p->running)
            step(parent);
    }
}

void RoutineScheduler::resume(bool endOfFrame) {
    size_t n = m_entries.size(); // routines started during this pass wait for the next one
    for (size_t i = 0; i < n && i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.stopped || e.running) continue;
        if (e.hasOwner) {
            Component* o = e.owner.get();
            // Deactivating the node ends the routine for good; it does not pause until the node is
            // active again.
            if (!o || o->isDestroying() || !o->node().activeInHierarchy()) {
                e.stopped = true;
                m_needsCompact = true;
                continue;
            }
        }
        // Last use of `e`: step() may grow the list and move the entry.
        if (ready(e, endOfFrame)) step(e.id);
    }
    compact();
}

// With a routine running it returns with m_needsCompact still set, so a later pass tries again.
void RoutineScheduler::compact() {
    if (!m_needsCompact) return;
    // Only safe when nothing is running (a stopped routine may be the one executing).
    for (auto& e : m_entries)
        if (e.running) return;
    m_needsCompact = false;
    auto it = std::remove_if(m_entries.begin(), m_entries.end(), [](Entry& e) {
        if (!e.stopped) return false;
        // A coroutine handle does not own its frame, so erasing the entry alone would leak it.
        if (e.handle) e.handle.destroy();
        return true;
    });
    m_entries.erase(it, m_entries.end());
}

} // namespace rt
