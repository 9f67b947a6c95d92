#pragma once
// UiEvent: what a widget calls when it is clicked or changes value. Listeners come two ways:
//   from code    id = button.onClick.add([&] { ... }, this);  button.onClick.remove(id);
//   from scenes  persistent calls: a target component, a method registered by name, an optional argument
// A listener added with an owner is skipped once the owner is gone, and can be removed by owner.

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {

enum class CallArgument {
    None,
    Bool,
    Int,
    Float,
    String,
    Object,
    Dynamic, // the value the widget reports (a toggle's state, a slider's value)
};

/// A call stored in a scene document: target.method(argument).
struct PersistentCall {
    Ref<Component> target;
    std::string method;
    CallArgument argument = CallArgument::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    Ref<Node> objectValue;

    template <class V>
    void fields(V& v) {
        v("target", target);
        v("method", method);
        v("argument", argument);
        v("boolValue", boolValue);
        v("intValue", intValue);
        v("floatValue", floatValue);
        v("stringValue", stringValue);
        v("objectValue", objectValue);
    }
};

namespace detail {
void invokePersistent(const PersistentCall& call, const MethodArg& dynamic);

inline MethodArg dynamicArgument() {
    return {};
}
template <class T>
MethodArg dynamicArgument(const T& value) {
    using P = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<P, bool> || std::is_same_v<P, int> || std::is_same_v<P, float> ||
                  std::is_same_v<P, std::string>)
        return MethodArg(value);
    else
        return MethodArg{};
}
template <class T, class U, class... More>
MethodArg dynamicArgument(const T&, const U&, const More&...) {
    return {};
}
} // namespace detail

using ListenerId = int;

template <class... A>
class UiEvent {
public:
    std::vector<PersistentCall> persistent;

    ListenerId add(std::function<void(A...)> f, const Object* owner = nullptr) {
        m_listeners.push_back(
            {++m_nextId, std::move(f), Ref<Object>(const_cast<Object*>(owner)), owner != nullptr});
        return m_nextId;
    }
    void remove(ListenerId id) {
        std::erase_if(m_listeners, [id](auto& l) { return l.id == id; });
    }
    void removeOwner(const Object* owner) {
        std::erase_if(m_listeners, [owner](auto& l) { return l.owned && l.owner.get() == owner; });
    }
    /// Code listeners only; persistent calls belong to the scene.
    void removeAll() { m_listeners.clear(); }
    int listenerCount() const { return int(m_listeners.size()); }

    void invoke(A... args) {
        for (auto& p : persistent)
            detail::invokePersistent(p, detail::dynamicArgument(args...));
        // A listener may add or remove listeners; those count from the next call.
        auto listeners = m_listeners;
        for (auto& l : listeners) {
            if (l.owned && !l.owner) continue;
            bool still =
                std::any_of(m_listeners.begin(), m_listeners.end(), [&](auto& x) { return x.id == l.id; });
            if (still) l.call(args...);
        }
    }

    template <class V>
    void fields(V& v) {
        v("persistent", persistent);
    }

private:
    struct Listener {
        ListenerId id;
        std::function<void(A...)> call;
        Ref<Object> owner;
        bool owned;
    };
    std::vector<Listener> m_listeners;
    ListenerId m_nextId = 0;
};

} // namespace rt
