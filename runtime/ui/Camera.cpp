#include "runtime/ui/Camera.h"

#include <algorithm>

#include "runtime/scene/Node.h"
#include "runtime/ui/ActiveList.h"

namespace rt {

namespace {
ActiveList<Camera> g_cameras;
} // namespace

const std::vector<Camera*>& Camera::all() {
    return g_cameras.items();
}
void Camera::onActivated() {
    g_cameras.add(this);
}
void Camera::onDeactivated() {
    g_cameras.remove(this);
}

bool Camera::isShown() const {
    return isActiveAndEnabled() && !isDestroying() && node().isLive() && node().activeInHierarchy();
}

RectF Camera::pixelRect(Vec2 screen) const {
    // Clamped to the screen: a viewport partly outside it draws only the part inside.
    const float x0 = std::clamp(viewport.x, 0.0f, 1.0f), y0 = std::clamp(viewport.y, 0.0f, 1.0f);
    const float x1 = std::clamp(viewport.x + viewport.w, 0.0f, 1.0f);
    const float y1 = std::clamp(viewport.y + viewport.h, 0.0f, 1.0f);
    return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x,
            std::max(0.0f, y1 - y0) * screen.y};
}

Mat4 Camera::worldToScreen(Vec2 screen) const {
    // The view fills the whole viewport, even where the screen clips it, so a camera's picture does not
    // shift when its viewport reaches past an edge.
    const float vw = viewport.w * screen.x, vh = viewport.h * screen.y;
    const float half = orthographicSize > 0 ? orthographicSize : 1;
    const float s = vh / (2 * half);
    const Vec3 centre = node().position();
    const Vec2 to{viewport.x * screen.x + vw * 0.5f, viewport.y * screen.y + vh * 0.5f};
    return Mat4::translation({to.x, to.y, 0}) * Mat4::scaling({s, s, 1}) *
           Mat4::translation({-centre.x, -centre.y, 0});
}

} // namespace rt
