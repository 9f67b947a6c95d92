/*
 * Turns requests made on a component into work for the current runtime. Enabling and disabling
 * become an ActivityChanges list for applyActivity, routines go to the runtime's scheduler, and
 * calls by name go to its InvokeCalls, with this component as the owner in each case.
 */
#include "runtime/scene/Component.h"

#include <typeinfo>

#include "runtime/scene/Invoke.h"
#include "runtime/scene/RoutineScheduler.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {

Component::~Component() = default;

Runtime& Component::runtime() const {
    return Runtime::current();
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // On a detached or inactive node only the flag changes; Node::collectActivityChanges reads it
    // when the node becomes active.
    if (!m_node || !m_node->activeInHierarchy()) return;
    ActivityChanges changes;
    if (enabled) {
        if (!m_created) changes.create.push_back(this);
        changes.activate.push_back(this);
    } else if (m_activated) {
        // A component that was not activated gets no matching deactivation.
        changes.deactivate.push_back(this);
    }
    Runtime::current().applyActivity(changes);
    Runtime::current().markDirty();
}

void Component::destroy() {
    if (m_destroying) return;
    Runtime::current().scheduleDestroy(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    return runtime().routines().start(this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
    runtime().routines().stop(handle);
}
void Component::stopAllRoutines() {
    runtime().routines().stopAll(this);
}

void Component::invoke(std::string_view method, float delaySeconds) {
    // The repeat of -1 marks a single call, which InvokeCalls::run drops after making it.
    invokeCalls().add(this, std::string(method), delaySeconds, -1);
}
void Component::invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
    invokeCalls().add(this, std::string(method), delaySeconds, repeatSeconds);
}
void Component::cancelInvoke(std::string_view method) {
    invokeCalls().cancel(this, method);
}
bool Component::isInvoking(std::string_view method) const {
    return invokeCalls().has(this, method);
}

std::string Component::typeName() const {
    if (const ComponentType* t = TypeRegistry::instance().typeOf(*this)) return t->name;
    return typeid(*this).name();
}

} // namespace rt
