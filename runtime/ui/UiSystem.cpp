// The UI's frame: canvas sizes, layout, drawing with change detection, and pointer hits.
//
// Sections: registry, canvases, layout step, drawing, hits.

#include "runtime/ui/UiSystem.h"

#include <algorithm>

#include "runtime/base/Verify.h"
#include "runtime/input/EventSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"

namespace rt {

// --- registry ---

namespace {
// Set by the constructor and cleared by the destructor; at most one system exists at a time.
UiSystem* g_ui = nullptr;
// Not owned: a handler has to be taken out with removeAfterLayout before it dies. Calls follow the
// order of registration.
std::vector<AfterLayout*> g_afterLayout;

bool usable(const Component* c) {
    return c && c->isActiveAndEnabled() && !c->isDestroying();
}

bool worldSpace(const Canvas* c) {
    return c->renderMode == Canvas::RenderMode::WorldSpace;
}

// Sibling indices from the scene's root down: tree order for sorting canvases.
std::vector<int> treeOrder(const Node& n, const Runtime& rt) {
    std::vector<int> path;
    // Collected from the node up to its root, then the scene, and reversed, so comparing two paths
    // gives tree order. A node at index 1 under a root at index 0 in scene 0 yields {0, 0, 1}; its
    // parent's {0, 0} is a prefix and sorts first.
    for (const Node* p = &n; p; p = p->parent())
        path.push_back(p->siblingIndex());
    int scene = 0;
    for (int i = 0; i < rt.sceneCount(); ++i)
        if (rt.scene(i) == n.scene()) scene = i;
    path.push_back(scene);
    std::reverse(path.begin(), path.end());
    return path;
}
} // namespace

void addAfterLayout(AfterLayout* a) {
    g_afterLayout.push_back(a);
}
void removeAfterLayout(AfterLayout* a) {
    std::erase(g_afterLayout, a);
}

UiSystem::UiSystem(Runtime& runtime, Renderer* renderer) : m_runtime(runtime), m_renderer(renderer) {
    VERIFY(!g_ui);
    g_ui = this;
    m_layoutHook = m_runtime.addHook(FramePhase::Layout, [this] {
        constexpr int kRestAfter = 120; // frames: two seconds at 60 per second
        bool dirty = m_runtime.takeDirty();
        // takeDirty clears the flag, so it is set again for the render step, which makes the real
        // decision.
        if (dirty) m_runtime.markDirty();
        // Past 120 idle frames, three clean frames in four are left out: frame 400 is compared,
        // 401 to 403 are not. Without a renderer the system does not rest, so layout runs each
        // frame.
        m_resting = m_renderer && !dirty && !m_redraw && m_idleFrames > kRestAfter &&
                    m_runtime.clock().frameCount() % 4 != 0;
        if (!m_resting) updateCanvases();
    });
    m_renderHook = m_runtime.addHook(FramePhase::Render, [this] {
        m_lastDrawn = false;
        if (!m_renderer) return;
        // Uses the decision made in this frame's layout step, so layout and comparison are left
        // out together. A resting frame counts as idle too.
        if (!m_resting && drawIfChanged())
            m_idleFrames = 0;
        else
            ++m_idleFrames;
    });
    connectEvents();
}

UiSystem::~UiSystem() {
    m_runtime.removeHook(m_layoutHook);
    m_runtime.removeHook(m_renderHook);
    // The raycaster's lambdas hold this object's pointer, so they must be gone before it is.
    if (EventSystem* es = EventSystem::current()) es->setRaycaster(nullptr);
    g_ui = nullptr;
}

UiSystem* UiSystem::current() {
    return g_ui;
}

// Keeps a raycaster that is already set. Called again from updateCanvases, so an event system
// created after the UI is still connected.
void UiSystem::connectEvents() {
    // Without a renderer every frame counts as changed; with one, a frame that drew nothing moved nothing.
    if (EventSystem* es = EventSystem::current(); es && !es->hasRaycaster())
        es->setRaycaster([this](Vec2 p) { return raycast(p); },
                         [this] { return !m_renderer || m_lastDrawn || m_redraw; });
}

// --- canvases ---

Vec2 UiSystem::screenSize() const {
    if (m_renderer) {
        OutputSize s = m_renderer->outputSize();
        // A renderer that reports an empty output falls through to the size set by hand.
        if (s.width > 0 && s.height > 0) return {float(s.width), float(s.height)};
    }
    return m_screenSize;
}

RectF UiSystem::screenArea() const {
    Vec2 s = screenSize();
    RectF area{0, 0, s.x, s.y};
    Letterbox* box = Letterbox::first();
    if (!box || box->aspect <= 0 || s.y <= 0) return area;
    float aspect = s.x / s.y;
    // A screen wider than the box keeps its height and gets side bars: 2000x1000 at aspect 1.6
    // gives width 1600 at x 200. Otherwise the width stays: 1600x1200 gives height 1000 at y 100.
    if (aspect > box->aspect) {
        float w = s.y * box->aspect;
        return {(s.x - w) * 0.5f, 0, w, s.y};
    }
    float h = s.x / box->aspect;
    return {0, (s.y - h) * 0.5f, s.x, h};
}

std::vector<Canvas*> UiSystem::sortedRootCanvases() const {
    std::vector<std::pair<std::vector<int>, Canvas*>> roots;
    for (Canvas* c : Canvas::active()) {
        if (c->isDestroying() || !c->node().isLive()) continue;
        const Node* p = c->node().parent();
        bool nested = false;
        // A canvas below a usable one is drawn as part of that one's tree. A disabled ancestor
        // canvas does not count, so the canvas below it is a root itself.
        for (; p && !nested; p = p->parent())
            nested = usable(p->get<Canvas>());
        if (!nested) roots.emplace_back(treeOrder(c->node(), m_runtime), c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) {
        // World-space canvases have to come first: m_overlayBegin splits the flattened list at a
        // single index.
        if (worldSpace(a.second) != worldSpace(b.second)) return worldSpace(a.second);
        if (a.second->sortingOrder != b.second->sortingOrder)
            return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    std::vector<Canvas*> out;
    for (auto& r : roots)
        out.push_back(r.second);
    return out;
}

std::vector<Canvas*> UiSystem::rootCanvases() {
    ensureStructure();
    return m_canvases;
}

std::vector<Camera*> UiSystem::shownCameras() const {
    std::vector<std::pair<std::vector<int>, Camera*>> shown;
    for (Camera* c : Camera::all())
        if (c->isShown()) shown.emplace_back(treeOrder(c->node(), m_runtime), c);
    std::stable_sort(shown.begin(), shown.end(), [](auto& a, auto& b) {
        if (a.second->depth != b.second->depth) return a.second->depth < b.second->depth;
        return a.first < b.first;
    });
    std::vector<Camera*> out;
    for (auto& c : shown)
        out.push_back(c.second);
    return out;
}

// --- the flattened trees ---

void UiSystem::ensureStructure() {
    // Peeked, not taken: the render step decides on the same flag.
    bool dirty = m_runtime.takeDirty();
    if (dirty) m_runtime.markDirty();
    // m_structureValid covers the very first call, when nothing has been flattened yet.
    if (dirty || !m_structureValid) rebuildStructure();
}

// Adds the subtree in preorder, which is drawing order. For A with children B and C, and D under
// B, the entries are A, B, D, C with ends 4, 3, 3, 4, so jumping to an entry's end skips its whole
// subtree. Inactive nodes get no entry.
void UiSystem::flatten(Node& node, int parent) {
    if (!node.activeInHierarchy() || node.isDestroying()) return;
    int index = int(m_entries.size());
    // Reserves the slot before the children add theirs. The entry is filled through a local and
    // reached by index afterwards, because the recursion can reallocate m_entries and leave a
    // reference dangling.
    m_entries.push_back({});
    Entry e;
    e.node = &node;
    e.parent = parent;
    e.firstGraphic = int(m_graphics.size());
    bool controller = false;
    for (int i = 0; i < node.componentCount(); ++i) {
        Component* c = node.component(i);
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            m_graphics.push_back(g);
            ++e.graphicCount;
        } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
            // The first CanvasGroup on a node counts, whereas for RectMask the last one does.
            if (!e.group) e.group = cg;
        } else if (auto* m = dynamic_cast<RectMask*>(c)) {
            e.mask = m;
        } else if (dynamic_cast<LayoutGroup*>(c) || dynamic_cast<ContentSizeFitter*>(c)) {
            controller = true;
        }
    }
    // Goes to the list rebuildStructure opened for the current canvas, so that list must exist
    // before flatten is called. Parents come before their children in it.
    if (controller) m_controllers.back().push_back(&node);
    m_entries[size_t(index)] = e;
    for (int i = 0; i < node.childCount(); ++i)
        flatten(*node.child(i), index);
    m_entries[size_t(index)].end = int(m_entries.size());
}

void UiSystem::rebuildStructure() {
    m_canvases = sortedRootCanvases();
    m_entries.clear();
    m_graphics.clear();
    m_controllers.clear();
    m_overlayBegin = 0;
    for (Canvas* c : m_canvases) {
        m_controllers.emplace_back();
        flatten(c->node(), -1);
        // Moves on after each world-space canvas and stays put once the overlays begin; it remains
        // 0 when there are no world-space canvases.
        if (worldSpace(c)) m_overlayBegin = m_entries.size();
    }
    m_structureValid = true;
}

// One forward pass is enough, since a parent's entry precedes its children's and is already up to
// date when they read it. Must run after ensureStructure, whose entries hold plain node pointers.
void UiSystem::refreshTransforms() {
    const size_t n = m_entries.size();
    for (size_t i = 0; i < n;) {
        Entry& e = m_entries[i];
        const Entry* p = e.parent >= 0 ? &m_entries[size_t(e.parent)] : nullptr;
        e.visible = e.node->activeSelf() && !e.node->isDestroying();
        if (!e.visible) {
            // The whole subtree is marked, not just skipped, because raycast walks the list
            // backwards and looks at each entry's own flag.
            for (size_t k = i; k < size_t(e.end); ++k)
                m_entries[k].visible = false;
            i = size_t(e.end);
            continue;
        }
        Node& n = *e.node;
        if (!p) {
            e.size = n.size();
            e.world = n.worldMatrix();
        } else {
            // Its size from the parent's, known from the step before, without walking up the tree again.
            Vec2 amin = n.anchorMin(), amax = n.anchorMax(), sd = n.sizeDelta();
            // The anchors take a share of the parent and sizeDelta adds to it: a parent 800 wide,
            // anchors 0.25 to 0.75 and a delta of 20 give 420.
            e.size = {p->size.x * (amax.x - amin.x) + sd.x, p->size.y * (amax.y - amin.y) + sd.y};
            e.world = p->world * n.localMatrix();
        }
        e.alpha = p ? p->alpha : 1.0f;
        e.blocks = p ? p->blocks : true;
        e.clipped = p && p->clipped;
        if (e.clipped) e.clip = p->clip;
        if (CanvasGroup* g = e.group; g && g->enabled()) {
            // Alpha multiplies down the tree: 0.5 under 0.5 gives 0.25, or 0.5 when the parent
            // groups are ignored.
            e.alpha = g->ignoreParentGroups ? g->alpha : e.alpha * g->alpha;
            // Once false, this is inherited by the entries below; no group sets it back to true.
            if (!g->blocksRaycasts) e.blocks = false;
        }
        if (RectMask* m = e.mask; m && m->enabled()) {
            RectF b = worldBounds(*e.node, e.world);
            if (e.clipped) {
                float x0 = std::max(b.x, e.clip.x), y0 = std::max(b.y, e.clip.y);
                float x1 = std::min(b.x + b.w, e.clip.x + e.clip.w),
                      y1 = std::min(b.y + b.h, e.clip.y + e.clip.h);
                // Masks that do not overlap leave an empty clip, not a negative one: spans 0 to
                // 100 and 150 to 250 give x 150 and width 0.
                b = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            // The mask's clip applies to hits on its own node as well as on the nodes below it.
            e.clip = b;
            e.clipped = true;
        }
        ++i;
    }
}

// --- layout step ---

void UiSystem::updateCanvases() {
    connectEvents();
    ensureStructure();
    RectF area = screenArea();
    for (Canvas* c : m_canvases) {
        if (worldSpace(c)) {
            c->m_scale = 1; // it stays where the scene put it
            continue;
        }
        Node& n = c->node();
        auto* scaler = n.get<CanvasScaler>();
        float f = usable(scaler) ? scaler->factorFor({area.w, area.h}) : 1.0f;
        // A factor of zero or less would break the divisions below.
        if (f <= 0) f = 1;
        c->m_scale = f;
        n.setPivot({0.5f, 0.5f});
        n.setLocalEuler({});
        Vec3 parentScale = n.parent() ? n.parent()->lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        // Dividing by the parent's scale makes the resulting scale f: with f 2 under a parent at
        // 0.5 the local scale is 4. A parent scale of 0 cannot be undone, so f is used as it is.
        n.setLocalScale({div(f, parentScale.x), div(f, parentScale.y), div(f, parentScale.z)});
        if (!n.parent()) {
            n.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            // The size is in canvas units, which the scale turns back into pixels: an area 1920
            // wide at factor 1.5 is 1280 units.
            n.setSizeDelta({area.w / f, area.h / f});
        } else {
            // Under a parent the size also depends on the anchors, so the final size is set here
            // instead of the delta.
            n.setSize({area.w / f, area.h / f});
        }
        n.setPosition({area.x + area.w * 0.5f, area.y + area.h * 0.5f, 0});
    }
    // Comes after the canvases have their sizes, which the layout below them builds on.
    for (const auto& controllers : m_controllers)
        runLayout(controllers);
    static thread_local std::vector<AfterLayout*> after;
    after.assign(g_afterLayout.begin(), g_afterLayout.end()); // a handler may activate or deactivate others
    // Looked up in the live list, so a handler removed by an earlier one is not called through a
    // stale pointer. Handlers must not call updateCanvases, which would refill the list being
    // walked.
    for (AfterLayout* a : after)
        if (std::find(g_afterLayout.begin(), g_afterLayout.end(), a) != g_afterLayout.end()) a->afterLayout();
}

// --- drawing ---

RectF worldBounds(const Node& node, const Mat4& world) {
    RectF r = node.rect();
    // All four corners are needed, since rotation can make any of them the outermost: a 100x50
    // rectangle turned by 90 degrees covers 50x100.
    Vec2 pts[4] = {projectPoint(world, {r.x, r.y}), projectPoint(world, {r.x + r.w, r.y}),
                   projectPoint(world, {r.x, r.y + r.h}), projectPoint(world, {r.x + r.w, r.y + r.h})};
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (Vec2 p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Folds what determines the picture into one number, in drawing order. Whatever a new feature
// draws from has to go in here, or a change written straight to a field will not trigger a redraw.
uint64_t UiSystem::frameHash() const {
    RectF area = screenArea();
    Vec2 screen = screenSize();
    uint64_t h = hashColor(0, clearColor);
    for (float f : {area.x, area.y, area.w, area.h, screen.x, screen.y})
        h = hashFloat(h, f);
    // Cameras show only world-space canvases, so without those a moving camera causes no redraw.
    if (m_overlayBegin > 0)
        for (const Camera* c : shownCameras()) {
            const Vec3 at = c->node().position();
            const RectF v = c->viewport;
            for (float f : {float(c->depth), c->orthographicSize, v.x, v.y, v.w, v.h, at.x, at.y})
                h = hashFloat(h, f);
            h = hashMix(h, uint64_t(c->clearFlags));
            h = hashColor(h, c->backgroundColor);
        }
    const size_t n = m_entries.size();
    for (size_t i = 0; i < n;) {
        const Entry& e = m_entries[i];
        // Skips the same subtrees as drawEntries, so changes inside a hidden or fully transparent
        // one do not cause a draw.
        if (!e.visible || e.alpha <= 0) {
            i = size_t(e.end);
            continue;
        }
        // Hashed even when the node has no graphic of its own, because moving the mask changes
        // what its children show.
        if (e.mask && e.mask->enabled())
            for (float f : {e.clip.x, e.clip.y, e.clip.w, e.clip.h})
                h = hashFloat(h, f);
        if (e.graphicCount > 0) {
            // Drawing is orthographic: only these six entries of the matrix place anything.
            const Mat4& w = e.world;
            for (float f : {w.m[0][0], w.m[0][1], w.m[1][0], w.m[1][1], w.m[3][0], w.m[3][1], e.alpha})
                h = hashFloat(h, f);
            for (int k = 0; k < e.graphicCount; ++k) {
                Graphic* g = m_graphics[size_t(e.firstGraphic + k)];
                // An unusable graphic adds a fixed value by its position, 0x51 for the first and
                // 0x52 for the second, so switching one on or off changes the hash.
                h = hashMix(h, usable(g) ? g->visualHash(e.rect()) : 0x51ull + uint64_t(k));
            }
        }
        ++i;
    }
    return h;
}

bool UiSystem::drawIfChanged() {
    ensureStructure();
    // The hash reads matrices, sizes, clips and alpha from the entries, so they are refreshed
    // first.
    refreshTransforms();
    uint64_t hash = frameHash();
    // Here the flag is really consumed; ensureStructure has already used it to decide on
    // flattening.
    bool dirty = m_runtime.takeDirty();
    if (!dirty && !m_redraw && hash == m_lastHash) return m_lastDrawn = false;
    if (m_drawOnRequestOnly) {
        // Remembered although nothing was drawn, so the next frame is compared with this one and
        // reported as changed only if it differs.
        m_lastHash = hash;
        m_redraw = false;
        return m_lastDrawn = true; // changed, though nothing was drawn
    }
    drawItems();
    m_lastHash = hash;
    return true;
}

// Leaves the dirty flag set, so a render step after it still treats the frame as changed.
void UiSystem::draw() {
    ensureStructure();
    refreshTransforms();
    m_lastHash = frameHash();
    drawItems();
}

/// The last overlay entry, outside every mask, whose plain opaque image hides the whole screen (the cover
/// of a screen switch); nothing drawn before it can show, not even the cameras.
UiSystem::FirstVisible UiSystem::firstVisibleEntry() const {
    RectF screen = screenArea();
    FirstVisible first{m_overlayBegin, false};
    int maskedUntil = 0;
    for (size_t i = m_overlayBegin; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // Inside a masked subtree an image may be cut off, so it cannot count as a cover.
        if (int(i) < maskedUntil) continue;
        if (!e.visible || e.alpha <= 0) continue;
        if (e.mask && e.mask->enabled()) {
            maskedUntil = e.end;
            continue;
        }
        if (e.graphicCount != 1 || e.alpha < 1) continue;
        auto* img = dynamic_cast<Image*>(m_graphics[size_t(e.firstGraphic)]);
        // Only a plain colour fill is known to be opaque all over; a sprite's pixels are not
        // examined here.
        if (!img || !usable(img) || img->color.a < 1 || img->sprite || img->type != Image::Type::Simple ||
            img->fillAmount < 1 || img->preserveAspect)
            continue;
        // Upright and over the whole screen.
        if (e.world.m[0][1] != 0 || e.world.m[1][0] != 0) continue;
        // With no rotation or shear the bounding box is the rectangle itself; for a turned image
        // it would claim corners the image leaves open.
        RectF b = worldBounds(*e.node, e.world);
        if (b.x <= screen.x && b.y <= screen.y && b.x + b.w >= screen.x + screen.w &&
            b.y + b.h >= screen.y + screen.h)
            first = {i, true};
    }
    return first;
}

void UiSystem::drawItems() {
    if (!m_renderer) return;
    Renderer& r = *m_renderer;
    r.beginFrame(clearColor);
    const FirstVisible first = firstVisibleEntry();
    if (m_overlayBegin > 0 && !first.covered) {
        const Vec2 screen = screenSize();
        for (const Camera* cam : shownCameras()) {
            // World-space entries are drawn once per shown camera, later cameras over earlier ones
            // where their viewports overlap.
            const RectF port = cam->pixelRect(screen);
            // Written so that a viewport or size that is not a number draws nothing.
            if (!(port.w > 0 && port.h > 0 && cam->orthographicSize > 0)) continue;
            r.pushClip(port);
            // Clearing is a quad within the viewport's clip. With other clear flags, what is
            // already there stays visible behind this camera's picture.
            if (cam->clearFlags == Camera::ClearFlags::SolidColor)
                r.drawQuad(Mat4::identity(), port, cam->backgroundColor, nullptr);
            const Mat4 view = cam->worldToScreen(screen);
            drawEntries(0, m_overlayBegin, &view);
            r.popClip();
        }
    }
    // Starting in the middle of a tree works because a cover lies outside every mask, so no clip
    // is missing, and its entry already holds the inherited matrix and alpha.
    drawEntries(first.entry, m_entries.size(), nullptr);
    // The bars beside a letterboxed picture.
    RectF area = screenArea();
    Vec2 s = screenSize();
    // Drawn last to hide whatever the canvases put outside the area. On a screen 2000 wide with
    // the area at x 200 and 1600 wide, the right bar starts at 1800 and is 200 wide.
    if (area.w < s.x || area.h < s.y) {
        Mat4 id = Mat4::identity();
        Color black = Color::black();
        if (area.x > 0) {
            r.drawQuad(id, {0, 0, area.x, s.y}, black, nullptr);
            r.drawQuad(id, {area.x + area.w, 0, s.x - area.x - area.w, s.y}, black, nullptr);
        }
        if (area.y > 0) {
            r.drawQuad(id, {0, 0, s.x, area.y}, black, nullptr);
            r.drawQuad(id, {0, area.y + area.h, s.x, s.y - area.y - area.h}, black, nullptr);
        }
    }
    r.endFrame();
    // Reached only after a real draw, so a redraw requested while there is no renderer stays
    // pending.
    m_redraw = false;
    m_lastDrawn = true;
    ++m_drawnFrames;
}

/// Draws entries [begin, end) in order, through `view` (world units to screen pixels) when given.
void UiSystem::drawEntries(size_t begin, size_t end, const Mat4* view) {
    Renderer& r = *m_renderer;
    std::vector<int> clipEnds; // entries whose mask is pushed, by where their subtree ends
    for (size_t i = begin; i < end;) {
        // Closes masks whose subtree is over: one at entry 3 with end 6 clips 4 and 5 and is
        // popped before 6. The test is repeated because several nested masks can end at the same
        // place.
        while (!clipEnds.empty() && size_t(clipEnds.back()) <= i) {
            r.popClip();
            clipEnds.pop_back();
        }
        const Entry& e = m_entries[i];
        if (!e.visible || e.alpha <= 0) {
            i = size_t(e.end);
            continue;
        }
        // The view goes on the left, so the entry's own transform applies first and the camera's
        // after it.
        const Mat4 world = view ? *view * e.world : e.world;
        for (int k = 0; k < e.graphicCount; ++k) {
            Graphic* g = m_graphics[size_t(e.firstGraphic + k)];
            if (usable(g)) g->draw(r, world, e.alpha);
        }
        if (e.mask && e.mask->enabled()) {
            // Pushed after the node's own graphics, so the mask clips its children and not itself.
            // The bounds use the combined matrix, which puts the clip in screen pixels under a
            // camera too.
            r.pushClip(worldBounds(*e.node, world));
            clipEnds.push_back(e.end);
        }
        ++i;
    }
    // Masks reaching to the end of the range are still open here; they must be popped before the
    // caller pops its viewport clip.
    while (!clipEnds.empty()) {
        r.popClip();
        clipEnds.pop_back();
    }
}

// --- hits ---

Node* UiSystem::raycast(Vec2 screen) {
    // Brought up to date here as well, so a hit between frames sees the current tree and
    // positions.
    ensureStructure();
    refreshTransforms();
    // Reversed drawing order: later subtrees first, children before their parent.
    for (size_t i = m_entries.size(); i-- > m_overlayBegin;) {
        const Entry& e = m_entries[i];
        // Alpha is not tested, so a fully transparent graphic still takes hits if it is a raycast
        // target.
        if (!e.visible || !e.blocks || e.graphicCount == 0) continue;
        if (e.clipped && !e.clip.contains(screen)) continue;
        Vec2 local;
        bool haveLocal = false, edgeOn = false;
        // Later graphics on a node are drawn on top, so they are asked first.
        for (int k = e.graphicCount - 1; k >= 0; --k) {
            Graphic* g = m_graphics[size_t(e.firstGraphic + k)];
            if (!usable(g) || !g->raycastTarget) continue;
            if (!haveLocal && !edgeOn) {
                // Worked out at most once per entry, and only when a graphic needs it; edgeOn
                // remembers a failed conversion so it is not tried again for the next graphic.
                haveLocal = Graphic::screenToLocal(e.world, screen, local);
                edgeOn = !haveLocal;
            }
            if (haveLocal && g->hitLocal(local)) return e.node;
        }
    }
    return nullptr;
}

} // namespace rt
