#pragma once
// Delayed and repeating calls of registered methods by name (component.invoke("Hide", 2)).

#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene/Object.h"

namespace rt {

class Component;

class InvokeCalls {
public:
    void add(Component* owner, std::string method, float delay, float repeat);
    void cancel(const Component* owner, std::string_view method);
    bool has(const Component* owner, std::string_view method) const;
    /// Runs the calls that are due at `now`.
    void run(double now);
    void clear() { m_calls.clear(); }

private:
    struct Call {
        Ref<Component> owner;
        std::string method;
        double due = 0;
        float repeat = -1;
        bool cancelled = false;
    };
    std::vector<Call> m_calls;
};

InvokeCalls& invokeCalls();

} // namespace rt
