#pragma once
// Runtime: the scene list, the frame loop, the clock, routines and tweens. One exists at a time
// (the application's, or a test's); components reach it through Runtime::current().
//
// A frame: input hooks, clock, fixed steps, starts, updates, invokes and routines, tweens, end-of-frame
// moments, layout and render hooks, end-of-frame routines, deferred destruction, scene loads and unloads.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene/Clock.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Invoke.h"
#include "runtime/scene/Scene.h"

namespace rt {

class RoutineScheduler;
class Tweens;

enum class LoadMode {
    Replace, // every scene but the root is unloaded first
    Add,     // the new scene goes after the others
};

enum class FramePhase { Input, Layout, Render, AfterFrame };

/// A scene load or unload in progress; done once the scene is live (or gone). The loaded scene reads as
/// null again once it is unloaded (a later replacing load may take it before its loader looks).
class SceneOperation {
public:
    bool isDone() const { return m_done; }
    Scene* scene() const { return m_scene; }

private:
    friend class Runtime;
    bool m_done = false;
    Scene* m_scene = nullptr;
};

class Runtime {
public:
    explicit Runtime(ClockMode mode = ClockMode::Virtual);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static bool exists();

    Clock& clock() { return m_clock; }
    RoutineScheduler& routines() { return *m_routines; }
    Tweens& tweens() { return *m_tweens; }
    InvokeCalls& invokes() { return m_invokes; }

    // --- scenes: position 0 is the root scene, never unloaded ---
    Scene& rootScene() { return *m_scenes.front(); }
    int sceneCount() const { return int(m_scenes.size()); }
    Scene* scene(int index) const { return m_scenes[size_t(index)].get(); }
    Scene* findScene(std::string_view name) const;
    Scene* activeScene() const { return m_active; }
    void setActiveScene(Scene* scene);
    /// Inside a frame the load happens at the frame's end (so no caller is deleted under its own feet);
    /// outside a frame at once. Replace unloads the other content scenes (running their destroyed
    /// moments) before the new scene comes to life.
    std::shared_ptr<SceneOperation> loadScene(std::unique_ptr<Scene> scene, LoadMode mode);
    std::shared_ptr<SceneOperation> unloadScene(Scene* scene);

    // --- finding across the loaded scenes ---
    Node* findActive(std::string_view name) const;
    /// "Scene/Root/Child", "Root/Child" (any scene), or "//Name" (first active node of that name).
    Node* findPath(std::string_view path) const;
    template <class T>
    T* findComponent(Inactive inactive = Inactive::Skip) const {
        for (auto& s : m_scenes)
            if (T* t = s->findComponent<T>(inactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAllComponents(Inactive inactive = Inactive::Skip) const {
        std::vector<T*> out;
        for (auto& s : m_scenes)
            s->findAllComponents<T>(out, inactive);
        return out;
    }

    // --- the frame loop ---
    void frame();
    void runFrames(int count);
    /// Runs frames until `predicate` holds or `timeoutSeconds` of clock time pass; true if it held.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);
    void runFor(double seconds);
    bool inFrame() const { return m_inFrame; }

    /// Asks the loop to stop after this frame; the application-quit moments run in shutdown().
    void quit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }
    /// Application quit: quit moments, then every scene unloaded (destroyed moments run). Idempotent.
    void shutdown();

    using Hook = std::function<void()>;
    int addHook(FramePhase phase, Hook hook);
    void removeHook(int id);

    /// Something changed that needs a redraw (tweens, layout and input mark it too).
    void markDirty() { m_dirty = true; }
    bool takeDirty() { return std::exchange(m_dirty, false); }

    // Called by nodes and components.
    void scheduleDestroy(Node& node);
    void scheduleDestroy(Component& component);
    void applyActivity(const ActivityChanges& changes);
    void destroyNow(Node& node);
    void destroyNow(Component& component);
    void forgetComponent(Component& component);

private:
    struct PendingLoad {
        std::unique_ptr<Scene> scene;
        Scene* unload = nullptr;
        LoadMode mode = LoadMode::Add;
        std::shared_ptr<SceneOperation> op;
    };
    struct HookEntry {
        int id;
        FramePhase phase;
        Hook hook;
    };

    template <class F>
    void eachActive(F&& f);
    void runHooks(FramePhase phase);
    void runStarts();
    void processDestroyed();
    void processLoads();
    void performLoad(PendingLoad& load);
    void unloadNow(Scene& scene);
    void makeLive(Scene& scene);
    void compactActive();
    void callMoment(Component& c, void (Component::*moment)(), const char* what);

    Clock m_clock;
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unique_ptr<Tweens> m_tweens;
    InvokeCalls m_invokes;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_active = nullptr;
    std::vector<Component*> m_activeComponents; // activation order; holes are compacted each frame
    bool m_activeHoles = false;
    std::vector<Ref<Component>> m_startQueue;
    std::vector<Ref<Node>> m_destroyNodes;
    std::vector<Ref<Component>> m_destroyComponents;
    std::vector<PendingLoad> m_loads;
    std::vector<std::weak_ptr<SceneOperation>> m_loaded; // finished loads whose scene may still go
    std::vector<HookEntry> m_hooks;
    int m_nextHook = 1;
    double m_fixedAccumulator = 0;
    bool m_inFrame = false;
    bool m_quitRequested = false;
    bool m_shutDown = false;
    bool m_dirty = true;
};

} // namespace rt
