#pragma once
// Keeps the started routines and resumes each when its wait is over. Owned by the Runtime.

#include <cstdint>
#include <vector>

#include "runtime/scene/Object.h"
#include "runtime/scene/Routine.h"

namespace rt {

class Component;
class Clock;

class RoutineScheduler {
public:
    explicit RoutineScheduler(Clock& clock) : m_clock(clock) {}
    ~RoutineScheduler();

    RoutineHandle start(Component* owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(const Component* owner);
    bool isRunning(RoutineHandle handle) const;
    int count() const;

    /// Resumes every routine whose wait is over. `endOfFrame` selects the routines waiting for the frame's
    /// end.
    void resume(bool endOfFrame);

    // Used by the awaiters.
    void setWait(Routine::Handle h, RoutineWait wait);
    RoutineHandle startChild(Routine::Handle caller, Routine::Handle child);

private:
    struct Entry {
        uint64_t id = 0;
        Routine::Handle handle;
        Ref<Component> owner;
        bool hasOwner = false;
        uint64_t parent = 0; // a routine awaiting this one as a call
        bool running = false;
        bool stopped = false;
    };

    Entry* find(uint64_t id);
    const Entry* find(uint64_t id) const;
    Entry* findByHandle(Routine::Handle h);
    bool ready(const Entry& e, bool endOfFrame) const;
    void step(uint64_t id);
    void finish(uint64_t id);
    void compact();

    Clock& m_clock;
    std::vector<Entry> m_entries;
    uint64_t m_nextId = 1;
    bool m_needsCompact = false;
};

} // namespace rt
