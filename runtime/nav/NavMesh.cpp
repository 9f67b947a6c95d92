// The stored mesh is a small envelope (magic, format version, payload size, checksum) around one Detour
// tile. Detour trusts its data, so everything a query would follow (counts, indices, the bounding-volume
// tree) is checked here before the library sees it.
//
// Sections: envelope, checks, loading, queries.

#include "runtime/nav/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace rt {

namespace {

// --- envelope ---

constexpr std::uint8_t kMagic[4] = {'T', 'N', 'A', 'V'};
constexpr std::uint32_t kFormat = 1;
// Magic at byte 0, format at 4, payload size at 8, checksum at 12; the tile starts at 20.
constexpr size_t kEnvelope = 4 + 4 + 4 + 8;

// Unsigned overflow in the multiplication wraps, as the hash needs. wrapTile and fromBytes share
// this function, so any change to it makes meshes already stored fail to load.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// Copies the value out because an offset in a byte buffer need not be aligned for T. There is no
// range check: callers must have compared the buffer's size first.
template <class T>
T readAt(std::span<const std::uint8_t> bytes, size_t at) {
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// --- checks ---

int align4(int n) {
    // Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
    return (n + 3) & ~3;
}

/// What dtNavMesh::addTile reads for a tile with this header, in bytes; -1 on counts out of range.
long long tileSize(const dtMeshHeader& h) {
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The cap of 1048576 per count keeps the int products below from overflowing; vertices at 12
    // bytes each, for example, come to about 12.6 million at most.
    for (int c : counts)
        if (c < 0 || c > (1 << 20)) return -1;
    long long size = align4(sizeof(dtMeshHeader));
    size += align4(int(sizeof(float)) * 3 * h.vertCount);
    size += align4(int(sizeof(dtPoly)) * h.polyCount);
    size += align4(int(sizeof(dtLink)) * h.maxLinkCount);
    size += align4(int(sizeof(dtPolyDetail)) * h.detailMeshCount);
    size += align4(int(sizeof(float)) * 3 * h.detailVertCount);
    size += align4(4 * h.detailTriCount);
    size += align4(int(sizeof(dtBVNode)) * h.bvNodeCount);
    size += align4(int(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    return size;
}

bool finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

/// "" when a tile's contents stay inside its own arrays; otherwise what is wrong.
std::string checkTile(std::span<const std::uint8_t> tile) {
    if (tile.size() < sizeof(dtMeshHeader)) return "the mesh data is shorter than its header";
    const auto h = readAt<dtMeshHeader>(tile, 0);
    if (h.magic != DT_NAVMESH_MAGIC) return "the mesh data is not a navigation mesh";
    if (h.version != DT_NAVMESH_VERSION) return "the mesh data has an unknown version";
    const long long want = tileSize(h);
    // The comparison is safe across signed and unsigned types. Once it holds, the section offsets
    // computed below from the same counts stay inside the tile.
    if (want < 0 || std::cmp_not_equal(want, tile.size()))
        return "the mesh data's size does not match its header";
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "the mesh data has off-mesh links";
    if (h.polyCount == 0) return "the mesh has no polygons";
    // The polygon loop reads detail record p for polygon p, so the two arrays must be equally
    // long.
    if (h.detailMeshCount != h.polyCount) return "the mesh's detail does not match its polygons";
    if (!finite(h.bmin, 3) || !finite(h.bmax, 3)) return "the mesh's bounds are not numbers";
    // Detour divides positions by the tile's width to find it: the bounds must make a sensible box.
    constexpr float kFar = 1e7f;
    // Axes 0 and 2 are the ground plane. Height is left out, since a flat mesh may have none.
    for (int i : {0, 2})
        if (!(h.bmax[i] - h.bmin[i] > 1e-3f) || std::fabs(h.bmin[i]) > kFar || std::fabs(h.bmax[i]) > kFar)
            return "the mesh's bounds are empty or out of range";
    if (h.x != 0 || h.y != 0 || h.layer != 0) return "the mesh data is a tile of a larger mesh";

    // Offsets follow the section order of Detour's tile layout, with the same rounding as
    // tileSize. No offset is kept for the links, because Detour fills that section itself when it
    // adds the tile.
    size_t at = size_t(align4(sizeof(dtMeshHeader)));
    const size_t vertsAt = at;
    at += size_t(align4(int(sizeof(float)) * 3 * h.vertCount));
    const size_t polysAt = at;
    at += size_t(align4(int(sizeof(dtPoly)) * h.polyCount));
    at += size_t(align4(int(sizeof(dtLink)) * h.maxLinkCount));
    const size_t detailAt = at;
    at += size_t(align4(int(sizeof(dtPolyDetail)) * h.detailMeshCount));
    const size_t detailVertsAt = at;
    at += size_t(align4(int(sizeof(float)) * 3 * h.detailVertCount));
    const size_t detailTrisAt = at;
    at += size_t(align4(4 * h.detailTriCount));
    const size_t bvAt = at;

    for (int i = 0; i < h.vertCount * 3; ++i)
        if (!std::isfinite(readAt<float>(tile, vertsAt + size_t(i) * sizeof(float))))
            return "a mesh vertex is not a number";
    for (int i = 0; i < h.detailVertCount * 3; ++i)
        if (!std::isfinite(readAt<float>(tile, detailVertsAt + size_t(i) * sizeof(float))))
            return "a mesh detail vertex is not a number";
    int links = 0;
    for (int p = 0; p < h.polyCount; ++p) {
        const auto poly = readAt<dtPoly>(tile, polysAt + size_t(p) * sizeof(dtPoly));
        // The upper limit also protects the loop below, which indexes the fixed arrays verts and
        // neis inside the polygon.
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return "a mesh polygon has a bad corner count";
        if (poly.getType() != DT_POLYTYPE_GROUND) return "a mesh polygon has an unknown type";
        for (int k = 0; k < poly.vertCount; ++k) {
            if (poly.verts[k] >= h.vertCount) return "a mesh polygon names a missing vertex";
            const unsigned short nei = poly.neis[k];
            if (nei & DT_EXT_LINK) return "a mesh polygon links to another tile";
            // Neighbours are numbered from 1, and 0 marks a border edge. In a mesh of 5 polygons,
            // 5 is therefore valid and names the one at index 4.
            if (nei != 0) {
                if (nei > h.polyCount) return "a mesh polygon names a missing neighbour";
                ++links;
            }
        }
        const auto d = readAt<dtPolyDetail>(tile, detailAt + size_t(p) * sizeof(dtPolyDetail));
        // The sums are made in 64 bits because a 32-bit one could wrap: a base of 4294967295 plus
        // 2 would become 1 and pass.
        if (std::uint64_t(d.vertBase) + d.vertCount > std::uint64_t(h.detailVertCount) ||
            std::uint64_t(d.triBase) + d.triCount > std::uint64_t(h.detailTriCount))
            return "a mesh polygon's detail lies outside the detail arrays";
        for (int t = 0; t < d.triCount; ++t) {
            const size_t triAt = detailTrisAt + (size_t(d.triBase) + size_t(t)) * 4;
            // Of a triangle's four bytes the first three are corner indices. They count the
            // polygon's own corners first, then its detail vertices: with 4 corners and 2 detail
            // vertices, 0 to 3 and 4 to 5 are valid and 6 is refused.
            for (int k = 0; k < 3; ++k)
                if (tile[triAt + size_t(k)] >= poly.vertCount + d.vertCount)
                    return "a mesh detail triangle names a missing vertex";
        }
    }
    // Detour takes one link from the tile's pool for each inner edge as it connects polygons, so
    // the pool must hold as many as were counted.
    if (links > h.maxLinkCount) return "the mesh has room for fewer links than its polygons need";
    for (int n = 0; n < h.bvNodeCount; ++n) {
        const auto node = readAt<dtBVNode>(tile, bvAt + size_t(n) * sizeof(dtBVNode));
        // A leaf holds a polygon index. A negative value is a jump over a subtree, so -3 moves
        // three nodes on; the lower bound keeps a jump no longer than the tree.
        if (node.i >= h.polyCount || node.i < -h.bvNodeCount) return "the mesh's search tree is broken";
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0 && std::isfinite(h.bvQuantFactor)))
        return "the mesh's search tree is broken";
    return "";
}

// The library's second axis is height, so its third becomes the world's y. toRecast does the
// reverse and puts points at height 0.
Vec2 toWorld(const float* p) {
    return {p[0], p[2]};
}
void toRecast(Vec2 p, float* out) {
    out[0] = p.x;
    out[1] = 0;
    out[2] = p.y;
}

// kMaxPolys limits both the polygons of a corridor and the corners of a path. A route cut off at
// 512 polygons ends short of the destination's polygon, so corridor() treats it as partial.
// kMaxNodes limits how far one search can spread.
constexpr int kMaxPolys = 512;
constexpr int kMaxNodes = 4096;

} // namespace

// --- loading ---

struct NavMesh::Impl {
    std::vector<std::uint8_t> tile; // Detour links into it, so it lives as long as the mesh
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    float bmin[3]{}, bmax[3]{};
    int polys = 0;
    // The query refers to the mesh, so it is freed first. This body runs before `tile` is
    // destroyed, and both calls accept null, which covers a load that failed half way.
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh); // the tile is not handed over (no DT_TILE_FREE_DATA)
    }
    // A box from `p` that reaches the whole mesh, so a point anywhere finds its nearest polygon.
    void reach(const float* p, float* half) const {
        // Takes the farther bound on each axis, plus a margin. For p at -50 and bounds 0 to 100
        // that is 150 + 1, and the box runs from -201 to 101.
        for (int i : {0, 2})
            half[i] = std::max(std::fabs(p[i] - bmin[i]), std::fabs(p[i] - bmax[i])) + 1;
        half[1] = std::max(bmax[1] - bmin[1], 1.0f) + std::fabs(p[1]);
    }
    bool nearest(Vec2 at, dtPolyRef& ref, float* point) const {
        float p[3];
        toRecast(at, p);
        // A small box first: a polygon found nearer than the box's half width is the nearest of all, since
        // any nearer one would overlap the box too. Otherwise a box that reaches the whole mesh.
        constexpr float kNear = 32;
        const float small[3] = {kNear, std::max(bmax[1] - bmin[1], 1.0f) + std::fabs(p[1]), kNear};
        ref = 0;
        // Detour reports success even when the box holds no polygon, leaving the reference at 0,
        // so both are tested.
        if (dtStatusSucceed(query->findNearestPoly(p, small, &filter, &ref, point)) && ref) {
            const float dx = point[0] - p[0], dz = point[2] - p[2];
            // The box's corners lie farther off than its sides. A hit at offset (30, 30) is about
            // 42 away, and a polygon 33 away along one axis would be nearer yet outside the box,
            // so the wide search must decide.
            if (dx * dx + dz * dz <= kNear * kNear) return true;
        }
        float half[3];
        reach(p, half);
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(p, half, &filter, &ref, point)) || !ref) return false;
        return true;
    }
};

// Numbers are copied in the machine's own byte order, and fromBytes reads them the same way. The
// tile is not examined here; its contents are checked on loading.
std::vector<std::uint8_t> NavMesh::wrapTile(std::span<const std::uint8_t> tile) {
    std::vector<std::uint8_t> out(kEnvelope + tile.size());
    const std::uint32_t size = std::uint32_t(tile.size());
    const std::uint64_t sum = checksum(tile);
    std::memcpy(out.data(), kMagic, 4);
    std::memcpy(out.data() + 4, &kFormat, 4);
    std::memcpy(out.data() + 8, &size, 4);
    std::memcpy(out.data() + 12, &sum, 8);
    std::copy(tile.begin(), tile.end(), out.begin() + kEnvelope);
    return out;
}

// Checks run from the outside in, and each makes the next possible: the length before any field is
// read, the size before the checksum, and the structure before Detour follows an index.
Result<std::shared_ptr<NavMesh>> NavMesh::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kEnvelope || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return fail("not a navigation mesh (no \"TNAV\" header)");
    if (readAt<std::uint32_t>(bytes, 4) != kFormat)
        return fail("navigation mesh format " + std::to_string(readAt<std::uint32_t>(bytes, 4)) +
                    " is not known (expected " + std::to_string(kFormat) + ")");
    const std::uint32_t size = readAt<std::uint32_t>(bytes, 8);
    if (bytes.size() - kEnvelope != size)
        return fail("navigation mesh is truncated or padded: " + std::to_string(bytes.size() - kEnvelope) +
                    " bytes of mesh data where the header says " + std::to_string(size));
    auto tile = bytes.subspan(kEnvelope);
    // A matching checksum shows that the bytes are unchanged, not that they make sense, so
    // checkTile still follows.
    if (checksum(tile) != readAt<std::uint64_t>(bytes, 12))
        return fail("navigation mesh is corrupt (checksum)");
    if (std::string why = checkTile(tile); !why.empty()) return fail("navigation mesh refused: " + why);

    auto impl = std::make_unique<Impl>();
    // Detour writes links into the tile and keeps pointers to it, so it gets a copy of its own.
    // The vector must not be resized after init.
    impl->tile.assign(tile.begin(), tile.end());
    impl->mesh = dtAllocNavMesh();
    impl->query = dtAllocNavMeshQuery();
    if (!impl->mesh || !impl->query) return fail("navigation mesh: out of memory");
    // Flags of 0 leave ownership of the buffer with Impl.
    if (dtStatusFailed(impl->mesh->init(impl->tile.data(), int(impl->tile.size()), 0)))
        return fail("navigation mesh refused by the path finder");
    if (dtStatusFailed(impl->query->init(impl->mesh, kMaxNodes)))
        return fail("navigation mesh: the path query could not start");
    const auto h = readAt<dtMeshHeader>(tile, 0);
    std::copy(h.bmin, h.bmin + 3, impl->bmin);
    std::copy(h.bmax, h.bmax + 3, impl->bmax);
    impl->polys = h.polyCount;
    return std::make_shared<NavMesh>(Token{}, std::move(impl));
}

// Public so that make_shared can call it, while the private Token type keeps fromBytes as the
// intended way in.
NavMesh::NavMesh(Token, std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
NavMesh::~NavMesh() = default;

int NavMesh::polygonCount() const {
    return m_impl->polys;
}

// --- queries ---

std::optional<Vec2> NavMesh::nearestPoint(Vec2 p) const {
    dtPolyRef ref;
    float at[3];
    if (!m_impl->nearest(p, ref, at)) return std::nullopt;
    return toWorld(at);
}

// Measures how far the nearest mesh point is, so a point just outside an edge counts: an offset of
// (0.3, 0.3) gives 0.18 and passes, (0.4, 0.4) gives 0.32 and does not.
bool NavMesh::contains(Vec2 p) const {
    auto n = nearestPoint(p);
    if (!n) return false;
    const Vec2 d = *n - p;
    return d.x * d.x + d.y * d.y < 0.25f; // within half a unit
}

namespace {
// The polygons crossed from start to end. Both points are already on the mesh, and `end` may have
// been pulled back to what can be reached.
struct Corridor {
    dtPolyRef polys[kMaxPolys];
    int count = 0;
    float start[3], end[3];
    bool partial = false;
};
} // namespace

// Shared by nearestReachable and findPath, so both agree on where a route ends. The query keeps
// its search state in the object, so one NavMesh must not be queried from two threads at once,
// even through const methods.
static Result<Corridor> corridor(const NavMesh::Impl& m, Vec2 from, Vec2 to) {
    Corridor c;
    dtPolyRef startRef, endRef;
    if (!m.nearest(from, startRef, c.start)) return fail("no navigation mesh near the start point");
    if (!m.nearest(to, endRef, c.end)) return fail("no navigation mesh near the destination");
    dtStatus s = m.query->findPath(startRef, endRef, c.start, c.end, &m.filter, c.polys, &c.count, kMaxPolys);
    if (dtStatusFailed(s) || c.count == 0) return fail("no path on the navigation mesh");
    // The last polygon is compared as well, which catches a corridor that stopped early whatever
    // the status says.
    c.partial = dtStatusDetail(s, DT_PARTIAL_RESULT) || c.polys[c.count - 1] != endRef;
    if (c.partial) {
        // The end is out of reach: head for the nearest point of the last polygon reached.
        float closest[3];
        if (dtStatusFailed(m.query->closestPointOnPoly(c.polys[c.count - 1], c.end, closest, nullptr)))
            return fail("no path on the navigation mesh");
        std::copy(closest, closest + 3, c.end);
    }
    return c;
}

// Runs the full corridor search, so it costs about as much as finding the path.
std::optional<Vec2> NavMesh::nearestReachable(Vec2 from, Vec2 to) const {
    auto c = corridor(*m_impl, from, to);
    if (!c) return std::nullopt;
    return toWorld(c->end);
}

Result<std::vector<Vec2>> NavMesh::findPath(Vec2 from, Vec2 to) const {
    auto c = corridor(*m_impl, from, to);
    if (!c) return fail(c.error());
    // Three floats per corner. This and the corridor live on the stack, so raising kMaxPolys
    // raises stack use.
    float straight[kMaxPolys * 3];
    int count = 0;
    // Pulls the corridor tight, leaving the points where the route turns. The two nulls decline
    // corner flags and polygon references. Equal start and end can give a single corner, which
    // callers must expect.
    if (dtStatusFailed(m_impl->query->findStraightPath(c->start, c->end, c->polys, c->count, straight,
                                                       nullptr, nullptr, &count, kMaxPolys)) ||
        count == 0)
        return fail("no straight path on the navigation mesh");
    std::vector<Vec2> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(toWorld(straight + 3 * i));
    return out;
}

} // namespace rt
