// A level's walkable area becomes one Detour tile: the area's bounding box is rasterised as flat ground,
// cells outside the outline or inside an obstacle are cut away, the rest is eroded by the agent's radius
// and turned into convex polygons. The plane is world (x, y) = the library's (x, z).

#include "tools/bookpack/NavMeshBuild.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "runtime/nav/NavMesh.h"

namespace bookpack {

namespace {

using rt::Vec2;

// Keeps the text of the latest Recast error, so that a failing step below can append the library's
// own reason to its message. The base is built with logging on, since otherwise doLog would not be
// called. Warnings and progress messages are dropped, and a later error replaces an earlier one.
struct Context : rcContext {
    std::string lastError;
    Context() : rcContext(true) {}
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, size_t(len));
    }
};

// Shoelace sum over the edges, the last point joining back to the first. The sign depends on the
// winding, so the callers take the absolute value. The square (0,0), (10,0), (10,10), (0,10) adds
// 0 + 100 + 100 + 0, which halves to 100. The products are taken in double because large
// coordinates would lose the small differences in float.
double signedArea(const std::vector<Vec2>& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

bool finitePoints(const std::vector<Vec2>& poly) {
    for (Vec2 p : poly)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// Walks each pair of neighbouring edges and compares the direction of their turns by the sign of
// the cross product. Either winding passes as long as the sign does not change. Points that all
// lie on one line never set a sign, so they count as not convex.
bool convex(const std::vector<Vec2>& poly) {
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()], c = poly[(i + 2) % poly.size()];
        const double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        // A point in the middle of a straight edge, or one repeated, gives a cross product of
        // about zero. It is no turn and must not settle or contradict the sign.
        if (std::fabs(cross) < 1e-9) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return sign != 0;
}

// Even-odd test: a ray from the point towards larger x flips the answer at each edge it crosses.
// In the square from 0 to 10, the point (5,5) crosses only the right edge, because 5 < 10 but not
// 5 < 0, so it is inside.
bool inside(const std::vector<Vec2>& poly, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        // The first comparison lets through only edges whose ends lie on different sides of y, so
        // the division never meets a zero height. Counting an end at exactly y as not above it
        // keeps a shared corner from being counted twice.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Deleter that carries the library's own free function in its type. An Owned pointer therefore
// releases its Recast object with the matching call on each of the early returns in buildNavMesh.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

} // namespace

std::string navMeshEntry(const std::string& level) {
    return "nav/" + level + ".navmesh";
}

// Validates the area first, then runs the Recast steps in the order their data depends on one
// another: heightfield, compact field, regions, contours, polygon mesh, detail mesh, Detour tile.
// The first step that fails ends the build with a message.
rt::Result<std::vector<std::uint8_t>> buildNavMesh(const WalkableArea& area) {
    // --- what the area must be ---
    if (area.outline.size() < 3)
        return rt::fail("walkable outline has " + std::to_string(area.outline.size()) +
                        " points; it needs 3 or more");
    if (!finitePoints(area.outline)) return rt::fail("walkable outline has a point that is not a number");
    // Written as a negated comparison so that NaN, for which each ordering test is false, is
    // refused as well. Infinity needs the separate test.
    if (!(area.cellSize > 0) || !std::isfinite(area.cellSize))
        return rt::fail("cell size must be above 0, not " + std::to_string(area.cellSize));
    if (!(area.agentRadius >= 0) || !std::isfinite(area.agentRadius))
        return rt::fail("agent radius must be 0 or more, not " + std::to_string(area.agentRadius));
    const float cs = area.cellSize;
    // The outline must cover at least the area of one cell: with a cell size of 4 that is 16
    // square units.
    if (std::fabs(signedArea(area.outline)) < double(cs) * cs)
        return rt::fail("walkable outline encloses no area");
    for (size_t i = 0; i < area.obstacles.size(); ++i) {
        const auto& o = area.obstacles[i];
        const std::string which = "obstacle " + std::to_string(i + 1);
        if (o.size() < 3)
            return rt::fail(which + " has " + std::to_string(o.size()) + " points; it needs 3 or more");
        if (!finitePoints(o)) return rt::fail(which + " has a point that is not a number");
        if (std::fabs(signedArea(o)) < 1e-6) return rt::fail(which + " encloses no area");
        if (!convex(o)) return rt::fail(which + " is not convex (split it into convex parts)");
    }

    float lo[2] = {area.outline[0].x, area.outline[0].y}, hi[2] = {lo[0], lo[1]};
    for (Vec2 p : area.outline) {
        lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
    }
    // Two spare cells on each side put a rim of ground outside the outline, which is cut away
    // below. An outline from 0 to 100 with cells of 4 gives a grid from -8 to 108, that is 29
    // cells. Heights run from -1 to 3 around the ground at 0.
    const float pad = 2 * cs;
    const float bmin[3] = {lo[0] - pad, -1, lo[1] - pad}, bmax[3] = {hi[0] + pad, 3, hi[1] + pad};
    int width = 0, height = 0;
    rcCalcGridSize(bmin, bmax, cs, &width, &height);
    constexpr long long kMaxCells = 4096ll * 4096ll;
    // The product is taken in 64 bits because two int sizes can overflow when multiplied: 100000 x
    // 100000 is already 10^10. The limit of 16,777,216 cells is checked before anything is
    // allocated.
    if (width <= 0 || height <= 0 || (long long)width * height > kMaxCells)
        return rt::fail("walkable area of " + std::to_string(width) + " x " + std::to_string(height) +
                        " cells is too large; use a larger cell size");

    // --- the ground ---
    Context ctx;
    const float ch = 1;
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, height, bmin, bmax, cs, ch))
        return rt::fail("navigation mesh: out of memory for the height field");
    // Four corners of the padded box at height 0, split into two triangles along the diagonal from
    // corner 0 to corner 2. Both are marked walkable directly, so no slope test is needed.
    const float ground[12] = {bmin[0], 0, bmin[2], bmin[0], 0, bmax[2],
                              bmax[0], 0, bmax[2], bmax[0], 0, bmin[2]};
    const int tris[6] = {0, 1, 2, 0, 2, 3};
    const unsigned char areas[2] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
    if (!rcRasterizeTriangles(&ctx, ground, 4, tris, areas, 2, *solid, 1))
        return rt::fail("navigation mesh: the ground could not be laid out: " + ctx.lastError);
    // Both are counted in height cells; with ch = 1 they equal world units, and they are
    // multiplied by ch again when handed to Detour.
    const int walkableHeight = 2, walkableClimb = 1;
    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> field(rcAllocCompactHeightfield());
    if (!field || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *field))
        return rt::fail("navigation mesh: the ground could not be compacted: " + ctx.lastError);
    // The compact field holds its own data, so the larger heightfield can go before the remaining
    // steps allocate theirs.
    solid.reset();

    // --- cut out what is not walkable, then keep the agent's radius from every edge ---
    for (int z = 0; z < field->height; ++z)
        for (int x = 0; x < field->width; ++x) {
            const rcCompactCell& cell = field->cells[x + z * field->width];
            // A cell is judged by its centre alone, so an outline edge is followed to within about
            // half a cell.
            const float wx = field->bmin[0] + (float(x) + 0.5f) * cs,
                        wy = field->bmin[2] + (float(z) + 0.5f) * cs;
            if (inside(area.outline, wx, wy)) continue;
            for (unsigned i = cell.index, n = cell.index + cell.count; i < n; ++i)
                field->areas[i] = RC_NULL_AREA;
        }
    for (const auto& o : area.obstacles) {
        std::vector<float> verts;
        for (Vec2 p : o)
            verts.insert(verts.end(), {p.x, 0, p.y});
        // The height range -1 to 3 spans the whole grid, so the ground under the obstacle is
        // always reached.
        rcMarkConvexPolyArea(&ctx, verts.data(), int(o.size()), -1, 3, RC_NULL_AREA, *field);
    }
    // Erosion works in whole cells and is rounded up so the agent never gets less room than asked:
    // radius 10 with cells of 4 is 2.5, so 3 cells or 12 units. It must follow both cuts, or
    // obstacles would get no margin. Radius 0 skips it.
    const int erode = int(std::ceil(area.agentRadius / cs));
    if (erode > 0 && !rcErodeWalkableArea(&ctx, erode, *field))
        return rt::fail("navigation mesh: the agent's radius could not be kept from the edges: " +
                        ctx.lastError);
    int walkable = 0;
    for (int i = 0; i < field->spanCount; ++i)
        walkable += field->areas[i] != RC_NULL_AREA;
    if (walkable == 0)
        return rt::fail("nothing is left to walk on once the obstacles and the agent's radius (" +
                        std::to_string(area.agentRadius) + ") are taken away");

    // --- polygons ---
    if (!rcBuildDistanceField(&ctx, *field) || !rcBuildRegions(&ctx, *field, 0, 1, 400))
        return rt::fail("navigation mesh: the walkable regions could not be found: " + ctx.lastError);
    // Outlines may stray up to 1.3 cells from the cell edges to save corners, and the 0 leaves
    // long edges unsplit. The regions above must exist first, as the contours run along their
    // borders.
    Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *field, 1.3f, 0, *contours))
        return rt::fail("navigation mesh: the outlines could not be traced: " + ctx.lastError);
    Owned<rcPolyMesh, rcFreePolyMesh> mesh(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *mesh))
        return rt::fail("navigation mesh: the polygons could not be built: " + ctx.lastError);
    if (mesh->npolys == 0) return rt::fail("the walkable area is too narrow for the agent to pass anywhere");
    // Detour indexes corners with 16 bits and refuses 65535 or more; testing here gives a message
    // that tells the user what to change.
    if (mesh->nverts >= 0xffff)
        return rt::fail("navigation mesh has too many corners; use a larger cell size");
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *field, cs * 6, ch, *detail))
        return rt::fail("navigation mesh: the detail could not be built: " + ctx.lastError);

    // Detour's query filter accepts a polygon only if it shares a flag with the filter, so a
    // polygon with flag 0 could never be walked on. The vector must live until dtCreateNavMeshData
    // returns, since params holds only pointers.
    std::vector<unsigned short> flags(size_t(mesh->npolys), 1);
    for (int i = 0; i < mesh->npolys; ++i)
        mesh->areas[i] = RC_WALKABLE_AREA;
    dtNavMeshCreateParams params;
    // Fields not set below stay zero: no off-mesh links, and a single tile at position 0, 0 in
    // layer 0.
    std::memset(&params, 0, sizeof params);
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = flags.data();
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = float(walkableHeight) * ch;
    params.walkableRadius = area.agentRadius;
    params.walkableClimb = float(walkableClimb) * ch;
    rcVcopy(params.bmin, mesh->bmin);
    rcVcopy(params.bmax, mesh->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size) || !data)
        return rt::fail("navigation mesh: the path finder's data could not be made");
    // The bytes are copied out first because Detour allocated the buffer and it has to go back
    // through dtFree.
    std::vector<std::uint8_t> tile(data, data + size);
    dtFree(data);
    return rt::NavMesh::wrapTile(tile);
}

} // namespace bookpack
