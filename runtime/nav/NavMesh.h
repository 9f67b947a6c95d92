#pragma once
// NavMesh: a navigation mesh for flat 2D worlds, made by the packer (tools/bookpack/NavMeshBuild.h) and
// stored in a bundle entry; loaded through Asset<NavMesh> like any other asset. World (x, y) is the
// mesh's ground plane; the library's own coordinates stay inside the .cpp.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Result.h"

namespace rt {

class NavMesh {
    struct Token {};

public:
    /// Mesh data as the packer wrote it; broken, truncated or foreign bytes are refused with a message.
    static Result<std::shared_ptr<NavMesh>> fromBytes(std::span<const std::uint8_t> bytes);
    /// The stored form of a mesh tile the packer built (what fromBytes reads back).
    static std::vector<std::uint8_t> wrapTile(std::span<const std::uint8_t> tile);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// The corners of the straight path from `from` to `to`, both ends included. Either end off the mesh
    /// is first moved to the nearest point on it; an error when no mesh lies near either end.
    Result<std::vector<Vec2>> findPath(Vec2 from, Vec2 to) const;
    /// The point of the mesh nearest to `p`, or nothing when no mesh lies within the search distance.
    std::optional<Vec2> nearestPoint(Vec2 p) const;
    /// Whether `p` lies on the mesh (within half a unit).
    bool contains(Vec2 p) const;
    /// The nearest mesh point that a path from `from` can reach (what an agent heads for when asked to go
    /// off the mesh, or to an island it cannot reach).
    std::optional<Vec2> nearestReachable(Vec2 from, Vec2 to) const;
    int polygonCount() const;

    struct Impl;
    NavMesh(Token, std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace rt
