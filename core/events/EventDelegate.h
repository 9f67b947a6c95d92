#pragma once
// EventDelegate<T>: a handler for events of class T, made from an object and one of its methods.
// Two delegates made separately from the same object and method are equal: that pair is the
// handler's identity on the bus. A handler of a scene object (a node or component) holds it weakly.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/events/CustomEvent.h"
#include "runtime/scene/Object.h"

namespace detail {
// A member-function pointer kept as bytes, so handlers of every class fit one list and compare by value.
struct MethodBytes {
    alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const MethodBytes& other) const {
        return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
    }
};

struct Handler {
    void* object = nullptr;
    void (*call)(const Handler&, CustomEvent&) = nullptr;
    MethodBytes method;
    // A scene object is held weakly, as a Ref holds it: its slot and generation (slot 0: not one).
    uint32_t slot = 0, generation = 0;
    bool sameAs(const Handler& other) const { return object == other.object && method == other.method; }
    /// The scene object it was made for has been deleted (its address may already be another's).
    bool stale() const {
        if (slot == 0) return false;
        const rt::detail::ObjectSlot& s = rt::detail::g_objectSlots[slot];
        return s.generation != generation || !s.object;
    }
};
} // namespace detail

template <class T>
class EventDelegate {
    static_assert(std::is_base_of_v<CustomEvent, T>, "events derive from CustomEvent");

public:
    /// The class is taken from the method, so an inherited handler works from a derived `this`.
    template <class C>
    EventDelegate(std::type_identity_t<C>* object, void (C::*method)(T&)) {
        static_assert(sizeof(method) <= sizeof(detail::MethodBytes::bytes), "unexpected member pointer size");
        m_handler.object = static_cast<void*>(object);
        m_handler.call = &invoke<C>;
        if constexpr (std::is_base_of_v<rt::Object, C>) {
            // A component that forgets to unsubscribe is skipped once it is gone, never called.
            m_handler.slot = static_cast<const rt::Object*>(object)->slot();
            m_handler.generation = static_cast<const rt::Object*>(object)->generation();
        }
        std::memcpy(m_handler.method.bytes, &method, sizeof method);
    }

    void operator()(T& event) const { m_handler.call(m_handler, event); }
    bool operator==(const EventDelegate& other) const { return m_handler.sameAs(other.m_handler); }

    const detail::Handler& handler() const { return m_handler; }

private:
    template <class C>
    static void invoke(const detail::Handler& handler, CustomEvent& event) {
        void (C::*method)(T&);
        std::memcpy(&method, handler.method.bytes, sizeof method);
        // The bus only calls this for records whose run-time class is exactly T.
        (static_cast<C*>(handler.object)->*method)(static_cast<T&>(event));
    }

    detail::Handler m_handler;
};
