// The UI's frame: canvas sizes, layout, drawing with change detection, and pointer hits.
//
// Sections: registry, canvases, layout step, drawing, hits.

#include "runtime/ui/UiSystem.h"

#include <algorithm>

#include "runtime/base/Verify.h"
#include "runtime/input/EventSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Layout.h"

namespace rt {

// --- registry ---

namespace {
UiSystem* g_ui = nullptr;
std::vector<AfterLayout*> g_afterLayout;

bool usable(const Component* c) {
    return c && c->isActiveAndEnabled() && !c->isDestroying();
}

// Sibling indices from the scene's root down: tree order for sorting canvases.
std::vector<int> treeOrder(const Node& n, const Runtime& rt) {
    std::vector<int> path;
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
    m_layoutHook = m_runtime.addHook(FramePhase::Layout, [this] { updateCanvases(); });
    m_renderHook = m_runtime.addHook(FramePhase::Render, [this] {
        m_lastDrawn = false;
        if (m_renderer) drawIfChanged();
    });
    connectEvents();
}

UiSystem::~UiSystem() {
    m_runtime.removeHook(m_layoutHook);
    m_runtime.removeHook(m_renderHook);
    if (EventSystem* es = EventSystem::current()) es->setRaycaster(nullptr);
    g_ui = nullptr;
}

UiSystem* UiSystem::current() {
    return g_ui;
}

void UiSystem::connectEvents() {
    if (EventSystem* es = EventSystem::current()) es->setRaycaster([this](Vec2 p) { return raycast(p); });
}

// --- canvases ---

Vec2 UiSystem::screenSize() const {
    if (m_renderer) {
        OutputSize s = m_renderer->outputSize();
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
    if (aspect > box->aspect) {
        float w = s.y * box->aspect;
        return {(s.x - w) * 0.5f, 0, w, s.y};
    }
    float h = s.x / box->aspect;
    return {0, (s.y - h) * 0.5f, s.x, h};
}

std::vector<Canvas*> UiSystem::rootCanvases() const {
    std::vector<std::pair<std::vector<int>, Canvas*>> roots;
    for (Canvas* c : Canvas::active()) {
        if (c->isDestroying() || !c->node().isLive()) continue;
        const Node* p = c->node().parent();
        bool nested = false;
        for (; p && !nested; p = p->parent())
            nested = usable(p->get<Canvas>());
        if (!nested) roots.emplace_back(treeOrder(c->node(), m_runtime), c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder)
            return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    std::vector<Canvas*> out;
    for (auto& r : roots)
        out.push_back(r.second);
    return out;
}

// --- layout step ---

void UiSystem::updateCanvases() {
    connectEvents();
    RectF area = screenArea();
    auto canvases = rootCanvases();
    for (Canvas* c : canvases) {
        Node& n = c->node();
        auto* scaler = n.get<CanvasScaler>();
        float f = usable(scaler) ? scaler->factorFor({area.w, area.h}) : 1.0f;
        if (f <= 0) f = 1;
        c->m_scale = f;
        n.setPivot({0.5f, 0.5f});
        n.setLocalEuler({});
        Vec3 parentScale = n.parent() ? n.parent()->lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        n.setLocalScale({div(f, parentScale.x), div(f, parentScale.y), div(f, parentScale.z)});
        if (!n.parent()) {
            n.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            n.setSizeDelta({area.w / f, area.h / f});
        } else {
            n.setSize({area.w / f, area.h / f});
        }
        n.setPosition({area.x + area.w * 0.5f, area.y + area.h * 0.5f, 0});
    }
    for (Canvas* c : canvases)
        rebuildLayoutImmediate(c->node());
    auto after = g_afterLayout; // a handler may activate or deactivate others
    for (AfterLayout* a : after)
        if (std::find(g_afterLayout.begin(), g_afterLayout.end(), a) != g_afterLayout.end()) a->afterLayout();
}

// --- drawing ---

RectF worldBounds(const Node& node, const Mat4& world) {
    RectF r = node.rect();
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

void UiSystem::walk(Node& node, const Mat4& parentWorld, float alpha) {
    if (!node.activeInHierarchy() || node.isDestroying()) return;
    Mat4 world = parentWorld * node.localMatrix();
    for (auto* g : node.getAll<CanvasGroup>()) {
        if (!g->enabled()) continue;
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    }
    if (alpha <= 0) return;
    for (int i = 0; i < node.componentCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(node.component(i));
        if (!usable(g)) continue;
        m_items.push_back({DrawItem::Kind::Graphic, g, world, alpha, {}});
        m_hash = hashMix(m_hash, g->visualHash());
        m_hash = hashBytes(m_hash, &world, sizeof world);
        m_hash = hashFloat(m_hash, alpha);
    }
    bool clip = usable(node.get<RectMask>());
    if (clip) {
        RectF b = worldBounds(node, world);
        m_items.push_back({DrawItem::Kind::PushClip, nullptr, world, alpha, b});
        m_hash = hashBytes(m_hash, &b, sizeof b);
    }
    for (int i = 0; i < node.childCount(); ++i)
        walk(*node.child(i), world, alpha);
    if (clip) {
        m_items.push_back({DrawItem::Kind::PopClip, nullptr, world, alpha, {}});
        m_hash = hashMix(m_hash, 0x9e37);
    }
}

void UiSystem::buildDrawList() {
    m_items.clear();
    RectF area = screenArea();
    Vec2 screen = screenSize();
    m_hash = hashBytes(hashColor(0, clearColor), &area, sizeof area);
    m_hash = hashBytes(m_hash, &screen, sizeof screen);
    for (Canvas* c : rootCanvases()) {
        Node& n = c->node();
        Mat4 parentWorld = n.parent() ? n.parent()->worldMatrix() : Mat4::identity();
        walk(n, parentWorld, 1.0f);
    }
}

bool UiSystem::drawIfChanged() {
    buildDrawList();
    bool dirty = m_runtime.takeDirty();
    if (!dirty && !m_redraw && m_hash == m_lastHash) return m_lastDrawn = false;
    drawItems();
    return true;
}

void UiSystem::draw() {
    buildDrawList();
    drawItems();
}

void UiSystem::drawItems() {
    if (!m_renderer) return;
    Renderer& r = *m_renderer;
    r.beginFrame(clearColor);
    for (const DrawItem& item : m_items) {
        switch (item.kind) {
        case DrawItem::Kind::Graphic:
            item.graphic->draw(r, item.world, item.alpha);
            break;
        case DrawItem::Kind::PushClip:
            r.pushClip(item.clip);
            break;
        case DrawItem::Kind::PopClip:
            r.popClip();
            break;
        }
    }
    // The bars beside a letterboxed picture.
    RectF area = screenArea();
    Vec2 s = screenSize();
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
    m_lastHash = m_hash;
    m_redraw = false;
    m_lastDrawn = true;
    ++m_drawnFrames;
}

// --- hits ---

Node* UiSystem::hitTest(Node& node, const Mat4& parentWorld, Vec2 p) const {
    if (!node.activeInHierarchy() || node.isDestroying()) return nullptr;
    Mat4 world = parentWorld * node.localMatrix();
    for (auto* g : node.getAll<CanvasGroup>())
        if (g->enabled() && !g->blocksRaycasts) return nullptr;
    if (usable(node.get<RectMask>()) && !worldBounds(node, world).contains(p)) return nullptr;
    for (int i = node.childCount() - 1; i >= 0; --i)
        if (Node* hit = hitTest(*node.child(i), world, p)) return hit;
    Vec2 local;
    bool haveLocal = false, edgeOn = false;
    for (int i = node.componentCount() - 1; i >= 0; --i) {
        auto* g = dynamic_cast<Graphic*>(node.component(i));
        if (!usable(g) || !g->raycastTarget) continue;
        if (!haveLocal && !edgeOn) {
            haveLocal = Graphic::screenToLocal(world, p, local);
            edgeOn = !haveLocal;
        }
        if (haveLocal && g->hitLocal(local)) return &node;
    }
    return nullptr;
}

Node* UiSystem::raycast(Vec2 screen) const {
    auto canvases = rootCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Node& n = (*it)->node();
        Mat4 parentWorld = n.parent() ? n.parent()->worldMatrix() : Mat4::identity();
        if (Node* hit = hitTest(n, parentWorld, screen)) return hit;
    }
    return nullptr;
}

} // namespace rt
