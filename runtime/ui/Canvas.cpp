#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/Runtime.h"

namespace rt {

namespace {
std::vector<Canvas*> g_canvases;
std::vector<Letterbox*> g_letterboxes;
void changed() {
    if (Runtime::exists()) Runtime::current().markDirty();
}
} // namespace

const std::vector<Canvas*>& Canvas::active() {
    return g_canvases;
}
void Canvas::onActivated() {
    g_canvases.push_back(this);
    changed();
}
void Canvas::onDeactivated() {
    std::erase(g_canvases, this);
    changed();
}

Letterbox* Letterbox::first() {
    return g_letterboxes.empty() ? nullptr : g_letterboxes.front();
}
void Letterbox::onActivated() {
    g_letterboxes.push_back(this);
    changed();
}
void Letterbox::onDeactivated() {
    std::erase(g_letterboxes, this);
    changed();
}

float CanvasScaler::factorFor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending in log space makes a half-way match treat doubling and halving alike.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::pow(2.0f, lerp(logW, logH, m));
}

} // namespace rt
