#pragma once
// The meshes an image widget draws: simple, sliced (nine-patch) and filled (horizontal, vertical,
// radial). Pure functions: they append local-space vertices to a Mesh and need no renderer.

#include "runtime/render/Geometry.h"

namespace rt {

/// The part of a texture a sprite uses, in texture coordinates (y up), and its size in pixels.
struct SpriteFrame {
    RectF uv{0, 0, 1, 1};
    Vec2 pixelSize{1, 1};
    /// Nine-patch borders in texture pixels.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
};

enum class PreserveAspect { No, Yes };
enum class FillCenter { No, Yes };
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// Where a fill starts: Left/Right for horizontal, Bottom/Top for vertical, any for radial.
enum class FillOrigin { Left, Right, Bottom, Top };
enum class FillDirection { Clockwise, CounterClockwise };

/// The largest rectangle of the sprite's aspect that fits centred inside `rect`.
RectF fitAspect(RectF rect, Vec2 spriteSize);

/// The whole sprite stretched over `rect`, or fitted inside it keeping its aspect.
void buildSimple(Mesh& mesh, RectF rect, Color color, const SpriteFrame& sprite,
                 PreserveAspect aspect = PreserveAspect::No);

/// Nine-patch: corners keep their size (borders / pixelsPerUnit local units), edges stretch along
/// one axis, the centre along both. When the rectangle is smaller than two borders, the borders
/// shrink in proportion so they never overlap.
void buildSliced(Mesh& mesh, RectF rect, Color color, const SpriteFrame& sprite, float pixelsPerUnit = 1,
                 FillCenter center = FillCenter::Yes);

struct FillSettings {
    FillMethod method = FillMethod::Horizontal;
    FillOrigin origin = FillOrigin::Left;
    FillDirection direction = FillDirection::Clockwise;
    float amount = 1; // 0..1
};

/// A part of the sprite by fill amount. Radial fills sweep from the middle of the origin's edge
/// around the centre; the angle runs in the rectangle's normalised space, so 1/8 reaches a corner.
void buildFilled(Mesh& mesh, RectF rect, Color color, const SpriteFrame& sprite, const FillSettings& fill);

} // namespace rt
