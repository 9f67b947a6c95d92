/*
 * Draws a sprite or plain colour over a node's rectangle, and answers hit tests and layout queries
 * from the same sprite data. Plain stretched images go straight to the renderer as a quad. Other
 * shapes are built as a mesh in local space, kept under a hash key, then copied, projected and
 * submitted on each draw.
 */
#include "runtime/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"

namespace rt {

void Image::setSprite(SpritePtr s) {
    sprite.path = s ? s->name : std::string();
    sprite.value = std::move(s);
    if (Runtime::exists()) Runtime::current().markDirty();
}

void Image::setFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
    if (Runtime::exists()) Runtime::current().markDirty();
}

void Image::setNativeSize() {
    if (Sprite* s = sprite.get()) node().setSize(s->frame.pixelSize);
}

uint64_t Image::visualHash(RectF rect) const {
    uint64_t h = Graphic::visualHash(rect);
    // The sprite counts by address, so swapping it changes the hash while editing the same sprite
    // in place does not.
    h = hashMix(h, reinterpret_cast<uintptr_t>(sprite.get()));
    // Each setting has its own bit range, so two of them can't cancel out: Sliced with fillCenter
    // on contributes 1 and 8192.
    h = hashMix(h, uint64_t(type) | uint64_t(fillMethod) << 4 | uint64_t(fillOrigin) << 8 |
                       uint64_t(preserveAspect) << 12 | uint64_t(fillCenter) << 13 |
                       uint64_t(fillClockwise) << 14);
    h = hashFloat(hashFloat(h, fillAmount), pixelsPerUnitMultiplier);
    return h;
}

void Image::draw(Renderer& renderer, const Mat4& world, float alpha) {
    Color c = drawColor(alpha);
    if (c.a <= 0) return;
    RectF r = node().rect();
    Sprite* s = sprite.get();
    const Texture* tex = s ? s->texture.get() : nullptr;
    SpriteFrame frame = s ? s->frame : SpriteFrame{};
    Type t = type;
    // Slicing without borders and filling to the full amount both look like the plain image, so
    // they take the cheaper quad path below.
    if (t == Type::Sliced && (!s || !s->hasBorder())) t = Type::Simple;
    if (t == Type::Filled && fillAmount >= 1 && !preserveAspect) t = Type::Simple;
    if (t == Type::Simple && !preserveAspect) {
        renderer.drawQuad(world, r, c, tex, frame.uv);
        return;
    }
    // The final colour is baked into the vertices and includes the canvas groups' alpha, which
    // visualHash doesn't see, so it joins the key. The world matrix stays out because the mesh is
    // local.
    uint64_t key = hashColor(visualHash(r), c);
    if (key != m_meshKey || m_mesh.empty()) {
        m_mesh.clear();
        if (t == Type::Simple) {
            buildSimple(m_mesh, r, c, frame, PreserveAspect::Yes);
        } else if (t == Type::Sliced) {
            buildSliced(m_mesh, r, c, frame, std::max(0.01f, pixelsPerUnitMultiplier),
                        fillCenter ? FillCenter::Yes : FillCenter::No);
        } else {
            RectF area = preserveAspect ? fitAspect(r, frame.pixelSize) : r;
            FillSettings fill{fillMethod, fillOrigin,
                              fillClockwise ? FillDirection::Clockwise : FillDirection::CounterClockwise,
                              std::clamp(fillAmount, 0.0f, 1.0f)};
            buildFilled(m_mesh, area, c, frame, fill);
        }
        m_meshKey = key;
    }
    // Projected here rather than by the renderer so that, on an unrotated canvas, the edges between the
    // cells of a sliced or filled mesh land on whole pixels: no seam shows what lies beneath.
    static thread_local std::vector<Vertex> projected;
    // Projection overwrites positions, so it works on a copy and the cached mesh stays local. The
    // buffer is reused between draws.
    projected.assign(m_mesh.vertices.begin(), m_mesh.vertices.end());
    projectToWorld(projected, world);
    if (world.m[1][0] == 0 && world.m[0][1] == 0)
        for (Vertex& v : projected)
            v.position = {std::round(v.position.x), std::round(v.position.y)};
    renderer.drawGeometry(tex, projected, m_mesh.indices);
}

bool Image::hitLocal(Vec2 local) const {
    RectF r = node().rect();
    if (!r.contains(local)) return false;
    Sprite* s = sprite.get();
    if (alphaHitTestMinimumThreshold <= 0 || !s || !s->texture) return true;
    // Only simple images map the rectangle straight onto the sprite; others count as solid.
    if (type != Type::Simple || r.w <= 0 || r.h <= 0) return true;
    RectF area = preserveAspect ? fitAspect(r, s->frame.pixelSize) : r;
    if (!area.contains(local)) return false;
    // Position within the drawn area as a fraction: with area.x 10 and width 200, local.x 60 gives
    // 0.25, then scaled into the sprite's part of the texture.
    float fu = (local.x - area.x) / area.w, fv = (local.y - area.y) / area.h;
    const RectF& uv = s->frame.uv;
    return s->texture->alphaAt(uv.x + fu * uv.w, uv.y + fv * uv.h) >= alphaHitTestMinimumThreshold;
}

AxisSizes Image::layoutSizes(int axis) const {
    Sprite* s = sprite.get();
    if (!s) return {0, 0, -1};
    if (type == Type::Sliced) {
        // Borders of 12 and 12 with a multiplier of 2 report 12 units, the thickness at which they
        // are drawn.
        float b = axis == 0 ? s->frame.borderLeft + s->frame.borderRight
                            : s->frame.borderTop + s->frame.borderBottom;
        return {0, b / std::max(0.01f, pixelsPerUnitMultiplier), -1};
    }
    return {0, axis == 0 ? s->frame.pixelSize.x : s->frame.pixelSize.y, -1};
}

} // namespace rt
