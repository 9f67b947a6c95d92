#pragma once
// Image: a sprite (or a plain colour) drawn over the node's rectangle: stretched, nine-patch sliced, or
// filled by an amount (horizontal, vertical, radial). Without a sprite it is a coloured rectangle.

#include "runtime/render/Geometry.h"
#include "runtime/render/ImageGeometry.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Sprite.h"

namespace rt {

class Image : public Graphic, public LayoutSource {
public:
    enum class Type { Simple, Sliced, Filled };

    Asset<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = FillOrigin::Top;
    bool fillClockwise = true;
    float fillAmount = 1;
    /// Texture pixels per canvas unit of the nine-patch borders (2: borders drawn half as thick).
    float pixelsPerUnitMultiplier = 1;
    /// Pixels whose alpha is below this do not take hits (0: the whole rectangle does).
    float alphaHitTestMinimumThreshold = 0;

    template <class V>
    void fields(V& v) {
        Graphic::fields(v);
        v("sprite", sprite);
        v("type", type);
        v("preserveAspect", preserveAspect);
        v("fillCenter", fillCenter);
        v("fillMethod", fillMethod);
        v("fillOrigin", fillOrigin);
        v("fillClockwise", fillClockwise);
        v("fillAmount", fillAmount);
        v("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
        v("alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold);
    }

    void setSprite(SpritePtr s);
    Sprite* currentSprite() const { return sprite.get(); }
    void setFillAmount(float amount);
    /// Sizes the node to the sprite's pixel size.
    void setNativeSize();

    void draw(Renderer& renderer, const Mat4& world, float alpha) override;
    bool hitLocal(Vec2 local) const override;
    using Graphic::visualHash;
    uint64_t visualHash(RectF rect) const override;
    AxisSizes layoutSizes(int axis) const override;

private:
    // The mesh of the last draw, kept while nothing that shapes it changes.
    Mesh m_mesh;
    uint64_t m_meshKey = 0;
};

} // namespace rt
