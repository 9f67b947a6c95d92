#pragma once
// EventManager: the process-wide publish/subscribe bus between screen objects.
//
// A handler is an (object, method) pair registered for one event class. Dispatch calls the handlers
// registered for exactly the record's run-time class, in subscription order, synchronously, on the
// calling thread. The list is taken as it stood when the dispatch began: handlers added or removed
// meanwhile count from the next dispatch. A node or component is held weakly: one deleted without
// unsubscribing is skipped (and dropped), never called. Dispatch may be re-entered from a handler; an
// exception from a handler ends that dispatch and reaches the publisher. One thread only.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "core/events/CustomEvent.h"
#include "core/events/EventDelegate.h"

class EventManager {
public:
    /// Made on first use and never destroyed, so subscriptions outlive scene changes.
    static EventManager& Instance();

    /// A second subscription of the same object and method is ignored.
    template <class T>
    void AddListener(EventDelegate<T> handler) {
        add(typeid(T), handler.handler());
    }
    template <class T, class C>
    void AddListener(std::type_identity_t<C>* object, void (C::*method)(T&)) {
        AddListener<T>(EventDelegate<T>(object, method));
    }

    /// Removing a handler that is not registered changes nothing.
    template <class T>
    void RemoveListener(EventDelegate<T> handler) {
        remove(typeid(T), handler.handler());
    }
    template <class T, class C>
    void RemoveListener(std::type_identity_t<C>* object, void (C::*method)(T&)) {
        RemoveListener<T>(EventDelegate<T>(object, method));
    }

    void Dispatch(CustomEvent& event);
    /// For a record made just for this dispatch.
    void Dispatch(CustomEvent&& event) { Dispatch(event); }

    /// Handlers registered now, over all classes.
    size_t DelegateLookupCount() const;

    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

private:
    EventManager();
    ~EventManager();
    void add(const std::type_info& type, const detail::Handler& handler);
    void remove(const std::type_info& type, const detail::Handler& handler);
    void dropStale(const std::type_info& type);

    struct State;
    std::unique_ptr<State> m_state;
};
