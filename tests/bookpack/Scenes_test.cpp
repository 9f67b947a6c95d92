/*
 * Checks the scenes and objects inside the packed sample book at three levels. As JSON, an index
 * by id follows the references between nodes and components. Read into the runtime, without the
 * application's components, they must find their assets. Drawn offscreen, they must show the
 * expected colours and unbroken words. The last test builds small books in memory and asks the
 * menu layout how many activities fit.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/input/EventSystem.h"
#include "runtime/nav/NavAgent.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/SceneDocument.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"
#include "tests/bookpack/BookFixture.h"
#include "tools/bookpack/Scenes.h"

namespace fs = std::filesystem;
using rt::Json;

namespace {

// Paths below the embedded folder, without which a bundle goes unchecked by the tests that loop
// over this list.
const char* kBundles[] = {"Assets/bookmenu", "Assets/templates", "Assets/assets", "Music/music",
                          "L0/lesson0",      "L1/lesson1",       "L2/lesson2",    "L3/lesson3",
                          "L4/lesson4",      "L5/lesson5",       "L6/lesson6",    "L7/lesson7"};

// Several tests call this in the same process, so the registrations are repeated; each test can
// then run alone as well.
void registerRuntimeTypes() {
    rt::registerUiComponents();
    rt::registerInputComponents();
    rt::registerAudioComponents();
    rt::registerAnimComponents();
    rt::registerNavComponents();
}

// A failure is recorded here and a null pointer returned, so a caller has to stop or skip but need
// not report it again.
rt::BundlePtr openBundle(const std::string& path) {
    auto b = rt::Bundle::open(test::packedSampleBook() / "embedded" / path);
    if (!b) ADD_FAILURE() << b.error();
    return b ? b.value() : nullptr;
}

Json readDocument(rt::Bundle& bundle, const std::string& entry) {
    auto bytes = bundle.readEntry(entry);
    // The comma expression records the failure and then yields a null JSON value, which lets a
    // function that returns a value report without a fatal check.
    if (!bytes) return ADD_FAILURE() << bytes.error(), Json();
    auto json = rt::parseJson(std::string(bytes->begin(), bytes->end()));
    if (!json) return ADD_FAILURE() << entry << ": " << json.error(), Json();
    return *json;
}

struct Document {
    std::string bundle, name;
    Json json; // scene-document shape; a named object is wrapped as the one root of a document
};

// The documents own their JSON, so they stay usable after the bundles they came from are closed at
// the end of each turn.
std::vector<Document> allDocuments() {
    std::vector<Document> docs;
    for (const char* path : kBundles) {
        auto b = openBundle(path);
        if (!b) continue;
        for (auto& [name, entry] : b->manifest().scenes)
            docs.push_back({path, name, readDocument(*b, entry)});
        // A named object is one node, not a scene. Wrapped as a root it can go through the same
        // checks and the same reader as the scenes.
        for (auto& [name, entry] : b->manifest().objects)
            docs.push_back(
                {path, name, Json{{"name", name}, {"roots", Json::array({readDocument(*b, entry)})}}});
    }
    return docs;
}

// The packer's own list decides, so a component type added there is stripped and accepted here
// without a change.
bool isApplicationType(const std::string& type) {
    const auto& app = bookpack::kApplicationTypes;
    return std::find(app.begin(), app.end(), type) != app.end();
}

/// The document without the application's components, which the runtime alone cannot build.
Json withoutApplicationTypes(Json doc) {
    std::set<int64_t> gone; // the stripped components: calls a control makes on them go too
    // The first of two passes. It removes components and notes their ids through the whole
    // document; calls are dropped afterwards because a control may come before the component it
    // calls.
    std::function<void(Json&)> strip = [&](Json& node) {
        if (node.contains("components")) {
            Json kept = Json::array();
            for (auto& c : node["components"])
                if (!isApplicationType(c["type"].get<std::string>()))
                    kept.push_back(c);
                else if (c.contains("id"))
                    gone.insert(c["id"].get<int64_t>());
            node["components"] = kept;
        }
        if (node.contains("children"))
            for (auto& c : node["children"])
                strip(c);
    };
    // Walks every value, as lists of calls can lie at any depth inside a component's fields. With
    // 12 stripped, calls to 12 and 15 leave just the one to 15; a call without an integer target
    // is kept.
    std::function<void(Json&)> dropCalls = [&](Json& j) {
        if (j.is_object()) {
            if (auto it = j.find("persistent"); it != j.end() && it->is_array()) {
                Json kept = Json::array();
                for (auto& call : *it)
                    if (!call.contains("target") || !call["target"].is_number_integer() ||
                        !gone.count(call["target"].get<int64_t>()))
                        kept.push_back(call);
                *it = kept;
            }
            for (auto& [k, v] : j.items())
                dropCalls(v);
        } else if (j.is_array()) {
            for (auto& v : j)
                dropCalls(v);
        }
    };
    // Templates are stripped as well as roots, before any call is judged, so that gone is complete
    // for both.
    for (const char* list : {"roots", "templates"})
        if (doc.contains(list))
            for (auto& n : doc[list])
                strip(n);
    dropCalls(doc);
    return doc;
}

/// A member array of a node, or an empty one; never a copy, so pointers into it stay valid.
const Json& listOf(const Json& node, const char* key) {
    // Static, so that the reference returned for an absent key is still valid after the call.
    static const Json empty = Json::array();
    auto it = node.find(key);
    return it == node.end() ? empty : *it;
}

/// Every node and component of a document by id, with the node that holds each component.
struct Index {
    std::map<int64_t, const Json*> nodes, components;
    std::map<int64_t, const Json*> ownerOf; // component id -> node
    std::map<int64_t, const Json*> parentOf;
    std::set<int64_t> templates;

    // Stores pointers into the document instead of copies. The document must therefore outlive the
    // index and stay unchanged, which is why callers keep it in a local variable.
    explicit Index(const Json& doc) {
        std::function<void(const Json&, const Json*)> walk = [&](const Json& n, const Json* parent) {
            // at() throws when an id is missing, so a malformed document ends the test here
            // instead of leaving gaps in the maps.
            int64_t id = n.at("id").get<int64_t>();
            nodes[id] = &n;
            parentOf[id] = parent;
            for (auto& c : listOf(n, "components")) {
                components[c.at("id").get<int64_t>()] = &c;
                ownerOf[c.at("id").get<int64_t>()] = &n;
            }
            for (auto& c : listOf(n, "children"))
                walk(c, &n);
        };
        for (auto& r : doc.at("roots"))
            walk(r, nullptr);
        // Template nodes go into the same maps as the rest; templates holds just their top nodes,
        // so a test can tell a template from a node placed in the scene. Both kinds of top node
        // have a null parent.
        for (auto& t : listOf(doc, "templates")) {
            walk(t, nullptr);
            templates.insert(t.at("id").get<int64_t>());
        }
    }
    // The result is in ascending order of component id, not in tree order. The book menu's test
    // relies on it when it takes tabs[0] for group 1.
    std::vector<const Json*> componentsOfType(const std::string& type) const {
        std::vector<const Json*> out;
        for (auto& [id, c] : components)
            if ((*c)["type"] == type) out.push_back(c);
        return out;
    }
    // Gives the first component of the type on this node itself, without looking at its children,
    // or null.
    const Json* component(const Json& node, const std::string& type) const {
        for (auto& c : listOf(node, "components"))
            if (c["type"] == type) return components.at(c["id"].get<int64_t>());
        return nullptr;
    }
    // An id that belongs to a node, or to nothing, gives an empty name, so comparing the result
    // with a type also shows that the reference leads to a component.
    std::string typeOf(int64_t componentId) const {
        auto it = components.find(componentId);
        return it == components.end() ? "" : (*it->second)["type"].get<std::string>();
    }
};

// The component must not be null; callers check the result of a search first.
const Json& fieldsOf(const Json* component) {
    return component->at("fields");
}

} // namespace

TEST(Scenes, EveryDocumentHasTheSceneDocumentShape) {
    registerRuntimeTypes();
    auto docs = allDocuments();
    // BookMenu, Templates, two named objects, and per lesson at least its menu, an activity and results.
    ASSERT_GE(docs.size(), 4u + 8 * 3);
    for (auto& d : docs) {
        // Adds the bundle and document to each failure below, since the loop covers all of them in
        // one test.
        SCOPED_TRACE(d.bundle + " " + d.name);
        ASSERT_TRUE(d.json.is_object());
        // Compares the manifest's name with the one inside the document. This says something for
        // scenes; a wrapped object got its name from the manifest.
        EXPECT_EQ(d.json.value("name", ""), d.name);
        ASSERT_TRUE(d.json.contains("roots") && d.json["roots"].is_array());
        // One set for nodes and components together, across roots and templates: a reference is a
        // bare number, so the same number used for both kinds would be ambiguous.
        std::set<int64_t> ids;
        // A fatal check inside the lambda leaves that call alone: the rest of the node is skipped,
        // while its siblings and the other documents are still examined.
        std::function<void(const Json&)> check = [&](const Json& n) {
            ASSERT_TRUE(n.is_object());
            ASSERT_TRUE(n.contains("name") && n["name"].is_string());
            ASSERT_TRUE(n.contains("id") && n["id"].is_number_integer());
            EXPECT_TRUE(ids.insert(n["id"].get<int64_t>()).second) << "id used twice: " << n["id"];
            for (auto& c : listOf(n, "components")) {
                std::string type = c.at("type").get<std::string>();
                EXPECT_TRUE(rt::TypeRegistry::instance().find(type) || isApplicationType(type))
                    << n["name"] << ": unknown component type " << type;
                EXPECT_TRUE(ids.insert(c.at("id").get<int64_t>()).second);
                EXPECT_TRUE(c.at("fields").is_object());
            }
            for (auto& c : listOf(n, "children"))
                check(c);
        };
        for (auto& r : d.json["roots"])
            check(r);
        for (auto& t : d.json.value("templates", Json::array()))
            check(t);
    }
}

TEST(Scenes, RuntimeWidgetsReadBackWithEveryAssetFound) {
    registerRuntimeTypes();
    rt::Runtime runtime(rt::ClockMode::Virtual);
    for (const char* path : kBundles) {
        auto b = openBundle(path);
        ASSERT_TRUE(b);
        for (auto& d : allDocuments()) {
            if (d.bundle != path) continue;
            // Made anew for each document, so that a message in the log can be blamed on the right
            // one.
            rt::LogCapture log;
            // The bundle is passed along because asset names in the fields are looked up in it.
            // Besides reading without an error, the scene must leave no report of a missing asset
            // in the log.
            auto scene = rt::readScene(withoutApplicationTypes(d.json), d.name, b.get());
            ASSERT_TRUE(scene) << scene.error();
            EXPECT_FALSE(log.contains("missing asset")) << d.bundle << " " << d.name << ":\n" << log.text();
        }
    }
}

TEST(Scenes, BookMenuWiresTabsLessonButtonsAndActions) {
    auto bundle = openBundle("Assets/bookmenu");
    ASSERT_TRUE(bundle);
    Json doc = readDocument(*bundle, bundle->manifest().scenes.at("BookMenu"));
    Index idx(doc);

    // One panel holds every group's lesson buttons; a tab lists its own, in lesson order.
    auto tabs = idx.componentsOfType("GroupButton");
    ASSERT_EQ(tabs.size(), 2u);
    const std::vector<std::vector<std::string>> groups = {{"L1", "L2", "L3"}, {"L4", "L5", "L6"}};
    // Taken from the first tab and compared with every other one below, so the tabs are known to
    // share one panel.
    int64_t panelId = fieldsOf(tabs[0]).at("alignPanel").get<int64_t>();
    // A reference into the document itself. Its address is compared further down with the parent
    // of each card, which a copy would break.
    const Json& panel = *idx.nodes.at(panelId);
    std::set<std::string> inPanel;
    for (auto& c : panel.at("children")) {
        inPanel.insert(c["name"].get<std::string>());
        EXPECT_TRUE(idx.component(c, "LessonDownloader")) << c["name"];
    }
    EXPECT_EQ(inPanel, (std::set<std::string>{"L1", "L2", "L3", "L4", "L5", "L6"}));
    for (size_t g = 0; g < tabs.size(); ++g) {
        const Json& f = fieldsOf(tabs[g]);
        // Group numbers start at 1 while the loop counts from 0.
        EXPECT_EQ(f.at("groupID").get<int>(), int(g + 1));
        EXPECT_EQ(f.at("alignPanel").get<int64_t>(), panelId);
        std::vector<std::string> names;
        for (auto& id : f.at("buttonList")) {
            const Json& card = *idx.nodes.at(id.get<int64_t>());
            names.push_back(card["name"].get<std::string>());
            // A node without an "active" entry counts as active, so the default has to be true.
            EXPECT_EQ(card.value("active", true), g == 0) << "only group 1 shows at first";
        }
        EXPECT_EQ(names, groups[g]);
        // The tab's first child holds the label that names the group in the download question.
        const Json& tab = *idx.ownerOf.at(tabs[g]->at("id").get<int64_t>());
        const Json* label = idx.component(tab.at("children")[0], "Text");
        ASSERT_TRUE(label);
        EXPECT_EQ(fieldsOf(label).at("text"), g == 0 ? "Group 1: Around me" : "Group 2: My world");
    }

    // Tabs, lesson cards and the action buttons click with a sound the bundle holds, and so do the popups,
    // which take theirs from the book menu.
    for (const char* type :
         {"GroupButton", "LessonDownloader", "WelcomeDownloader", "XmasDownloader", "GroupDownloader",
          "DeleteGroup", "DownloadAllLessons", "DeleteAllLessons", "PopupClickSound"}) {
        auto found = idx.componentsOfType(type);
        // Without this, a type missing from the menu would pass the loop below unseen.
        EXPECT_FALSE(found.empty()) << type;
        for (const Json* c : found) {
            const std::string clip = fieldsOf(c).value("clickSound", "");
            EXPECT_EQ(clip, "sounds/fx_click.wav") << type;
            EXPECT_TRUE(bundle->hasEntry(clip)) << type << " " << clip;
        }
    }

    // Every lesson button names its package, its bundle and the scene to open, all of which exist.
    auto packaged = test::packedSampleBook() / "embedded";
    int buttons = 0;
    // Lesson cards, the welcome button and the holiday button carry different components but the
    // same fields, so one loop checks them all.
    for (const char* type : {"LessonDownloader", "WelcomeDownloader", "XmasDownloader"}) {
        for (const Json* c : idx.componentsOfType(type)) {
            ++buttons;
            const Json& f = fieldsOf(c);
            const Json& card = *idx.ownerOf.at(c->at("id").get<int64_t>());
            // The node's name is the package id, and the expected address and file id are built
            // from it: the card L1 must ask for platform_OSL1.zip.
            std::string id = card["name"].get<std::string>();
            ASSERT_EQ(f.at("files").size(), 1u);
            EXPECT_EQ(f["files"][0].at("URL"), "https://content.invalid/platform_OS" + id + ".zip");
            EXPECT_EQ(f["files"][0].at("id"), id);
            EXPECT_FALSE(f["files"][0].at("name").get<std::string>().empty());
            EXPECT_EQ(f.at("sceneName"), "LessonMenu");
            EXPECT_EQ(f.at("pathToDownload"), "");
            std::string bundlePath = f.at("bundlePath").get<std::string>();
            EXPECT_TRUE(fs::is_regular_file(packaged / bundlePath)) << bundlePath;
            // Opens the bundle the button leads to, so a path that exists but holds no lesson menu
            // is caught as well.
            auto lesson = rt::Bundle::open(packaged / bundlePath);
            ASSERT_TRUE(lesson) << lesson.error();
            EXPECT_TRUE(lesson.value()->hasScene("LessonMenu"));
            // The button's own image is what its state tints.
            const Json* button = idx.component(card, "Button");
            ASSERT_TRUE(button);
            EXPECT_EQ(idx.typeOf(fieldsOf(button).at("targetGraphic").get<int64_t>()), "Image");
            // The cards of the group lessons sit in the shared panel; the welcome and holiday
            // buttons must be outside it, because the panel's children were compared above with
            // the six group lessons.
            bool underPanel = idx.parentOf.at(card["id"].get<int64_t>()) == &panel;
            EXPECT_EQ(underPanel, std::string(type) == "LessonDownloader") << id;
        }
    }
    // Six group lessons, the welcome lesson and the holiday lesson.
    EXPECT_EQ(buttons, 8);
    EXPECT_EQ(idx.componentsOfType("WelcomeDownloader").size(), 1u);
    EXPECT_EQ(idx.componentsOfType("XmasDownloader").size(), 1u);
    for (const char* type : {"DownloadAllLessons", "DeleteAllLessons"}) {
        auto all = idx.componentsOfType(type);
        ASSERT_EQ(all.size(), 1u) << type;
        EXPECT_EQ(fieldsOf(all[0]).at("alignPanel").get<int64_t>(), panelId) << type;
    }
    for (const char* type : {"GroupDownloader", "DeleteGroup", "InputDispatcher"})
        EXPECT_EQ(idx.componentsOfType(type).size(), 1u) << type;
}

TEST(Scenes, TemplatesHoldTheCheckStripAndThePager) {
    auto bundle = openBundle("Assets/templates");
    ASSERT_TRUE(bundle);
    Json doc = readDocument(*bundle, bundle->manifest().scenes.at("Templates"));
    Index idx(doc);
    auto strips = idx.componentsOfType("ControlPanel");
    ASSERT_EQ(strips.size(), 1u);
    const Json& cp = fieldsOf(strips[0]);
    // The fields hold component ids, so asking for the type checks both that the id exists and
    // that it is of the right kind.
    EXPECT_EQ(idx.typeOf(cp.at("checkButton").get<int64_t>()), "Button");
    EXPECT_EQ(idx.typeOf(cp.at("restartButton").get<int64_t>()), "Button");
    EXPECT_EQ(idx.typeOf(cp.at("scoreText").get<int64_t>()), "Text");
    for (const char* sound : {"checkSound", "restartSound"})
        EXPECT_TRUE(bundle->hasEntry(cp.at(sound).get<std::string>())) << sound;

    auto pagers = idx.componentsOfType("SwitchPanel");
    ASSERT_EQ(pagers.size(), 1u);
    const Json& sp = fieldsOf(pagers[0]);
    const Json& pager = *idx.ownerOf.at(pagers[0]->at("id").get<int64_t>());
    EXPECT_EQ(idx.typeOf(sp.at("nextButton").get<int64_t>()), "Button");
    EXPECT_EQ(idx.typeOf(sp.at("previousButton").get<int64_t>()), "Button");
    // The knob row is the pager's third child: the pager rebuilds its layout after making the knobs.
    EXPECT_EQ(sp.at("navPanel").get<int64_t>(), pager.at("children")[2].at("id").get<int64_t>());
    // The knob is given by the id of a node, unlike the buttons, and that node has to be among the
    // templates and not in the scene proper.
    int64_t knobId = sp.at("Knob").get<int64_t>();
    ASSERT_TRUE(idx.templates.count(knobId)) << "the knob is a template of the scene";
    const Json& knob = *idx.nodes.at(knobId);
    // The order of the two children carries meaning: the highlight first, then the button with the
    // page number inside it. The fatal check guards the indexing below.
    ASSERT_EQ(knob.at("children").size(), 2u);
    EXPECT_TRUE(idx.component(knob["children"][0], "Image")) << "child 0 is the highlight";
    const Json& knobButton = knob["children"][1];
    EXPECT_TRUE(idx.component(knobButton, "Button") && idx.component(knobButton, "Image"));
    EXPECT_TRUE(idx.component(knobButton.at("children")[0], "Text")) << "the page number";
    EXPECT_TRUE(sp.at("resetKnobColor").contains("r"));
    EXPECT_TRUE(bundle->hasEntry(sp.at("clickSound").get<std::string>()));
}

TEST(Scenes, LessonMenusDeclareTheirActivitiesAndEveryLinkLeadsToAScene) {
    // The sample book's lessons are numbered 0 to 7, and the bundle's path follows from the
    // number: 1 gives L1/lesson1.
    for (int n = 0; n <= 7; ++n) {
        std::string id = "L" + std::to_string(n), path = id + "/lesson" + std::to_string(n);
        auto bundle = openBundle(path);
        ASSERT_TRUE(bundle);
        Json doc = readDocument(*bundle, bundle->manifest().scenes.at("LessonMenu"));
        Index idx(doc);
        auto setup = idx.componentsOfType("LessonSetup");
        ASSERT_EQ(setup.size(), 1u) << id;
        const Json& f = fieldsOf(setup[0]);
        EXPECT_EQ(f.at("lessonID"), id);
        EXPECT_EQ(f.at("bundlePath"), path);
        // Activities Act1..N, each a scene of the bundle with its context and next button, each with a
        // menu button that shows its done state; then the lesson's parts (its vocabulary screen, a
        // read-along, a video), scenes of the bundle too, outside the chain of activities.
        Json objects = Json::array();
        // Activities and parts are told apart by isActivity and keep their order, on which the
        // checks of Act1 and of the first part depend.
        std::vector<std::string> parts;
        for (const Json& o : f.at("lessonObjects")) {
            if (o.at("isActivity").get<bool>())
                objects.push_back(o);
            else
                parts.push_back(o.at("sceneID").get<std::string>());
        }
        ASSERT_GE(objects.size(), 1u) << id;
        ASSERT_FALSE(parts.empty()) << id;
        EXPECT_EQ(parts[0], "Vocabulary") << id;
        // The menu has one state marker per part and, below, one per activity, each counted
        // against the declared list.
        EXPECT_EQ(idx.componentsOfType("CheckPartState").size(), parts.size()) << id;
        for (const std::string& part : parts)
            EXPECT_TRUE(bundle->manifest().scenes.count(part)) << id << " " << part;
        EXPECT_EQ(idx.componentsOfType("CheckActivityState").size(), objects.size()) << id;
        for (size_t i = 0; i < objects.size(); ++i) {
            // Activities count from 1, so objects[0] must be Act1. A gap or a swap in the
            // numbering fails at the first one that is out of place.
            std::string scene = "Act" + std::to_string(i + 1);
            EXPECT_EQ(objects[i].at("sceneID"), scene);
            EXPECT_GT(objects[i].at("total").get<int>(), 0) << id << " " << scene;
            ASSERT_TRUE(bundle->manifest().scenes.count(scene)) << id << " " << scene;
            Json actDoc = readDocument(*bundle, bundle->manifest().scenes.at(scene));
            // The index points into actDoc, so the document is kept in a variable of its own for
            // as long as it is used.
            Index act(actDoc);
            EXPECT_EQ(act.componentsOfType("SceneData").size(), 1u) << id << " " << scene;
            EXPECT_EQ(act.componentsOfType("NextAct").size(), 1u) << id << " " << scene;
        }
        EXPECT_TRUE(bundle->manifest().scenes.count("Score")) << id;
        for (const Json* loader : idx.componentsOfType("SceneLoader")) {
            const Json& lf = fieldsOf(loader);
            std::string scene = lf.at("sceneName"), in = lf.at("bundleName");
            // With no bundle named, the scene is looked up in the lesson's own bundle; the one
            // link allowed to leave it is the way back to the book menu.
            if (in.empty())
                EXPECT_TRUE(bundle->manifest().scenes.count(scene)) << id << " leads to " << scene;
            else
                EXPECT_EQ(scene + " " + in, "BookMenu Assets/bookmenu") << id;
        }
        auto bar = idx.componentsOfType("TitleBar");
        ASSERT_EQ(bar.size(), 1u);
        int64_t title = fieldsOf(bar[0]).at("titleText").get<int64_t>();
        ASSERT_EQ(idx.typeOf(title), "Text");
        // The title is stored twice, in the bar's text and in the lesson's setup, and the two have
        // to agree.
        EXPECT_EQ(fieldsOf(idx.components.at(title)).at("text"), f.at("lessonTitle"));
    }
}

TEST(Scenes, RecordingsContainerNamesEveryWordAndPhraseByItsKey) {
    registerRuntimeTypes();
    auto bundle = openBundle("Assets/assets");
    ASSERT_TRUE(bundle);
    auto container = bundle->loadObject("AudioClipsContainer");
    ASSERT_TRUE(container) << container.error();
    std::set<std::string> keys;
    for (int i = 0; i < (*container)->childCount(); ++i) {
        rt::Node* child = (*container)->child(i);
        // Collected in a set, so two recordings under one key would lower the count checked below.
        keys.insert(child->name());
        auto* source = child->get<rt::AudioSource>();
        ASSERT_TRUE(source) << child->name();
        ASSERT_TRUE(source->clip()) << child->name();
        // Each recording must last longer than a fifth of a second, so an empty clip does not pass
        // as one that was found.
        EXPECT_GT(source->clip()->length(), 0.2) << child->name();
    }
    EXPECT_EQ(keys.size(), 89u); // eight lessons of eight words and three phrases, and "(to) travel"
    for (const char* k : {"L0W1", "L1W8", "L1P3", "L7W1", "L7P3"})
        EXPECT_TRUE(keys.count(k)) << k;
}

/// A scene of the packed book drawn offscreen at 1920 x 1080, without the application's components.
/// With BOOKPACK_PREVIEW naming a folder, the picture is also written there.
rt::PixelImage drawScene(const std::string& bundlePath, const std::string& sceneName) {
    registerRuntimeTypes();
    // Lets SDL start without a display. The last argument keeps a driver already set in the
    // environment, and the call has to come before the renderer is created.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto renderer = rt::Renderer::createOffscreen(1920, 1080);
    if (!renderer) return ADD_FAILURE() << renderer.error(), rt::PixelImage();
    auto bundle = openBundle(bundlePath);
    if (!bundle) return {};
    // The event and UI systems are built on this runtime, so it is declared first and, as locals
    // go in reverse order, destroyed after them.
    rt::Runtime runtime(rt::ClockMode::Virtual);
    rt::EventSystem events(runtime);
    rt::UiSystem ui(runtime, renderer->get());
    Json doc = readDocument(*bundle, bundle->manifest().scenes.at(sceneName));
    auto scene = rt::readScene(withoutApplicationTypes(doc), sceneName, bundle.get());
    if (!scene) return ADD_FAILURE() << scene.error(), rt::PixelImage();
    runtime.loadScene(std::move(scene.value()), rt::LoadMode::Add);
    // Lets the runtime take a few frames before the picture is drawn. The clock is virtual, so
    // they do not depend on real time.
    runtime.runFrames(3);
    ui.draw();
    rt::PixelImage shot = (*renderer)->readPixels();
    if (const char* dir = std::getenv("BOOKPACK_PREVIEW")) {
        // The name joins the part of the path before the slash and the scene: L1/lesson1 with
        // LessonMenu gives L1-LessonMenu.png.
        std::string name = bundlePath.substr(0, bundlePath.find('/')) + "-" + sceneName + ".png";
        (void)rt::savePng(shot, (fs::path(dir) / name).string());
    }
    return shot;
}

// Each channel may be off by up to 5: for a red of 47, 42 to 52 pass. Alpha is not compared.
bool near(rt::PixelImage::Pixel p, int r, int g, int b) {
    return std::abs(p[0] - r) < 6 && std::abs(p[1] - g) < 6 && std::abs(p[2] - b) < 6;
}

TEST(Scenes, BookMenuDrawsAtFullSizeWithItsTitleBarOnTop) {
    // Heights count from the bottom edge, so y = 1075 of 1080 lies just below the top of the
    // screen and y = 280 in the lower part.
    rt::PixelImage shot = drawScene("Assets/bookmenu", "BookMenu");
    ASSERT_EQ(shot.width, 1920);
    // The title bar runs along the top edge; paper shows between the cards and the buttons.
    EXPECT_TRUE(near(shot.at(960, 1075), 47, 102, 144));
    EXPECT_TRUE(near(shot.at(20, 1000), 47, 102, 144));
    EXPECT_TRUE(near(shot.at(960, 280), 255, 247, 232));
    EXPECT_FALSE(near(shot.at(960, 540), 255, 247, 232)) << "a lesson card covers the middle";
}

TEST(Scenes, TemplatesAndLessonMenusDrawInTheirPlaces) {
    rt::PixelImage strip = drawScene("Assets/templates", "Templates");
    ASSERT_EQ(strip.width, 1920);
    // The check button (green) sits in the lower right, the pager's buttons (blue) in the lower left.
    EXPECT_TRUE(near(strip.at(1920 - 40 - 660 + 15 + 40, 95), 38, 132, 89));
    // The sum gives x = 75, near the left edge; the check button above is sampled at x = 1275.
    // Both are points inside a button, so changing the strip's margins or button sizes means
    // changing these sums.
    EXPECT_TRUE(near(strip.at(40 + 15 + 20, 95), 47, 102, 144));
    rt::PixelImage lesson = drawScene("L1/lesson1", "LessonMenu");
    ASSERT_EQ(lesson.width, 1920);
    EXPECT_TRUE(near(lesson.at(960, 1075), 57, 116, 201)) << "the title bar has the lesson's colour";
}

namespace {
// Calls f on the node before its children, and reaches the whole tree below it.
void eachNode(rt::Node& n, const std::function<void(rt::Node&)>& f) {
    f(n);
    for (int i = 0; i < n.childCount(); ++i)
        eachNode(*n.child(i), f);
}
} // namespace

// Labels shrink before they wrap and wrap between words: a word is split across lines only when it
// alone is wider than its rectangle at the smallest size the text may take.
TEST(Scenes, EveryLabelOfTheSampleBookReadsWholeWords) {
    registerRuntimeTypes();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto renderer = rt::Renderer::createOffscreen(1920, 1080);
    ASSERT_TRUE(renderer) << renderer.error();
    // Counts the labels examined, so the test cannot pass by finding nothing to measure; the last
    // line wants more than 200.
    int labels = 0;
    for (const char* path : kBundles) {
        auto bundle = openBundle(path);
        ASSERT_TRUE(bundle);
        for (auto& [sceneName, entry] : bundle->manifest().scenes) {
            // Each scene gets its own runtime, so nothing of the previous one is left in it. The
            // renderer is shared by all.
            rt::Runtime runtime(rt::ClockMode::Virtual);
            rt::EventSystem events(runtime);
            rt::UiSystem ui(runtime, renderer->get());
            auto scene =
                rt::readScene(withoutApplicationTypes(readDocument(*bundle, entry)), sceneName, bundle.get());
            ASSERT_TRUE(scene) << scene.error();
            // Taken before the scene is moved into the runtime; the object stays the same and just
            // its owner changes.
            rt::Scene* s = scene.value().get();
            runtime.loadScene(std::move(scene.value()), rt::LoadMode::Add);
            runtime.runFrames(2);
            for (int r = 0; r < s->rootCount(); ++r)
                eachNode(*s->root(r), [&](rt::Node& n) {
                    auto* t = n.get<rt::Text>();
                    if (!t || t->text.empty()) return;
                    ++labels;
                    const rt::TextLayout& l = t->layout();
                    // Starts at the second line, because each break is examined at the character
                    // that begins the line after it.
                    for (size_t k = 1; k < l.lines.size(); ++k) {
                        int first = l.lines[k].first;
                        if (first <= 0 || first >= int(l.chars.size())) continue;
                        char32_t before = l.chars[size_t(first - 1)].cp, after = l.chars[size_t(first)].cp;
                        // A break next to a space, or after a newline, lies between words. In "At
                        // school" a line starting at "s" follows a space and is fine; one starting
                        // at "h" follows "c", so "school" was split.
                        if (before == '\n' || before == ' ' || after == ' ') continue;
                        // The split word, measured alone at the text's floor.
                        size_t from = t->text.rfind(' ', size_t(l.chars[size_t(first)].byteBegin));
                        size_t to = t->text.find(' ', size_t(l.chars[size_t(first)].byteBegin));
                        // The word runs from after the space before the break to the space behind
                        // it, or to an end of the text. With no space before it, from is the
                        // largest size_t and the unsigned sum still works: a space at 6 gives 6 -
                        // from - 1 = 6 bytes.
                        std::string word = t->text.substr(from == std::string::npos ? 0 : from + 1,
                                                          to == std::string::npos ? to : to - from - 1);
                        rt::TextStyle st = t->style();
                        // Measures at the smallest size the text may take, but not below 1, so
                        // that a floor of 0 still gives a width to compare.
                        st.size = std::max(t->minFontSize, 1.0f);
                        st.minSize = 0;
                        // The rectangle is 100000 units each way, far wider than a label, so the
                        // word stays on one line and its width is its natural one.
                        float alone = rt::layoutText(word, st, {0, 0, 1e5f, 1e5f}).preferredWidth;
                        EXPECT_GT(alone, n.rect().w) << path << " " << sceneName << ": \"" << t->text
                                                     << "\" splits \"" << word << "\"";
                    }
                });
        }
    }
    // A book whose labels were all empty, or scenes without text, would otherwise count as a
    // success.
    EXPECT_GT(labels, 200);
}

TEST(Scenes, LessonMenusFitTheirActivitiesAndRefuseWhatCannotFit) {
    struct Case {
        int activities;
        bool video;
        int columns;
        bool fits;
        size_t room; // when it does not fit: how many do
    };
    // Five activities fit in one column, but a video takes room and pushes them into two. Two
    // columns hold eight activities beside a video and ten without, so nine with a video and
    // eleven without are the first counts that are refused.
    const Case cases[] = {
        {5, false, 1, true, 0}, {5, true, 2, true, 0},   {7, true, 2, true, 0},     {8, true, 2, true, 0},
        {9, true, 2, false, 8}, {10, false, 2, true, 0}, {11, false, 2, false, 10},
    };
    for (const Case& c : cases) {
        bookpack::Book book;
        bookpack::Lesson l;
        l.file = "L9.txt";
        for (int i = 0; i < c.activities; ++i) {
            l.activities.emplace_back();
            // Gives each activity a line of its own, 10 for the first, so that the error can be
            // traced to one of them.
            l.activities.back().line = 10 + i;
        }
        if (c.video) l.video = {"A video", "Ένα βίντεο", false, 5};
        book.lessons.push_back(l);
        const std::string what = std::to_string(c.activities) + (c.video ? " with a video" : "");
        const bookpack::ActivityGrid g = bookpack::activityGrid(l);
        EXPECT_EQ(g.columns, c.columns) << what;
        EXPECT_EQ(g.fits, c.fits) << what;
        EXPECT_LE(g.cellHeight, 110) << what;
        // Holds for the refused menus too: the cell height stays within its limits, and fits alone
        // tells that the activities run over.
        EXPECT_GE(g.cellHeight, bookpack::kMinActivityCell) << what;
        auto errors = bookpack::lessonMenuErrors(book);
        ASSERT_EQ(errors.size(), c.fits ? 0u : 1u) << what;
        if (!c.fits) {
            EXPECT_EQ(errors[0].line, 10 + int(c.room)) << what << ": named at the first that does not fit";
            EXPECT_NE(errors[0].message.find("room for " + std::to_string(c.room) + " activities"),
                      std::string::npos)
                << errors[0].message;
        }
    }
}
