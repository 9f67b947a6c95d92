/*
 * Builds small node trees under the harness canvas, lets the layout code size and place them, and
 * compares the result with sums worked out by hand. The usual order is to add a group, set its
 * fields, add children with their layout wishes, then call updateCanvases and measure. Children
 * are measured from the parent's upper left corner with y down, so an expected y grows towards
 * later rows. The last two tests leave children aside and check how the canvas itself follows the
 * screen.
 */
#include <gtest/gtest.h>

#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"
#include "tests/ui/UiHarness.h"

using namespace rt;
using test::rectFromTopLeft;

namespace {

// `want` uses the coordinates of rectFromTopLeft, not the y-up coordinates of Node. The four
// checks are EXPECTs, so one run reports every side that is off, with the child's name.
void expectRect(const Node& n, RectF want) {
    RectF got = rectFromTopLeft(n);
    EXPECT_NEAR(got.x, want.x, 0.01f) << n.name() << " x";
    EXPECT_NEAR(got.y, want.y, 0.01f) << n.name() << " y";
    EXPECT_NEAR(got.w, want.w, 0.01f) << n.name() << " width";
    EXPECT_NEAR(got.h, want.h, 0.01f) << n.name() << " height";
}

// Member order matters: the initializer of `group` calls into `h`, so `h` has to be declared
// first. The group starts without a layout component, and each test adds the kind it needs.
struct Row {
    test::UiHarness h;
    Node& group = h.box(h.canvas, "Group", {0, 0}, {400, 100});
    // `size` is the starting rectangle and survives only on an axis the group does not control; on
    // a controlled axis the LayoutElement values decide.
    Node& add(const std::string& name, float minW, float prefW, float flexW, Vec2 size = {10, 10}) {
        Node& n = h.box(group, name, {0, 0}, size);
        auto& e = n.add<LayoutElement>();
        e.minWidth = minW;
        e.preferredWidth = prefW;
        e.flexibleWidth = flexW;
        e.preferredHeight = 30;
        return n;
    }
};

} // namespace

TEST(Layout, HorizontalGroupPlacesChildrenAfterPaddingWithSpacing) {
    Row r;
    auto& g = r.group.add<HorizontalLayoutGroup>();
    g.padding = {10, 20, 5, 5};
    g.spacing = 10;
    // Both axes are controlled, so the 10x10 starting sizes must vanish. The expected height is
    // the group's 100 less 5 + 5 of padding, 90, and not the preferred 30; childForceExpandHeight
    // keeps its default here.
    g.childControlWidth = g.childControlHeight = true;
    g.childForceExpandWidth = false;
    Node& a = r.add("A", 0, 50, 0);
    Node& b = r.add("B", 0, 100, 0);
    Node& c = r.add("C", 0, 150, 0);
    r.h.ui.updateCanvases();
    // Padding reads left, right, top, bottom. A starts at the left padding, B at 10 + 50 + 10 = 70
    // and C at 70 + 100 + 10 = 180.
    expectRect(a, {10, 5, 50, 90});
    expectRect(b, {70, 5, 100, 90});
    expectRect(c, {180, 5, 150, 90});
    // Axis 0 is the horizontal one. The sum is 350, and the 50 left over in the 400 wide group
    // stays unused because no child is flexible.
    EXPECT_FLOAT_EQ(g.layoutSizes(0).preferred, 10 + 50 + 10 + 100 + 10 + 150 + 20);
}

TEST(Layout, HorizontalGroupSharesSurplusByFlexibleAndShrinksBetweenMinAndPreferred) {
    {
        Row r;
        auto& g = r.group.add<HorizontalLayoutGroup>();
        g.padding = {10, 20, 0, 0};
        g.spacing = 10;
        // Height control is not switched on, so the children keep their starting height of 10 in
        // the checks below.
        g.childControlWidth = true;
        g.childForceExpandWidth = false;
        r.add("A", 0, 50, 0);
        Node& b = r.add("B", 0, 100, 1);
        Node& c = r.add("C", 0, 150, 0);
        r.h.ui.updateCanvases();
        // 400 - (30 padding + 20 spacing + 300 preferred) = 50 more for the one flexible child.
        expectRect(b, {70, 0, 150, 10});
        // C keeps its own width but moves along with B's growth: 70 + 150 + 10 = 230.
        EXPECT_NEAR(rectFromTopLeft(c).x, 230, 0.01f);
    }
    {
        Row r;
        // Too narrow for three children of 100, so each gets the same fraction of its range: (180
        // - 60) / (300 - 60) = 0.5, and 20 + 0.5 * 80 = 60.
        r.group.setSizeDelta({180, 100});
        auto& g = r.group.add<HorizontalLayoutGroup>();
        g.childControlWidth = true;
        g.childForceExpandWidth = false;
        Node& a = r.add("A", 20, 100, 0);
        Node& b = r.add("B", 20, 100, 0);
        r.add("C", 20, 100, 0);
        r.h.ui.updateCanvases();
        // Halfway between the minimum total (60) and the preferred total (300).
        expectRect(a, {0, 0, 60, 10});
        EXPECT_NEAR(rectFromTopLeft(b).x, 60, 0.01f);
    }
}

TEST(Layout, UncontrolledChildrenKeepTheirSizeAndFollowTheChildAlignment) {
    Row r;
    auto& g = r.group.add<HorizontalLayoutGroup>();
    g.childAlignment = TextAnchor::MiddleCenter;
    g.spacing = 10;
    g.childForceExpandWidth = g.childForceExpandHeight = false;
    // Control is not switched on for either axis, so the sizes passed last are the ones that
    // count; the preferred height of 30 set by `add` leaves the heights of 20 and 40 alone.
    Node& a = r.add("A", -1, -1, -1, {50, 20});
    Node& b = r.add("B", -1, -1, -1, {70, 40});
    r.h.ui.updateCanvases();
    // 130 of content centred in 400: starts at 135; each child centred vertically in 100.
    expectRect(a, {135, 40, 50, 20});
    // 135 + 50 + 10 = 195 across, and (100 - 40) / 2 = 30 down.
    expectRect(b, {195, 30, 70, 40});
}

TEST(Layout, VerticalGroupStacksFromTheTopAndReportsItsPreferredHeight) {
    test::UiHarness h;
    Node& group = h.box(h.canvas, "Column", {0, 0}, {200, 500});
    auto& g = group.add<VerticalLayoutGroup>();
    g.padding = {5, 5, 8, 0};
    g.spacing = 4;
    g.childControlWidth = g.childControlHeight = true;
    g.childForceExpandHeight = false;
    std::vector<Node*> rows;
    for (int i = 0; i < 3; ++i) {
        Node& n = h.box(group, "Row" + std::to_string(i), {0, 0}, {1, 1});
        // Preferred heights of 40, 50 and 60 differ so that a row given its neighbour's height
        // would show.
        n.add<LayoutElement>().preferredHeight = 40.0f + float(i) * 10;
        rows.push_back(&n);
    }
    // The fitter sits on the same node as the group and takes the height the group reports,
    // replacing the initial 500.
    auto& fitter = group.add<ContentSizeFitter>();
    fitter.verticalFit = ContentSizeFitter::Fit::PreferredSize;
    h.ui.updateCanvases();
    // Width is 200 - 5 - 5 = 190. The tops run 8, then 8 + 40 + 4 = 52, then 52 + 50 + 4 = 106.
    expectRect(*rows[0], {5, 8, 190, 40});
    expectRect(*rows[1], {5, 52, 190, 50});
    expectRect(*rows[2], {5, 106, 190, 60});
    EXPECT_FLOAT_EQ(group.size().y, 8 + 40 + 4 + 50 + 4 + 60);
}

TEST(Layout, GridFillsRowsOfFixedColumnCountFromTheUpperLeft) {
    test::UiHarness h;
    Node& group = h.box(h.canvas, "Grid", {0, 0}, {400, 400});
    auto& g = group.add<GridLayoutGroup>();
    g.cellSize = {100, 50};
    g.spacing = {10, 5};
    g.padding = {4, 0, 6, 0};
    g.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Seven cells in three columns make rows of 3, 3 and 1, so the last row is only partly filled.
    g.constraintCount = 3;
    std::vector<Node*> cells;
    for (int i = 0; i < 7; ++i)
        cells.push_back(&h.box(group, "Cell" + std::to_string(i), {0, 0}, {1, 1}));
    auto& fitter = group.add<ContentSizeFitter>();
    fitter.horizontalFit = fitter.verticalFit = ContentSizeFitter::Fit::PreferredSize;
    h.ui.updateCanvases();
    // Cell i lies in column i % 3 and row i / 3, at x = 4 + column * 110 and y = 6 + row * 55.
    // Cell 6 is column 0, row 2: (4, 116).
    expectRect(*cells[0], {4, 6, 100, 50});
    expectRect(*cells[2], {224, 6, 100, 50});
    expectRect(*cells[3], {4, 61, 100, 50});
    expectRect(*cells[6], {4, 116, 100, 50});
    // The fitted size counts whole rows: the single cell in the third row still adds a full 50 of
    // height.
    EXPECT_FLOAT_EQ(group.size().x, 4 + 3 * 100 + 2 * 10);
    EXPECT_FLOAT_EQ(group.size().y, 6 + 3 * 50 + 2 * 5);
}

TEST(Layout, FlexibleGridFitsAsManyColumnsAsTheWidthHoldsAndCanStartFromAnotherCorner) {
    test::UiHarness h;
    // Three columns need 3 * 100 + 2 * 10 = 320 and fit in 330; a fourth would need 430.
    Node& group = h.box(h.canvas, "Grid", {0, 0}, {330, 300});
    auto& g = group.add<GridLayoutGroup>();
    g.cellSize = {100, 100};
    g.spacing = {10, 10};
    g.startCorner = GridLayoutGroup::Corner::UpperRight;
    std::vector<Node*> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(&h.box(group, "Cell" + std::to_string(i), {0, 0}, {1, 1}));
    h.ui.updateCanvases();
    // Cells fill from right to left, but the 320 wide block itself still starts at x = 0, so the
    // first cell is at 220 and not at 230. Cell 3 wraps to the next row, again on the right.
    expectRect(*cells[0], {220, 0, 100, 100});
    expectRect(*cells[2], {0, 0, 100, 100});
    expectRect(*cells[3], {220, 110, 100, 100});
}

TEST(Layout, ImmediateRebuildAppliesAChangeWithoutWaitingForAFrame) {
    test::UiHarness h;
    Node& group = h.box(h.canvas, "Row", {0, 0}, {400, 50});
    auto& g = group.add<HorizontalLayoutGroup>();
    g.childControlWidth = true;
    g.childForceExpandWidth = false;
    Node& a = h.box(group, "A", {0, 0}, {1, 1});
    auto& e = a.add<LayoutElement>();
    e.preferredWidth = 50;
    Node& b = h.box(group, "B", {0, 0}, {1, 1});
    b.add<LayoutElement>().preferredWidth = 50;
    h.ui.updateCanvases();
    EXPECT_NEAR(rectFromTopLeft(b).x, 50, 0.01f);
    e.preferredWidth = 120;
    // No updateCanvases call comes between the change and the check, so this call alone must move
    // B from 50 to 120.
    rebuildLayoutImmediate(group);
    EXPECT_NEAR(rectFromTopLeft(b).x, 120, 0.01f);
    // Hidden children and children that ignore layout take no place.
    a.setActive(false);
    // C stays active and opts out only through ignoreLayout, while A is left out for being
    // inactive. B is then the first child that counts.
    Node& c = h.box(group, "C", {0, 0}, {1, 1});
    c.add<LayoutElement>().ignoreLayout = true;
    rebuildLayoutImmediate(group);
    EXPECT_NEAR(rectFromTopLeft(b).x, 0, 0.01f);
}

TEST(Layout, CanvasSizeFollowsTheScreenThroughItsScaler) {
    // Screen and reference share one aspect ratio, so both axes give the scale 2/3 and the match
    // value makes no difference yet.
    test::UiHarness h({1280, 720});
    auto& scaler = h.canvas.add<CanvasScaler>();
    scaler.referenceResolution = {1920, 1080};
    scaler.matchWidthOrHeight = 0.5f;
    h.ui.updateCanvases();
    EXPECT_NEAR(h.canvas.size().x, 1920, 0.1f);
    EXPECT_NEAR(h.canvas.size().y, 1080, 0.1f);
    EXPECT_NEAR(h.canvas.localScale().x, 1280.0f / 1920.0f, 1e-4f);
    // A phone held upright, matching height: the canvas is 1080 units tall and narrow.
    h.ui.setScreenSize({720, 1560});
    // With 1 only the height counts: the scale is 1560 / 1080, about 1.444, which leaves 720 /
    // 1.444, about 498.5 units of width.
    scaler.matchWidthOrHeight = 1;
    h.ui.updateCanvases();
    EXPECT_NEAR(h.canvas.size().y, 1080, 0.1f);
    EXPECT_NEAR(h.canvas.size().x, 720.0f * 1080.0f / 1560.0f, 0.1f);
    // World units stay screen pixels: the canvas centre is the screen centre.
    EXPECT_NEAR(h.canvas.position().x, 360, 0.01f);
    EXPECT_NEAR(h.canvas.position().y, 780, 0.01f);
}

TEST(Layout, LetterboxKeepsCanvasesInsideACentredSixteenByNineArea) {
    test::UiHarness h({1000, 1000});
    h.canvas.add<Letterbox>();
    h.ui.updateCanvases();
    // A 1000 wide area at 16:9 is 562.5 tall; the remaining 437.5 is split evenly, 218.75 below
    // and above. The canvas has no scaler, so its units equal pixels and its height matches the
    // area.
    RectF area = h.ui.screenArea();
    EXPECT_FLOAT_EQ(area.w, 1000);
    EXPECT_FLOAT_EQ(area.h, 562.5f);
    EXPECT_FLOAT_EQ(area.y, 218.75f);
    EXPECT_FLOAT_EQ(h.canvas.size().y, 562.5f);
}
