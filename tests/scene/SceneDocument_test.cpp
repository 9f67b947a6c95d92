/*
 * Covers the JSON scene format: reading a document into nodes, components, references and assets,
 * writing it back, refusing malformed text, and copying nodes and templates. `Panel` declares a
 * field of each kind the tests need, and `kDocument` fills them in. References are plain ids in
 * the text and are turned into pointers on reading, so the checks compare addresses within the
 * resulting scene. Component types must be registered before a document naming them is read.
 */
#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/SceneDocument.h"
#include "tests/support/SceneHarness.h"

namespace {
struct Sprite {
    std::string name;
};

// A nested record, which shows that a reference is also found inside an element of a list.
struct Entry {
    std::string label;
    rt::Ref<rt::Node> target;
    template <class V>
    void fields(V& v) {
        v("label", label);
        v("target", target);
    }
};

struct Panel : rt::Component {
    int count = 0;
    float alpha = 1;
    std::string title;
    rt::Color tint;
    rt::Ref<rt::Node> highlight;
    rt::Ref<Panel> peer;
    std::vector<rt::Ref<rt::Node>> pages;
    std::vector<Entry> entries;
    rt::Asset<Sprite> sprite;
    rt::Ref<rt::Node> knobTemplate;
    // The names given here are the keys under "fields" in the documents, so renaming one means
    // changing the documents too.
    template <class V>
    void fields(V& v) {
        v("count", count);
        v("alpha", alpha);
        v("title", title);
        v("tint", tint);
        v("highlight", highlight);
        v("peer", peer);
        v("pages", pages);
        v("entries", entries);
        v("sprite", sprite);
        v("knobTemplate", knobTemplate);
    }
};

struct Sprites : rt::AssetSource {
    // Stands in for a bundle: it makes a sprite for every path except "missing.png". The comma in
    // the first return sets `error` and then yields null.
    std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) override {
        if (type != typeid(Sprite) || path == "missing.png") return error = "not in the bundle", nullptr;
        return std::make_shared<Sprite>(Sprite{path});
    }
};

// Ids link the parts. "highlight": 3 points ahead to a node that comes later in the text, and
// "peer": 2 points to the panel itself. The template's panel has one reference inside its own
// tree, 12, and one outside it, 2, which the copying test relies on.
const char* kDocument = R"({
  "name": "Menu",
  "roots": [
    { "id": 1, "name": "Canvas", "size": [1920, 1080],
      "components": [ { "type": "TestPanel", "id": 2, "fields": {
          "count": 3, "alpha": 0.5, "title": "Καλημέρα", "tint": {"r": 1, "g": 0.5, "b": 0, "a": 1},
          "highlight": 3, "peer": 2, "pages": [3, 4], "entries": [ {"label": "one", "target": 4} ],
          "sprite": "pics/cat.png", "knobTemplate": 10 } } ],
      "children": [
        { "id": 3, "name": "Page1", "position": [10, 20, 0], "rotation": [0, 90, 0] },
        { "id": 4, "name": "Page2", "active": false, "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-10, -10] }
      ] }
  ],
  "templates": [
    { "id": 10, "name": "Knob", "components": [ { "type": "TestPanel", "id": 11, "fields": { "highlight": 12, "peer": 2 } } ],
      "children": [ { "id": 12, "name": "Highlight" } ] }
  ]
})";

// Builds a chain of `depth` nodes, each the only child of the one before. Every node adds two
// levels of JSON, its object and its "children" array.
std::string nested(int depth) {
    std::string s = R"({"roots": [)";
    for (int i = 0; i < depth; ++i)
        s += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i)
        s += "]}";
    return s + "]}";
}

// Each test calls this first, so it has to stand being repeated within one process.
void registerTypes() {
    rt::registerComponent<Panel>("TestPanel");
}
} // namespace

TEST(SceneDocument, ReadsNodesComponentsReferencesAndAssets) {
    registerTypes();
    test::SceneHarness h;
    Sprites sprites;
    auto scene = rt::readSceneText(kDocument, "menu.json", &sprites);
    ASSERT_TRUE(scene.ok()) << scene.error();
    rt::Scene& s = **scene;
    EXPECT_EQ(s.name(), "Menu");
    rt::Node* canvas = s.root("Canvas");
    ASSERT_TRUE(canvas);
    auto* panel = canvas->get<Panel>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->count, 3);
    EXPECT_EQ(panel->alpha, 0.5f);
    EXPECT_EQ(panel->title, "Καλημέρα");
    EXPECT_EQ(panel->tint, (rt::Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(panel->highlight.get(), canvas->child(0));
    EXPECT_EQ(panel->peer.get(), panel);
    ASSERT_EQ(panel->pages.size(), 2u);
    // Page2 is found although it is inactive; references don't depend on activity.
    EXPECT_EQ(panel->pages[1].get(), canvas->child(1));
    EXPECT_EQ(panel->entries[0].target.get(), canvas->child(1));
    ASSERT_TRUE(panel->sprite);
    EXPECT_EQ(panel->sprite->name, "pics/cat.png");
    EXPECT_EQ(panel->knobTemplate.get(), s.findTemplate("Knob"));
    EXPECT_FALSE(canvas->child(1)->activeSelf());
    // Anchors from 0 to 1 stretch the page over its parent, and the stored size is added to that:
    // 1920 - 10 = 1910 and 1080 - 10 = 1070.
    EXPECT_EQ(canvas->child(1)->size(), (rt::Vec2{1910, 1070}));
    EXPECT_EQ(canvas->child(0)->localEuler(), (rt::Vec3{0, 90, 0}));

    // Written out and read again, the document describes the same scene.
    auto again = rt::readScene(rt::writeScene(s), "again", &sprites);
    ASSERT_TRUE(again.ok()) << again.error();
    auto* p2 = (*again)->root("Canvas")->get<Panel>();
    // Compared with the node of the second scene, because a pointer into the first would be wrong
    // here even with the right name.
    EXPECT_EQ(p2->entries[0].target.get(), (*again)->root("Canvas")->child(1));
    EXPECT_EQ(p2->sprite.path, "pics/cat.png");
    // Equal text from both scenes covers every written field, including those not checked one by
    // one above.
    EXPECT_EQ(rt::writeScene(**again), rt::writeScene(s));
}

TEST(SceneDocument, MalformedDocumentsFailWithTheDocumentAndNode) {
    registerTypes();
    // Two limits are involved. 210 nodes make about 420 levels of JSON, under 512, so the parser
    // accepts them and the limit of 200 on nodes applies. 100000 nodes already pass 512 levels
    // while the text is being parsed.
    const std::string deep = nested(210), hostile = nested(100000);
    struct Case {
        const char* text;
        // Only a part of the message, so the wording around it may change. Paths such as A/B lead
        // from the root to the node at fault.
        const char* expected;
    } cases[] = {
        {"{ not json", "bad.json"},
        {R"({"roots": [ {"name": "A", "components": [ {"type": "NoSuchType"} ] } ]})",
         "node A: unknown component type \"NoSuchType\""},
        {R"({"roots": [ {"name": "A", "children": [ {"name": "B", "components": [ {"type": "TestPanel", "fields": {"count": "three"}} ] } ] } ]})",
         "node A/B: TestPanel.count: expected integer"},
        {R"({"roots": [ {"name": "A", "components": [ {"type": "TestPanel", "fields": {"highlight": 99}} ] } ]})",
         "node A: TestPanel.highlight: dangling reference to id 99"},
        {R"({"roots": [ {"id": 1, "name": "A", "components": [ {"type": "TestPanel", "fields": {"peer": 1}} ] } ]})",
         "TestPanel.peer: id 1 is not a"},
        {R"({"roots": [ {"id": 1, "name": "A"}, {"id": 1, "name": "B"} ]})", "node B: id 1 is used twice"},
        {R"({"roots": [ {"name": "A", "position": "here"} ]})", "node A: \"position\" must be an array"},
        {R"({"roots": {"name": "A"}})", "\"roots\" must be an array"},
        {R"([1, 2])", "must be a JSON object"},
        {deep.c_str(), "nested deeper than 200"},
        {hostile.c_str(), "nested deeper than 512 levels"},
    };
    for (auto& c : cases) {
        auto scene = rt::readSceneText(c.text, "bad.json");
        ASSERT_FALSE(scene.ok()) << c.text;
        // Whatever the fault, the message has to name the document too.
        EXPECT_NE(scene.error().find("bad.json"), std::string::npos) << scene.error();
        EXPECT_NE(scene.error().find(c.expected), std::string::npos) << scene.error();
    }
}

TEST(SceneDocument, AMissingAssetIsLoggedAndTheSceneStillLoads) {
    registerTypes();
    Sprites sprites;
    rt::LogCapture log;
    auto scene = rt::readSceneText(
        R"({"roots": [ {"name": "A", "components": [ {"type": "TestPanel", "fields": {"sprite": "missing.png"}} ] } ]})",
        "menu.json", &sprites);
    // Unlike a dangling reference, which fails the whole document, a missing asset costs only that
    // one field.
    ASSERT_TRUE(scene.ok());
    EXPECT_TRUE(log.contains("menu.json: missing asset missing.png"));
}

TEST(SceneDocument, CopiesOfATemplatePointIntoThemselvesAndKeepOutsideReferences) {
    registerTypes();
    test::SceneHarness h;
    Sprites sprites;
    auto read = rt::readSceneText(kDocument, "menu.json", &sprites);
    ASSERT_TRUE(read.ok());
    auto op = h.runtime.loadScene(std::move(*read), rt::LoadMode::Add);
    rt::Scene& s = *op->scene();
    rt::Node* canvas = s.root("Canvas");
    auto* panel = canvas->get<Panel>();

    // Goes in as the first child of Page1, ahead of any others.
    rt::Node& knob = rt::instantiate(*panel->knobTemplate, canvas->child(0), 0);
    EXPECT_EQ(knob.parent(), canvas->child(0));
    EXPECT_TRUE(knob.activeInHierarchy());
    auto* copy = knob.get<Panel>();
    // Id 12 lies inside the template, so the copy points to its own Highlight. Id 2 is the canvas
    // panel outside it, so that pointer stays the same.
    EXPECT_EQ(copy->highlight.get(), knob.child(0)) << "inner reference remapped into the copy";
    EXPECT_EQ(copy->peer.get(), panel) << "outer reference kept";

    rt::Node& whole = rt::instantiate(*canvas, nullptr);
    // Without a parent the copy becomes a second root of the scene its original is in.
    EXPECT_EQ(s.rootCount(), 2);
    auto* wp = whole.get<Panel>();
    // This time the panel itself is part of what is copied, so its reference to itself has to move
    // along.
    EXPECT_EQ(wp->peer.get(), wp);
    EXPECT_EQ(wp->pages[0].get(), whole.child(0));
    EXPECT_EQ(wp->entries[0].target.get(), whole.child(1));
    EXPECT_EQ(wp->sprite.value, panel->sprite.value) << "assets are shared";
    // The template lies outside the canvas tree and is therefore shared, not copied.
    EXPECT_EQ(wp->knobTemplate.get(), s.findTemplate("Knob"));
    EXPECT_FALSE(whole.child(1)->activeSelf());
}
