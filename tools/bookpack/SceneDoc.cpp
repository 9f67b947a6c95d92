/*
 * Builds a tree of scene nodes in memory and writes it out as JSON. Roots, templates and children
 * are all created by SceneDoc::make, which puts the node in its owner's list and numbers it;
 * components draw their ids from the same document. Nodes are held by unique_ptr, so a returned
 * DocNode reference stays good while its list grows. The nodes call back into the document, which
 * must outlive them.
 */
#include "tools/bookpack/SceneDoc.h"

#include <cmath>

#include "runtime/base/Verify.h"

namespace bookpack {

namespace {

/// Floats rounded to what the documents need (1/1000), so values print short and stable.
double tidy(float v) {
    // Rounding is done in double so the decimal prints short: 0.1f widens to about 0.1000000015
    // and comes back as 0.1. A value such as -0.0004 rounds to negative zero, which the next line
    // replaces.
    double r = std::round(double(v) * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r; // no "-0"
}

Json floats(std::initializer_list<float> v) {
    Json a = Json::array();
    for (float f : v)
        a.push_back(tidy(f));
    return a;
}

} // namespace

Json colourJson(rt::Color c) {
    return Json{{"r", tidy(c.r)}, {"g", tidy(c.g)}, {"b", tidy(c.b)}, {"a", tidy(c.a)}};
}

Json vec2Json(rt::Vec2 v) {
    return Json{{"x", tidy(v.x)}, {"y", tidy(v.y)}};
}

DocNode& DocNode::child(const std::string& childName) {
    return m_doc->make(childName, m_children);
}

int64_t DocNode::add(const std::string& type, Json fields) {
    VERIFY(fields.is_object());
    DocComponent c;
    c.type = type;
    c.id = m_doc->nextId();
    c.fields = std::move(fields);
    m_components.push_back(std::move(c));
    return m_components.back().id;
}

// Searches this node's own components, not its children's. Use the reference before the next
// add(), which may move the stored components.
Json& DocNode::fieldsOf(int64_t componentId) {
    for (auto& c : m_components)
        if (c.id == componentId) return c.fields;
    VERIFY(false && "no such component on this node");
    return m_components.front().fields;
}

void DocNode::disable(int64_t componentId) {
    for (auto& c : m_components)
        if (c.id == componentId) {
            c.enabled = false;
            return;
        }
    VERIFY(false && "no such component on this node");
}

// Gives the first match in the order of adding, or 0 when the node has no component of that type.
int64_t DocNode::componentId(const std::string& type) const {
    for (auto& c : m_components)
        if (c.type == type) return c.id;
    return 0;
}

DocNode& DocNode::stretch(float left, float right, float top, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // With stretched anchors the size is what the rectangle differs from the parent's.
    size = {-(left + right), -(top + bottom)};
    // Y points up, so a larger bottom margin raises the centre. Margins of left 10, right 30, top
    // 5 and bottom 15 give size (-40, -20) and position (-10, 5).
    position = {(left - right) / 2, (bottom - top) / 2};
    return *this;
}

DocNode& DocNode::anchored(float ax, float ay) {
    // With the pivot on the anchor, position is the offset between the same relative point of
    // parent and node.
    anchorMin = anchorMax = pivot = {ax, ay};
    return *this;
}

// Values equal to the defaults tested here are left out, so a reader must assume the same ones:
// zero position, rotation and size, unit scale, and 0.5 for anchors and pivot.
Json DocNode::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["name"] = name;
    if (!active) j["active"] = false;
    if (position.x != 0 || position.y != 0) j["position"] = floats({position.x, position.y, 0});
    if (scale != rt::Vec3::one()) j["scale"] = floats({scale.x, scale.y, scale.z});
    if (rotation != rt::Vec3{}) j["rotation"] = floats({rotation.x, rotation.y, rotation.z});
    if (anchorMin != rt::Vec2{0.5f, 0.5f}) j["anchorMin"] = floats({anchorMin.x, anchorMin.y});
    if (anchorMax != rt::Vec2{0.5f, 0.5f}) j["anchorMax"] = floats({anchorMax.x, anchorMax.y});
    if (pivot != rt::Vec2{0.5f, 0.5f}) j["pivot"] = floats({pivot.x, pivot.y});
    if (size.x != 0 || size.y != 0) j["size"] = floats({size.x, size.y});
    if (!m_components.empty()) {
        Json comps = Json::array();
        for (auto& c : m_components) {
            comps.push_back(Json{{"type", c.type}, {"id", c.id}, {"fields", c.fields}});
            if (!c.enabled) comps.back()["enabled"] = false;
        }
        j["components"] = std::move(comps);
    }
    if (!m_children.empty()) {
        Json kids = Json::array();
        for (auto& c : m_children)
            kids.push_back(c->toJson());
        j["children"] = std::move(kids);
    }
    return j;
}

DocNode& SceneDoc::make(const std::string& name, std::vector<std::unique_ptr<DocNode>>& list) {
    list.push_back(std::unique_ptr<DocNode>(new DocNode(*this)));
    DocNode& n = *list.back();
    n.name = name;
    n.id = nextId();
    return n;
}

DocNode& SceneDoc::root(const std::string& name) {
    return make(name, m_roots);
}

DocNode& SceneDoc::addTemplate(const std::string& name) {
    return make(name, m_templates);
}

Json SceneDoc::toJson() const {
    Json doc = Json::object();
    doc["name"] = m_name;
    Json roots = Json::array(), templates = Json::array();
    for (auto& r : m_roots)
        roots.push_back(r->toJson());
    for (auto& t : m_templates)
        templates.push_back(t->toJson());
    doc["roots"] = std::move(roots);
    // An empty template list is omitted, while "roots" is written even when empty.
    if (!templates.empty()) doc["templates"] = std::move(templates);
    return doc;
}

} // namespace bookpack
