#pragma once
// Navigation meshes for flat levels, built at packing time so the application never rebuilds them:
// the walkable outline minus its obstacles, shrunk by the agent's radius, as the bytes that
// rt::NavMesh::fromBytes reads (stored as "nav/<level>.navmesh" in a bundle).

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Result.h"

namespace bookpack {

struct WalkableArea {
    /// The walkable polygon, world units, either winding.
    std::vector<rt::Vec2> outline;
    /// Convex polygons cut out of it.
    std::vector<std::vector<rt::Vec2>> obstacles;
    /// World units per cell; smaller follows edges more closely and costs more.
    float cellSize = 4;
    float agentRadius = 10;
};

/// The mesh bytes, or a message saying what is wrong with the area (too few points, no area, nothing
/// left to walk on once the obstacles and the agent's radius are taken away).
rt::Result<std::vector<std::uint8_t>> buildNavMesh(const WalkableArea& area);

/// The bundle entry name of a level's mesh: "nav/<level>.navmesh".
std::string navMeshEntry(const std::string& level);

} // namespace bookpack
