/*
 * Checks the meshes built for simple, sliced and filled images by their numbers, without a
 * renderer. The helpers reduce a mesh to its distinct coordinates or its total area, which shows
 * where the cuts fall and how much is covered. The fill tests also read single vertices by index,
 * so they depend on the order in which the builder emits them.
 */
#include "runtime/render/ImageGeometry.h"

#include <gtest/gtest.h>

#include <set>

using namespace rt;

namespace {

// Distinct x (or y) coordinates of a mesh, sorted.
std::vector<float> distinct(const Mesh& m, bool xs) {
    // Going through the indices leaves out vertices that no triangle uses. The set compares floats
    // exactly, so two cuts that should coincide but differ by rounding would count as two and fail
    // the size check.
    std::set<float> s;
    for (int i : m.indices)
        s.insert(xs ? m.vertices[i].position.x : m.vertices[i].position.y);
    return {s.begin(), s.end()};
}

std::vector<float> distinctUv(const Mesh& m, bool us) {
    std::set<float> s;
    for (int i : m.indices)
        s.insert(us ? m.vertices[i].uv.x : m.vertices[i].uv.y);
    return {s.begin(), s.end()};
}

// Sums half the absolute cross product of each triangle's edges. The winding does not matter, but
// overlapping triangles count twice, so an overlap shows up as too much area.
float area(const Mesh& m) {
    float a = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        Vec2 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
             r = m.vertices[m.indices[i + 2]].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
    }
    return a;
}

void expectFloats(const std::vector<float>& actual, std::vector<float> expected, const char* what) {
    // This ASSERT leaves only the helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4) << what << " [" << i << "]";
}

// A 40x20 pixel sprite in the right half of a 80x20 texture, with 4-pixel side borders and 5 top and bottom.
SpriteFrame button() {
    return SpriteFrame{{0.5f, 0, 0.5f, 1}, {40, 20}, 4, 5, 4, 5};
}

} // namespace

TEST(ImageGeometry, SimpleStretchesOrFitsKeepingAspect) {
    Mesh m;
    buildSimple(m, {10, 10, 100, 100}, Color::white(), SpriteFrame{{0, 0, 1, 1}, {200, 100}});
    expectFloats(distinct(m, true), {10, 110}, "stretched x");
    m.clear();
    // The 200x100 sprite is scaled by 0.5 to 100x50 and centred, leaving 25 free above and below:
    // y runs from 10 + 25 = 35 to 85.
    buildSimple(m, {10, 10, 100, 100}, Color::white(), SpriteFrame{{0, 0, 1, 1}, {200, 100}},
                PreserveAspect::Yes);
    expectFloats(distinct(m, true), {10, 110}, "fitted x");
    expectFloats(distinct(m, false), {35, 85}, "fitted y");
    EXPECT_EQ(m.indices.size(), 6u);
}

TEST(ImageGeometry, SlicedKeepsCornersAndStretchesTheCentre) {
    Mesh m;
    buildSliced(m, {0, 0, 100, 40}, Color::white(), button(), 1);
    // Three by three cells of two triangles each.
    EXPECT_EQ(m.indices.size(), 9u * 6);
    expectFloats(distinct(m, true), {0, 4, 96, 100}, "x");
    expectFloats(distinct(m, false), {0, 5, 35, 40}, "y");
    // The 40 pixels of the sprite span 0.5 in u, so a 4-pixel border takes 4 / 40 * 0.5 = 0.05
    // from each side.
    expectFloats(distinctUv(m, true), {0.5f, 0.55f, 0.95f, 1.0f}, "u");
    expectFloats(distinctUv(m, false), {0, 0.25f, 0.75f, 1.0f}, "v");
    EXPECT_NEAR(area(m), 100 * 40, 1e-2);

    // Two pixels a unit: borders half as wide; no centre leaves a hole of the centre's size.
    m.clear();
    // The 5-pixel borders become 2.5 units high, so the hole is 96 by 35, and 8 of the 9 cells
    // remain.
    buildSliced(m, {0, 0, 100, 40}, Color::white(), button(), 2, FillCenter::No);
    expectFloats(distinct(m, true), {0, 2, 98, 100}, "x at 2 pixels a unit");
    EXPECT_EQ(m.indices.size(), 8u * 6);
    EXPECT_NEAR(area(m), 100 * 40 - 96 * 35, 1e-2);

    // Narrower than both borders: they shrink in proportion, the centre column vanishes.
    m.clear();
    // The side borders need 4 + 4 = 8 units but have 6, so each shrinks to 4 * 6 / 8 = 3. Two
    // columns of three rows are left.
    buildSliced(m, {0, 0, 6, 40}, Color::white(), button(), 1);
    expectFloats(distinct(m, true), {0, 3, 6}, "x when too narrow");
    EXPECT_EQ(m.indices.size(), 6u * 6);
}

TEST(ImageGeometry, LinearFillsCutFromTheirOrigin) {
    // Each case pairs the part of the rectangle that stays with the matching part of the texture:
    // the picture is cropped, not squeezed. A quarter from the right keeps x from 75 to 100 and u
    // from 0.75 to 1.
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float amount;
        RectF rect, uv;
    } cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.25f, {0, 0, 25, 50}, {0, 0, 0.25f, 1}},
        {FillMethod::Horizontal, FillOrigin::Right, 0.25f, {75, 0, 25, 50}, {0.75f, 0, 0.25f, 1}},
        {FillMethod::Vertical, FillOrigin::Bottom, 0.4f, {0, 0, 100, 20}, {0, 0, 1, 0.4f}},
        {FillMethod::Vertical, FillOrigin::Top, 0.4f, {0, 30, 100, 20}, {0, 0.6f, 1, 0.4f}},
        {FillMethod::Horizontal, FillOrigin::Left, 1.5f, {0, 0, 100, 50}, {0, 0, 1, 1}}, // clamped
    };
    for (const Case& c : cases) {
        Mesh m;
        buildFilled(m, {0, 0, 100, 50}, Color::white(), SpriteFrame{}, {c.method, c.origin, {}, c.amount});
        ASSERT_EQ(m.vertices.size(), 4u);
        // Vertices 0 and 2 are opposite corners, lower left and upper right, and together fix the
        // whole quad.
        const Vertex& lo = m.vertices[0];
        const Vertex& hi = m.vertices[2];
        EXPECT_NEAR(lo.position.x, c.rect.x, 1e-4);
        EXPECT_NEAR(lo.position.y, c.rect.y, 1e-4);
        EXPECT_NEAR(hi.position.x, c.rect.x + c.rect.w, 1e-4);
        EXPECT_NEAR(hi.position.y, c.rect.y + c.rect.h, 1e-4);
        EXPECT_NEAR(lo.uv.x, c.uv.x, 1e-4);
        EXPECT_NEAR(lo.uv.y, c.uv.y, 1e-4);
        EXPECT_NEAR(hi.uv.x, c.uv.x + c.uv.w, 1e-4);
        EXPECT_NEAR(hi.uv.y, c.uv.y + c.uv.h, 1e-4);
    }
    Mesh none;
    buildFilled(none, {0, 0, 100, 50}, Color::white(), SpriteFrame{},
                {FillMethod::Vertical, FillOrigin::Top, {}, 0});
    // A zero amount gives no geometry at all rather than a quad of no width.
    EXPECT_TRUE(none.empty());
}

TEST(ImageGeometry, RadialFillSweepsClockwiseFromTheTop) {
    RectF rect{0, 0, 200, 100};
    auto radial = [&](float amount, FillDirection dir = FillDirection::Clockwise) {
        Mesh m;
        buildFilled(m, rect, Color::white(), SpriteFrame{},
                    {FillMethod::Radial360, FillOrigin::Top, dir, amount});
        return m;
    };
    // At every corner and edge middle the covered share equals the amount.
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 0.875f, 1.0f})
        EXPECT_NEAR(area(radial(amount)), 200 * 100 * amount, 0.5) << amount;
    // Between corners and edge middles the share is only bounded: 0.9 must cover more than the
    // 0.875 corner and less than the whole.
    float a = area(radial(0.9f));
    EXPECT_GT(a, 200 * 100 * 0.875f);
    EXPECT_LT(a, 200 * 100);

    // An eighth reaches the upper right corner; a quarter the middle of the right edge.
    Mesh eighth = radial(0.125f);
    // One triangle is enough up to the first corner: its area is 100 * 50 / 2 = 2500, an eighth of
    // 20000.
    ASSERT_EQ(eighth.vertices.size(), 3u);
    EXPECT_NEAR(eighth.vertices[1].position.x, 100, 1e-3); // starts at the top middle
    EXPECT_NEAR(eighth.vertices[1].position.y, 100, 1e-3);
    EXPECT_NEAR(eighth.vertices[2].position.x, 200, 1e-3);
    EXPECT_NEAR(eighth.vertices[2].position.y, 100, 1e-3);
    // The last vertex is where the sweep ends, whatever number of corners it passed on the way.
    Mesh quarter = radial(0.25f);
    EXPECT_NEAR(quarter.vertices.back().position.x, 200, 1e-3);
    EXPECT_NEAR(quarter.vertices.back().position.y, 50, 1e-3);
    EXPECT_NEAR(quarter.vertices.back().uv.x, 1, 1e-4);
    EXPECT_NEAR(quarter.vertices.back().uv.y, 0.5f, 1e-4);
    // Counter-clockwise goes left first.
    Mesh ccw = radial(0.25f, FillDirection::CounterClockwise);
    // A quarter turn the other way ends on the left edge, at x = 0.
    EXPECT_NEAR(ccw.vertices.back().position.x, 0, 1e-3);
    EXPECT_TRUE(radial(0).empty());
}
