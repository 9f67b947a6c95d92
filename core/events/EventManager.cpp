#include "core/events/EventManager.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {
using detail::Handler;

// One class's handlers. Shared between the bus and the dispatches walking it; while shared it is never
// changed (a change copies it first), which is what makes the snapshot free in the common case.
struct HandlerList {
    std::vector<Handler> handlers;
    unsigned refs = 1;
};

// Counted reference to a HandlerList. Single-threaded, so the count is a plain integer.
class ListRef {
public:
    ListRef() = default;
    static ListRef make(std::vector<Handler> handlers) {
        ListRef ref;
        ref.m_list = new HandlerList{std::move(handlers)};
        return ref;
    }
    ListRef(const ListRef& other) : m_list(other.m_list) {
        if (m_list) ++m_list->refs;
    }
    ListRef(ListRef&& other) noexcept : m_list(std::exchange(other.m_list, nullptr)) {}
    ListRef& operator=(ListRef other) noexcept {
        std::swap(m_list, other.m_list);
        return *this;
    }
    ~ListRef() {
        if (m_list && --m_list->refs == 0) delete m_list;
    }

    explicit operator bool() const { return m_list != nullptr; }
    const std::vector<Handler>& handlers() const { return m_list->handlers; }
    /// The list to change: copied first when a dispatch is walking it.
    std::vector<Handler>& mutableHandlers() {
        if (m_list->refs > 1) *this = make(m_list->handlers);
        return m_list->handlers;
    }

private:
    HandlerList* m_list = nullptr;
};

struct HandlerKey {
    const void* object;
    detail::MethodBytes method;
    bool operator==(const HandlerKey&) const = default;
};

struct HandlerKeyHash {
    size_t operator()(const HandlerKey& key) const {
        size_t h = std::hash<const void*>()(key.object);
        for (size_t i = 0; i < sizeof key.method.bytes; i += sizeof(size_t)) {
            size_t word;
            std::memcpy(&word, key.method.bytes + i, sizeof word);
            h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        }
        return h;
    }
};

HandlerKey keyOf(const Handler& handler) {
    return {handler.object, handler.method};
}

// type_info address -> handler list, open addressing in a power-of-two table. Dispatch looks here first:
// hashing the address is one multiply, where std::hash<type_index> hashes the type's name and
// std::unordered_map divides by a prime.
class AddressCache {
public:
    ListRef* find(const std::type_info* type) const {
        if (m_slots.empty()) return nullptr;
        for (size_t i = slotOf(type);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].type == type) return m_slots[i].list;
            if (!m_slots[i].type) return nullptr;
        }
    }
    void insert(const std::type_info* type, ListRef* list) {
        if ((m_used + 1) * 2 > m_slots.size()) grow();
        size_t i = slotOf(type);
        while (m_slots[i].type)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = {type, list};
        ++m_used;
    }
    void clear() {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_used = 0;
    }

private:
    struct Slot {
        const std::type_info* type = nullptr;
        ListRef* list = nullptr;
    };
    size_t slotOf(const std::type_info* type) const {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        m_shift = 64 - std::countr_zero(m_slots.size());
        m_used = 0;
        for (const Slot& s : old)
            if (s.type) insert(s.type, s.list);
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
    int m_shift = 64;
};
} // namespace

struct EventManager::State {
    // Event class -> its handlers in subscription order. A class without handlers has no entry.
    std::unordered_map<std::type_index, ListRef> delegates;
    // The same entries by type_info address: the address is unique within one program, so dispatch
    // skips hashing the type's name. Rebuilt from `delegates` on a miss, emptied when an entry goes.
    AddressCache byAddress;
    // Every registered (object, method), whatever its class.
    std::unordered_set<HandlerKey, HandlerKeyHash> lookup;

    ListRef* find(const std::type_info& type) {
        if (ListRef* list = byAddress.find(&type)) return list;
        auto it = delegates.find(std::type_index(type));
        if (it == delegates.end()) return nullptr;
        byAddress.insert(&type, &it->second); // element addresses survive rehashing
        return &it->second;
    }
};

EventManager& EventManager::Instance() {
    // Never destroyed: objects that unsubscribe while the process exits still find it.
    alignas(EventManager) static unsigned char place[sizeof(EventManager)];
    static EventManager* instance = ::new (place) EventManager();
    return *instance;
}

EventManager::EventManager() : m_state(std::make_unique<State>()) {}
EventManager::~EventManager() = default;

void EventManager::add(const std::type_info& type, const Handler& handler) {
    if (!m_state->lookup.insert(keyOf(handler)).second) {
        // Already subscribed, unless by an object since deleted whose address this one now has.
        ListRef* list = m_state->find(type);
        if (!list) return;
        const auto& handlers = list->handlers();
        auto old = std::find_if(handlers.begin(), handlers.end(),
                                [&](const Handler& h) { return h.sameAs(handler); });
        if (old == handlers.end() || !old->stale()) return;
        list->mutableHandlers()[size_t(old - handlers.begin())] = handler;
        return;
    }
    ListRef& list = m_state->delegates[std::type_index(type)];
    if (!list)
        list = ListRef::make({handler});
    else
        list.mutableHandlers().push_back(handler);
}

void EventManager::remove(const std::type_info& type, const Handler& handler) {
    auto key = m_state->lookup.find(keyOf(handler));
    if (key == m_state->lookup.end()) return;
    if (auto it = m_state->delegates.find(std::type_index(type)); it != m_state->delegates.end()) {
        auto& handlers = it->second.mutableHandlers();
        auto found = std::find_if(handlers.begin(), handlers.end(),
                                  [&](const Handler& h) { return h.sameAs(handler); });
        if (found != handlers.end()) handlers.erase(found);
        if (handlers.empty()) {
            m_state->delegates.erase(it);
            m_state->byAddress.clear();
        }
    }
    m_state->lookup.erase(key);
}

void EventManager::Dispatch(CustomEvent& event) {
    ListRef* entry = m_state->find(typeid(event)); // exact run-time class only
    if (!entry) return;
    const ListRef snapshot = *entry; // changes made by handlers now copy the list instead
    bool staleSeen = false;
    for (const Handler& handler : snapshot.handlers()) {
        if (handler.stale()) { // checked at each call: an earlier handler may have deleted it
            staleSeen = true;
            continue;
        }
        handler.call(handler, event);
    }
    if (staleSeen) dropStale(typeid(event));
}

void EventManager::dropStale(const std::type_info& type) {
    ListRef* list = m_state->find(type);
    if (!list) return;
    std::vector<Handler> stale;
    for (const Handler& h : list->handlers())
        if (h.stale()) stale.push_back(h);
    for (const Handler& h : stale)
        remove(type, h);
}

size_t EventManager::DelegateLookupCount() const {
    return m_state->lookup.size();
}
