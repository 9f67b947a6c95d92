/*
 * Keeps one shared table of component types, filled through add() and searched by name or by the
 * class of a live component. m_types owns the entries and both maps point into them.
 */
#include "runtime/scene/TypeRegistry.h"

#include "runtime/scene/Component.h"

namespace rt {

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

ComponentType& TypeRegistry::add(ComponentType type) {
    if (auto it = m_byType.find(type.type); it != m_byType.end())
        return *it->second; // registered twice: keep the first
    // Each entry has its own heap allocation, so the pointers in the maps and the returned
    // references stay valid when m_types grows.
    auto owned = std::make_unique<ComponentType>(std::move(type));
    ComponentType* t = owned.get();
    m_types.push_back(std::move(owned));
    m_byName[t->name] = t;
    m_byType.emplace(t->type, t);
    return *t;
}

const ComponentType* TypeRegistry::find(std::string_view name) const {
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::typeOf(const Component& c) const {
    auto it = m_byType.find(std::type_index(typeid(c)));
    return it == m_byType.end() ? nullptr : it->second;
}

// Returns null both for an unregistered class and for an unknown method name.
const MethodEntry* TypeRegistry::findMethod(const Component& c, std::string_view name) const {
    const ComponentType* t = typeOf(c);
    if (!t) return nullptr;
    for (auto& m : t->methods)
        if (m.name == name) return &m;
    return nullptr;
}

} // namespace rt
