#pragma once
// Node: one object of a scene tree. It has a name, an active flag, a transform with a layout rectangle,
// ordered children and components. A node owns its children and components.
//
// Sections: hierarchy, activity, transform and rectangle, components, finding.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/scene/Object.h"

namespace rt {

class Component;
class Scene;

/// Components whose moments must run after a change of activity.
struct ActivityChanges {
    std::vector<Component*> create, activate, deactivate;
    bool empty() const { return create.empty() && activate.empty() && deactivate.empty(); }
};

/// How setParent treats the transform.
enum class KeepWorld { Yes, No };
/// Whether searches look into inactive nodes.
enum class Inactive { Skip, Include };

class Node final : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // --- hierarchy ---
    Node* parent() const { return m_parent; }
    Scene* scene() const { return m_scene; }
    int childCount() const { return int(m_children.size()); }
    Node* child(int index) const;
    Node* child(std::string_view name) const;
    Node* firstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    Node* lastChild() const { return m_children.empty() ? nullptr : m_children.back().get(); }
    /// Follows names separated by "/" below this node ("Panel/Check/Label").
    Node* findPath(std::string_view path) const;

    /// Makes a new child at the end of the children (or at `index`).
    Node& addChild(std::string name, int index = -1);
    /// Takes a detached node (a fresh copy) as a child; it comes to life if this node is live and active.
    Node& adoptChild(std::unique_ptr<Node> child, int index = -1);
    /// Moves this node under `parent` (nullptr: a root of its scene). KeepWorld::Yes keeps the place on
    /// screen.
    void setParent(Node* parent, KeepWorld keep = KeepWorld::Yes, int index = -1);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    /// True if `ancestor` is this node or one of its ancestors.
    bool isInside(const Node* ancestor) const;
    /// Path of names from the scene root, "Canvas/Panel/Check".
    std::string path() const;

    // --- activity ---
    bool activeSelf() const { return m_activeSelf; }
    /// Active itself, every ancestor active, and part of a running scene.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    /// Deferred: the node and everything under it are deleted at the end of the frame.
    void destroy();
    /// At once, for tools and tests; never from inside this node's own moments.
    void destroyImmediate();

    // --- transform and rectangle ---
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p);
    Vec3 localEuler() const { return m_localEuler; }
    void setLocalEuler(Vec3 e) { m_localEuler = e; }
    Vec3 localScale() const { return m_localScale; }
    void setLocalScale(Vec3 s) { m_localScale = s; }
    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    /// World position of the pivot; for a screen-overlay canvas this is the screen position (y up).
    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 lossyScale() const;

    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    Vec2 anchoredPosition() const { return m_anchoredPosition; }
    void setAnchors(Vec2 min, Vec2 max) { m_anchorMin = min, m_anchorMax = max; }
    void setPivot(Vec2 p) { m_pivot = p; }
    void setSizeDelta(Vec2 s) { m_sizeDelta = s; }
    void setAnchoredPosition(Vec2 p) { m_anchoredPosition = p; }
    void setLocalZ(float z) { m_z = z; }
    /// Size of the rectangle; with stretched anchors it follows the parent's size.
    Vec2 size() const;
    /// Sets sizeDelta so that size() becomes `s`.
    void setSize(Vec2 s);
    /// The rectangle in local space, relative to the pivot.
    RectF rect() const;
    /// Corners of rect() in world space: lower left, upper left, upper right, lower right.
    std::array<Vec3, 4> worldCorners() const;

    // --- components ---
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    /// Takes a component made elsewhere (from a type's factory).
    Component& attachComponent(std::unique_ptr<Component> c);
    /// First component of type T on this node.
    template <class T>
    T* get() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This node first, then its subtree in depth-first child order.
    template <class T>
    T* findInChildren(Inactive inactive = Inactive::Skip) const {
        if (inactive == Inactive::Skip && !m_activeInHierarchy && m_scene && isLive()) return nullptr;
        if (T* t = get<T>()) return t;
        for (auto& ch : m_children) {
            if (inactive == Inactive::Skip && !ch->m_activeSelf) continue;
            if (T* t = ch->findInChildren<T>(inactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void findAllInChildren(std::vector<T*>& out, Inactive inactive = Inactive::Skip) const {
        if (inactive == Inactive::Skip && !m_activeSelf) return;
        for (auto* t : getAll<T>())
            out.push_back(t);
        for (auto& ch : m_children)
            ch->findAllInChildren<T>(out, inactive);
    }
    /// This node first, then its ancestors.
    template <class T>
    T* findInParents() const {
        for (const Node* n = this; n; n = n->m_parent)
            if (T* t = n->get<T>()) return t;
        return nullptr;
    }
    int componentCount() const { return int(m_components.size()); }
    Component* component(int index) const { return m_components[size_t(index)].get(); }

    /// True while the node belongs to a running scene (not a template, not a scene still being built).
    bool isLive() const;

private:
    friend class Component;
    friend class Scene;
    friend class Runtime;
    friend class SceneCloner;

    void attach(std::unique_ptr<Component> c);
    void setSceneRecursive(Scene* scene);
    // Recomputes activeInHierarchy below this node and runs the created/activated/deactivated moments.
    void refreshActivity();
    void collectActivityChanges(bool parentActive, ActivityChanges& changes);
    std::unique_ptr<Node> detachFromParent();
    std::vector<std::unique_ptr<Node>>& siblings() const;

    std::string m_name;
    Node* m_parent = nullptr;
    Scene* m_scene = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;

    Vec2 m_anchoredPosition{};
    float m_z = 0;
    Vec3 m_localEuler{};
    Vec3 m_localScale = Vec3::one();
    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_sizeDelta{};
};

} // namespace rt
