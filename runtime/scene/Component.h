#pragma once
// Component: behaviour and data on a node. The runtime calls its moments:
//   created      once, when its node first becomes active in a running scene (all objects of a new
//                scene or copy are created and activated before any of them starts)
//   activated    each time it becomes active and enabled
//   start        once, before its first frame (the frame after it was activated)
//   update       every frame; fixedUpdate every fixed step; endOfFrame after updates, routines and tweens
//   deactivated  each time it stops being active and enabled (disabling, hiding, destroying)
//   destroyed    when it is deleted (scene unload and quit run it; stored progress is written here)
//   applicationQuit  once, when the application quits

#include <string>
#include <string_view>

#include "runtime/scene/Node.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/Routine.h"

namespace rt {

class Runtime;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node& node() const { return *m_node; }
    const std::string& name() const { return m_node->name(); }
    Runtime& runtime() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// Enabled and its node active in a running scene.
    bool isActiveAndEnabled() const { return m_activated; }

    template <class T>
    T* get() const {
        return m_node->get<T>();
    }

    /// Deferred to the end of the frame.
    void destroy();

    // --- routines: they end with this component (destroyed, or its node deactivated) ---
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // --- calls by registered method name ---
    void invoke(std::string_view method, float delaySeconds);
    void invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    /// Cancels calls of `method`, or all of them when empty.
    void cancelInvoke(std::string_view method = {});
    bool isInvoking(std::string_view method = {}) const;

    /// The registered type name ("Image"), or the C++ name if the type is not registered.
    std::string typeName() const;

protected:
    virtual void onCreated() {}
    virtual void onActivated() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onFixedUpdate() {}
    virtual void onEndOfFrame() {}
    virtual void onDeactivated() {}
    virtual void onDestroyed() {}
    virtual void onApplicationQuit() {}

private:
    friend class Node;
    friend class Runtime;
    friend class SceneCloner;

    Node* m_node = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_activated = false;
    bool m_started = false;
    bool m_startQueued = false;
    int m_activeIndex = -1; // place in the runtime's list of active components
};

} // namespace rt
