// Cells whose presses another node takes: a grid's overlay that draws a line through the cells beneath,
// and tiles whose taps go to the pair above them only while that pair takes presses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ui/FocusNavigator.h"
#include "runtime/ui/Focusable.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {

void key(test::UiHarness& h, Key k) {
    h.input().pressKey(k);
    h.runtime.frame();
    h.input().releaseKey(k);
    h.runtime.frame();
}

std::string focusedName(test::UiHarness& h) {
    Node* f = h.ui.focus().focused();
    return f ? f->name() : "(none)";
}

// The overlay over a grid: takes the press and the release, and sees where the pointer went between.
class Overlay : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    std::vector<std::string> journal;
    void onPointerDown(PointerEventData& e) override { journal.push_back("down at " + at(e.position)); }
    void onPointerUp(PointerEventData& e) override { journal.push_back("up at " + at(e.position)); }

private:
    static std::string at(Vec2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
};

class Draggable : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    void onBeginDrag(PointerEventData&) override {}
    void onDrag(PointerEventData&) override {}
    void onEndDrag(PointerEventData&) override {}
};

class Tapped : public Component, public PointerDownHandler {
public:
    int presses = 0;
    void onPointerDown(PointerEventData&) override { ++presses; }
};

} // namespace

TEST(FocusCells, DragFirstCellsUnderAnOverlayArePickedUpAndTheLineIsPlayedThroughTheOverlay) {
    test::UiHarness h;
    Node& grid = h.boxAt(h.canvas, "Grid", {100, 100, 300, 100});
    grid.get<Image>()->raycastTarget = false;
    for (int c = 0; c < 3; ++c) {
        Node& cell = h.boxAt(grid, "Cell" + std::to_string(c + 1), {float(c) * 100, 0, 100, 100});
        cell.add<Focusable>().dragFirst = true;
    }
    Node& over = h.boxAt(h.canvas, "Overlay", {100, 100, 300, 100}, Color::clear());
    auto& overlay = over.add<Overlay>();
    over.add<Focusable>().skip = true;
    h.ui.updateCanvases();
    h.runtime.frame();

    // The cells are stops in spite of the overlay above them; the overlay is not.
    key(h, Key::Tab);
    EXPECT_EQ(focusedName(h), "Cell1");
    key(h, Key::Tab);
    key(h, Key::Tab);
    EXPECT_EQ(focusedName(h), "Cell3");
    key(h, Key::Tab);
    EXPECT_EQ(focusedName(h), "Cell1");

    key(h, Key::Enter);
    EXPECT_EQ(h.ui.focus().carried(), grid.child(0));
    EXPECT_TRUE(overlay.journal.empty()); // a pick-up alone does nothing on the screen
    key(h, Key::Right);
    key(h, Key::Right);
    EXPECT_EQ(focusedName(h), "Cell3");
    key(h, Key::Enter);
    for (int i = 0; i < 12; ++i)
        h.runtime.frame();
    // The gesture ran from the first cell's centre to the last's, through the overlay that takes it.
    EXPECT_EQ(overlay.journal, (std::vector<std::string>{"down at 150,150", "up at 350,150"}));
    EXPECT_EQ(h.ui.focus().carried(), nullptr);
}

TEST(FocusCells, AnOptedInTileIsAStopOnlyWhileWhatLiesAboveTakesItsTaps) {
    test::UiHarness h;
    // As in the matching strip: the pair's card takes no hits and its centre is the gap between its tiles,
    // so the pair itself is no stop; its tiles are, for it.
    Node& pair = h.boxAt(h.canvas, "Pair", {100, 100, 210, 100});
    pair.get<Image>()->raycastTarget = false;
    auto& taps = pair.add<Tapped>();
    h.boxAt(pair, "Left", {0, 0, 100, 100}).add<Focusable>();
    h.boxAt(pair, "Right", {110, 0, 100, 100}).add<Focusable>();
    h.ui.updateCanvases();
    h.runtime.frame();

    key(h, Key::Tab);
    key(h, Key::Tab);
    EXPECT_EQ(focusedName(h), "Right");
    key(h, Key::Enter);
    EXPECT_EQ(taps.presses, 1);

    // The pair frozen: its tiles are no stops, and nothing else is left to focus.
    taps.setEnabled(false);
    EXPECT_TRUE(h.ui.focus().focusables().empty());
    taps.setEnabled(true);
    EXPECT_EQ(h.ui.focus().focusables().size(), 2u);
}

TEST(FocusCells, ArrowsFromACarriedItemGoFromWhereItLiesNotFromItsLift) {
    test::UiHarness h;
    // Two rows of two tiles that touch: lifted, the top left one's centre lies a little above its
    // neighbour's, which must not make the neighbour the tile "below" it.
    const char* names[] = {"TopLeft", "TopRight", "BottomLeft", "BottomRight"};
    for (int i = 0; i < 4; ++i)
        h.boxAt(h.canvas, names[i], {100 + float(i % 2) * 100, 300 - float(i / 2) * 100, 100, 100})
            .add<Draggable>();
    h.ui.updateCanvases();
    h.runtime.frame();

    key(h, Key::Tab);
    ASSERT_EQ(focusedName(h), "TopLeft");
    key(h, Key::Enter);
    ASSERT_EQ(focusedName(h), "TopLeft");
    ASSERT_NE(h.ui.focus().carried(), nullptr);
    key(h, Key::Down);
    EXPECT_EQ(focusedName(h), "BottomLeft");
    key(h, Key::Escape);
    EXPECT_EQ(h.ui.focus().carried(), nullptr);
}
