/*
 * Runs the engine by frames. Component moments are called straight from here, while work that
 * would pull objects from under running code is queued and drained at the end of frame(). Each
 * change of activity goes through applyActivity(), which keeps m_activeComponents, the list that
 * eachActive() walks for updates. Slots in that list are nulled rather than erased, and
 * compactActive() closes the gaps once no pass is running. A newly activated component also enters
 * m_startQueue and gets no updates until runStarts() has started it.
 */
#include "runtime/scene/Runtime.h"

#include <algorithm>
#include <typeinfo>

#include "runtime/base/Log.h"
#include "runtime/base/Verify.h"
#include "runtime/scene/RoutineScheduler.h"
#include "runtime/scene/Tween.h"

namespace rt {

namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(ClockMode mode)
    : m_clock(mode), m_routines(std::make_unique<RoutineScheduler>(m_clock)),
      m_tweens(std::make_unique<Tweens>()) {
    // The pointer is set before the root scene is built and cleared only after shutdown() in the
    // destructor, so moments run during shutdown can still call current().
    VERIFY(!g_current);
    g_current = this;
    auto root = std::make_unique<Scene>("Root");
    root->m_live = true;
    m_scenes.push_back(std::move(root));
    m_active = m_scenes.front().get();
}

Runtime::~Runtime() {
    shutdown();
    g_current = nullptr;
}

Runtime& Runtime::current() {
    VERIFY(g_current);
    return *g_current;
}

bool Runtime::exists() {
    return g_current != nullptr;
}

// --- scenes ---

Scene* Runtime::findScene(std::string_view name) const {
    for (auto& s : m_scenes)
        if (s->name() == name) return s.get();
    return nullptr;
}

void Runtime::setActiveScene(Scene* scene) {
    // A null scene or one not yet live is ignored, and the previous active scene stays.
    if (scene && scene->isLive()) m_active = scene;
}

std::shared_ptr<SceneOperation> Runtime::loadScene(std::unique_ptr<Scene> scene, LoadMode mode) {
    // Outside a frame the returned operation is already done. Inside one it becomes done in
    // processLoads(), so callers have to poll isDone().
    auto op = std::make_shared<SceneOperation>();
    PendingLoad load{std::move(scene), nullptr, mode, op};
    if (m_inFrame)
        m_loads.push_back(std::move(load));
    else
        performLoad(load);
    return op;
}

std::shared_ptr<SceneOperation> Runtime::unloadScene(Scene* scene) {
    auto op = std::make_shared<SceneOperation>();
    if (!scene || scene == m_scenes.front().get()) {
        op->m_done = true;
        return op;
    }
    PendingLoad load{nullptr, scene, LoadMode::Add, op};
    if (m_inFrame)
        m_loads.push_back(std::move(load));
    else
        performLoad(load);
    return op;
}

void Runtime::processLoads() {
    // Loads asked for while loading (a scene whose start asks for its template) wait for the next frame.
    auto loads = std::move(m_loads);
    m_loads.clear();
    for (auto& l : loads)
        performLoad(l);
}

void Runtime::performLoad(PendingLoad& load) {
    if (load.unload) {
        // An earlier entry of the same batch may have unloaded this scene already, so the pointer
        // is only compared with the list and not followed until it is found there. Either way the
        // operation counts as done.
        auto it =
            std::find_if(m_scenes.begin(), m_scenes.end(), [&](auto& s) { return s.get() == load.unload; });
        if (it != m_scenes.end()) unloadNow(*load.unload);
        load.op->m_done = true;
        return;
    }
    if (load.mode == LoadMode::Replace) {
        // Unloads from the back until only the root at position 0 is left: with root, A and B,
        // first B goes, then A.
        while (m_scenes.size() > 1)
            unloadNow(*m_scenes.back());
    }
    Scene* s = load.scene.get();
    m_scenes.push_back(std::move(load.scene));
    // Made active before makeLive(), so the created and activated moments of the new scene already
    // see it as the active one. The operation is filled in only after those moments have run.
    m_active = s;
    makeLive(*s);
    load.op->m_scene = s;
    load.op->m_done = true;
    // Operations nobody holds any more are dropped at each load, which keeps the list from
    // growing.
    std::erase_if(m_loaded, [](const std::weak_ptr<SceneOperation>& w) { return w.expired(); });
    m_loaded.push_back(load.op);
    markDirty();
}

void Runtime::makeLive(Scene& scene) {
    scene.m_live = true;
    scene.m_loadTime = m_clock.time();
    // Every object is created and activated before any of them starts.
    ActivityChanges changes;
    for (auto& r : scene.m_roots)
        r->collectActivityChanges(true, changes);
    applyActivity(changes);
}

void Runtime::unloadNow(Scene& scene) {
    // A destroyed moment run below may ask to unload the same scene again; the flag makes that
    // nested call return.
    if (scene.m_unloading) return;
    scene.m_unloading = true;
    while (!scene.m_roots.empty())
        destroyNow(*scene.m_roots.back());
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](auto& s) { return s.get() == &scene; });
    // Takes ownership out of the list so the scene survives the erase; its address and name are
    // still needed below, and it is deleted when the function returns.
    std::unique_ptr<Scene> owned;
    if (it != m_scenes.end()) {
        owned = std::move(*it);
        m_scenes.erase(it);
    }
    if (m_active == &scene) m_active = m_scenes.empty() ? nullptr : m_scenes.back().get();
    for (auto& w : m_loaded)
        if (auto op = w.lock(); op && op->m_scene == &scene) op->m_scene = nullptr;
    logDebug("scene ", scene.name(), " unloaded");
    markDirty();
}

Node* Runtime::findActive(std::string_view name) const {
    for (auto& s : m_scenes)
        if (Node* n = s->findActive(name)) return n;
    return nullptr;
}

Node* Runtime::findPath(std::string_view path) const {
    if (path.starts_with("//")) return findActive(path.substr(2));
    size_t slash = path.find('/');
    // For "Main/Panel/Ok" the scene "Main" is searched for "Panel/Ok" first. If there is no such
    // scene or node, the whole path is tried from the roots of each scene. A name without a slash
    // is only ever taken as a root's name.
    if (Scene* s = findScene(path.substr(0, slash)); s && slash != std::string_view::npos) {
        if (Node* n = s->findPath(path.substr(slash + 1))) return n;
    }
    for (auto& s : m_scenes)
        if (Node* n = s->findPath(path)) return n;
    return nullptr;
}

// --- activity ---

void Runtime::callMoment(Component& c, void (Component::*moment)(), const char* what) {
    // A throwing moment is logged and the caller goes on, so one failing component doesn't stop
    // the pass. Only exceptions derived from std::exception are caught.
    try {
        (c.*moment)();
    } catch (const std::exception& e) {
        logError(c.typeName(), " on ", c.node().path(), ": ", what, " failed: ", e.what());
    }
}

void Runtime::applyActivity(const ActivityChanges& changes) {
    // Three passes in a fixed order: everything leaving is deactivated, then everything new is
    // created, then activated. Thus each created moment of a batch has run before its first
    // activated moment. Conditions are tested again for each component, as an earlier moment may
    // have changed them.
    for (Component* c : changes.deactivate) {
        if (!c->m_activated) continue;
        c->m_activated = false;
        if (c->m_activeIndex >= 0) {
            m_activeComponents[size_t(c->m_activeIndex)] = nullptr;
            c->m_activeIndex = -1;
            m_activeHoles = true;
        }
        // Disabling just the component leaves its routines running. destroyNow() therefore stops
        // them itself, as the node may still be active at this point.
        if (!c->m_node->activeInHierarchy()) m_routines->stopAll(c); // routines end when their node goes
        callMoment(*c, &Component::onDeactivated, "deactivated");
    }
    for (Component* c : changes.create) {
        if (c->m_created || c->m_destroying || !c->m_node->activeInHierarchy()) continue;
        c->m_created = true;
        callMoment(*c, &Component::onCreated, "created");
    }
    for (Component* c : changes.activate) {
        // A created moment may have hidden or disabled something meanwhile.
        if (c->m_activated || !c->m_created || c->m_destroying || !c->m_enabled ||
            !c->m_node->activeInHierarchy())
            continue;
        c->m_activated = true;
        c->m_activeIndex = int(m_activeComponents.size());
        m_activeComponents.push_back(c);
        // The queued flag keeps a component that is switched off and on again before its start
        // from entering the queue twice.
        if (!c->m_started && !c->m_startQueued) {
            c->m_startQueued = true;
            m_startQueue.push_back(c);
        }
        callMoment(*c, &Component::onActivated, "activated");
    }
}

void Runtime::forgetComponent(Component& c) {
    // The slot is cleared only if it still holds this component, so an outdated index can't wipe
    // out another one.
    if (c.m_activeIndex >= 0 && size_t(c.m_activeIndex) < m_activeComponents.size() &&
        m_activeComponents[size_t(c.m_activeIndex)] == &c) {
        m_activeComponents[size_t(c.m_activeIndex)] = nullptr;
        m_activeHoles = true;
    }
    c.m_activeIndex = -1;
    c.m_activated = false;
}

void Runtime::compactActive() {
    if (!m_activeHoles) return;
    m_activeHoles = false;
    // Moves the survivors forward in order and renumbers them: A, null, B, null, C becomes A, B, C
    // with indices 0, 1, 2. It must not run inside eachActive(), whose loop counts on stable
    // positions.
    size_t w = 0;
    for (size_t r = 0; r < m_activeComponents.size(); ++r) {
        Component* c = m_activeComponents[r];
        if (!c) continue;
        c->m_activeIndex = int(w);
        m_activeComponents[w++] = c;
    }
    m_activeComponents.resize(w);
}

// --- destruction ---

namespace {
void collectSubtree(Node& n, std::vector<Component*>& out) {
    // Parents come before their children, which is also the order of the deactivated and destroyed
    // moments.
    for (int i = 0; i < n.componentCount(); ++i)
        out.push_back(n.component(i));
    for (int i = 0; i < n.childCount(); ++i)
        collectSubtree(*n.child(i), out);
}
} // namespace

void Runtime::scheduleDestroy(Node& node) {
    // Marked now, so updates and events skip the whole subtree for the rest of the frame.
    std::vector<Component*> comps;
    collectSubtree(node, comps);
    for (Component* c : comps)
        c->m_destroying = true;
    node.m_destroying = true;
    m_destroyNodes.push_back(&node);
}

void Runtime::scheduleDestroy(Component& c) {
    c.m_destroying = true;
    m_destroyComponents.push_back(&c);
}

void Runtime::destroyNow(Node& node) {
    node.m_destroying = true;
    std::vector<Component*> comps;
    collectSubtree(node, comps);
    ActivityChanges changes;
    for (Component* c : comps) {
        c->m_destroying = true;
        if (c->m_activated) changes.deactivate.push_back(c);
    }
    applyActivity(changes);
    // A destroyed moment may delete other components of the list, so each is held by a Ref and
    // looked up again just before use.
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs) {
        Component* c = r.get();
        if (!c) continue;
        m_routines->stopAll(c);
        m_invokes.cancel(c, {});
        // A component whose created moment never ran gets no destroyed moment either.
        if (c->m_created) callMoment(*c, &Component::onDestroyed, "destroyed");
    }
    std::unique_ptr<Node> owned = node.detachFromParent();
    // `owned` deletes the subtree here; a node outside any tree (a template) is owned elsewhere.
    markDirty();
}

void Runtime::destroyNow(Component& c) {
    c.m_destroying = true;
    if (c.m_activated) {
        ActivityChanges changes;
        changes.deactivate.push_back(&c);
        applyActivity(changes);
    }
    m_routines->stopAll(&c);
    m_invokes.cancel(&c, {});
    if (c.m_created) callMoment(c, &Component::onDestroyed, "destroyed");
    // The node is fetched and the active slot cleared first, because the erase below deletes the
    // component.
    Node& n = *c.m_node;
    forgetComponent(c);
    auto it =
        std::find_if(n.m_components.begin(), n.m_components.end(), [&](auto& p) { return p.get() == &c; });
    if (it != n.m_components.end()) n.m_components.erase(it);
    markDirty();
}

void Runtime::processDestroyed() {
    // Destroyed moments may destroy more; bounded so a component that destroys in a loop cannot hang us.
    for (int round = 0; round < 16 && (!m_destroyNodes.empty() || !m_destroyComponents.empty()); ++round) {
        // Each round takes both lists whole, so requests made by the moments land in the next
        // round. What is left after the last round stays queued for the next call.
        auto comps = std::move(m_destroyComponents);
        m_destroyComponents.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) destroyNow(*c);
        auto nodes = std::move(m_destroyNodes);
        m_destroyNodes.clear();
        for (auto& r : nodes)
            if (Node* n = r.get()) destroyNow(*n);
    }
}

// --- frame loop ---

template <class F>
void Runtime::eachActive(F&& f) {
    size_t n = m_activeComponents.size(); // components activated during this pass start acting next frame
    // Goes by index because a moment may activate components and make the vector reallocate.
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_activeComponents[i];
        if (c && c->m_started && !c->m_destroying) f(*c);
    }
}

void Runtime::runStarts() {
    auto queue = std::move(m_startQueue);
    m_startQueue.clear();
    for (auto& r : queue) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared before the checks, so a component deactivated ahead of its start can be queued
        // again when it next becomes active.
        c->m_startQueued = false;
        if (c->m_started || !c->m_activated || c->m_destroying) continue;
        c->m_started = true;
        callMoment(*c, &Component::onStart, "start");
    }
}

void Runtime::runHooks(FramePhase phase) {
    for (size_t i = 0; i < m_hooks.size(); ++i)
        if (m_hooks[i].phase == phase) {
            // Runs a copy, since removing the entry would otherwise destroy the function while it
            // executes.
            Hook h = m_hooks[i].hook; // a hook may remove itself
            h();
        }
}

int Runtime::addHook(FramePhase phase, Hook hook) {
    m_hooks.push_back({m_nextHook, phase, std::move(hook)});
    return m_nextHook++;
}

void Runtime::removeHook(int id) {
    m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(), [id](auto& h) { return h.id == id; }),
                  m_hooks.end());
}

void Runtime::frame() {
    if (m_shutDown) return;
    m_inFrame = true;
    // Input hooks run before the clock advances and so still see the previous frame's time.
    runHooks(FramePhase::Input);
    m_clock.advance();

    m_fixedAccumulator += m_clock.deltaTime();
    // With a fixed step of 0.02 and a frame of 0.05, two steps run and about 0.01 carries over. A
    // frame of 0.5 runs the maximum of eight steps, and the remaining 0.34 or so is thrown away
    // below.
    for (int steps = 0; m_fixedAccumulator >= m_clock.fixedDeltaTime() && steps < 8; ++steps) {
        m_fixedAccumulator -= m_clock.fixedDeltaTime();
        eachActive([&](Component& c) { callMoment(c, &Component::onFixedUpdate, "fixed update"); });
    }
    if (m_fixedAccumulator > m_clock.fixedDeltaTime()) m_fixedAccumulator = 0; // do not spiral after a stall

    runStarts();
    eachActive([&](Component& c) { callMoment(c, &Component::onUpdate, "update"); });
    m_invokes.run(m_clock.time());
    m_routines->resume(false);
    if (m_tweens->update(m_clock.deltaTime())) markDirty();
    eachActive([&](Component& c) { callMoment(c, &Component::onEndOfFrame, "end of frame"); });

    runHooks(FramePhase::Layout);
    runHooks(FramePhase::Render);
    m_routines->resume(true);

    // Destruction precedes loading, so objects already marked are gone before a new scene comes to
    // life. Compaction follows both, as each can leave holes.
    processDestroyed();
    processLoads();
    compactActive();
    // Cleared before the AfterFrame hooks, so a load requested from one of them is performed at
    // once.
    m_inFrame = false;
    runHooks(FramePhase::AfterFrame);
}

void Runtime::runFrames(int count) {
    for (int i = 0; i < count && !m_quitRequested; ++i)
        frame();
}

bool Runtime::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    double end = m_clock.time() + timeoutSeconds;
    while (!predicate()) {
        // On timeout or quit the predicate is asked once more and its answer is returned, so it
        // may be called twice without a frame in between.
        if (m_clock.time() >= end || m_quitRequested) return predicate();
        frame();
    }
    return true;
}

void Runtime::runFor(double seconds) {
    // The small slack absorbs rounding: ten frames of 0.1 add up to slightly less than 1.0, and
    // without it runFor(1.0) would run an eleventh.
    double end = m_clock.time() + seconds - 1e-9;
    while (m_clock.time() < end && !m_quitRequested)
        frame();
}

void Runtime::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    // Removes the null slots before the list is copied into Refs. The quit moments then run over
    // that copy, whatever they do to the live list.
    compactActive();
    auto active = m_activeComponents;
    std::vector<Ref<Component>> refs(active.begin(), active.end());
    for (auto& r : refs)
        if (Component* c = r.get()) callMoment(*c, &Component::onApplicationQuit, "application quit");
    // Loads still waiting are dropped, and their operations never report done.
    m_loads.clear();
    processDestroyed();
    // Content scenes first, the root scene last: managers in the root outlive the screens they serve.
    while (!m_scenes.empty())
        unloadNow(*m_scenes.back());
    // Comes after the unloading, so tweens and invokes added by the last destroyed moments are
    // cleared too.
    m_tweens->stopAll();
    m_invokes.clear();
}

} // namespace rt
