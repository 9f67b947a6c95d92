/*
 * Drives the focus by keyboard from end to end: each test builds small screens in harnesses of its
 * own, sends keys through the harness's input and reads back which node has the focus, what was
 * clicked or which drag events arrived. The focus carries over from one key press to the next, so
 * an expected name often depends on all the keys before it in the same test. The small components
 * above the tests play a screen, a popup, drag items and drop targets, and report through counters
 * and journals. Positions are chosen so that a wrong rule would land on a different name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/render/PixelImage.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/FocusNavigator.h"
#include "runtime/ui/Focusable.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {

// Presses keys as a window would: down in one frame, up in the next, modifiers held around the key.
void key(test::UiHarness& h, Key k, Key held = Key::Unknown) {
    // The modifier goes down before the key and comes up after it, within the same two frames, so
    // the frame that sees Tab pressed sees Shift held too. Key::Unknown means no modifier.
    if (held != Key::Unknown) h.input().pressKey(held);
    h.input().pressKey(k);
    h.runtime.frame();
    h.input().releaseKey(k);
    if (held != Key::Unknown) h.input().releaseKey(held);
    h.runtime.frame();
}

// Gives a name even when nothing is focused, so a failed check prints "(none)" instead of reading
// through a null pointer.
std::string focusedName(test::UiHarness& h) {
    Node* f = h.ui.focus().focused();
    return f ? f->name() : "(none)";
}

// Notes the focus after each press, not the one it started from, and goes on from wherever the
// focus stands. More presses than there are stops show the wrap: six over five buttons end on the
// first again.
std::vector<std::string> tabRound(test::UiHarness& h, int presses, Key held = Key::Unknown) {
    std::vector<std::string> seen;
    for (int i = 0; i < presses; ++i) {
        key(h, Key::Tab, held);
        seen.push_back(focusedName(h));
    }
    return seen;
}

// The position is the offset of the button's centre from its parent's centre, with y upwards, so a
// higher y means an earlier row in the reading order.
Button& button(test::UiHarness& h, Node& parent, const std::string& name, Vec2 at, Vec2 size = {160, 60}) {
    return h.box(parent, name, at, size).add<Button>();
}

// Keeps what Escape did to the rest of the frame: the screen's own Escape (quit or back) reads it here.
class EscapeWatch : public Component {
public:
    // Counted in onUpdate(), so an Escape that the focus handling has already used up in that
    // frame leaves it unchanged.
    int seen = 0;

protected:
    void onUpdate() override {
        if (input().keyDown(Key::Escape)) ++seen;
    }
};

// A popup in the small: a higher canvas with a shade over the screen, closed by Escape like its button.
class TestPopup : public Component, public CancelHandler {
public:
    // Points at a counter in the test, which can still be read once the popup's node is destroyed.
    // It must be set before the first Escape, since onCancel() writes through it.
    int* cancels = nullptr;
    bool onCancel() override {
        ++*cancels;
        node().destroy();
        return true;
    }
};

// Order 100 puts this canvas over the harness's own. The shade's anchors run from corner to corner
// with no extra size, so it covers the whole root. No and Yes share a row with No on the left,
// which makes No the first stop.
Node& popup(test::UiHarness& h, int& cancels) {
    Node& root = h.scene.addRoot("Popup");
    root.add<Canvas>().sortingOrder = 100;
    root.add<TestPopup>().cancels = &cancels;
    Node& shade = root.addChild("Shade");
    shade.setAnchors({0, 0}, {1, 1});
    shade.setSizeDelta({0, 0});
    shade.add<Image>().color = Color::bytes(0, 0, 0, 120);
    Node& panel = h.box(root, "Panel", {0, 0}, {700, 400});
    button(h, panel, "No", {-150, -100});
    button(h, panel, "Yes", {150, -100});
    h.box(panel, "Title", {0, 120}, {500, 60}).get<Image>()->raycastTarget = false;
    return root;
}

// Journals the drag events that reach it.
class DragJournal : public Component,
                    public PointerClickHandler,
                    public BeginDragHandler,
                    public DragHandler,
                    public EndDragHandler,
                    public DropHandler {
public:
    std::vector<std::string>* journal = nullptr;
    void onPointerClick(PointerEventData&) override { note("click"); }
    void onBeginDrag(PointerEventData&) override { note("begin-drag"); }
    void onDrag(PointerEventData&) override {
        // A gesture sends a drag in many frames, and how many depends on timing. Repeats directly
        // after this node's own ".drag" are dropped, so a whole move reads as one entry and the
        // expected list stays exact.
        if (journal->empty() || journal->back() != node().name() + ".drag") note("drag");
    }
    void onEndDrag(PointerEventData&) override { note("end-drag"); }
    void onDrop(PointerEventData& e) override {
        note(std::string("drop of ") + (e.pointerDrag ? e.pointerDrag->name() : "nothing"));
    }

private:
    void note(const std::string& what) { journal->push_back(node().name() + "." + what); }
};

// Only a drag handler: what a word tile in an unscramble line is.
class DragOnly : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    std::vector<std::string>* journal = nullptr;
    // The item follows the finger and lets the drop through to what lies under it, as the engines' tiles do.
    void onBeginDrag(PointerEventData&) override {
        journal->push_back("item.begin-drag");
        get<Image>()->raycastTarget = false;
    }
    // Moving with the pointer lets the test read from the item's final place how far the gesture
    // went. Moves write no entry, so the journal holds just the beginning, the drop and the end.
    void onDrag(PointerEventData& e) override { node().setPosition({e.position.x, e.position.y, 0}); }
    void onEndDrag(PointerEventData&) override {
        journal->push_back("item.end-drag");
        get<Image>()->raycastTarget = true;
    }
};

// Handles a drop but neither a click nor a drag, so it is a stop only while something is carried.
// Its entry names both the slot and the item, which tells a drop on Far from one on Near.
class DropSlot : public Component, public DropHandler {
public:
    std::vector<std::string>* journal = nullptr;
    void onDrop(PointerEventData& e) override {
        journal->push_back(node().name() + ".drop of " + (e.pointerDrag ? e.pointerDrag->name() : "nothing"));
    }
};

} // namespace

TEST(FocusNavigator, TabFollowsReadingOrderAndShiftTabWrapsBack) {
    test::UiHarness h;
    // Two rows, the second a little uneven (still one row), given out of order; a hidden and a
    // non-interactable button and a plain picture take no focus.
    button(h, h.canvas, "B2", {200, -100});
    // The upper row lies at y 100. The lower one has its centres at -88, -100 and -112: 24 apart
    // at most, well within a button's height of 60, so they count as one row read from left to
    // right.
    button(h, h.canvas, "A1", {-200, 100});
    button(h, h.canvas, "B1", {-200, -88});
    button(h, h.canvas, "A2", {200, 100});
    button(h, h.canvas, "B3", {500, -112});
    button(h, h.canvas, "Hidden", {0, 300}).node().setActive(false);
    button(h, h.canvas, "Off", {0, 400}).setInteractable(false);
    h.box(h.canvas, "Picture", {0, 0}, {100, 100});
    h.runtime.frame();
    EXPECT_FALSE(h.ui.focus().ringVisible()) << "no ring before the first key";

    EXPECT_EQ(tabRound(h, 6), (std::vector<std::string>{"A1", "A2", "B1", "B2", "B3", "A1"}));
    EXPECT_TRUE(h.ui.focus().ringVisible());
    // The sixth Tab above ended on A1, the first stop, so one step back must wrap to B3 and the
    // next gives B2. The arrows below start from there.
    EXPECT_EQ(tabRound(h, 2, Key::Shift), (std::vector<std::string>{"B3", "B2"})) << "Shift+Tab wraps";

    // Arrows move in space: up from B2 is A2, left of it A1, down again B1.
    key(h, Key::Up);
    EXPECT_EQ(focusedName(h), "A2");
    key(h, Key::Left);
    EXPECT_EQ(focusedName(h), "A1");
    key(h, Key::Down);
    EXPECT_EQ(focusedName(h), "B1");
    key(h, Key::Left);
    EXPECT_EQ(focusedName(h), "B1") << "nothing further left: the focus stays";

    // The pointer hides the ring; the focus is kept for the next Tab.
    h.pointer.click(Vec2{5, 5});
    EXPECT_FALSE(h.ui.focus().ringVisible());
    key(h, Key::Tab);
    // The focus was still on B1 behind the hidden ring, so this Tab moves on to B2 rather than
    // showing B1 again or starting over at A1.
    EXPECT_EQ(focusedName(h), "B2");
    // A control the pointer pressed takes the focus along.
    h.pointer.click(*h.canvas.findPath("A1"));
    key(h, Key::Tab);
    EXPECT_EQ(focusedName(h), "A2");
}

TEST(FocusNavigator, AGoneNodeHandsTheFocusToItsNearestNeighbourAndANewScreenStartsAtItsFirst) {
    // A 3x3 board whose middle tile is solved (hidden): whatever key comes next shows the focus on the
    // tile just above it (rows 200 apart above, 220 below), not on the board's first tile, and does not
    // press it.
    for (Key k : {Key::Tab, Key::Right, Key::Enter}) {
        // A fresh harness for each key, so that all three meet the same state: the focus on G11
        // and G11 just gone.
        test::UiHarness h;
        int clicks = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                button(h, h.canvas, "G" + std::to_string(r) + std::to_string(c),
                       {float(c - 1) * 300, r == 0   ? 200.0f
                                            : r == 1 ? 0.0f
                                                     : -220.0f})
                    .onClick.add([&] { ++clicks; });
        h.runtime.frame();
        h.ui.focus().focus(h.canvas.findPath("G11"));
        h.runtime.frame();
        // G11 stands at 0,0. Its neighbours left and right are 300 away, the one below 220 and the
        // one above 200, so G01 is the nearest. The frame after this runs before the key, so the
        // key finds the tile already gone.
        h.canvas.findPath("G11")->setActive(false);
        h.runtime.frame();
        key(h, k);
        EXPECT_EQ(focusedName(h), "G01") << "key " << int(k);
        EXPECT_TRUE(h.ui.focus().ringVisible());
        // Enter is the case that matters here: the first key after the loss just shows where the
        // focus went, or the player would press a tile they had not chosen.
        EXPECT_EQ(clicks, 0) << "key " << int(k);
        key(h, Key::Tab);
        EXPECT_EQ(focusedName(h), "G02") << "and goes on from there";
    }

    // A screen of its own goes (its root destroyed): the one under it shows the focus on its first node
    // at once, not on the one lying where the old focus stood.
    test::UiHarness h;
    button(h, h.canvas, "First", {-700, 400});
    // Stands exactly where Tile does on the board above. Picking the nearest node would choose
    // this one, so the name First below proves that the new screen starts in reading order.
    button(h, h.canvas, "UnderTheOldFocus", {300, 0});
    Node& board = h.scene.addRoot("Board");
    board.add<Canvas>();
    board.add<InputDispatcher>();
    button(h, board, "Tile", {300, 0});
    h.ui.updateCanvases();
    h.runtime.frame();
    h.ui.focus().focus(board.findPath("Tile"));
    h.runtime.frame();
    board.destroy();
    h.runtime.frame();
    EXPECT_EQ(focusedName(h), "First");
    EXPECT_TRUE(h.ui.focus().ringVisible());
}

TEST(FocusNavigator, EnterAndSpaceClickTheFocusedButtonOnce) {
    test::UiHarness h;
    Button& a = button(h, h.canvas, "A", {-200, 0});
    Button& b = button(h, h.canvas, "B", {200, 0});
    int aClicks = 0, bClicks = 0;
    a.onClick.add([&] { ++aClicks; });
    b.onClick.add([&] { ++bClicks; });
    h.runtime.frame();
    key(h, Key::Enter);
    // Both counters are summed because either button would be wrong here: until the ring shows,
    // the player can't know what Enter would press.
    EXPECT_EQ(aClicks + bClicks, 0) << "no ring yet: Enter presses nothing";
    key(h, Key::Tab);
    key(h, Key::Enter);
    key(h, Key::Tab);
    key(h, Key::Space);
    // Each key() runs a frame for the press and one for the release, so a button that clicked on
    // both would count 2 here.
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 1);
}

TEST(FocusNavigator, APopupKeepsTheFocusAndEscapeClosesItBeforeTheScreenSeesTheKey) {
    test::UiHarness h;
    button(h, h.canvas, "Open", {-300, 300});
    button(h, h.canvas, "Other", {300, 300});
    auto& watch = h.canvas.add<EscapeWatch>();
    h.runtime.frame();
    key(h, Key::Tab);
    // A second Tab leaves the focus on Other, the later of the two buttons. Had it stayed on Open,
    // coming back from the popup would look the same as starting again at the first stop.
    key(h, Key::Tab);
    ASSERT_EQ(focusedName(h), "Other");

    int cancels = 0;
    popup(h, cancels);
    h.runtime.frame();
    EXPECT_EQ(focusedName(h), "No") << "the focus moves into the popup at once";
    // With two buttons, three presses from No go to Yes, wrap to No and reach Yes again, never
    // touching Open or Other underneath.
    EXPECT_EQ(tabRound(h, 3), (std::vector<std::string>{"Yes", "No", "Yes"})) << "and stays inside it";

    key(h, Key::Escape);
    EXPECT_EQ(cancels, 1);
    // The watch sits on the canvas under the popup and keeps updating while the popup is open, so
    // 0 means that the key was used up before the components updated. The second Escape below
    // shows that the watch does count.
    EXPECT_EQ(watch.seen, 0) << "Escape closed the popup only";
    h.runtime.frame();
    EXPECT_EQ(focusedName(h), "Other") << "back where it was before the popup";

    key(h, Key::Escape);
    EXPECT_EQ(watch.seen, 1) << "with no popup open the screen's Escape happens";
}

TEST(FocusNavigator, ADropdownIsChosenAndASliderSteppedByKeys) {
    test::UiHarness h;
    Dropdown& dd = test::makeDropdown(h, {0, 200}, {"tick", "cross", "maybe"});

    Node& track = h.box(h.canvas, "Volume", {0, -300}, {400, 30});
    auto& slider = track.add<Slider>();
    slider.value = 0.5f;
    h.runtime.frame();

    key(h, Key::Tab);
    ASSERT_EQ(focusedName(h), "Choice");
    key(h, Key::Enter);
    ASSERT_TRUE(dd.isExpanded());
    EXPECT_EQ(focusedName(h), "Item 0: tick") << "the open list starts at the chosen item";
    key(h, Key::Down);
    key(h, Key::Down);
    EXPECT_EQ(focusedName(h), "Item 2: maybe");
    // Down twice went from item 0 to item 2 and this goes back to item 1, so Space must leave the
    // value at 1, neither the old choice nor the last one.
    key(h, Key::Up);
    key(h, Key::Space);
    EXPECT_FALSE(dd.isExpanded());
    EXPECT_EQ(dd.value, 1);
    h.runtime.frame();
    EXPECT_EQ(focusedName(h), "Choice") << "back on the drop-down";

    key(h, Key::Enter);
    ASSERT_TRUE(dd.isExpanded());
    key(h, Key::Escape);
    EXPECT_FALSE(dd.isExpanded()) << "Escape closes the list";
    EXPECT_EQ(dd.value, 1);

    key(h, Key::Tab);
    ASSERT_EQ(focusedName(h), "Volume");
    key(h, Key::Right);
    key(h, Key::Right);
    key(h, Key::Left);
    // Each arrow steps the value by 0.1: 0.5 goes to 0.6, 0.7 and back to 0.6. On a slider the
    // arrows change the value instead of moving the focus, and Up below adds a step just as Right
    // does. The tolerance covers float rounding.
    EXPECT_NEAR(slider.value, 0.6f, 1e-5f);
    key(h, Key::Up);
    EXPECT_NEAR(slider.value, 0.7f, 1e-5f);
}

TEST(FocusNavigator, AKeyboardDragArrivesAsARealDragAtTheTarget) {
    test::UiHarness h;
    std::vector<std::string> journal;
    Node& near = h.box(h.canvas, "Near", {0, 0}, {200, 200});
    near.add<DropSlot>().journal = &journal;
    Node& far = h.box(h.canvas, "Far", {400, 0}, {200, 200});
    far.add<DropSlot>().journal = &journal;
    Node& item = h.box(h.canvas, "Item", {-400, 0}, {120, 80}); // drawn over the slots
    item.add<DragOnly>().journal = &journal;
    h.runtime.frame();

    key(h, Key::Tab);
    ASSERT_EQ(focusedName(h), "Item") << "slots take no focus until something is carried";
    Vec3 rest = item.position();
    key(h, Key::Enter);
    ASSERT_EQ(h.ui.focus().carried(), &item);
    EXPECT_GT(item.position().y, rest.y) << "the item lifts";
    key(h, Key::Escape);
    EXPECT_EQ(h.ui.focus().carried(), nullptr);
    EXPECT_EQ(item.position().y, rest.y) << "cancelled: back in place";
    // Picking up and cancelling send no drag events at all. The gesture is played only once a
    // target is confirmed, so a cancelled carry leaves nothing for the handlers to undo.
    EXPECT_TRUE(journal.empty());

    key(h, Key::Space);
    // While the item is carried the slots become stops: the first Tab reaches Near at x 0, the
    // second Far at x 400.
    key(h, Key::Tab);
    key(h, Key::Tab);
    ASSERT_EQ(focusedName(h), "Far");
    key(h, Key::Enter);
    h.runtime.runFor(0.5);
    // Near lies on the straight way from -400 to 400 and must get no drop. The drop comes before
    // the end of the drag, while the item still lets hits through to the slot. The half second
    // before this gives the gesture its frames.
    EXPECT_EQ(journal, (std::vector<std::string>{"item.begin-drag", "Far.drop of Item", "item.end-drag"}));
    EXPECT_NEAR(screenCenterOf(item).x, screenCenterOf(far).x, 1) << "the drag went all the way";
    EXPECT_EQ(h.ui.focus().carried(), nullptr);
    EXPECT_EQ(focusedName(h), "Item") << "the focus stays with the item where it landed";
}

TEST(FocusNavigator, AnItemALayoutPlacesStaysLiftedWhileCarried) {
    test::UiHarness h;
    std::vector<std::string> journal;
    Node& pool = h.box(h.canvas, "Pool", {0, 0}, {600, 100});
    pool.get<Image>()->raycastTarget = false;
    pool.add<HorizontalLayoutGroup>();
    for (const char* name : {"A", "B"}) {
        Node& word = h.box(pool, name, {0, 0}, {120, 80});
        word.add<DragOnly>().journal = &journal;
    }
    h.runtime.frame();
    Node& a = *pool.findPath("A");
    Node& b = *pool.findPath("B");
    float rest = screenCenterOf(a).y;
    key(h, Key::Tab);
    key(h, Key::Enter);
    ASSERT_EQ(h.ui.focus().carried(), &a);
    // The layout group sets its children's places again as frames run, which would wipe out a lift
    // applied once at the pick-up. Several frames must pass before the check means anything.
    h.runtime.runFor(0.2);
    EXPECT_GT(screenCenterOf(a).y, rest + 3) << "still lifted after the layout ran again";
    // B shares the row and must not move, so the lift belongs to the carried item and not to the
    // whole pool.
    EXPECT_FLOAT_EQ(screenCenterOf(b).y, rest);
    key(h, Key::Escape);
    h.runtime.frame();
    EXPECT_FLOAT_EQ(screenCenterOf(a).y, rest) << "put back where the layout wants it";
}

TEST(FocusNavigator, ClickFirstUnlessTheNodeSaysDragFirst) {
    test::UiHarness h;
    std::vector<std::string> journal;
    Node& tile = h.box(h.canvas, "Tile", {-300, 0}, {120, 120});
    tile.add<DragJournal>().journal = &journal;
    Node& other = h.box(h.canvas, "Other", {300, 0}, {120, 120});
    other.add<DragJournal>().journal = &journal;
    h.runtime.frame();

    key(h, Key::Tab);
    key(h, Key::Enter);
    EXPECT_EQ(journal, (std::vector<std::string>{"Tile.click"}));
    EXPECT_EQ(h.ui.focus().carried(), nullptr);

    journal.clear();
    // The tile handles both clicks and drags, so this flag alone decides what Enter does. The
    // focus is still on Tile from the presses above.
    tile.add<Focusable>().dragFirst = true;
    key(h, Key::Enter);
    EXPECT_EQ(h.ui.focus().carried(), &tile);
    key(h, Key::Right);
    key(h, Key::Enter);
    h.runtime.runFor(0.5);
    // DragJournal does not move its node, so Tile stays at x -300 and the pointer finds Other
    // under it at the release. The many drag steps appear as one entry.
    EXPECT_EQ(journal, (std::vector<std::string>{"Tile.begin-drag", "Tile.drag", "Other.drop of Tile",
                                                 "Tile.end-drag"}));
}

TEST(FocusNavigator, FocusableHintsSkipAndOrder) {
    test::UiHarness h;
    button(h, h.canvas, "Top", {0, 300});
    button(h, h.canvas, "Middle", {0, 0}).node().add<Focusable>().skip = true;
    button(h, h.canvas, "Bottom", {0, -300}).node().add<Focusable>().order = -1;
    h.runtime.frame();
    // By place Bottom would come last, but order -1 puts it ahead of Top, which keeps the default.
    // Middle is left out, so the third press is already the wrap.
    EXPECT_EQ(tabRound(h, 3), (std::vector<std::string>{"Bottom", "Top", "Bottom"}));
}

TEST(FocusNavigator, AGroupIsReadAsOneBlock) {
    // A tall picture beside a side list: row by row the list's first item would come before the
    // picture; read as a block, the list follows it.
    test::UiHarness s;
    button(s, s.canvas, "Picture", {-300, 0}, {800, 600});
    Node& side = s.box(s.canvas, "Side", {500, 0}, {300, 700});
    side.get<Image>()->raycastTarget = false;
    button(s, side, "First", {0, 250});
    button(s, side, "Second", {0, -100});
    button(s, s.canvas, "Below", {0, -450});
    s.runtime.frame();
    // By centre height First is at 250, Picture at 0, Second at -100 and Below at -450. Four
    // presses end on Below, so the round after the change starts again at the first stop.
    EXPECT_EQ(tabRound(s, 4), (std::vector<std::string>{"First", "Picture", "Second", "Below"}));
    // Side's centre is level with Picture's and lies to its right, so as one block it follows
    // Picture, with its own items in order inside it.
    side.add<Focusable>().group = true;
    EXPECT_EQ(tabRound(s, 4), (std::vector<std::string>{"Picture", "First", "Second", "Below"}));
}

TEST(FocusNavigator, TheRingIsDrawnOnTopAroundTheFocusedNode) {
    test::UiHarness h({640, 360}, test::Draw::Yes);
    ASSERT_TRUE(h.renderer);
    h.box(h.canvas, "Light", {-160, 0}, {300, 360}, Color::bytes(250, 250, 250));
    h.box(h.canvas, "Dark", {160, 0}, {300, 360}, Color::bytes(20, 20, 30));
    button(h, h.canvas, "Go", {0, 0}, {200, 80});
    h.runtime.frame();
    auto picture = [&] {
        h.ui.draw();
        return h.renderer->readPixels();
    };
    PixelImage before = picture();
    key(h, Key::Tab);
    PixelImage after = picture();
    // The button spans x 220..420 and y 140..220 (from the bottom); the ring lies just outside it.
    int changed = 0;
    // The rows lie 9 and 12 pixels outside the button, two below it and two above. 240 columns by
    // 4 rows make 960 samples, over both the light and the dark box, so the ring has to show on
    // either background.
    for (int x = 200; x < 440; ++x)
        for (int y : {128, 131, 229, 232})
            if (before.at(x, y) != after.at(x, y)) ++changed;
    EXPECT_GT(changed, 400) << "the ring shows below and above the button";
    auto bright = after.at(320, 131);
    EXPECT_GT(bright[0], 230);
    EXPECT_GT(bright[1], 160);
    EXPECT_LT(bright[2], 80) << "a bright yellow band";
    // Only 5 pixels below the button's edge, between the button and the yellow band sampled at y
    // 131. The last check, at y 100, is 40 pixels away and must be untouched.
    auto dark = after.at(320, 135);
    EXPECT_LT(int(dark[0]) + dark[1] + dark[2], 120) << "edged with a dark one";
    EXPECT_EQ(before.at(320, 100), after.at(320, 100)) << "nothing else changes";
}
