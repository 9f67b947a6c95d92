#pragma once
// Animator: plays the states of an AnimatorController on its node and the nodes below it, on the runtime
// clock (virtual in headless runs, so every run lands on the same frame).
//
//   animator.Play("Goal_3");          // from the start of that state's clip
//   animator.SetTrigger("PlayAnim2"); // the transitions decide
//   animator.SetBool("open", true);
//
// Animation events call methods registered by name on the components of the animator's node, at their
// clip time. With applyRootMotion the clip's own position track moves the node from where it stands, so
// the next clip starts where the last one ended. A state or clip the controller lacks is logged once.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/anim/AnimatorController.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Sprite.h"

namespace rt {

class Animator : public Component {
public:
    Asset<AnimatorController> controller;
    /// Pictures that sprite tracks name by index.
    std::vector<Asset<Sprite>> sprites;
    bool applyRootMotion = false;

    template <class V>
    void fields(V& v) {
        v("controller", controller);
        v("sprites", sprites);
        v("applyRootMotion", applyRootMotion);
    }
    static void methods(MethodList<Animator>& m);

    /// A controller made in code (tests, the packer's previews); restarts at its default state.
    void setController(std::shared_ptr<AnimatorController> c);

    /// Plays `state` from `normalizedTime` (0 = its start) of its clip.
    void Play(std::string_view state, float normalizedTime = 0);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;

    /// The state playing ("" before the first), its clip's length in seconds at the state's speed, and how
    /// far into it the animator is (1 = the end; beyond 1 on a looping clip).
    const std::string& currentState() const;
    float currentStateLength() const;
    float normalizedTime() const;
    bool isPlaying(std::string_view state) const { return currentState() == state; }

    int parameterCount() const;
    std::string parameterName(int index) const;

    /// Advances by `seconds` (the frame does this with the clock's step).
    void advance(float seconds);

protected:
    void onStart() override;
    void onUpdate() override;

private:
    // What buttons and animation events call by name.
    void playByName(std::string state) { Play(state); }
    void setTriggerByName(std::string name) { SetTrigger(name); }
    void resetTriggerByName(std::string name) { ResetTrigger(name); }

    const AnimatorController* ctl() const { return controller.value.get(); }
    const AnimatorController::Clip* clip() const;
    void enter(int state, float normalizedTime);
    void applyPose(float time);
    void fireEvents(float from, float to);
    bool takeTransition();
    void ensureValues() const;
    int paramIndex(std::string_view name, AnimatorController::ParamType type) const;
    void logOnce(const std::string& text);

    mutable std::vector<int> m_values; // per parameter; triggers 1 while set
    mutable const AnimatorController* m_valuesFor = nullptr;
    int m_state = -1;
    float m_time = 0;       // seconds into the clip
    bool m_entered = false; // events at time 0 fire once on entry
    float m_lastPose = -1;
    Vec3 m_rootStart;
    Vec3 m_rootOffset; // the root position track's first value
    // What each track of the playing clip writes to, found once: the node, and the widget a colour,
    // alpha or sprite track sets (looking components up by type every frame costs more than the pose).
    enum class Part : uint8_t { None, Graphic, Group, Image };
    struct Target {
        Ref<Node> node;
        Ref<Object> part;
        Part kind = Part::None;
    };
    bool resolve(const AnimatorController::Track& track, Target& target);
    std::vector<Target> m_targets;
    std::set<std::string> m_logged;
};

/// Registers Animator and MotionTrail with the scene runtime. Safe to call more than once.
void registerAnimComponents();

} // namespace rt
