// The packer's mesh builder and the run-time mesh: paths round obstacles, refused areas, refused bytes.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/nav/NavFixtures.h"

using namespace rt;

namespace {
float dist(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

TEST(NavMesh, APathGoesRoundTheObstacleBetweenTeeAndHole) {
    auto mesh = test::meshOf(test::boxedHole());
    ASSERT_TRUE(mesh);
    auto path = mesh->findPath(test::kTee, test::kHole);
    ASSERT_TRUE(path) << path.error();
    // The path includes its start, so going round takes at least three points: the tee, one corner
    // and the hole.
    ASSERT_GE(path->size(), 3u) << "a straight line would cross the box";
    EXPECT_LT(dist(path->front(), test::kTee), 0.5f);
    EXPECT_LT(dist(path->back(), test::kHole), 0.5f);
    // No corner inside the box, and no leg through it (sampled every unit).
    for (size_t i = 0; i + 1 < path->size(); ++i) {
        const Vec2 a = (*path)[i], b = (*path)[i + 1];
        // Adding 1 keeps the divisor above zero even for a leg of no length, and the spacing below
        // one unit: a leg of 380.8 gets 381 steps.
        const int steps = int(dist(a, b)) + 1;
        for (int s = 0; s <= steps; ++s) {
            const Vec2 p = a + (b - a) * (float(s) / float(steps));
            ASSERT_FALSE(test::inBox(p))
                << "leg " << i << " passes through the box at " << p.x << ", " << p.y;
        }
    }
    // The agent's radius is kept from the box's sides too.
    for (const Vec2 p : *path)
        EXPECT_FALSE(test::inBox(p, 8)) << p.x << ", " << p.y;
}

TEST(NavMesh, NearestPointsLieOnTheMeshAndAwayFromItsEdges) {
    auto mesh = test::meshOf(test::boxedHole());
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->contains(test::kTee));
    EXPECT_FALSE(mesh->contains({500, 300})) << "inside the box";
    // From the box's centre the left and right sides are 50 away and the others 150. The test
    // leaves the side open and asks only for a point on the mesh, more than about 8 units clear of
    // the box.
    auto fromBox = mesh->nearestPoint({500, 300});
    ASSERT_TRUE(fromBox);
    EXPECT_FALSE(test::inBox(*fromBox, 8));
    EXPECT_TRUE(mesh->contains(*fromBox));
    // The query lies 4000 units beyond the right edge at x = 1000. The answer keeps y and stops
    // about 10 short of that edge, with 6 units of leeway.
    auto fromAfar = mesh->nearestPoint({5000, 300});
    ASSERT_TRUE(fromAfar) << "a point far off still finds the mesh";
    EXPECT_NEAR(fromAfar->x, 990, 6) << "the outline less the agent's radius";
    EXPECT_NEAR(fromAfar->y, 300, 6);
}

TEST(NavMesh, AnUnreachableGoalGivesThePathToTheNearestReachablePoint) {
    // Two rooms split by a wall the full height of the level: the right room is an island.
    bookpack::WalkableArea a;
    a.outline = {{0, 0}, {1000, 0}, {1000, 400}, {0, 400}};
    // The wall runs from y = -10 to 410, past the outline's 0 to 400 at both ends, so no gap is
    // left to slip through.
    a.obstacles = {{{480, -10}, {520, -10}, {520, 410}, {480, 410}}};
    auto mesh = test::meshOf(a);
    ASSERT_TRUE(mesh);
    // The goal lies on the right room's own floor, so a plain nearest-point query would not do.
    // The answer has to depend on what is connected to the start.
    auto end = mesh->nearestReachable({100, 200}, {900, 200});
    ASSERT_TRUE(end);
    EXPECT_LT(end->x, 480) << "the left room's side of the wall";
    // An unreachable goal is not an error here: findPath succeeds and ends at the same point that
    // nearestReachable gave.
    auto path = mesh->findPath({100, 200}, {900, 200});
    ASSERT_TRUE(path) << path.error();
    EXPECT_LT(dist(path->back(), *end), 0.5f);
}

TEST(NavMeshBuild, RefusesAreasThatCannotMakeAMesh) {
    struct Case {
        const char* what;
        bookpack::WalkableArea area;
        // A fragment to look for in the error, not the whole text.
        const char* message;
    };
    bookpack::WalkableArea square;
    square.outline = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    // Changes a copy of the square, so each case differs from a valid area in one respect and no
    // change carries over to the next case.
    auto with = [&](auto change) {
        bookpack::WalkableArea a = square;
        change(a);
        return a;
    };
    const Case cases[] = {
        {"two points", with([](auto& a) {
             a.outline = {{0, 0}, {10, 10}};
         }),
         "needs 3 or more"},
        {"a line", with([](auto& a) {
             // Three points pass the count check, but they lie on one line, so the area is zero.
             a.outline = {{0, 0}, {100, 0}, {200, 0}};
         }),
         "encloses no area"},
        {"not a number", with([](auto& a) { a.outline[1].x = std::nanf(""); }), "not a number"},
        {"no cell size", with([](auto& a) { a.cellSize = 0; }), "cell size"},
        {"covered", with([](auto& a) {
             // The obstacle reaches 10 units past the square on each side and leaves no floor. The
             // next case gets the same message without an obstacle: keeping 150 from both sides of
             // a square 200 wide leaves nothing.
             a.obstacles = {{{-10, -10}, {210, -10}, {210, 210}, {-10, 210}}};
         }),
         "nothing is left to walk on"},
        {"radius too wide", with([](auto& a) { a.agentRadius = 150; }), "nothing is left to walk on"},
        {"obstacle of two points", with([](auto& a) {
             // Obstacles are counted from 1 in the message, so the first one is "obstacle 1".
             a.obstacles = {{{10, 10}, {20, 20}}};
         }),
         "obstacle 1 has 2 points"},
        {"concave obstacle", with([](auto& a) {
             // The point (100, 80) dents the shape inwards between (150, 50) and (150, 150).
             a.obstacles = {{{50, 50}, {150, 50}, {100, 80}, {150, 150}, {50, 150}}};
         }),
         "not convex"},
        {"too fine", with([](auto& a) { a.cellSize = 0.01f; }), "too large"},
    };
    for (const Case& c : cases) {
        auto bytes = bookpack::buildNavMesh(c.area);
        ASSERT_FALSE(bytes) << c.what;
        EXPECT_NE(bytes.error().find(c.message), std::string::npos) << c.what << ": " << bytes.error();
    }
    // The unchanged square has to build, or the refusals above could come from the base area
    // instead of the change.
    EXPECT_TRUE(bookpack::buildNavMesh(square)) << "the plain square builds";
    EXPECT_EQ(bookpack::navMeshEntry("Level3"), "nav/Level3.navmesh");
}

TEST(NavMeshBytes, BrokenDataIsRefusedWithAMessage) {
    auto built = bookpack::buildNavMesh(test::boxedHole());
    ASSERT_TRUE(built) << built.error();
    const std::vector<std::uint8_t> good = *built;
    ASSERT_TRUE(NavMesh::fromBytes(good));

    // Returns an AssertionResult so that a failing check says whether the bytes were accepted or
    // refused with another message.
    auto refused = [](std::vector<std::uint8_t> bytes, const char* message) {
        auto mesh = NavMesh::fromBytes(bytes);
        if (mesh) return ::testing::AssertionFailure() << "accepted";
        if (mesh.error().find(message) == std::string::npos)
            return ::testing::AssertionFailure() << "message: " << mesh.error();
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(refused({}, "not a navigation mesh"));
    EXPECT_TRUE(refused({'P', 'K', 3, 4, 0, 0, 0, 0}, "not a navigation mesh"));
    // As long as the good data, so the length cannot be the reason for the refusal.
    std::vector<std::uint8_t> garbage(good.size());
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 131 + 7);
    EXPECT_TRUE(refused(garbage, "not a navigation mesh"));
    // The first 20 bytes are the header, and the tile follows. With 4 bytes the header is
    // incomplete and the data is not recognised; from 20 on it is recognised but the tile is cut
    // short, even with one byte missing.
    for (size_t keep : {size_t(4), size_t(20), good.size() / 2, good.size() - 1})
        EXPECT_TRUE(
            refused({good.begin(), good.begin() + long(keep)}, keep < 20 ? "not a navigation" : "truncated"))
            << keep;
    auto flipped = good;
    // Flips a single bit and keeps the length, so only a check of the contents can notice it.
    flipped[good.size() / 2] ^= 0x40;
    EXPECT_TRUE(refused(flipped, "corrupt"));
    auto newer = good;
    // The format number is read from byte 4, and an unknown one must be named in the message, not
    // reported as corruption.
    newer[4] = 9;
    EXPECT_TRUE(refused(newer, "format 9"));

    // A tile whose checksum is right but whose counts lie (as a faulty writer would make it).
    std::vector<std::uint8_t> tile(good.begin() + 20, good.end());
    int polys = 0;
    // The polygon count sits 24 bytes into the tile; memcpy reads and writes it without casting
    // the byte pointer to int.
    std::memcpy(&polys, tile.data() + 24, sizeof polys);
    polys += 5;
    std::memcpy(tile.data() + 24, &polys, sizeof polys);
    // wrapTile puts a new header with a matching checksum round the altered tile, so the refusal
    // has to come from comparing the counts with the tile's size.
    EXPECT_TRUE(refused(NavMesh::wrapTile(tile), "size does not match"));
}
