/*
 * Carries out a call stored in a scene: it resolves the target, looks the method up by name in the
 * TypeRegistry, packs the stored or reported value into a MethodArg and makes the call.
 */
#include "runtime/ui/UiEvent.h"

#include "runtime/base/Log.h"

namespace rt::detail {

void invokePersistent(const PersistentCall& call, const MethodArg& dynamic) {
    Component* target = call.target.get();
    if (!target) {
        // A call with neither target nor method is an unfilled slot and passes silently.
        if (!call.method.empty()) logWarning("call of ", call.method, ": its target is gone");
        return;
    }
    if (target->isDestroying()) return;
    const MethodEntry* m = TypeRegistry::instance().findMethod(*target, call.method);
    if (!m) {
        logWarning(target->typeName(), " on ", target->node().path(), " has no method \"", call.method, "\"");
        return;
    }
    MethodArg arg;
    switch (call.argument) {
    case CallArgument::None:
        break;
    case CallArgument::Bool:
        arg = call.boolValue;
        break;
    case CallArgument::Int:
        arg = call.intValue;
        break;
    case CallArgument::Float:
        arg = call.floatValue;
        break;
    case CallArgument::String:
        arg = call.stringValue;
        break;
    case CallArgument::Object:
        // The stored node reference is widened to Object, the form MethodArg carries.
        arg = Ref<Object>(call.objectValue.get());
        break;
    case CallArgument::Dynamic:
        arg = dynamic;
        break;
    }
    m->call(*target, arg);
}

} // namespace rt::detail
