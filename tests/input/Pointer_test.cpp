/*
 * Drives a simulated pointer and keyboard over small canvases and checks what is hit and which
 * events follow. The hit tests ask the UI for the object at a screen point; the event tests attach
 * recording components, move and press the pointer, and compare the shared journal with the
 * expected order. Layout has to run first, so the pointer tests process a frame after building
 * their nodes and before taking screen positions from them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ui/CanvasGroup.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {

// Writes every pointer event it receives into a shared journal as "Name.event".
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public DropHandler {
public:
    // Has to be set before the first event arrives, because note() writes through it without a
    // check; Screen::record does this.
    std::vector<std::string>* journal = nullptr;
    bool logDrag = false;
    void note(const char* what) { journal->push_back(name() + "." + what); }
    void onPointerEnter(PointerEventData&) override { note("enter"); }
    void onPointerExit(PointerEventData&) override { note("exit"); }
    void onPointerDown(PointerEventData&) override { note("down"); }
    void onPointerUp(PointerEventData&) override { note("up"); }
    void onPointerClick(PointerEventData&) override { note("click"); }
    void onBeginDrag(PointerEventData&) override { note("beginDrag"); }
    // Drag moves are written only on request, so a test that merely passes through a drag need not
    // list each one.
    void onDrag(PointerEventData&) override {
        if (logDrag) note("drag");
    }
    void onEndDrag(PointerEventData&) override { note("endDrag"); }
    void onDrop(PointerEventData& e) override {
        // Names the dragged node as well, so a test can tell what was dropped and not only where.
        journal->push_back(name() + ".drop(" + (e.pointerDrag ? e.pointerDrag->name() : "none") + ")");
    }
};

// Only presses and clicks, so its ancestors' other handlers stay reachable.
class ClickOnly : public Component, public PointerDownHandler, public PointerClickHandler {
public:
    std::vector<std::string>* journal = nullptr;
    void onPointerDown(PointerEventData&) override { journal->push_back(name() + ".down"); }
    void onPointerClick(PointerEventData&) override { journal->push_back(name() + ".click"); }
};

// Keeps the UI and one journal for all recorders of a test, so the entries of different nodes
// stand in the order in which they were delivered. Recorders point at j, so a Screen has to stay
// where it is while they live.
struct Screen {
    test::UiHarness h;
    std::vector<std::string> j;
    Recorder& record(Node& n) {
        auto& r = n.add<Recorder>();
        r.journal = &j;
        return r;
    }
    // Hands over the entries and leaves the journal empty, so the next expectation sees only what
    // happened since.
    std::vector<std::string> take() { return std::exchange(j, {}); }
};

} // namespace

TEST(Pointer, HitsGoToTheTopmostObjectLaterSiblingsAndHigherCanvasesFirst) {
    Screen s;
    Node& back = s.h.box(s.h.canvas, "Back", {0, 0}, {400, 400});
    Node& front = s.h.box(s.h.canvas, "Front", {0, 0}, {100, 100});
    Node& child = s.h.box(back, "Child", {150, 0}, {50, 50});
    s.h.runtime.frame();
    // Back and Front share this centre. Front reaches 50 to each side, so an offset of 100 leaves
    // it but stays inside Back, which reaches 200; Child lies around 150 to the right, at the
    // height of the centre.
    Vec2 centre = screenCenterOf(back);
    EXPECT_EQ(s.h.ui.raycast(centre), &front);
    EXPECT_EQ(s.h.ui.raycast(screenCenterOf(child)), &child) << "children lie above their parent";
    EXPECT_EQ(s.h.ui.raycast(centre + Vec2{100, 100}), &back);
    EXPECT_EQ(s.h.ui.raycast({5, 5}), nullptr);

    // A canvas with a higher sorting order covers one that comes later in the scene list.
    Scene& over = s.h.addScene("Over");
    Node& overlay = over.addRoot("Overlay");
    overlay.add<Canvas>().sortingOrder = 10;
    Node& cover = s.h.box(overlay, "Cover", {0, 0}, {60, 60});
    // First 20 against the overlay's 10 keeps Front on top, then 0 against 10 brings up Cover. The
    // second change counts at once, without another frame.
    s.h.canvas.get<Canvas>()->sortingOrder = 20;
    s.h.runtime.frame();
    EXPECT_EQ(s.h.ui.raycast(centre), &front);
    s.h.canvas.get<Canvas>()->sortingOrder = 0;
    EXPECT_EQ(s.h.ui.raycast(centre), &cover);
}

TEST(Pointer, TransparentObjectsAndGroupsThatDoNotBlockLetThePointerThrough) {
    Screen s;
    Node& back = s.h.box(s.h.canvas, "Back", {0, 0}, {400, 400});
    Node& front = s.h.box(s.h.canvas, "Front", {0, 0}, {100, 100});
    Node& inner = s.h.box(front, "Inner", {0, 0}, {50, 50});
    s.h.runtime.frame();
    Vec2 p = screenCenterOf(front);
    EXPECT_EQ(s.h.ui.raycast(p), &inner);

    inner.get<Image>()->raycastTarget = false;
    EXPECT_EQ(s.h.ui.raycast(p), &front) << "raycast target off: transparent";

    auto& group = front.add<CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_EQ(s.h.ui.raycast(p), &back) << "the whole subtree is hidden from hits";
    group.blocksRaycasts = true;

    // An invisible image (alpha 0) still takes hits; an inactive one does not.
    front.get<Image>()->color = Color::clear();
    // Inner still has its raycast target off, so this hit is on Front itself.
    EXPECT_EQ(s.h.ui.raycast(p), &front);
    front.setActive(false);
    EXPECT_EQ(s.h.ui.raycast(p), &back);
}

TEST(Pointer, AnAlphaThresholdLetsThePointerThroughTheTransparentPartsOfASprite) {
    Screen s;
    Node& back = s.h.box(s.h.canvas, "Back", {0, 0}, {400, 400});
    Node& star = s.h.box(s.h.canvas, "Star", {0, 0}, {200, 100});
    // Left half opaque, right half clear.
    std::vector<uint8_t> px(4 * 2 * 4, 255);
    // Clears the alpha byte, the last of each pixel's four, in columns 2 and 3. For x = 2 and y =
    // 1 the pixel index is 6 and the byte is 6 * 4 + 3 = 27.
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            px[size_t(y * 4 + x) * 4 + 3] = 0;
    auto* img = star.get<Image>();
    img->setSprite(Sprite::fromTexture(Texture::fromPixels(4, 2, px, KeepAlpha::Yes)));
    s.h.runtime.frame();
    Vec2 c = screenCenterOf(star);
    EXPECT_EQ(s.h.ui.raycast(c + Vec2{50, 0}), &star) << "no threshold: the whole rectangle";
    img->alphaHitTestMinimumThreshold = 0.5f;
    // The star is 200 wide, so 50 to either side of the centre is the middle of the opaque or the
    // clear half.
    EXPECT_EQ(s.h.ui.raycast(c + Vec2{-50, 0}), &star);
    EXPECT_EQ(s.h.ui.raycast(c + Vec2{50, 0}), &back);
}

TEST(Pointer, AQuadTurnedEdgeOnTakesNoHitsAndAHalfTurnedOneIsNarrower) {
    Screen s;
    Node& tile = s.h.box(s.h.canvas, "Tile", {0, 0}, {200, 100});
    s.h.runtime.frame();
    Vec2 c = screenCenterOf(tile);
    tile.setLocalEuler({0, 60, 0});
    // Turned by 60 degrees about the vertical axis, the half width of 100 shrinks to 100 * 0.5 =
    // 50, so 45 is still inside and 55 is not. At 90 degrees no width is left and even the centre
    // misses.
    EXPECT_EQ(s.h.ui.raycast(c + Vec2{45, 0}), &tile);
    EXPECT_EQ(s.h.ui.raycast(c + Vec2{55, 0}), nullptr) << "cos 60 halves the width";
    tile.setLocalEuler({0, 90, 0});
    EXPECT_EQ(s.h.ui.raycast(c), nullptr);
}

TEST(Pointer, EventsGoToTheNearestAncestorThatHandlesThem) {
    Screen s;
    Node& card = s.h.box(s.h.canvas, "Card", {0, 0}, {300, 300});
    Node& label = s.h.box(card, "Label", {0, 0}, {100, 40});
    Node& icon = s.h.box(label, "Icon", {0, 0}, {20, 20});
    s.record(card);
    auto& clicks = label.add<ClickOnly>();
    // ClickOnly has no handler for the release, and the card does not get one in its place: the
    // label took the press, so no Card.up appears in the first list.
    clicks.journal = &s.j;
    s.h.runtime.frame();
    s.h.pointer.click(icon);
    // Enter reaches every entered node that listens (here only the card); presses stop at the label.
    EXPECT_EQ(s.take(), (std::vector<std::string>{"Card.enter", "Label.down", "Label.click"}));
    // A disabled handler is skipped: the card receives the press.
    clicks.setEnabled(false);
    s.h.pointer.click(icon);
    // No second Card.enter, because the pointer has not left the card between the two clicks.
    EXPECT_EQ(s.take(), (std::vector<std::string>{"Card.down", "Card.up", "Card.click"}));
}

TEST(Pointer, EnterAndExitFollowThePointerAlsoWhileItIsHeld) {
    Screen s;
    Node& a = s.h.box(s.h.canvas, "A", {-200, 0}, {100, 100});
    Node& b = s.h.box(s.h.canvas, "B", {200, 0}, {100, 100});
    s.record(a);
    s.record(b);
    s.h.runtime.frame();
    s.h.pointer.moveTo(screenCenterOf(a));
    s.h.pointer.press(screenCenterOf(a));
    // The move to B carries the pointer past the drag threshold while A is held, so exit and enter
    // are reported first and the drag of A begins after them.
    s.h.pointer.moveTo(screenCenterOf(b));
    s.h.pointer.release(screenCenterOf(b));
    // The press belongs to A: it gets the release (no click), B only enter; A is a drag source too.
    EXPECT_EQ(s.take(), (std::vector<std::string>{"A.enter", "A.down", "A.exit", "B.enter", "A.beginDrag",
                                                  "A.up", "B.drop(A)", "A.endDrag"}));
}

TEST(Pointer, ReleaseReachesThePressedObjectAfterItStoppedBlockingHits) {
    Screen s;
    Node& back = s.h.box(s.h.canvas, "Back", {0, 0}, {400, 400});
    Node& button = s.h.box(s.h.canvas, "Button", {0, 0}, {100, 100});
    s.record(back);
    auto& pressed = button.add<ClickOnly>();
    pressed.journal = &s.j;
    s.record(button);
    s.h.runtime.frame();
    s.h.pointer.press(button);
    // Switched off between press and release, so the pointer is over Back when it is let go. The
    // release still goes to Button, which took the press; a click needs press and release on the
    // same object, so neither node gets one.
    button.add<CanvasGroup>().blocksRaycasts = false;
    s.h.pointer.release(button);
    auto j = s.take();
    // Button carries two components that write to the journal, so the test looks for single
    // entries and does not compare the whole list.
    EXPECT_NE(std::find(j.begin(), j.end(), "Button.up"), j.end());
    EXPECT_EQ(std::find(j.begin(), j.end(), "Button.click"), j.end()) << "released over something else";
    EXPECT_EQ(std::find(j.begin(), j.end(), "Back.click"), j.end());
}

TEST(Pointer, DragBeginsPastTheThresholdAndDropComesBeforeEndDrag) {
    Screen s;
    Node& word = s.h.box(s.h.canvas, "Word", {-300, 0}, {100, 50});
    Node& slot = s.h.box(s.h.canvas, "Slot", {300, 0}, {150, 80});
    auto& w = s.record(word);
    w.logDrag = true;
    s.record(slot);
    s.h.runtime.frame();
    Vec2 from = screenCenterOf(word);
    s.h.pointer.press(from);
    // 5 stays below the drag threshold, and the later move to 40 from the same starting point
    // passes it.
    s.h.pointer.moveTo(from + Vec2{5, 0});
    EXPECT_EQ(s.take(), (std::vector<std::string>{"Word.enter", "Word.down"})) << "below the drag threshold";
    // The dragged word follows the pointer and must not hide the slot from the drop.
    word.add<CanvasGroup>().blocksRaycasts = false;
    s.h.pointer.moveTo(from + Vec2{40, 0});
    s.h.pointer.moveTo(screenCenterOf(slot));
    word.setPosition({screenCenterOf(slot).x, screenCenterOf(slot).y, 0});
    s.h.pointer.release(screenCenterOf(slot));
    // The move to 40 gives exit, beginDrag and the first drag, the move to the slot gives enter
    // and the second drag, and the release gives the last three. Word.exit comes although the
    // pointer is still within the word's old box, because the word no longer takes hits.
    EXPECT_EQ(s.take(),
              (std::vector<std::string>{"Word.exit", "Word.beginDrag", "Word.drag", "Slot.enter", "Word.drag",
                                        "Word.up", "Slot.drop(Word)", "Word.endDrag"}));
}

TEST(Pointer, NothingIsDeliveredWithoutAnActiveInputDispatcher) {
    Screen s;
    Node& a = s.h.box(s.h.canvas, "A", {0, 0}, {100, 100});
    s.record(a);
    s.h.canvas.get<InputDispatcher>()->setEnabled(false);
    s.h.runtime.frame();
    s.h.pointer.click(a);
    EXPECT_TRUE(s.take().empty());
    // A dispatcher anywhere in a loaded scene is enough.
    s.h.root().addRoot("Events").add<InputDispatcher>();
    s.h.pointer.click(a);
    // The enter is reported only now, although the pointer was already over A during the first
    // click: without a dispatcher that hover was not registered either.
    EXPECT_EQ(s.take(), (std::vector<std::string>{"A.enter", "A.down", "A.up", "A.click"}));
}

TEST(Pointer, KeysPressedAndReleasedWithinOneFrameStillCountAsHeldThatFrame) {
    test::UiHarness h;
    Input& in = h.input();
    // Both changes come before the frame is processed, so that single frame has to report down,
    // held and up together; otherwise a quick tap would be lost to code that asks only for held
    // keys.
    in.pressKey(Key::Backspace);
    in.releaseKey(Key::Backspace);
    h.runtime.frame();
    EXPECT_TRUE(input().keyDown(Key::Backspace));
    EXPECT_TRUE(input().keyHeld(Key::Backspace));
    EXPECT_TRUE(input().keyUp(Key::Backspace));
    h.runtime.frame();
    EXPECT_FALSE(input().keyHeld(Key::Backspace));
    in.pressKey(Key::Escape);
    h.runtime.frame();
    // Escape is not released, so the second frame drops the down state and keeps the held one.
    h.runtime.frame();
    EXPECT_FALSE(input().keyDown(Key::Escape)) << "down only in the frame of the press";
    EXPECT_TRUE(input().keyHeld(Key::Escape));
    // Names match whatever their case, Return is accepted for Enter, and an unrecognised name
    // gives Unknown.
    EXPECT_EQ(keyFromName("escape"), Key::Escape);
    EXPECT_EQ(keyFromName("Return"), Key::Enter);
    EXPECT_EQ(keyFromName("nonsense"), Key::Unknown);
}
