/*
 * Holds a scene's node trees and looks nodes up by name, path or activity. Roots belong to the
 * scene and take part in the searches by path and activity, while templates are kept apart with no
 * scene set and are found only through findTemplate().
 */
#include "runtime/scene/Scene.h"

namespace rt {

Scene::Scene(std::string name) : m_name(std::move(name)) {}

Scene::~Scene() {
    m_roots.clear();
    m_templates.clear();
}

Node& Scene::addRoot(std::string name) {
    return adoptRoot(std::make_unique<Node>(std::move(name)));
}

Node& Scene::adoptRoot(std::unique_ptr<Node> node, int index) {
    Node& n = *node;
    n.m_parent = nullptr;
    n.setSceneRecursive(this);
    // A negative or too large index appends.
    if (index < 0 || index > int(m_roots.size())) index = int(m_roots.size());
    m_roots.insert(m_roots.begin() + index, std::move(node));
    // Activity is refreshed only once the node has its scene and its place among the roots.
    n.refreshActivity();
    return n;
}

Node* Scene::root(std::string_view name) const {
    for (auto& r : m_roots)
        if (r->name() == name) return r.get();
    return nullptr;
}

Node* Scene::findPath(std::string_view path) const {
    size_t slash = path.find('/');
    // Only the first root of that name is searched, even if a later one holds the rest of the
    // path.
    Node* r = root(path.substr(0, slash));
    if (!r || slash == std::string_view::npos) return r;
    return r->findPath(path.substr(slash + 1));
}

Node& Scene::addTemplate(std::unique_ptr<Node> node) {
    node->setSceneRecursive(nullptr);
    m_templates.push_back(std::move(node));
    return *m_templates.back();
}

Node* Scene::findTemplate(std::string_view name) const {
    for (auto& t : m_templates)
        if (t->name() == name) return t.get();
    return nullptr;
}

namespace {
Node* findActiveIn(Node& n, std::string_view name) {
    // An inactive node hides its whole subtree from the search.
    if (!n.activeInHierarchy()) return nullptr;
    if (n.name() == name) return &n;
    for (int i = 0; i < n.childCount(); ++i)
        if (Node* f = findActiveIn(*n.child(i), name)) return f;
    return nullptr;
}
} // namespace

Node* Scene::findActive(std::string_view name) const {
    for (auto& r : m_roots)
        if (Node* f = findActiveIn(*r, name)) return f;
    return nullptr;
}

} // namespace rt
