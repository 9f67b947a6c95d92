/*
 * Holds the scene tree: it owns children and components, works out which of them are active, and
 * computes placement from anchors, pivot, rotation and scale. Changes to the tree first put the
 * node in its new list with its parent and scene set, then call refreshActivity, which updates the
 * flags of the subtree and passes the collected changes to the runtime. Sizes, positions and
 * matrices are not stored but derived from the parent chain on each call, so they follow a change
 * to an ancestor at once.
 */
#include "runtime/scene/Node.h"

#include <algorithm>

#include "runtime/base/Verify.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"

namespace rt {

Node::Node(std::string name) : m_name(std::move(name)) {}

Node::~Node() {
    // Children first, then components, so a component's destructor still sees its node.
    m_children.clear();
    // The runtime is told of every component before the first one is deleted. The check lets a
    // tree be deleted when there is no runtime.
    for (auto& c : m_components)
        if (Runtime::exists()) Runtime::current().forgetComponent(*c);
    m_components.clear();
}

// --- hierarchy ---

Node* Node::child(int index) const {
    if (index < 0 || index >= int(m_children.size())) return nullptr;
    return m_children[size_t(index)].get();
}

// Among siblings of the same name the first one wins.
Node* Node::child(std::string_view name) const {
    for (auto& c : m_children)
        if (c->m_name == name) return c.get();
    return nullptr;
}

// Walks one name per step: "Panel/Title" looks up Panel here, then Title in it. An empty path
// gives this node, and a name that is not found ends the walk with null.
Node* Node::findPath(std::string_view path) const {
    const Node* n = this;
    while (!path.empty() && n) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        n = n->child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(n);
}

Node& Node::addChild(std::string name, int index) {
    auto owned = std::make_unique<Node>(std::move(name));
    Node& n = *owned;
    n.m_parent = this;
    n.m_scene = m_scene;
    // A negative index, or one past the end, appends.
    if (index < 0 || index > int(m_children.size())) index = int(m_children.size());
    m_children.insert(m_children.begin() + index, std::move(owned));
    // The new node has no components or children yet, so copying the flag is enough and no
    // activity pass is needed.
    n.m_activeInHierarchy = m_activeInHierarchy;
    return n;
}

// Takes over a detached tree. Its anchored position, rotation and scale stay as they are and now
// count relative to this node.
Node& Node::adoptChild(std::unique_ptr<Node> child, int index) {
    VERIFY(child && !child->m_parent);
    Node& n = *child;
    n.m_parent = this;
    if (n.m_scene != m_scene) n.setSceneRecursive(m_scene);
    if (index < 0 || index > int(m_children.size())) index = int(m_children.size());
    m_children.insert(m_children.begin() + index, std::move(child));
    // This comes after the parent, scene and list are set: the parent's state decides the new
    // activity, and the moments run here may look at the tree.
    n.refreshActivity();
    if (Runtime::exists()) Runtime::current().markDirty();
    return n;
}

// Roots have no parent, so their list is the scene's; a node with neither has no siblings to
// return.
std::vector<std::unique_ptr<Node>>& Node::siblings() const {
    if (m_parent) return m_parent->m_children;
    VERIFY(m_scene);
    return m_scene->m_roots;
}

int Node::siblingIndex() const {
    if (!m_parent && !m_scene) return 0;
    auto& list = siblings();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return 0;
}

void Node::setSiblingIndex(int index) {
    if (!m_parent && !m_scene) return;
    auto& list = siblings();
    int from = siblingIndex();
    // The index is the final place, counted with the node taken out: moving A to 2 in A, B, C
    // leaves B, C, and inserting at 2 gives B, C, A.
    index = std::clamp(index, 0, int(list.size()) - 1);
    if (from == index) return;
    auto owned = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(owned));
    if (Runtime::exists()) Runtime::current().markDirty();
}

// Hands ownership to the caller, so dropping the result deletes the subtree. The scene pointer is
// kept, which setParent relies on to tell whether the scene changes.
std::unique_ptr<Node> Node::detachFromParent() {
    if (!m_parent && !m_scene) return nullptr;
    auto& list = siblings();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) {
            auto owned = std::move(list[i]);
            list.erase(list.begin() + long(i));
            m_parent = nullptr;
            return owned;
        }
    return nullptr;
}

void Node::setSceneRecursive(Scene* scene) {
    m_scene = scene;
    for (auto& c : m_children)
        c->setSceneRecursive(scene);
}

namespace {
// Divides each axis column by its length to remove scale and leaves the translation out. An axis
// scaled to zero stays zero instead of dividing by zero.
Mat4 rotationOnly(const Mat4& m) {
    Mat4 r = Mat4::identity();
    for (int c = 0; c < 3; ++c) {
        Vec3 axis{m.m[c][0], m.m[c][1], m.m[c][2]};
        float len = length(axis);
        if (len == 0) len = 1;
        for (int row = 0; row < 3; ++row)
            r.m[c][row] = m.m[c][row] / len;
    }
    return r;
}

bool nearlyEqual(const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (std::fabs(a.m[c][r] - b.m[c][r]) > 1e-4f) return false;
    return true;
}

// Euler angles (degrees) of a rotation made as Ry * Rx * Rz.
Vec3 eulerOf(const Mat4& r) {
    // The matrix is stored by column, so the indices are swapped to read it by row and column.
    auto at = [&](int row, int col) { return r.m[col][row]; };
    // For Ry * Rx * Rz this element is -sin x. Rounding can push it slightly past 1, where asin
    // would give NaN.
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // With x close to 90 or -90 degrees, y and z turn about the same axis, so z is set to 0
        // and y takes the whole turn.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return Vec3{x, y, z} * (1.0f / kDegToRad);
}

// The local Euler angles that keep the world rotation under a new parent. The difference of the summed
// angles along both chains is kept when it is exact (turns about one axis, the usual case), so tweens of
// those angles still run the natural way; otherwise the exact angles are decomposed.
Vec3 keptLocalEuler(const Mat4& world, const Mat4& parentWorld, Vec3 worldEulerSum, const Node* parent) {
    Vec3 parentEuler{};
    for (const Node* n = parent; n; n = n->parent())
        parentEuler = parentEuler + n->localEuler();
    // With a sum of 40 degrees about z and a new parent at 15, the guess is 25. A sum of 370 under
    // an unrotated parent stays 370, where decomposing would give 10.
    Vec3 guess = worldEulerSum - parentEuler;
    Mat4 want = rotationOnly(parentWorld).inverseAffine() * rotationOnly(world);
    if (nearlyEqual(Mat4::rotationEuler(guess), want)) return guess;
    return eulerOf(want);
}
} // namespace

void Node::setParent(Node* parent, KeepWorld keep, int index) {
    // Moving a node under itself or its own descendant would make a loop that the parent walks
    // never leave.
    VERIFY(parent != this && (!parent || !parent->isInside(this)));
    // The world placement is taken before detaching, since it is computed through the old parent
    // chain.
    Mat4 world = worldMatrix();
    Vec3 worldEuler{};
    Vec3 worldScale = lossyScale();
    for (const Node* n = this; n; n = n->m_parent)
        worldEuler = worldEuler + n->m_localEuler;
    // Without a parent the node becomes a root of the scene it is already in.
    Scene* targetScene = parent ? parent->m_scene : m_scene;
    std::unique_ptr<Node> owned = detachFromParent();
    VERIFY(owned);
    m_parent = parent;
    if (targetScene != m_scene) setSceneRecursive(targetScene);
    auto& list = parent ? parent->m_children : targetScene->m_roots;
    // The node has already left its old list, so within the same parent the index counts the
    // siblings without it.
    if (index < 0 || index > int(list.size())) index = int(list.size());
    list.insert(list.begin() + index, std::move(owned));

    if (keep == KeepWorld::Yes) {
        // Express the old world placement in the new parent's space. Rotation is kept as the sum of
        // Euler angles along the chain, which is exact for the turns the content uses (one axis at a time).
        Mat4 parentWorld = parent ? parent->worldMatrix() : Mat4::identity();
        Vec3 local = parentWorld.inverseAffine().transformPoint(world.translationPart());
        m_localEuler = keptLocalEuler(world, parentWorld, worldEuler, parent);
        Vec3 ps = parent ? parent->lossyScale() : Vec3::one();
        // A world scale of 2 under a parent scale of 0.5 gives a local scale of 4. On an axis
        // where the parent's scale is 0 the world value is used as it is.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        // Needs the new m_parent, because the anchored position is measured against the new
        // parent's rectangle.
        setLocalPosition(local);
    }
    refreshActivity();
    if (Runtime::exists()) Runtime::current().markDirty();
}

// A node counts as inside itself.
bool Node::isInside(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->m_parent)
        if (n == ancestor) return true;
    return false;
}

std::string Node::path() const {
    std::string p = m_name;
    for (const Node* n = m_parent; n; n = n->m_parent)
        p = n->m_name + "/" + p;
    return p;
}

bool Node::isLive() const {
    return m_scene && m_scene->m_live;
}

// --- activity ---

void Node::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Under an inactive parent this changes only the stored flag, as nothing below can become
    // active.
    refreshActivity();
    if (Runtime::exists()) Runtime::current().markDirty();
}

// Updates the flags of the whole subtree, parents before children, and only lists the changes.
// Running moments here could alter the lists being walked.
void Node::collectActivityChanges(bool parentActive, ActivityChanges& changes) {
    bool now = parentActive && m_activeSelf && !m_destroying;
    m_activeInHierarchy = now;
    for (auto& c : m_components) {
        bool should = now && c->m_enabled && !c->m_destroying;
        // Creation does not ask for m_enabled: a disabled component on an active node is created
        // but not activated.
        if (now && !c->m_created && !c->m_destroying) changes.create.push_back(c.get());
        if (should && !c->m_activated)
            changes.activate.push_back(c.get());
        else if (!should && c->m_activated)
            changes.deactivate.push_back(c.get());
    }
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->collectActivityChanges(now, changes);
}

void Node::refreshActivity() {
    // A root has no parent to ask, so it follows whether its scene is live.
    bool parentActive = m_parent ? m_parent->m_activeInHierarchy : isLive();
    ActivityChanges changes;
    collectActivityChanges(parentActive, changes);
    // The flags are already up to date here, even when there is no runtime to run moments.
    if (changes.empty() || !Runtime::exists()) return;
    Runtime::current().applyActivity(changes);
}

void Node::destroy() {
    if (m_destroying) return;
    if (Runtime::exists()) Runtime::current().scheduleDestroy(*this);
}

void Node::destroyImmediate() {
    if (Runtime::exists()) {
        Runtime::current().destroyNow(*this);
    } else {
        // Deletes this node when owned goes out of scope, so no member may be used afterwards. A
        // node with neither parent nor scene stays with its owner.
        auto owned = detachFromParent();
    }
}

// --- transform and rectangle ---

namespace {
Vec2 parentSizeOf(const Node* parent) {
    return parent ? parent->size() : Vec2{};
}
} // namespace

// The size is the span between the anchors plus m_sizeDelta. In a parent 800 wide, anchors 0 and 1
// with a delta of -20 give 780; with equal anchors, or no parent, the delta is the size.
Vec2 Node::size() const {
    Vec2 ps = parentSizeOf(m_parent);
    return {ps.x * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x,
            ps.y * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y};
}

void Node::setSize(Vec2 s) {
    Vec2 ps = parentSizeOf(m_parent);
    // The inverse of size(): a width of 300 in a parent 800 wide with anchors 0 and 0.5 needs a
    // delta of -100.
    m_sizeDelta = {s.x - ps.x * (m_anchorMax.x - m_anchorMin.x),
                   s.y - ps.y * (m_anchorMax.y - m_anchorMin.y)};
}

// The rectangle lies around the pivot, which is the node's origin: a size of 100 by 40 with pivot
// 0.5, 0.5 starts at -50, -20.
RectF Node::rect() const {
    Vec2 s = size();
    return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

// The anchored position is measured from the anchor reference point: the point of the parent's rectangle
// between the anchors, at this node's pivot.
static Vec2 anchorReference(const Node& n) {
    if (!n.parent()) return {};
    RectF pr = n.parent()->rect();
    // For example, anchors 0 and 0.5 with pivot 0.5 give 0.25; in a parent 200 wide whose
    // rectangle starts at -100, the reference is at -50.
    Vec2 a{lerp(n.anchorMin().x, n.anchorMax().x, n.pivot().x),
           lerp(n.anchorMin().y, n.anchorMax().y, n.pivot().y)};
    return {pr.x + pr.w * a.x, pr.y + pr.h * a.y};
}

Vec3 Node::localPosition() const {
    Vec2 ref = anchorReference(*this);
    return {ref.x + m_anchoredPosition.x, ref.y + m_anchoredPosition.y, m_z};
}

// The inverse of localPosition. It stores an offset from the anchors, so the node moves along when
// the parent is resized.
void Node::setLocalPosition(Vec3 p) {
    Vec2 ref = anchorReference(*this);
    m_anchoredPosition = {p.x - ref.x, p.y - ref.y};
    m_z = p.z;
}

// Points are scaled first, then turned, then moved. Parts that would change nothing are skipped.
Mat4 Node::localMatrix() const {
    Mat4 m = Mat4::translation(localPosition());
    if (m_localEuler.x != 0 || m_localEuler.y != 0 || m_localEuler.z != 0)
        m = m * Mat4::rotationEuler(m_localEuler);
    if (m_localScale != Vec3::one()) m = m * Mat4::scaling(m_localScale);
    return m;
}

// Each call walks up to the root, so hold on to the result when using it several times.
Mat4 Node::worldMatrix() const {
    if (!m_parent) return localMatrix();
    return m_parent->worldMatrix() * localMatrix();
}

Vec3 Node::position() const {
    return worldMatrix().translationPart();
}

void Node::setPosition(Vec3 world) {
    Vec3 local = m_parent ? m_parent->worldMatrix().inverseAffine().transformPoint(world) : world;
    setLocalPosition(local);
}

// Multiplies the scales axis by axis and ignores rotation, so it is inexact where turned nodes lie
// under unevenly scaled ones.
Vec3 Node::lossyScale() const {
    Vec3 s = m_localScale;
    for (const Node* n = m_parent; n; n = n->m_parent)
        s = {s.x * n->m_localScale.x, s.y * n->m_localScale.y, s.z * n->m_localScale.z};
    return s;
}

std::array<Vec3, 4> Node::worldCorners() const {
    RectF r = rect();
    Mat4 w = worldMatrix();
    // The order goes around the rectangle from the corner at its smallest x and y, along the y
    // side first.
    return {w.transformPoint({r.x, r.y, 0}), w.transformPoint({r.x, r.y + r.h, 0}),
            w.transformPoint({r.x + r.w, r.y + r.h, 0}), w.transformPoint({r.x + r.w, r.y, 0})};
}

// --- components ---

Component& Node::attachComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    attach(std::move(c));
    return ref;
}

void Node::attach(std::unique_ptr<Component> c) {
    // The node is set before any moment runs, since a component reaches its node and name through
    // it.
    c->m_node = this;
    // The raw pointer outlives the move, and a moment that attaches more components cannot
    // invalidate it by growing the vector.
    Component* raw = c.get();
    m_components.push_back(std::move(c));
    if (m_activeInHierarchy && Runtime::exists()) {
        ActivityChanges changes;
        // Expects a component that has not been created yet. On an inactive node nothing runs now;
        // refreshActivity picks the component up later.
        changes.create.push_back(raw);
        if (raw->m_enabled) changes.activate.push_back(raw);
        Runtime::current().applyActivity(changes);
    }
}

} // namespace rt
