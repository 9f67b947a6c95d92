#pragma once
// Canvas: the root of a screen of widgets. A screen-overlay canvas covers the screen: its size is the
// screen size divided by its scale factor and its scale is that factor, so world units are screen pixels
// with the origin at the lower left, y up. Canvases are drawn in sorting order, then in scene order.
// A world-space canvas is left where it stands: its nodes keep their world positions (scene units, y up)
// and only cameras show it (Camera.h), before every screen-overlay canvas.

#include <vector>

#include "runtime/base/Math.h"
#include "runtime/scene/Component.h"

namespace rt {

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

    /// Higher is drawn later (on top) and hit first; popups and fades use this to stay above screens.
    int sortingOrder = 0;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;

    template <class V>
    void fields(V& v) {
        v("sortingOrder", sortingOrder);
        v("renderMode", renderMode);
    }

    /// The canvas scale: screen pixels per canvas unit.
    float scaleFactor() const { return m_scale; }
    /// Active canvases, in activation order.
    static const std::vector<Canvas*>& active();

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    friend class UiSystem;
    float m_scale = 1;
};

/// How a canvas scales with the screen.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920, 1080};
    /// 0 follows the width, 1 the height, between blends them (logarithmically).
    float matchWidthOrHeight = 0.5f;
    /// For ConstantPixelSize.
    float scaleFactor = 1;

    template <class V>
    void fields(V& v) {
        v("uiScaleMode", uiScaleMode);
        v("referenceResolution", referenceResolution);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("scaleFactor", scaleFactor);
    }

    float factorFor(Vec2 screen) const;
};

/// Asks for the picture to keep an aspect ratio: canvases lie in the largest centred area of that
/// aspect, and the bars beside it stay black.
class Letterbox : public Component {
public:
    float aspect = 16.0f / 9.0f;

    template <class V>
    void fields(V& v) {
        v("aspect", aspect);
    }
    /// The first active letterbox, or nullptr.
    static Letterbox* first();

protected:
    void onActivated() override;
    void onDeactivated() override;
};

} // namespace rt
