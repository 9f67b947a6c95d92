#pragma once
// Camera: shows part of the world-space canvases in an area of the screen. The view is centred on the
// camera node's world position and is `orthographicSize` world units high from the centre to the top
// edge (its width follows the viewport's shape). Shown cameras (node active in the hierarchy, component
// enabled) draw in ascending `depth`, ties in scene order, each clipped to its viewport, before the
// screen-overlay canvases, which stay on top. Pointer hits reach only the overlay canvases.

#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/scene/Component.h"

namespace rt {

class Camera : public Component {
public:
    enum class ClearFlags { None, SolidColor };

    int depth = 0;
    /// Half the height of the view, in world units; a camera with none (0 or less) draws nothing.
    float orthographicSize = 540;
    /// The screen area drawn into, as fractions of the screen (x, y from the lower left).
    RectF viewport{0, 0, 1, 1};
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color backgroundColor = Color::black();

    template <class V>
    void fields(V& v) {
        v("depth", depth);
        v("orthographicSize", orthographicSize);
        v("viewport", viewport);
        v("clearFlags", clearFlags);
        v("backgroundColor", backgroundColor);
    }

    /// Active camera components, in activation order (shown or not: see isShown()).
    static const std::vector<Camera*>& all();
    /// Node active in the hierarchy, component enabled, not being destroyed.
    bool isShown() const;
    /// The viewport in screen pixels of a screen of that size (y up).
    RectF pixelRect(Vec2 screen) const;
    /// World units to screen pixels for a screen of that size: the view centred on the node, scaled so
    /// 2 * orthographicSize fills the viewport's height.
    Mat4 worldToScreen(Vec2 screen) const;

protected:
    void onActivated() override;
    void onDeactivated() override;
};

} // namespace rt
