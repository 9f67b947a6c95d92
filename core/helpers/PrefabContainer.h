#pragma once
// A named list of object templates; popups and other objects are made from it by name.

#include <string>
#include <vector>

#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"

class PrefabContainer : public rt::Component {
public:
    /// Templates, each known by its object name.
    std::vector<rt::Ref<rt::Node>> prefabs;

    /// A new copy of the first template named exactly `prefabName`, made at the top of the active scene,
    /// or nullptr when there is none.
    rt::Node* InstantiatePrefab(const std::string& prefabName, rt::Node* parent = nullptr) const;
    /// The template itself, or nullptr.
    rt::Node* Find(const std::string& prefabName) const;

    template <class V>
    void fields(V& v) {
        v("prefabs", prefabs);
    }
};
