#include "runtime/render/Geometry.h"

namespace rt {

void Mesh::addQuad(RectF r, Color color, RectF uv) {
    int base = int(vertices.size());
    vertices.push_back({{r.x, r.y}, color, {uv.x, uv.y}});
    vertices.push_back({{r.x + r.w, r.y}, color, {uv.x + uv.w, uv.y}});
    vertices.push_back({{r.x + r.w, r.y + r.h}, color, {uv.x + uv.w, uv.y + uv.h}});
    vertices.push_back({{r.x, r.y + r.h}, color, {uv.x, uv.y + uv.h}});
    // Split along the upper-left to lower-right diagonal: the software renderer recognises that
    // pair of triangles as a rectangle and copies it instead of rasterising two triangles.
    for (int i : {0, 1, 3, 1, 2, 3})
        indices.push_back(base + i);
}

void projectToWorld(std::span<Vertex> vertices, const Mat4& world) {
    for (Vertex& v : vertices)
        v.position = projectPoint(world, v.position);
}

} // namespace rt
