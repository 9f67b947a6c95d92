// Every scene document and named object of the packed sample book, built with the application's own
// component types: an unknown type, a field of the wrong type, a dangling reference or a field name
// that no component has fails here, before a learner opens the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/RootScene.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/TypeRegistry.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

/// The name of a document node, for messages.
std::string nameOf(const Json& node) {
    auto it = node.find("name");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// The field names a component type writes, which are exactly those it reads.
std::set<std::string> fieldNames(const rt::ComponentType& type) {
    std::set<std::string> names;
    if (!type.write) return names;
    auto c = type.create();
    rt::JsonWriter w;
    Json out = Json::object();
    type.write(*c, w, out);
    for (auto& [k, v] : out.items())
        names.insert(k);
    return names;
}

/// A member list of a document node, or an empty one.
const Json& listOf(const Json& node, const char* key) {
    static const Json empty = Json::array();
    auto it = node.find(key);
    return it == node.end() ? empty : *it;
}

void checkFieldNames(const Json& node, const std::string& where) {
    static const Json noFields = Json::object();
    for (auto& c : listOf(node, "components")) {
        std::string typeName = c.at("type").get<std::string>();
        const rt::ComponentType* type = rt::TypeRegistry::instance().find(typeName);
        ASSERT_TRUE(type) << where << ": unknown component type " << typeName;
        auto known = fieldNames(*type);
        auto f = c.find("fields");
        for (auto& [k, v] : (f == c.end() ? noFields : *f).items())
            EXPECT_TRUE(known.count(k))
                << where << "/" << nameOf(node) << ": " << typeName << " has no field \"" << k << "\"";
    }
    for (auto& child : listOf(node, "children"))
        checkFieldNames(child, where + "/" + nameOf(node));
}

} // namespace

TEST(SampleBook, EveryDocumentBuildsWithTheApplicationsComponents) {
    rt::setLogToStderr(false);
    registerAllComponents();
    fs::path root = fs::path(TETRADIO_BOOK_OUT) / "embedded";
    int scenes = 0;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        // Bundles have no extension; the word list (XML) and the lessons' videos lie beside them.
        if (!e.is_regular_file() || e.path().has_extension()) continue;
        auto opened = rt::Bundle::open(e.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        auto& bundle = *opened.value();
        for (auto& [name, entry] : bundle.manifest().scenes) {
            std::string where = e.path().lexically_relative(root).string() + " " + name;
            auto scene = bundle.loadScene(name);
            EXPECT_TRUE(scene.ok()) << where << ": " << (scene.ok() ? "" : scene.error());
            auto text = bundle.readEntry(entry);
            ASSERT_TRUE(text.ok()) << where;
            Json doc = Json::parse(text.value().begin(), text.value().end());
            for (const char* list : {"roots", "templates"})
                for (auto& n : listOf(doc, list))
                    checkFieldNames(n, where);
            ++scenes;
        }
        for (auto& [name, entry] : bundle.manifest().objects) {
            auto object = bundle.loadObject(name);
            EXPECT_TRUE(object.ok()) << name << ": " << (object.ok() ? "" : object.error());
        }
    }
    EXPECT_GT(scenes, 8 * 3) << "every lesson has its menu, activities and results";
}
