#pragma once
// Scene: a named tree of nodes plus a list of templates (nodes that are never live; copies are made from
// them). A scene is built first and becomes live when the runtime loads it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene/Node.h"

namespace rt {

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    bool isLive() const { return m_live; }
    /// Time (runtime clock) at which the scene became live.
    double loadTime() const { return m_loadTime; }

    Node& addRoot(std::string name);
    /// Takes a node (and its subtree) as a new root.
    Node& adoptRoot(std::unique_ptr<Node> node, int index = -1);
    int rootCount() const { return int(m_roots.size()); }
    Node* root(int index) const { return m_roots[size_t(index)].get(); }
    Node* root(std::string_view name) const;
    /// "Canvas/Panel/Check": a root by name, then children by name.
    Node* findPath(std::string_view path) const;

    /// Templates are kept here, inactive and outside the tree; copies are made with instantiate().
    Node& addTemplate(std::unique_ptr<Node> node);
    const std::vector<std::unique_ptr<Node>>& templates() const { return m_templates; }
    Node* findTemplate(std::string_view name) const;

    /// First active node of that name anywhere in the scene (depth first).
    Node* findActive(std::string_view name) const;
    template <class T>
    T* findComponent(Inactive inactive = Inactive::Skip) const {
        for (auto& r : m_roots)
            if (T* t = r->findInChildren<T>(inactive)) return t;
        return nullptr;
    }
    template <class T>
    void findAllComponents(std::vector<T*>& out, Inactive inactive = Inactive::Skip) const {
        for (auto& r : m_roots)
            r->findAllInChildren<T>(out, inactive);
    }

private:
    friend class Node;
    friend class Runtime;

    std::string m_name;
    std::vector<std::unique_ptr<Node>> m_roots;
    std::vector<std::unique_ptr<Node>> m_templates;
    bool m_live = false;
    bool m_unloading = false;
    double m_loadTime = 0;
};

} // namespace rt
