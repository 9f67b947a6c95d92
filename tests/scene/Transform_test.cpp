/*
 * Checks node geometry and hierarchy: changing parents with or without keeping the place in the
 * world, anchors and pivots, sibling order, lookup by path or component, and the matrix inverse
 * beneath it. Expected positions are worked out by hand from small layouts. Results that pass
 * through rotations are compared with a tolerance, since sines and cosines leave rounding errors.
 */
#include <gtest/gtest.h>

#include "tests/support/SceneHarness.h"

namespace {
void expectNear(rt::Vec3 a, rt::Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, ReparentingKeepsTheWorldPlacementOrTheLocalValues) {
    test::SceneHarness h;
    rt::Node& a = h.root().addRoot("A");
    a.setLocalPosition({100, 50, 0});
    a.setLocalEuler({0, 0, 90});
    a.setLocalScale({2, 2, 1});
    rt::Node& b = h.root().addRoot("B");
    b.setLocalPosition({-30, 10, 0});
    rt::Node& tile = a.addChild("Tile");
    tile.setLocalPosition({10, 0, 0});
    rt::Vec3 world = tile.position();
    // Tile's offset (10, 0) is doubled to (20, 0), turned to (0, 20) and added to A's (100, 50).
    expectNear(world, {100, 70, 0}); // turned 90 degrees and doubled

    tile.setParent(&b, rt::KeepWorld::Yes);
    expectNear(tile.position(), world);
    // B is neither turned nor scaled, so the tile must now carry A's rotation and scale itself.
    expectNear(tile.localEuler(), {0, 0, 90});
    expectNear(tile.lossyScale(), {2, 2, 1});
    EXPECT_EQ(tile.parent(), &b);

    tile.setParent(&a, rt::KeepWorld::No);
    // The local values found under B, 100 + 30 and 70 - 10, are kept as they are, so this time the
    // tile moves in the world.
    expectNear(tile.localPosition(), {130, 60, 0});
}

TEST(Transform, ReparentingUnderATurnedParentFindsExactAngles) {
    test::SceneHarness h;
    rt::Node& a = h.root().addRoot("A");
    a.setLocalEuler({0, 40, 0});
    rt::Node& b = h.root().addRoot("B");
    b.setLocalEuler({30, 0, 0});
    rt::Node& n = a.addChild("N");
    n.setLocalEuler({0, 0, 25});
    rt::Mat4 before = n.worldMatrix();
    // Without a second argument the world placement is kept. The parents turn about different
    // axes, so the new local rotation mixes all three angles; comparing matrices avoids depending
    // on which angles were chosen.
    n.setParent(&b);
    rt::Mat4 after = n.worldMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(before.m[c][r], after.m[c][r], 1e-4f);
}

TEST(Transform, StretchedAnchorsFollowTheParentAndATurnAboutTheVerticalAxisSquashesTheQuad) {
    test::SceneHarness h;
    rt::Node& canvas = h.root().addRoot("Canvas");
    canvas.setSize({1920, 1080});
    rt::Node& panel = canvas.addChild("Panel");
    panel.setAnchors({0, 0}, {1, 1});
    panel.setSizeDelta({-20, -20});
    // The anchors span the whole canvas, so the delta is added to its size: 1920 - 20 and 1080 -
    // 20.
    EXPECT_EQ(panel.size(), (rt::Vec2{1900, 1060}));
    rt::Node& corner = canvas.addChild("Corner");
    corner.setAnchors({0, 0}, {0, 0});
    corner.setPivot({0, 0});
    corner.setSize({100, 40});
    corner.setAnchoredPosition({10, 10});
    // Local positions count from the canvas's centre. Its lower left corner is (-960, -540), and
    // the anchored offset (10, 10) is added to that; with the pivot at (0, 0) the node's own size
    // plays no part.
    expectNear(corner.localPosition(), {-950, -530, 0});

    rt::Node& tile = canvas.addChild("Tile");
    tile.setSize({200, 100});
    tile.setLocalEuler({0, 60, 0});
    // As used below, corners 0 and 3 span the width and corners 0 and 1 the height.
    auto c = tile.worldCorners();
    EXPECT_NEAR(c[3].x - c[0].x, 100.0f, 1e-3f); // 200 * cos 60
    EXPECT_NEAR(c[1].y - c[0].y, 100.0f, 1e-3f);
}

TEST(Transform, SiblingOrderAndFinding) {
    test::SceneHarness h;
    auto& s = h.addScene("BookMenu");
    rt::Node& canvas = s.addRoot("Canvas");
    rt::Node& a = canvas.addChild("A");
    rt::Node& b = canvas.addChild("B");
    rt::Node& c = canvas.addChild("C");
    c.setAsFirstSibling();
    EXPECT_EQ(canvas.child(0), &c);
    // C moved to the front makes the order C, A, B.
    EXPECT_EQ(a.siblingIndex(), 1);
    a.setAsLastSibling();
    EXPECT_EQ(canvas.lastChild(), &a);
    b.setSiblingIndex(0);
    // The order was C, B, A after A went last, and is now B, C, A.
    EXPECT_EQ(canvas.firstChild(), &b);

    rt::Node& deep = b.addChild("Deep");
    EXPECT_TRUE(deep.isInside(&canvas));
    EXPECT_FALSE(canvas.isInside(&deep));
    EXPECT_EQ(deep.path(), "Canvas/B/Deep");
    // The path may begin with the scene's name or with a root node; "//" searches for the name at
    // any depth.
    EXPECT_EQ(h.runtime.findPath("BookMenu/Canvas/B/Deep"), &deep);
    EXPECT_EQ(h.runtime.findPath("Canvas/B/Deep"), &deep);
    EXPECT_EQ(h.runtime.findPath("//Deep"), &deep);
    b.setActive(false);
    EXPECT_EQ(h.runtime.findPath("//Deep"), nullptr) << "only active nodes are found by name";
    EXPECT_EQ(h.runtime.findPath("Canvas/B/Deep"), &deep) << "paths reach inactive nodes";

    struct Marker : rt::Component {};
    deep.add<Marker>();
    // The search skips inactive branches unless told otherwise: Deep is itself switched on, but
    // its parent isn't.
    EXPECT_EQ(canvas.findInChildren<Marker>(), nullptr);
    EXPECT_NE(canvas.findInChildren<Marker>(rt::Inactive::Include), nullptr);
    b.setActive(true);
    EXPECT_EQ(canvas.findInChildren<Marker>(), deep.get<Marker>());
    EXPECT_EQ(h.runtime.findComponent<Marker>(), deep.get<Marker>());
    // The search upwards begins with the node itself, not with its parent.
    EXPECT_EQ(deep.findInParents<Marker>(), deep.get<Marker>());
    EXPECT_EQ(a.findInParents<Marker>(), nullptr);
}

TEST(Transform, InverseOfAnAffineMatrixUndoesIt) {
    // The scale differs on each axis, so transposing the rotation part, which inverts a pure
    // rotation, wouldn't be enough here.
    rt::Mat4 m = rt::Mat4::translation({5, -3, 2}) * rt::Mat4::rotationEuler({10, 20, 30}) *
                 rt::Mat4::scaling({2, 3, 4});
    rt::Mat4 id = m.inverseAffine() * m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(id.m[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
}
