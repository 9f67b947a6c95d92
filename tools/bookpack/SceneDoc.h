#pragma once
// Building scene documents by code, in the format the runtime reads (runtime/scene/SceneDocument.h).
// Ids are handed out as nodes and components are made, so a field can refer to anything made before
// it is written, and the same build gives the same document.
//
//   SceneDoc doc("BookMenu");
//   DocNode& canvas = doc.root("Canvas");
//   int64_t text = canvas.child("Title").add("Text", {{"text", "Hello"}});
//   canvas.add("ControlPanel", {{"scoreText", text}});

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/base/JsonFields.h"
#include "runtime/base/Math.h"

namespace bookpack {

using rt::Json;

class SceneDoc;

struct DocComponent {
    std::string type;
    int64_t id = 0;
    Json fields = Json::object();
    bool enabled = true;
};

class DocNode {
public:
    std::string name;
    int64_t id = 0;
    bool active = true;
    rt::Vec2 position;
    rt::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    rt::Vec2 size;
    rt::Vec3 scale{1, 1, 1};
    rt::Vec3 rotation{}; // Euler angles in degrees

    DocNode& child(const std::string& childName);
    /// Adds a component and returns its id.
    int64_t add(const std::string& type, Json fields = Json::object());
    /// The fields of a component added before (by id), to fill in later.
    Json& fieldsOf(int64_t componentId);
    /// Marks a component added before (by id) as disabled in the document.
    void disable(int64_t componentId);
    /// The id of this node's first component of a type; 0 if there is none.
    int64_t componentId(const std::string& type) const;

    // Placement helpers (the rectangle model of the runtime).
    DocNode& at(float x, float y) { return position = {x, y}, *this; }
    DocNode& sized(float w, float h) { return size = {w, h}, *this; }
    DocNode& turned(float degrees) { return rotation = {0, 0, degrees}, *this; }
    /// Stretches over the parent, less the given margins.
    DocNode& stretch(float left = 0, float right = 0, float top = 0, float bottom = 0);
    /// Anchored at a point of the parent (0..1 each way) with the pivot at the same point.
    DocNode& anchored(float ax, float ay);

    const std::vector<std::unique_ptr<DocNode>>& children() const { return m_children; }
    const std::vector<DocComponent>& components() const { return m_components; }
    Json toJson() const;

private:
    friend class SceneDoc;
    explicit DocNode(SceneDoc& doc) : m_doc(&doc) {}
    SceneDoc* m_doc;
    std::vector<DocComponent> m_components;
    std::vector<std::unique_ptr<DocNode>> m_children;
};

class SceneDoc {
public:
    explicit SceneDoc(std::string name) : m_name(std::move(name)) {}
    SceneDoc(const SceneDoc&) = delete;
    SceneDoc& operator=(const SceneDoc&) = delete;

    const std::string& name() const { return m_name; }
    DocNode& root(const std::string& name);
    /// A node kept in the scene's template list (copied at run time, never shown itself).
    DocNode& addTemplate(const std::string& name);
    Json toJson() const;

    int64_t nextId() { return ++m_lastId; }

private:
    friend class DocNode;
    DocNode& make(const std::string& name, std::vector<std::unique_ptr<DocNode>>& list);

    std::string m_name;
    int64_t m_lastId = 0;
    std::vector<std::unique_ptr<DocNode>> m_roots, m_templates;
};

/// A colour as the documents hold it: channels 0..1.
Json colourJson(rt::Color c);
Json vec2Json(rt::Vec2 v);

} // namespace bookpack
