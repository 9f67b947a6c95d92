#pragma once
// Object: the base of nodes and components. Every object owns a slot in one table; a Ref<T> is a slot
// and a generation, so a reference to an object that has been deleted reads as empty instead of dangling.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace rt {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slot() const { return m_slot; }
    uint32_t generation() const;

    /// Destruction was asked for; the object is deleted at the end of the frame.
    bool isDestroying() const { return m_destroying; }

protected:
    bool m_destroying = false;

private:
    uint32_t m_slot;
};

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Single-threaded by design: all objects live on the main thread.
extern std::vector<ObjectSlot> g_objectSlots;
} // namespace detail

/// A weak reference to a node or component: empty once the object is deleted.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            m_slot = static_cast<const Object*>(object)->slot();
            m_generation = static_cast<const Object*>(object)->generation();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if (m_slot == 0) return nullptr;
        const auto& s = detail::g_objectSlots[m_slot];
        if (s.generation != m_generation || !s.object) return nullptr;
        return static_cast<T*>(s.object);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// Present and not on its way out (a popup that was closed this frame counts as gone).
    bool alive() const {
        T* p = get();
        return p && !static_cast<const Object*>(p)->isDestroying();
    }
    void reset() { m_slot = m_generation = 0; }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    /// Same target slot, even if gone: identity for maps of references.
    uint64_t key() const { return (uint64_t(m_slot) << 32) | m_generation; }

private:
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
};

} // namespace rt
