#pragma once
// UiSystem: the UI's part of every frame, for one runtime. In the layout step it sizes the canvases to
// the screen and runs their layout; in the render step it draws them, unless nothing changed since the
// last drawn frame. It also answers what lies under a screen point, for the event system.
//
// A frame is drawn when the runtime was marked dirty (tweens, input, scene changes), when a redraw was
// asked for (the window was exposed or resized), or when anything drawn differs from the last drawn
// frame; otherwise drawing and presenting are skipped, so an idle screen costs almost nothing.
//
// The canvases' trees are kept flattened (nodes in drawing order with their graphics, groups, masks and
// layout controllers) and flattened again only after the runtime was marked dirty, which every change of
// activity, hierarchy or components does. Each frame then only recomputes transforms and compares.
// After two seconds in which nothing was drawn, a frame that was not marked dirty is compared only every
// fourth time: a change announced with markDirty (tweens, input, texts and colours set through their
// setters, scene changes) still shows at once, one written straight into a field within four frames.
//
// World-space canvases come first in the flattened list and are drawn only through the shown cameras,
// each into its viewport, before the screen-overlay canvases; pointer hits see only the overlays.

#include <cstdint>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/scene/Runtime.h"

namespace rt {

class Camera;
class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;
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
    /// Headless runs that only need pictures now and then: frames are laid out and compared but drawn
    /// only by draw() (screenshots). lastFrameDrawn() still tells whether the frame changed.
    void setDrawOnRequestOnly(bool on) { m_drawOnRequestOnly = on; }
    uint64_t drawnFrames() const { return m_drawnFrames; }

    /// The topmost object under a screen point that takes hits, or nullptr.
    Node* raycast(Vec2 screen);
    /// Root canvases in drawing order: world-space ones, then screen-overlay ones.
    std::vector<Canvas*> rootCanvases();
    /// Shown cameras in drawing order (ascending depth, ties in scene order).
    std::vector<Camera*> shownCameras() const;

private:
    struct Entry {
        Node* node = nullptr;
        int parent = -1; // entry index; -1 for a root canvas
        int end = 0;     // one past the last entry of the subtree
        int firstGraphic = 0, graphicCount = 0;
        CanvasGroup* group = nullptr;
        RectMask* mask = nullptr;
        // Each frame:
        bool visible = false;
        bool blocks = true; // takes pointer hits (no group above stops them)
        bool clipped = false;
        RectF clip; // for hits: the masks above, intersected
        Mat4 world;
        Vec2 size; // the node's rectangle size, worked out top-down
        float alpha = 1;
        RectF rect() const { return {-node->pivot().x * size.x, -node->pivot().y * size.y, size.x, size.y}; }
    };
    std::vector<Canvas*> sortedRootCanvases() const;
    void ensureStructure();
    void rebuildStructure();
    void flatten(Node& node, int parent);
    void refreshTransforms();
    struct FirstVisible {
        size_t entry = 0;
        bool covered = false; // an opaque overlay hides the whole screen, cameras too
    };
    FirstVisible firstVisibleEntry() const;
    uint64_t frameHash() const;
    void drawItems();
    void drawEntries(size_t begin, size_t end, const Mat4* view);
    void connectEvents();

    Runtime& m_runtime;
    Renderer* m_renderer;
    Vec2 m_screenSize{1920, 1080};
    int m_layoutHook = 0, m_renderHook = 0;
    std::vector<Canvas*> m_canvases;
    std::vector<Entry> m_entries;
    size_t m_overlayBegin = 0; // entries before it belong to world-space canvases
    std::vector<Graphic*> m_graphics;
    std::vector<std::vector<Node*>> m_controllers; // per canvas, in tree order
    bool m_structureValid = false;
    int m_idleFrames = 0;   // render steps in a row that drew nothing
    bool m_resting = false; // this frame's layout and comparison are left out
    uint64_t m_lastHash = 0;
    bool m_redraw = true;
    bool m_lastDrawn = false;
    bool m_drawOnRequestOnly = false;
    uint64_t m_drawnFrames = 0;
};

/// World rectangle covering a node's rectangle (its corners' bounding box).
RectF worldBounds(const Node& node, const Mat4& world);

} // namespace rt
