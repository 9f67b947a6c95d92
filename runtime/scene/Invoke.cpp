/*
 * Keeps a list of method calls by name, each with an owner, a due time on the runtime's clock and
 * a repeat interval. add checks the name and appends, cancel only marks entries, and run makes the
 * calls that are due and erases the marked ones at its end.
 */
#include "runtime/scene/Invoke.h"

#include <algorithm>

#include "runtime/base/Log.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {

InvokeCalls& invokeCalls() {
    return Runtime::current().invokes();
}

void InvokeCalls::add(Component* owner, std::string method, float delay, float repeat) {
    if (!TypeRegistry::instance().findMethod(*owner, method)) {
        logError("invoke: ", owner->typeName(), " on ", owner->node().path(), " has no method \"", method,
                 "\"");
        return;
    }
    // At time 10, a delay of 2 with a repeat of 0.5 is due at 12, then at 12.5.
    m_calls.push_back({owner, std::move(method), Runtime::current().clock().time() + delay, repeat});
}

void InvokeCalls::cancel(const Component* owner, std::string_view method) {
    for (auto& c : m_calls)
        if (c.owner.get() == owner && (method.empty() || c.method == method)) c.cancelled = true;
}

bool InvokeCalls::has(const Component* owner, std::string_view method) const {
    return std::any_of(m_calls.begin(), m_calls.end(), [&](const Call& c) {
        return !c.cancelled && c.owner.get() == owner && (method.empty() || c.method == method);
    });
}

void InvokeCalls::run(double now) {
    size_t n = m_calls.size();
    // A called method may add or clear calls: indexing survives a regrown vector, n leaves new
    // calls to the next run, and the size check covers a cleared list.
    for (size_t i = 0; i < n && i < m_calls.size(); ++i) {
        if (m_calls[i].cancelled || m_calls[i].due > now + 1e-9) continue;
        Component* owner = m_calls[i].owner.get();
        if (!owner || owner->isDestroying()) {
            m_calls[i].cancelled = true;
            continue;
        }
        if (!owner->isActiveAndEnabled() && m_calls[i].repeat < 0) continue; // waits until it is active again
        // The entry is settled before the call, from a copy of the name, because the method may
        // cancel itself or regrow the list.
        std::string method = m_calls[i].method;
        if (m_calls[i].repeat > 0)
            m_calls[i].due += m_calls[i].repeat;
        else
            m_calls[i].cancelled = true;
        if (const MethodEntry* m = TypeRegistry::instance().findMethod(*owner, method)) {
            try {
                m->call(*owner, {});
            } catch (const std::exception& e) {
                logError(owner->typeName(), ".", method, " on ", owner->node().path(), " failed: ", e.what());
            }
        }
    }
    m_calls.erase(std::remove_if(m_calls.begin(), m_calls.end(), [](const Call& c) { return c.cancelled; }),
                  m_calls.end());
}

} // namespace rt
