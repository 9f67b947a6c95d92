/*
 * Operates buttons, toggles, sliders, scroll views and drop-downs on a headless screen and reads
 * back their state, their visuals and what their listeners heard. Pointer input goes through the
 * harness driver, and direct calls such as click or setValue cover the paths that need no pointer.
 * Widgets are built first and a runtime frame is run before they are used, so layout and
 * components are ready. Listeners write into local counters and lists, which makes both the number
 * and the order of notifications checkable.
 */
#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/SceneDocument.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {

// A component whose methods scene documents can bind buttons to.
class Counter : public Component {
public:
    // Counts per instance, so a copied Counter can be told from its original. `fields` lists
    // nothing, so this state is not described to scene documents.
    int calls = 0;
    std::string lastText;
    void bump() { ++calls; }
    void say(std::string s) { lastText = std::move(s); }
    template <class V>
    void fields(V&) {}
    // The strings here are the names a document's "method" entries are matched against, so
    // renaming one breaks the binding in the document below.
    static void methods(MethodList<Counter>& m) {
        m("bump", &Counter::bump);
        m("say", &Counter::say);
    }
};

// `box` also adds an Image, which is the graphic the tint test looks at.
Button& makeButton(test::UiHarness& h, const std::string& name, Vec2 at = {0, 0}) {
    Node& n = h.box(h.canvas, name, at, {200, 60});
    return n.add<Button>();
}

} // namespace

TEST(Button, ClickListenersRunWhileInteractableAndCanBeRemovedByIdOrOwner) {
    test::UiHarness h;
    Button& b = makeButton(h, "Ok");
    int byId = 0, byOwner = 0;
    // Two ways to remove a listener later: by the returned id, or by the owner pointer given as
    // second argument. The Canvas component serves here only as an owner to remove by.
    ListenerId id = b.onClick.add([&] { ++byId; });
    b.onClick.add([&] { ++byOwner; }, h.canvas.get<Canvas>());
    h.runtime.frame();
    h.pointer.click(b.node());
    EXPECT_EQ(byId, 1);
    EXPECT_EQ(byOwner, 1);

    b.onClick.remove(id);
    // Calls the button directly, without the pointer. Only the owned listener is left, so byId
    // stays at 1 and byOwner goes to 2.
    b.click();
    EXPECT_EQ(byId, 1);
    EXPECT_EQ(byOwner, 2);
    b.onClick.removeOwner(h.canvas.get<Canvas>());
    b.click();
    EXPECT_EQ(byOwner, 2);

    // Both earlier listeners are gone by now. Without a fresh one the checks below would hold even
    // if a disabled button still ran its listeners.
    b.onClick.add([&] { ++byId; });
    b.setInteractable(false);
    h.pointer.click(b.node());
    b.click();
    EXPECT_EQ(byId, 1) << "not interactable: nothing runs";
    EXPECT_EQ(b.currentState(), Selectable::State::Disabled);
    b.setInteractable(true);
    // The button itself is interactable again, so only the group on its parent canvas can be what
    // stops the click.
    h.canvas.add<CanvasGroup>().interactable = false;
    b.click();
    EXPECT_EQ(byId, 1) << "a canvas group can take interaction away";
}

TEST(Button, ShowsItsStateByColourTintOnTheTargetGraphic) {
    test::UiHarness h;
    Button& b = makeButton(h, "Tint");
    // Each state gets its own colour, so a wrong state shows up as a wrong tint and not as a
    // chance match.
    b.colors.highlightedColor = Color::bytes(200, 0, 0);
    b.colors.pressedColor = Color::bytes(0, 200, 0);
    b.colors.disabledColor = Color::bytes(0, 0, 200);
    b.colors.selectedColor = Color::white();
    h.runtime.frame();
    Image* img = b.node().get<Image>();
    EXPECT_EQ(img->tint, Color::white());
    h.pointer.moveTo(screenCenterOf(b.node()));
    EXPECT_EQ(img->tint, Color::bytes(200, 0, 0));
    h.pointer.press(b.node());
    EXPECT_EQ(img->tint, Color::bytes(0, 200, 0));
    h.pointer.release(b.node());
    // Neither a frame nor a pointer step follows, so the disabled tint has to be in place when
    // setInteractable returns.
    b.setInteractable(false);
    EXPECT_EQ(img->tint, Color::bytes(0, 0, 200));
    EXPECT_EQ(img->color, Color::white()) << "the content's own colour is untouched";
}

TEST(Button, PersistentCallsFromASceneDocumentReachMethodsByName) {
    test::UiHarness h;
    // Has to come before the document is loaded, since the document names the component by this
    // string.
    registerComponent<Counter>("TestCounter");
    // Nodes and components take their ids from one numbering. Target 4 is therefore the
    // TestCounter component on the canvas, not a node.
    const char* doc = R"({
      "name": "Menu",
      "roots": [ { "id": 1, "name": "Canvas", "components": [ { "type": "Canvas", "id": 2 },
                                                             { "type": "InputDispatcher", "id": 3 },
                                                             { "type": "TestCounter", "id": 4 } ],
        "children": [ { "id": 5, "name": "Go", "size": [200, 80],
          "components": [ { "type": "Image", "id": 6 },
            { "type": "Button", "id": 7, "fields": { "onClick": { "persistent": [
                { "target": 4, "method": "bump" },
                { "target": 4, "method": "say", "argument": 4, "stringValue": "hello" },
                { "target": 4, "method": "noSuchMethod" } ] } } } ] } ] } ] })";
    auto scene = readSceneText(doc, "menu.json");
    ASSERT_TRUE(scene) << scene.error();
    Scene* menu = h.runtime.loadScene(std::move(scene.value()), LoadMode::Add)->scene();
    h.runtime.frame();
    Node* go = menu->findPath("Canvas/Go");
    ASSERT_NE(go, nullptr);
    // Created just before the click, so that it catches the message about the unknown method.
    LogCapture log;
    // One click runs the whole list of bindings: the two valid ones take effect, and the third one
    // only ends up in the log.
    h.pointer.click(*go);
    auto* counter = menu->findPath("Canvas")->get<Counter>();
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(counter->lastText, "hello");
    EXPECT_TRUE(log.contains("no method \"noSuchMethod\"")) << log.text();

    // A copy of the button calls the copy's counter when the counter is inside the copied tree.
    Node& copy = instantiate(*menu->findPath("Canvas"));
    h.runtime.frame();
    copy.findPath("Go")->get<Button>()->click();
    // The original had already counted 1, so a result of 1 here shows two things: the copy started
    // from zero, and its button was redirected to the Counter inside the copy. The original's
    // count stays as it was.
    EXPECT_EQ(copy.get<Counter>()->calls, 1);
    EXPECT_EQ(counter->calls, 1);
}

TEST(Toggle, GroupKeepsExactlyOneOnAndReportsChanges) {
    test::UiHarness h;
    Node& g = h.canvas.addChild("Group");
    auto& group = g.add<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        // Centres are 150 apart and boxes 100 wide, so the toggles do not overlap and a click at a
        // centre hits just one.
        Node& n = h.box(g, "T" + std::to_string(i), {float(i) * 150, 0}, {100, 100});
        Node& check = h.box(n, "Check", {0, 0}, {50, 50});
        auto& t = n.add<Toggle>();
        t.graphic = check.get<Image>();
        t.group = &group;
        // Written straight to the field before the listener is added, so the starting state does
        // not appear in `heard`.
        t.isOn = i == 0;
        // `i` is captured by value because the loop variable is gone by the time the listener
        // runs; `heard` is shared by reference.
        t.onValueChanged.add([&, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(&t);
    }
    h.runtime.frame();
    h.pointer.click(toggles[2]->node());
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_TRUE(toggles[2]->isOn);
    EXPECT_FALSE(toggles[0]->node().child(0)->get<Image>()->enabled()) << "the check mark hides";
    // The order is part of the check: the toggle that goes off reports before the one that comes
    // on.
    EXPECT_EQ(heard, (std::vector<std::string>{"0-", "2+"}));
    h.pointer.click(toggles[2]->node());
    EXPECT_TRUE(toggles[2]->isOn) << "the last one on stays on";
    // The same click that was refused above now switches the toggle off, leaving the group with
    // none on.
    group.allowSwitchOff = true;
    h.pointer.click(toggles[2]->node());
    EXPECT_FALSE(toggles[2]->isOn);
}

TEST(Slider, PressAndDragSetTheValueAlongTheTrackAndMoveFillAndHandle) {
    test::UiHarness h;
    // A track 400 wide makes one pixel worth 1/400 of the default 0 to 1 range.
    Node& s = h.box(h.canvas, "Slider", {0, 0}, {400, 40});
    Node& fillArea = s.addChild("FillArea");
    // Both areas stretch over the whole track, so anchors set on the fill and the handle inside
    // them are fractions of the track.
    fillArea.setAnchors({0, 0}, {1, 1});
    Node& fill = h.box(fillArea, "Fill", {0, 0}, {0, 0});
    Node& handleArea = s.addChild("HandleArea");
    handleArea.setAnchors({0, 0}, {1, 1});
    Node& handle = h.box(handleArea, "Handle", {0, 0}, {20, 0});
    auto& slider = s.add<Slider>();
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    std::vector<float> values;
    int presses = 0;
    slider.onValueChanged.add([&](float v) { values.push_back(v); });
    slider.onPress.add([&] {
        ++presses;
        // Checked inside the hook because the order matters: the press must move the value before
        // onPress runs.
        EXPECT_NEAR(slider.value, 0.75f, 0.01f) << "the value is at the pointer when the press hook runs";
    });
    h.runtime.frame();
    // The middle of the track's left edge, half of 400 from its centre; the pointer positions
    // below are offsets from it. 300 / 400 gives 0.75.
    Vec2 left{screenCenterOf(s).x - 200, screenCenterOf(s).y};
    h.pointer.press(left + Vec2{300, 0});
    EXPECT_EQ(presses, 1);
    EXPECT_NEAR(fill.anchorMax().x, 0.75f, 0.01f);
    EXPECT_NEAR(screenCenterOf(handle).x, left.x + 300, 0.5f);
    // The drag passes 100 / 400 = 0.25 and then leaves the track on the left, where the value
    // stops at 0. With the press that makes three changes, and the release at the same spot adds
    // none.
    h.pointer.moveTo(left + Vec2{100, 0});
    h.pointer.moveTo(left + Vec2{-50, 0});
    h.pointer.release(left + Vec2{-50, 0});
    EXPECT_FLOAT_EQ(slider.value, 0);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[1], 0.25f, 0.01f);
    // Changes the value silently, so the list keeps its three entries.
    slider.setValueWithoutNotify(0.5f);
    EXPECT_EQ(values.size(), 3u);
    slider.setValue(2);
    EXPECT_FLOAT_EQ(slider.value, 1) << "clamped";
}

namespace {
// A 300x200 viewport over ten rows, with a separate vertical scrollbar. The members are
// initialized in order and each builds on an earlier one: `h`, then `view`, then `content` and
// `scroll`.
struct ListView {
    test::UiHarness h;
    Node& view = h.box(h.canvas, "View", {0, 0}, {300, 200});
    Node& content = view.addChild("Content");
    ScrollView& scroll = view.add<ScrollView>();
    std::vector<Node*> rows;
    Scrollbar* bar = nullptr;
    ListView() {
        view.add<RectMask>();
        // Anchored to the viewport's top edge with the pivot on top, so the content grows
        // downwards when the fitter sets its height, and the first row shows at the start.
        content.setAnchors({0, 1}, {1, 1});
        content.setPivot({0.5f, 1});
        content.setSizeDelta({0, 0});
        auto& column = content.add<VerticalLayoutGroup>();
        column.childControlHeight = column.childControlWidth = true;
        column.childForceExpandHeight = false;
        content.add<ContentSizeFitter>().verticalFit = ContentSizeFitter::Fit::PreferredSize;
        // Ten rows of 50 make the content 500 tall, which leaves 300 to scroll in a viewport of
        // 200.
        for (int i = 0; i < 10; ++i) {
            Node& r = h.box(content, "Row" + std::to_string(i), {0, 0}, {1, 1});
            r.add<LayoutElement>().preferredHeight = 50;
            rows.push_back(&r);
        }
        // A child of the canvas, not of the view. It spans x from 160 to 180, just right of the
        // view's edge at 150, so it does not cover the rows.
        Node& barNode = h.box(h.canvas, "Bar", {170, 0}, {20, 200});
        Node& area = barNode.addChild("Area");
        area.setAnchors({0, 0}, {1, 1});
        Node& handle = h.box(area, "Handle", {0, 0}, {0, 0});
        handle.setAnchors({0, 0}, {1, 1});
        bar = &barNode.add<Scrollbar>();
        bar->handleRect = &handle;
        scroll.content = &content;
        scroll.horizontal = false;
        scroll.verticalScrollbar = bar;
        // Lets layout and scrolling settle, so tests start with the content already measured.
        h.runtime.frame();
    }
};
} // namespace

TEST(ScrollView, StartsAtTheTopAndClampsWheelAndDragAtTheEnds) {
    ListView v;
    EXPECT_FLOAT_EQ(v.content.size().y, 500);
    EXPECT_NEAR(v.scroll.verticalNormalizedPosition(), 1, 1e-4f);
    // The bar's size is the visible share of the content, 200 / 500 = 0.4.
    EXPECT_NEAR(v.bar->size, 200.0f / 500.0f, 1e-4f);
    Vec2 c = screenCenterOf(v.view);
    v.h.pointer.moveTo(c);
    v.h.input().scroll({0, -1}); // wheel down: the content moves up
    v.h.runtime.frame();
    // One wheel step moves the content by 40 units out of the 300 that can scroll, so the position
    // drops from 1 to about 0.867.
    EXPECT_NEAR(v.scroll.verticalNormalizedPosition(), 1 - 40.0f / 300.0f, 1e-3f);
    // Twenty steps ask for 800 units where only 260 remain, all gathered before a single frame.
    for (int i = 0; i < 20; ++i)
        v.h.input().scroll({0, -1});
    v.h.runtime.frame();
    EXPECT_NEAR(v.scroll.verticalNormalizedPosition(), 0, 1e-4f) << "no further than the end";
    // The view's lower edge is 100 below its centre, and the centre of a 50 tall row lies 25 above
    // that edge.
    EXPECT_NEAR(screenCenterOf(*v.rows[9]).y, c.y - 100 + 25, 0.01f) << "the last row sits at the bottom";
    EXPECT_NEAR(v.bar->value, 0, 1e-4f);
    // The content follows the pointer: dragging down by 150 pixels shows what is above.
    v.h.pointer.drag(c, c + Vec2{0, -150}, 5);
    // 150 of the 300 units, counted from the end at 0, gives 0.5.
    EXPECT_NEAR(v.scroll.verticalNormalizedPosition(), 0.5f, 1e-3f);
    v.h.pointer.drag(c, c + Vec2{0, 400}, 5);
    EXPECT_NEAR(v.scroll.verticalNormalizedPosition(), 0, 1e-4f) << "dragging past the end stops at it";
    // Rows outside the viewport take no hits.
    EXPECT_EQ(v.h.ui.raycast(screenCenterOf(*v.rows[0])), nullptr);
}

TEST(ScrollView, NormalizedPositionAndScrollbarDriveEachOther) {
    ListView v;
    std::vector<float> heard;
    v.scroll.onValueChanged.add([&](Vec2 p) { heard.push_back(p.y); });
    v.scroll.setVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(v.scroll.verticalNormalizedPosition(), 0.25f, 1e-4f);
    EXPECT_NEAR(v.bar->value, 0.25f, 1e-4f);
    // Now the bar leads and the view follows. Two changes must give exactly two reports: the
    // update sent to the other side may not come back as another one.
    v.bar->setValue(0.75f);
    EXPECT_NEAR(v.scroll.verticalNormalizedPosition(), 0.75f, 1e-4f);
    EXPECT_EQ(heard.size(), 2u);
    v.h.runtime.frame();
    EXPECT_EQ(heard.size(), 2u) << "a frame without change reports nothing";
}

TEST(Dropdown, OpensAListOfItsOptionsAndAChoiceSetsValueAndCaption) {
    test::UiHarness h;
    Dropdown& dd = test::makeDropdown(h, {0, 200}, {"tick", "cross", "maybe"});
    Node& d = dd.node();
    Node& caption = *d.findPath("Label");
    std::vector<int> heard;
    dd.onValueChanged.add([&](int v) { heard.push_back(v); });
    h.runtime.frame();

    h.pointer.click(d);
    ASSERT_TRUE(dd.isExpanded());
    Node* list = dd.list();
    // Items made from the template are named by zero-based index and option text, so "cross", the
    // second option, is item 1.
    Node* second = list->findPath("Content/Item 1: cross");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->findPath("ItemLabel")->get<Text>()->text, "cross");
    EXPECT_FALSE(list->findPath("Content/Item")->activeSelf()) << "the template item is hidden";
    // Value, caption and listener are checked right after the click, but the closing of the list
    // only after another frame.
    h.pointer.click(*second);
    EXPECT_EQ(dd.value, 1);
    EXPECT_EQ(caption.get<Text>()->text, "cross");
    EXPECT_EQ(heard, (std::vector<int>{1}));
    h.runtime.frame();
    EXPECT_FALSE(dd.isExpanded());

    // A click beside an open list closes it without a choice.
    h.pointer.click(d);
    ASSERT_TRUE(dd.isExpanded());
    // Near a corner of the screen, far from the drop-down, which is centred 200 above the middle.
    h.pointer.click(Vec2{20, 20});
    h.runtime.frame();
    EXPECT_FALSE(dd.isExpanded());
    EXPECT_EQ(dd.value, 1);
}
