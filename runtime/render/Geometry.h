#pragma once
// Vertices and meshes as the renderer takes them. A mesh is built in a node's local space (y up) and
// projected to world units with its node's matrix before drawing.
//
// Texture coordinates run y up as well: (0, 0) is the lower left corner of the texture.

#include <span>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"

namespace rt {

struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

/// Triangles: three indices each into `vertices`.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    /// An axis-aligned quad with its texture rectangle, as two triangles.
    void addQuad(RectF rect, Color color, RectF uv);
};

/// Orthographic projection of a local point through a world matrix: z is dropped.
inline Vec2 projectPoint(const Mat4& world, Vec2 p) {
    return {world.m[0][0] * p.x + world.m[1][0] * p.y + world.m[3][0],
            world.m[0][1] * p.x + world.m[1][1] * p.y + world.m[3][1]};
}

/// Projects every vertex position from local space to world units in place.
void projectToWorld(std::span<Vertex> vertices, const Mat4& world);

} // namespace rt
