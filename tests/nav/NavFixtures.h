#pragma once
// A flat hole 1000 x 600 with a box in the middle between the tee (left) and the hole (right), built into
// a navigation mesh by the packer's builder.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/nav/NavMesh.h"
#include "tools/bookpack/NavMeshBuild.h"

namespace test {

inline constexpr rt::Vec2 kTee{100, 300};
inline constexpr rt::Vec2 kHole{900, 300};
/// The obstacle: x 450..550, y 150..450.
inline constexpr float kBoxX0 = 450, kBoxX1 = 550, kBoxY0 = 150, kBoxY1 = 450;

inline bookpack::WalkableArea boxedHole() {
    bookpack::WalkableArea a;
    a.outline = {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}};
    a.obstacles = {{{kBoxX0, kBoxY0}, {kBoxX1, kBoxY0}, {kBoxX1, kBoxY1}, {kBoxX0, kBoxY1}}};
    return a;
}

inline bool inBox(rt::Vec2 p, float margin = 0) {
    return p.x > kBoxX0 - margin && p.x < kBoxX1 + margin && p.y > kBoxY0 - margin && p.y < kBoxY1 + margin;
}

inline std::shared_ptr<rt::NavMesh> meshOf(const bookpack::WalkableArea& area) {
    auto bytes = bookpack::buildNavMesh(area);
    EXPECT_TRUE(bytes) << bytes.error();
    if (!bytes) return nullptr;
    auto mesh = rt::NavMesh::fromBytes(*bytes);
    EXPECT_TRUE(mesh) << mesh.error();
    return mesh ? *mesh : nullptr;
}

} // namespace test
