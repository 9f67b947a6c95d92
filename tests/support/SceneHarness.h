#pragma once
// A headless runtime on the virtual clock, for tests of anything that lives in a scene.

#include <memory>
#include <string>
#include <vector>

#include "runtime/scene/Component.h"
#include "runtime/scene/Runtime.h"

namespace test {

class SceneHarness {
public:
    SceneHarness() : runtime(rt::ClockMode::Virtual) {}
    rt::Runtime runtime;

    rt::Scene& root() { return runtime.rootScene(); }
    /// Loads an empty content scene beside the root and returns it.
    rt::Scene& addScene(const std::string& name, rt::LoadMode mode = rt::LoadMode::Add) {
        auto op = runtime.loadScene(std::make_unique<rt::Scene>(name), mode);
        return *op->scene();
    }
};

/// A component that writes every moment it sees into a shared journal ("A.created", "A.start", ...).
class JournalComponent : public rt::Component {
public:
    JournalComponent() = default;
    JournalComponent(std::vector<std::string>* j, std::string t) : journal(j), tag(std::move(t)) {}
    std::vector<std::string>* journal = nullptr;
    std::string tag;

protected:
    void note(const char* moment) {
        if (journal) journal->push_back(tag + "." + moment);
    }
    void onCreated() override { note("created"); }
    void onActivated() override { note("activated"); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onDeactivated() override { note("deactivated"); }
    void onDestroyed() override { note("destroyed"); }
    void onApplicationQuit() override { note("quit"); }
};

} // namespace test
