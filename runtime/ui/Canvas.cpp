/*
 * Keeps the lists of active canvases and letterboxes, filled and emptied by their activation
 * hooks, and works out a canvas's scale from the screen size.
 */
#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "runtime/ui/ActiveList.h"

namespace rt {

namespace {
ActiveList<Canvas> g_canvases;
ActiveList<Letterbox> g_letterboxes;
} // namespace

const std::vector<Canvas*>& Canvas::active() {
    return g_canvases.items();
}
void Canvas::onActivated() {
    g_canvases.add(this);
}
void Canvas::onDeactivated() {
    g_canvases.remove(this);
}

Letterbox* Letterbox::first() {
    // The earliest activated one wins; when it deactivates, the next in the list takes over.
    return g_letterboxes.items().empty() ? nullptr : g_letterboxes.items().front();
}
void Letterbox::onActivated() {
    g_letterboxes.add(this);
}
void Letterbox::onDeactivated() {
    g_letterboxes.remove(this);
}

float CanvasScaler::factorFor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // Guards the divisions and logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending in log space makes a half-way match treat doubling and halving alike.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // A 3840x1080 screen against 1920x1080 gives logs 1 and 0; matched half-way that is 2^0.5,
    // about 1.41.
    return std::pow(2.0f, lerp(logW, logH, m));
}

} // namespace rt
