/*
 * Appends the geometry of an image to a Mesh: one quad, a grid of up to nine cells, or a fan
 * around the centre. Each builder works out positions and texture coordinates side by side, so a
 * partial fill crops the picture instead of squeezing it. New indices count from the number of
 * vertices already there, so earlier contents stay valid. A rectangle of zero width or height adds
 * nothing.
 */
#include "runtime/render/ImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace rt {

RectF fitAspect(RectF rect, Vec2 spriteSize) {
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || rect.w <= 0 || rect.h <= 0) return rect;
    // The smaller ratio wins so that both sides fit: a 50x50 sprite in a 200x100 rectangle gets
    // min(4, 2) = 2, becoming 100x100 with 50 units free on each side.
    float scale = std::min(rect.w / spriteSize.x, rect.h / spriteSize.y);
    float w = spriteSize.x * scale, h = spriteSize.y * scale;
    return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}

void buildSimple(Mesh& mesh, RectF rect, Color color, const SpriteFrame& sprite, PreserveAspect aspect) {
    if (aspect == PreserveAspect::Yes) rect = fitAspect(rect, sprite.pixelSize);
    if (rect.w == 0 || rect.h == 0) return;
    mesh.addQuad(rect, color, sprite.uv);
}

namespace {

// Border sizes along one axis, shrunk in proportion when they would overlap.
void fitBorders(float size, float& a, float& b) {
    // Borders 20 and 40 in a size of 30 are scaled by 30/60 to 10 and 20, so they meet exactly and
    // leave no middle.
    float sum = a + b;
    if (sum > size && sum > 0) {
        float s = std::max(size, 0.0f) / sum;
        a *= s;
        b *= s;
    }
}

} // namespace

void buildSliced(Mesh& mesh, RectF rect, Color color, const SpriteFrame& sprite, float pixelsPerUnit,
                 FillCenter center) {
    if (rect.w == 0 || rect.h == 0) return;
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    float l = sprite.borderLeft / ppu, r = sprite.borderRight / ppu;
    float b = sprite.borderBottom / ppu, t = sprite.borderTop / ppu;
    fitBorders(rect.w, l, r);
    fitBorders(rect.h, b, t);

    const RectF& uv = sprite.uv;
    float pw = sprite.pixelSize.x > 0 ? sprite.pixelSize.x : 1;
    float ph = sprite.pixelSize.y > 0 ? sprite.pixelSize.y : 1;
    float xs[4] = {rect.x, rect.x + l, rect.x + rect.w - r, rect.x + rect.w};
    float ys[4] = {rect.y, rect.y + b, rect.y + rect.h - t, rect.y + rect.h};
    // Texture cuts use the unshrunk pixel borders, so a shrunken corner still shows its whole
    // artwork, only smaller.
    float us[4] = {uv.x, uv.x + uv.w * sprite.borderLeft / pw, uv.x + uv.w * (1 - sprite.borderRight / pw),
                   uv.x + uv.w};
    float vs[4] = {uv.y, uv.y + uv.h * sprite.borderBottom / ph, uv.y + uv.h * (1 - sprite.borderTop / ph),
                   uv.y + uv.h};

    int base = int(mesh.vertices.size());
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            mesh.vertices.push_back({{xs[i], ys[j]}, color, {us[i], vs[j]}});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && center == FillCenter::No) continue;
            // A missing border or a used-up middle gives a cell without area; its vertices stay,
            // but no triangle refers to them.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            int bl = base + j * 4 + i, br = bl + 1, tl = bl + 4, tr = tl + 1;
            // Same corner order and diagonal as Mesh::addQuad, which the software renderer can
            // copy as a rectangle.
            for (int k : {bl, br, tl, br, tr, tl})
                mesh.indices.push_back(k);
        }
}

namespace {

// A point on the border of the square [-1, 1]^2 in the direction of `deg`.
Vec2 squareBoundary(float deg) {
    float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    // The larger of the two is at least about 0.7, so the division is safe; 45 degrees lands on
    // the corner (1, 1).
    float m = std::max(std::fabs(c), std::fabs(s));
    return {c / m, s / m};
}

void buildRadial(Mesh& mesh, RectF rect, Color color, const RectF& uv, const FillSettings& fill,
                 float amount) {
    float start = 90;
    switch (fill.origin) {
    case FillOrigin::Right:
        start = 0;
        break;
    case FillOrigin::Top:
        start = 90;
        break;
    case FillOrigin::Left:
        start = 180;
        break;
    case FillOrigin::Bottom:
        start = 270;
        break;
    }
    // With y up, angles grow counter-clockwise, so a clockwise sweep subtracts.
    float sign = fill.direction == FillDirection::Clockwise ? -1.0f : 1.0f;
    float sweep = amount * 360;

    auto vertexAt = [&](Vec2 n) {
        Vec2 p{rect.x + (n.x + 1) * 0.5f * rect.w, rect.y + (n.y + 1) * 0.5f * rect.h};
        Vec2 t{uv.x + (n.x + 1) * 0.5f * uv.w, uv.y + (n.y + 1) * 0.5f * uv.h};
        mesh.vertices.push_back({p, color, t});
    };

    int centre = int(mesh.vertices.size());
    vertexAt({0, 0});
    vertexAt(squareBoundary(start));
    // Corners lie at 45 + 90k degrees; every corner passed on the way becomes a fan vertex.
    float offset = std::fmod(sign > 0 ? 45 - start : start - 45, 90.0f);
    // fmod keeps the sign of its dividend: start 90 counter-clockwise gives -45, lifted here to
    // 45, the distance to the first corner ahead.
    if (offset <= 0) offset += 90;
    // Half a turn sweeps 180 and passes corners at 45 and 135. The strict comparison leaves a
    // corner exactly at the sweep's end to the closing vertex, avoiding a duplicate.
    for (float d = offset; d < sweep; d += 90)
        vertexAt(squareBoundary(start + sign * d));
    vertexAt(squareBoundary(start + sign * sweep));
    int last = int(mesh.vertices.size()) - 1;
    for (int k = centre + 1; k < last; ++k) {
        mesh.indices.push_back(centre);
        mesh.indices.push_back(k);
        mesh.indices.push_back(k + 1);
    }
}

} // namespace

void buildFilled(Mesh& mesh, RectF rect, Color color, const SpriteFrame& sprite, const FillSettings& fill) {
    float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (amount <= 0 || rect.w == 0 || rect.h == 0) return;
    RectF uv = sprite.uv;
    switch (fill.method) {
    case FillMethod::Horizontal: {
        float w = rect.w * amount, uw = uv.w * amount;
        // At amount 0.25 a width of 200 becomes 50, moved right by 150; the texture window moves
        // by the same share. Any other origin fills from the left.
        if (fill.origin == FillOrigin::Right) {
            rect.x += rect.w - w;
            uv.x += uv.w - uw;
        }
        rect.w = w;
        uv.w = uw;
        mesh.addQuad(rect, color, uv);
        break;
    }
    case FillMethod::Vertical: {
        float h = rect.h * amount, uh = uv.h * amount;
        if (fill.origin == FillOrigin::Top) {
            rect.y += rect.h - h;
            uv.y += uv.h - uh;
        }
        rect.h = h;
        uv.h = uh;
        mesh.addQuad(rect, color, uv);
        break;
    }
    case FillMethod::Radial360:
        // A full turn needs no fan, so buildRadial only sees amounts strictly between 0 and 1.
        if (amount >= 1)
            mesh.addQuad(rect, color, uv);
        else
            buildRadial(mesh, rect, color, uv, fill, amount);
        break;
    }
}

} // namespace rt
