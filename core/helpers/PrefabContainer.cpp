/*
 * Finds templates by exact name in list order, skipping empty references, and copies the match
 * under the given parent; a miss gives nullptr.
 */
#include "core/helpers/PrefabContainer.h"

#include "runtime/scene/Instantiate.h"

rt::Node* PrefabContainer::Find(const std::string& prefabName) const {
    for (auto& p : prefabs)
        if (p && p->name() == prefabName) return p.get();
    return nullptr;
}

rt::Node* PrefabContainer::InstantiatePrefab(const std::string& prefabName, rt::Node* parent) const {
    rt::Node* t = Find(prefabName);
    if (!t) return nullptr;
    return &rt::instantiate(*t, parent);
}
