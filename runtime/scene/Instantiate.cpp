/*
 * Copies a node tree in two passes. The first builds the nodes and components and records each
 * original with its copy in the cloner's map; the second copies the registered fields of the
 * components, sending references through that map. The map and the component pairs belong to one
 * copy, so cloneTree uses a fresh SceneCloner each time. instantiate then hands the detached tree
 * to a parent or to the active scene.
 */
#include "runtime/scene/Instantiate.h"

#include "runtime/base/Log.h"
#include "runtime/base/Verify.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"

namespace rt {

class SceneCloner {
public:
    std::unique_ptr<Node> copy(const Node& src) {
        auto dst = std::make_unique<Node>(src.m_name);
        copyNode(src, *dst);
        // References are remapped once every object of the copy exists (they may point forward).
        for (auto& [from, to] : m_components)
            if (const ComponentType* t = TypeRegistry::instance().typeOf(*from); t && t->clone)
                t->clone(*from, *to, m_cloner);
        return dst;
    }

private:
    // The created and activated state is left out on purpose of the copied members: the copy has
    // to go through its own moments.
    void copyNode(const Node& src, Node& dst) {
        m_cloner.map.emplace(&src, &dst);
        dst.m_activeSelf = src.m_activeSelf;
        dst.m_anchoredPosition = src.m_anchoredPosition;
        dst.m_z = src.m_z;
        dst.m_localEuler = src.m_localEuler;
        dst.m_localScale = src.m_localScale;
        dst.m_anchorMin = src.m_anchorMin;
        dst.m_anchorMax = src.m_anchorMax;
        dst.m_pivot = src.m_pivot;
        dst.m_sizeDelta = src.m_sizeDelta;
        dst.m_components.reserve(src.m_components.size());
        for (auto& c : src.m_components) {
            const ComponentType* t = TypeRegistry::instance().typeOf(*c);
            if (!t) {
                logError("copy of ", src.path(), ": component type ", typeid(*c).name(),
                         " is not registered");
                // The skipped component gets no map entry, so references to it inside the copy
                // keep pointing at the original.
                continue;
            }
            auto made = t->create();
            made->m_node = &dst;
            made->m_enabled = c->m_enabled;
            m_cloner.map.emplace(c.get(), made.get());
            // The raw pointers stay valid after the move below, since only ownership changes
            // hands.
            m_components.emplace_back(c.get(), made.get());
            dst.m_components.push_back(std::move(made));
        }
        dst.m_children.reserve(src.m_children.size());
        for (auto& ch : src.m_children) {
            auto copy = std::make_unique<Node>(ch->m_name);
            copy->m_parent = &dst;
            copyNode(*ch, *copy);
            dst.m_children.push_back(std::move(copy));
        }
    }

    FieldCloner m_cloner;
    std::vector<std::pair<const Component*, Component*>> m_components;
};

std::unique_ptr<Node> cloneTree(const Node& original) {
    return SceneCloner().copy(original);
}

Node& instantiate(const Node& original, Node* parent, int siblingIndex) {
    auto copy = cloneTree(original);
    if (parent) return parent->adoptChild(std::move(copy), siblingIndex);
    Scene* scene = Runtime::current().activeScene();
    VERIFY(scene);
    return scene->adoptRoot(std::move(copy), siblingIndex);
}

} // namespace rt
