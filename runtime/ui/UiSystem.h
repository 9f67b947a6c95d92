#pragma once
// UiSystem: the UI's part of every frame, for one runtime. In the layout step it sizes the canvases to
// the screen and runs their layout; in the render step it draws them, unless nothing changed since the
// last drawn frame. It also answers what lies under a screen point, for the event system.
//
// A frame is drawn when the runtime was marked dirty (tweens, input, scene changes), when a redraw was
// asked for (the window was exposed or resized), or when anything drawn differs from the last drawn
// frame; otherwise drawing and presenting are skipped, so an idle screen costs almost nothing.

#include <cstdint>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/scene/Runtime.h"

namespace rt {

class Canvas;
class Graphic;
class Renderer;

/// A component that adjusts itself once layout has run (scroll views clamp to their content).
class AfterLayout {
public:
    virtual ~AfterLayout() = default;
    virtual void afterLayout() = 0;
};
void addAfterLayout(AfterLayout* a);
void removeAfterLayout(AfterLayout* a);

class UiSystem {
public:
    explicit UiSystem(Runtime& runtime, Renderer* renderer = nullptr);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The live UI system, or nullptr.
    static UiSystem* current();

    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* renderer() const { return m_renderer; }
    /// The screen size when there is no renderer (layout-only tests).
    void setScreenSize(Vec2 size) { m_screenSize = size; }
    Vec2 screenSize() const;
    /// Where canvases lie: the whole screen, or the letterboxed area.
    RectF screenArea() const;

    Color clearColor = Color::bytes(16, 16, 20);

    /// Canvas sizes, then the layout of every canvas, now.
    void updateCanvases();
    /// Draws if anything changed (see above); true if it drew.
    bool drawIfChanged();
    /// Draws now.
    void draw();
    /// The next render step draws whatever happens.
    void requestRedraw() { m_redraw = true; }
    bool lastFrameDrawn() const { return m_lastDrawn; }
    uint64_t drawnFrames() const { return m_drawnFrames; }

    /// The topmost object under a screen point that takes hits, or nullptr.
    Node* raycast(Vec2 screen) const;
    /// Root canvases in drawing order.
    std::vector<Canvas*> rootCanvases() const;

private:
    struct DrawItem {
        enum class Kind { Graphic, PushClip, PopClip } kind;
        Graphic* graphic = nullptr;
        Mat4 world;
        float alpha = 1;
        RectF clip;
    };
    void buildDrawList();
    void drawItems();
    void walk(Node& node, const Mat4& parentWorld, float alpha);
    Node* hitTest(Node& node, const Mat4& parentWorld, Vec2 p) const;
    void connectEvents();

    Runtime& m_runtime;
    Renderer* m_renderer;
    Vec2 m_screenSize{1920, 1080};
    int m_layoutHook = 0, m_renderHook = 0;
    std::vector<DrawItem> m_items;
    uint64_t m_hash = 0, m_lastHash = 0;
    bool m_redraw = true;
    bool m_lastDrawn = false;
    uint64_t m_drawnFrames = 0;
};

/// World rectangle covering a node's rectangle (its corners' bounding box).
RectF worldBounds(const Node& node, const Mat4& world);

} // namespace rt
