#pragma once
// AnimatorController: the states an Animator plays, their clips of keyframed tracks, the parameters
// (flags, integers, triggers) and the transitions between states. Authored as a JSON document in a
// bundle (asset type "animator controller"):
//
//   { "parameters":  [ {"name": "PlayAnim1", "type": "trigger"}, {"name": "open", "type": "bool"} ],
//     "defaultState": "Idle",
//     "states":      [ {"name": "Idle", "clip": "idle"}, {"name": "Goal", "clip": "goal", "speed": 1} ],
//     "transitions": [ {"from": "*", "to": "Goal", "conditions": [{"param": "PlayAnim1"}]},
//                      {"from": "Goal", "to": "Idle", "exitTime": 1} ],
//     "clips": [ { "name": "goal", "length": 2, "loop": false,
//                  "tracks": [ {"path": "Ball", "property": "position",
//                               "keys": [ {"t": 0, "v": [0, 0, 0], "ease": "OutQuad"}, {"t": 2, "v": [300,
//                               80, 0]} ]} ],
//                  "events": [ {"time": 2, "method": "EndAnimation"} ] } ] }
//
// Track properties: position, rotation, scale (x y [z]), color (r g b [a], 0..1), alpha, sprite (an index
// into the Animator's sprites), active (0 or 1). A key's ease shapes the way to the next key. Transitions
// are immediate; "from": "*" is any state, and "exitTime" (in clip lengths) waits for the clip to get there.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/Result.h"
#include "runtime/scene/Tween.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {

enum class AnimProperty { Position, Rotation, Scale, Color, Alpha, Sprite, Active };

class AnimatorController {
public:
    enum class ParamType { Bool, Int, Trigger };
    struct Param {
        std::string name;
        ParamType type = ParamType::Trigger;
        int defaultValue = 0; // bools as 0 or 1
    };
    struct Key {
        float time = 0;
        float v[4] = {0, 0, 0, 0};
        Ease ease = Ease::Linear;
    };
    struct Track {
        std::string path; // below the animator's node; empty for the node itself
        AnimProperty property = AnimProperty::Position;
        std::vector<Key> keys; // by time
    };
    struct Event {
        float time = 0;
        std::string method;
        MethodArg arg;
    };
    struct Clip {
        std::string name;
        float length = 0;
        bool loop = false;
        std::vector<Track> tracks;
        std::vector<Event> events; // by time
    };
    struct State {
        std::string name;
        std::string clipName;
        int clip = -1; // -1: the document names a clip it does not have
        float speed = 1;
    };
    enum class Op { Set, IsTrue, IsFalse, Equals, NotEqual, Greater, Less };
    struct Condition {
        int param = -1;
        Op op = Op::Set;
        int value = 0;
    };
    struct Transition {
        int from = -1; // -1: any state
        int to = -1;
        std::vector<Condition> conditions;
        float exitTime = -1; // < 0: none
    };

    /// Reads a controller document; `name` names it in errors. A document that names unknown properties,
    /// parameters or states is refused whole; a state whose clip is missing is kept (the Animator logs it).
    static Result<std::shared_ptr<AnimatorController>> parse(std::string_view json, const std::string& name);

    const std::vector<Param>& parameters() const { return m_params; }
    const std::vector<Clip>& clips() const { return m_clips; }
    const std::vector<State>& states() const { return m_states; }
    const std::vector<Transition>& transitions() const { return m_transitions; }
    int defaultState() const { return m_default; }
    int findState(std::string_view name) const;
    int findParam(std::string_view name) const;

    /// The value of `track` at `time` (clamped to its keys). Stepped properties (sprite, active) take
    /// the last key at or before `time`.
    static void sample(const Track& track, float time, float out[4]);

private:
    std::vector<Param> m_params;
    std::vector<Clip> m_clips;
    std::vector<State> m_states;
    std::vector<Transition> m_transitions;
    int m_default = -1;
};

} // namespace rt
