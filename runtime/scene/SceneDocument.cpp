/*
 * Turns JSON documents into scenes and scenes back into JSON. Reading goes in two passes: the
 * first builds all nodes and components, registers their ids and notes each component's fields,
 * and the second fills in the fields, when every id is known. Writing mirrors this by numbering
 * every object before any node is written. Errors in a document end the read with a message naming
 * the document and, where known, the node; a missing asset only gives a warning.
 */
#include "runtime/scene/SceneDocument.h"

#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"

namespace rt {

namespace {

// Fields put aside until all objects exist. The component belongs to the node being built and the
// JSON to the caller's document, so both must stay in place until the second pass is over.
struct PendingFields {
    Component* component;
    const ComponentType* type;
    const Json* fields;
    std::string nodePath;
};

// Serves a single document: ids and pending fields pile up in the members and are not reset
// between reads.
class DocumentReader {
public:
    // Top nodes have depth 0, so depth 200 is still accepted and 201 is refused.
    static constexpr int kMaxDepth = 200;

    DocumentReader(std::string_view name, AssetSource* assets) : m_name(name) {
        m_ctx.assets = assets;
        m_ctx.document = std::string(name);
    }

    Result<std::unique_ptr<Scene>> read(const Json& doc, std::string_view givenName) {
        if (!doc.is_object()) return fail(m_name + ": a scene document must be a JSON object");
        // A name given by the caller wins, then the document's "name", then the document's own
        // name. With a given name the "name" entry isn't even checked.
        std::string sceneName = givenName.empty() ? m_name : std::string(givenName);
        if (auto it = doc.find("name"); it != doc.end() && givenName.empty()) {
            if (!it->is_string()) return fail(m_name + ": \"name\" must be a string");
            sceneName = it->get<std::string>();
        }
        auto scene = std::make_unique<Scene>(sceneName);
        std::vector<std::unique_ptr<Node>> roots, templates;
        // Both lists share one id table, so a field in a root can refer to a template and the
        // other way round.
        if (!readList(doc, "roots", roots) || !readList(doc, "templates", templates)) return fail(m_error);
        for (auto& r : roots)
            scene->adoptRoot(std::move(r));
        for (auto& t : templates)
            scene->addTemplate(std::move(t));
        // Fields last: a reference may point at any object of the document.
        JsonReader reader(m_ctx);
        for (auto& p : m_pending) {
            // One failing field abandons the whole scene, including the nodes already adopted,
            // since the scene is still owned here.
            if (!p.type->read(*p.component, reader, *p.fields))
                return fail(m_name + ": node " + p.nodePath + ": " + p.type->name + "." + reader.errorText());
        }
        for (auto& w : m_ctx.warnings)
            logWarning(m_name, ": missing asset ", w);
        return scene;
    }

private:
    bool error(const std::string& nodePath, const std::string& what) {
        // Stores the message and returns false, so callers can fail in one statement; those
        // returning a pointer add ", nullptr" through the comma operator.
        m_error = m_name + ": node " + (nodePath.empty() ? "(top)" : nodePath) + ": " + what;
        return false;
    }

    bool readList(const Json& parent, const char* key, std::vector<std::unique_ptr<Node>>& out,
                  const std::string& path = {}, int depth = 0) {
        auto it = parent.find(key);
        // A missing list counts as empty. The first bad node ends the reading, with its message
        // already in m_error.
        if (it == parent.end()) return true;
        if (!it->is_array()) return error(path, std::string("\"") + key + "\" must be an array");
        for (auto& n : *it) {
            auto node = readNode(n, path, depth);
            if (!node) return false;
            out.push_back(std::move(node));
        }
        return true;
    }

    bool readFloats(const Json& node, const char* key, float* out, size_t count, const std::string& path) {
        auto it = node.find(key);
        if (it == node.end()) return true;
        // Takes from two numbers up to count. Entries not given keep the caller's defaults: a
        // "scale" of [2, 2] over {1, 1, 1} yields {2, 2, 1}.
        if (!it->is_array() || it->size() < 2 || it->size() > count)
            return error(path, std::string("\"") + key + "\" must be an array of " + std::to_string(count) +
                                   " numbers");
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_number()) return error(path, std::string("\"") + key + "\" must hold numbers");
            out[i] = (*it)[i].get<float>();
        }
        return true;
    }

    bool registerId(const Json& j, Object* object, const std::string& path) {
        auto it = j.find("id");
        if (it == j.end()) return true;
        if (!it->is_number_integer()) return error(path, "\"id\" must be an integer");
        // Ids are optional, but nodes and components draw on the same set, so a component can't
        // reuse a node's id. emplace leaves the first entry alone and reports the clash.
        if (!m_ctx.ids.emplace(it->get<int64_t>(), object).second)
            return error(path, "id " + it->dump() + " is used twice");
        return true;
    }

    // Builds one node with its components and its whole subtree. A null result means m_error is
    // set, and the part built so far is freed on return.
    std::unique_ptr<Node> readNode(const Json& j, const std::string& parentPath, int depth = 0) {
        if (!j.is_object()) return error(parentPath, "a node must be a JSON object"), nullptr;
        // Documents come from downloads: a hostile nesting must not exhaust the stack.
        if (depth > kMaxDepth)
            return error(parentPath, "nodes nested deeper than " + std::to_string(kMaxDepth)), nullptr;
        std::string name = "Node";
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) return error(parentPath, "\"name\" must be a string"), nullptr;
            name = it->get<std::string>();
        }
        // Used for messages only, as in "Canvas/Panel"; siblings may share a name, so it need not
        // be unique.
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        auto node = std::make_unique<Node>(name);
        if (!registerId(j, node.get(), path)) return nullptr;
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) return error(path, "\"active\" must be true or false"), nullptr;
            node->setActive(it->get<bool>());
        }
        // These defaults must match the values writeNode() leaves out, or a written scene would
        // read back differently.
        float pos[3] = {0, 0, 0}, rot[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
        float amin[2] = {0.5f, 0.5f}, amax[2] = {0.5f, 0.5f}, pivot[2] = {0.5f, 0.5f}, size[2] = {0, 0};
        if (!readFloats(j, "position", pos, 3, path) || !readFloats(j, "rotation", rot, 3, path) ||
            !readFloats(j, "scale", scale, 3, path) || !readFloats(j, "anchorMin", amin, 2, path) ||
            !readFloats(j, "anchorMax", amax, 2, path) || !readFloats(j, "pivot", pivot, 2, path) ||
            !readFloats(j, "size", size, 2, path))
            return nullptr;
        node->setAnchors({amin[0], amin[1]}, {amax[0], amax[1]});
        node->setPivot({pivot[0], pivot[1]});
        node->setSizeDelta({size[0], size[1]});
        // "position" is split: x and y are the anchored position, z is the local depth.
        // writeNode() joins them again in the same way.
        node->setAnchoredPosition({pos[0], pos[1]});
        node->setLocalZ(pos[2]);
        node->setLocalEuler({rot[0], rot[1], rot[2]});
        node->setLocalScale({scale[0], scale[1], scale[2]});

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) return error(path, "\"components\" must be an array"), nullptr;
            for (auto& cj : *it) {
                // The order of the tests matters: the type is looked up only once the entry is
                // known to be an object that has one.
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                    return error(path, "a component needs a \"type\" name"), nullptr;
                std::string typeName = cj["type"].get<std::string>();
                const ComponentType* type = TypeRegistry::instance().find(typeName);
                if (!type) return error(path, "unknown component type \"" + typeName + "\""), nullptr;
                auto made = type->create();
                // The plain pointer stays good after the component is handed to the node, because
                // only ownership moves and not the object. The id table and the pending fields
                // rely on that.
                Component* raw = made.get();
                if (auto e = cj.find("enabled"); e != cj.end()) {
                    if (!e->is_boolean())
                        return error(path, typeName + ": \"enabled\" must be true or false"), nullptr;
                    raw->setEnabled(e->get<bool>());
                }
                if (!registerId(cj, raw, path)) return nullptr;
                if (auto f = cj.find("fields"); f != cj.end()) {
                    if (!type->read) return error(path, typeName + " has no fields"), nullptr;
                    // Keeps the address of the JSON value, not a copy.
                    m_pending.push_back({raw, type, &*f, path});
                }
                node->attachComponent(std::move(made));
            }
        }
        std::vector<std::unique_ptr<Node>> children;
        // The children are complete before this node adopts any of them, so a failure further down
        // leaves no half-filled child list.
        if (!readList(j, "children", children, path, depth + 1)) return nullptr;
        for (auto& c : children)
            node->adoptChild(std::move(c));
        return node;
    }

    std::string m_name;
    std::string m_error;
    SceneReadContext m_ctx;
    std::vector<PendingFields> m_pending;
};

// --- writing ---

void assignIds(const Node& n, SceneWriteContext& ctx) {
    // The size is read before the insertion, so numbering starts at 1. A node comes first, then
    // its components, then its children: a root with two components gets 1, 2 and 3, and its first
    // child 4.
    ctx.ids.emplace(&n, int64_t(ctx.ids.size() + 1));
    for (int i = 0; i < n.componentCount(); ++i)
        ctx.ids.emplace(n.component(i), int64_t(ctx.ids.size() + 1));
    for (int i = 0; i < n.childCount(); ++i)
        assignIds(*n.child(i), ctx);
}

Json floats(std::initializer_list<float> v) {
    Json a = Json::array();
    for (float f : v)
        a.push_back(f);
    return a;
}

Json writeNode(const Node& n, SceneWriteContext& ctx) {
    Json j = Json::object();
    // at() throws for an unknown object, so assignIds() must have covered this subtree beforehand.
    j["id"] = ctx.ids.at(&n);
    j["name"] = n.name();
    // Values equal to the reader's defaults are left out from here on, which keeps documents
    // short.
    if (!n.activeSelf()) j["active"] = false;
    Vec2 p = n.anchoredPosition();
    float z = n.localPosition().z;
    if (p.x != 0 || p.y != 0 || z != 0) j["position"] = floats({p.x, p.y, z});
    Vec3 r = n.localEuler(), s = n.localScale();
    if (r != Vec3{}) j["rotation"] = floats({r.x, r.y, r.z});
    if (s != Vec3::one()) j["scale"] = floats({s.x, s.y, s.z});
    Vec2 amin = n.anchorMin(), amax = n.anchorMax(), pv = n.pivot(), sd = n.sizeDelta();
    if (amin != Vec2{0.5f, 0.5f}) j["anchorMin"] = floats({amin.x, amin.y});
    if (amax != Vec2{0.5f, 0.5f}) j["anchorMax"] = floats({amax.x, amax.y});
    if (pv != Vec2{0.5f, 0.5f}) j["pivot"] = floats({pv.x, pv.y});
    if (sd != Vec2{}) j["size"] = floats({sd.x, sd.y});
    if (n.componentCount()) {
        Json comps = Json::array();
        JsonWriter writer(ctx);
        for (int i = 0; i < n.componentCount(); ++i) {
            const Component* c = n.component(i);
            const ComponentType* t = TypeRegistry::instance().typeOf(*c);
            // The component's number was already given out, so leaving it out just makes a gap in
            // the ids.
            if (!t) {
                logWarning("scene writer: ", n.path(), " has an unregistered component; left out");
                continue;
            }
            Json cj = Json::object();
            cj["type"] = t->name;
            cj["id"] = ctx.ids.at(c);
            if (!c->enabled()) cj["enabled"] = false;
            // A type without a writer gets no "fields" entry; the reader refuses that entry for
            // types that have no read function.
            if (t->write) {
                Json f;
                t->write(*c, writer, f);
                cj["fields"] = std::move(f);
            }
            comps.push_back(std::move(cj));
        }
        j["components"] = std::move(comps);
    }
    if (n.childCount()) {
        Json kids = Json::array();
        for (int i = 0; i < n.childCount(); ++i)
            kids.push_back(writeNode(*n.child(i), ctx));
        j["children"] = std::move(kids);
    }
    return j;
}

} // namespace

Result<std::unique_ptr<Scene>> readScene(const Json& document, std::string_view documentName,
                                         AssetSource* assets, std::string_view sceneName) {
    // All fields are read before this returns, so the scene keeps no pointers from the pending
    // list and the document is needed only during the call.
    return DocumentReader(documentName, assets).read(document, sceneName);
}

Result<std::unique_ptr<Scene>> readSceneText(std::string_view text, std::string_view documentName,
                                             AssetSource* assets) {
    auto parsed = parseJson(text);
    if (!parsed) return fail(std::string(documentName) + ": " + parsed.error());
    return readScene(*parsed, documentName, assets);
}

Json writeScene(const Scene& scene) {
    SceneWriteContext ctx;
    // Every root and template is numbered before the first is written, because a field may refer
    // to an object that comes later in the document.
    for (int i = 0; i < scene.rootCount(); ++i)
        assignIds(*scene.root(i), ctx);
    for (auto& t : scene.templates())
        assignIds(*t, ctx);
    Json doc = Json::object();
    doc["name"] = scene.name();
    Json roots = Json::array(), templates = Json::array();
    for (int i = 0; i < scene.rootCount(); ++i)
        roots.push_back(writeNode(*scene.root(i), ctx));
    for (auto& t : scene.templates())
        templates.push_back(writeNode(*t, ctx));
    doc["roots"] = std::move(roots);
    // "roots" is written even when empty, "templates" only when there are some; the reader accepts
    // either being absent.
    if (!templates.empty()) doc["templates"] = std::move(templates);
    return doc;
}

} // namespace rt
