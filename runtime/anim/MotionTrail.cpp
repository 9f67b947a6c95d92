#include "runtime/anim/MotionTrail.h"

#include <cmath>

#include "runtime/render/Geometry.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"

namespace rt {

void MotionTrail::Clear() {
    m_points.clear();
    markChanged();
}

void MotionTrail::onUpdate() {
    m_now = runtime().clock().time();
    const size_t before = m_points.size();
    while (!m_points.empty() && m_now - m_points.front().born > time)
        m_points.erase(m_points.begin());
    if (emitting) {
        const Vec3 p = node().position();
        const Vec2 at{p.x, p.y};
        const bool moved = m_points.empty() || std::hypot(at.x - m_points.back().at.x,
                                                          at.y - m_points.back().at.y) >= minDistance;
        if (moved) m_points.push_back({at, m_now});
    }
    if (m_points.size() != before || !m_points.empty()) markChanged();
}

void MotionTrail::draw(Renderer& renderer, const Mat4& world, float alpha) {
    if (m_points.size() < 2 || time <= 0) return;
    // The points are world positions. `world` is the node's matrix as drawn: on an overlay canvas its world
    // matrix, under a camera the camera's view times it; what the points need is the view alone.
    const Mat4 view = world * node().worldMatrix().inverseAffine();
    auto onScreen = [&view](Vec2 p) {
        const Vec3 s = view.transformPoint({p.x, p.y, 0});
        return Vec2{s.x, s.y};
    };
    // Static scratch: steady drawing allocates nothing.
    static thread_local std::vector<Vertex> vertices;
    static thread_local std::vector<int> indices;
    vertices.clear();
    indices.clear();
    const Color base = drawColor(alpha);
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = m_points[i > 0 ? i - 1 : i].at, b = m_points[i + 1 < n ? i + 1 : i].at;
        float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::hypot(dx, dy);
        if (len > 0) dx /= len, dy /= len;
        // Young points are wide and opaque; the tail narrows and fades out.
        const float life = std::clamp(1.0f - float((m_now - m_points[i].born) / time), 0.0f, 1.0f);
        const float half = 0.5f * width * life;
        Color c = base;
        c.a *= life;
        const Vec2 at = m_points[i].at;
        vertices.push_back({onScreen({at.x - dy * half, at.y + dx * half}), c, {0, 0}});
        vertices.push_back({onScreen({at.x + dy * half, at.y - dx * half}), c, {0, 0}});
        if (i > 0) {
            const int k = int(2 * i);
            indices.insert(indices.end(), {k - 2, k - 1, k, k - 1, k + 1, k});
        }
    }
    renderer.drawGeometry(nullptr, vertices, indices);
}

uint64_t MotionTrail::visualHash(RectF rect) const {
    uint64_t h = Graphic::visualHash(rect);
    h = hashMix(h, m_points.size());
    if (!m_points.empty()) {
        uint32_t bits;
        const float last = float(m_points.back().born);
        std::memcpy(&bits, &last, sizeof bits);
        h = hashMix(h, bits);
    }
    uint64_t now;
    std::memcpy(&now, &m_now, sizeof now);
    return hashMix(h, now);
}

} // namespace rt
