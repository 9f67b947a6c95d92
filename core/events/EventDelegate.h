#pragma once
// EventDelegate<T>: a handler for events of class T, made from an object and one of its methods.
// Two delegates made separately from the same object and method are equal: that pair is the
// handler's identity on the bus.

#include <cstring>
#include <type_traits>

#include "core/events/CustomEvent.h"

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
    bool sameAs(const Handler& other) const { return object == other.object && method == other.method; }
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
