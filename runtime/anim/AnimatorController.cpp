/*
 * Turns a JSON controller document into the tables an Animator reads, and samples keyframe tracks.
 * The text is first read into plain structs, which parse then checks, replacing names by indices.
 * Parameters, clips and states are built in that order before the transitions, because later
 * entries look up earlier ones. The first error returns a failure, so a half-built controller is
 * not handed out. sample relies on what parse leaves behind: tracks with at least one key, in
 * order of time.
 */
#include "runtime/anim/AnimatorController.h"

#include <algorithm>
#include <optional>

#include "runtime/base/JsonFields.h"

namespace rt {

namespace {

// ---- the document as written ----

struct KeyDoc {
    float t = 0;
    // Kept at the length written, so parse can refuse a key with too few numbers and fill in
    // optional ones.
    std::vector<float> v;
    std::string ease = "linear";
    template <class V>
    void fields(V& f) {
        f("t", t);
        f("v", v);
        f("ease", ease);
    }
};
struct TrackDoc {
    std::string path;
    std::string property;
    std::vector<KeyDoc> keys;
    template <class V>
    void fields(V& f) {
        f("path", path);
        f("property", property);
        f("keys", keys);
    }
};
struct EventDoc {
    float time = 0;
    std::string method;
    // At most one of these four becomes the argument: the first one present, in the order text,
    // int, float, bool.
    std::optional<std::string> text;
    std::optional<int> integer;
    std::optional<float> number;
    std::optional<bool> flag;
    template <class V>
    void fields(V& f) {
        f("time", time);
        f("method", method);
        f("text", text);
        f("int", integer);
        f("float", number);
        f("bool", flag);
    }
};
struct ClipDoc {
    std::string name;
    float length = -1; // absent: the last key or event
    bool loop = false;
    std::vector<TrackDoc> tracks;
    std::vector<EventDoc> events;
    template <class V>
    void fields(V& f) {
        f("name", name);
        f("length", length);
        f("loop", loop);
        f("tracks", tracks);
        f("events", events);
    }
};
struct ParamDoc {
    std::string name;
    std::string type = "trigger";
    int value = 0;
    template <class V>
    void fields(V& f) {
        f("name", name);
        f("type", type);
        f("default", value);
    }
};
struct ConditionDoc {
    std::string param;
    std::string op; // empty: set (trigger), true (bool)
    int value = 0;
    template <class V>
    void fields(V& f) {
        f("param", param);
        f("op", op);
        f("value", value);
    }
};
struct StateDoc {
    std::string name;
    std::string clip;
    float speed = 1;
    template <class V>
    void fields(V& f) {
        f("name", name);
        f("clip", clip);
        f("speed", speed);
    }
};
struct TransitionDoc {
    std::string from = "*";
    std::string to;
    std::vector<ConditionDoc> conditions;
    std::optional<float> exitTime;
    template <class V>
    void fields(V& f) {
        f("from", from);
        f("to", to);
        f("conditions", conditions);
        f("exitTime", exitTime);
    }
};
struct ControllerDoc {
    std::vector<ParamDoc> parameters;
    std::string defaultState;
    std::vector<ClipDoc> clips;
    std::vector<StateDoc> states;
    std::vector<TransitionDoc> transitions;
    template <class V>
    void fields(V& f) {
        f("parameters", parameters);
        f("defaultState", defaultState);
        f("clips", clips);
        f("states", states);
        f("transitions", transitions);
    }
};

std::optional<AnimProperty> propertyByName(std::string_view name) {
    static const std::pair<std::string_view, AnimProperty> names[] = {
        {"position", AnimProperty::Position}, {"rotation", AnimProperty::Rotation},
        {"scale", AnimProperty::Scale},       {"color", AnimProperty::Color},
        {"alpha", AnimProperty::Alpha},       {"sprite", AnimProperty::Sprite},
        {"active", AnimProperty::Active}};
    for (auto& [n, p] : names)
        if (n == name) return p;
    return std::nullopt;
}

// How many numbers a key of the property needs at least, and what the missing ones default to.
int minimumValues(AnimProperty p) {
    switch (p) {
    case AnimProperty::Position:
    case AnimProperty::Rotation:
    case AnimProperty::Scale:
        return 2;
    case AnimProperty::Color:
        return 3;
    default:
        return 1;
    }
}

// These hold a key's value until the next key. Blending would show wrong pictures in between:
// halfway from sprite 2 to sprite 6 would be sprite 4.
bool stepped(AnimProperty p) {
    return p == AnimProperty::Sprite || p == AnimProperty::Active;
}

} // namespace

Result<std::shared_ptr<AnimatorController>> AnimatorController::parse(std::string_view json,
                                                                      const std::string& name) {
    ControllerDoc doc;
    if (auto read = fromJsonText(json, doc); !read) return fail(name + ": " + read.error());
    auto c = std::make_shared<AnimatorController>();
    const auto bad = [&](const std::string& what) { return fail(name + ": " + what); };

    for (ParamDoc& p : doc.parameters) {
        Param param{p.name, ParamType::Trigger, p.value};
        // A bool is stored as 0 or 1, so a written default of 5 becomes 1; an int keeps its
        // number.
        if (p.type == "bool")
            param.type = ParamType::Bool, param.defaultValue = p.value != 0;
        else if (p.type == "int")
            param.type = ParamType::Int;
        else if (p.type != "trigger")
            return bad("parameter \"" + p.name + "\" has the unknown type \"" + p.type + "\"");
        c->m_params.push_back(std::move(param));
    }

    for (ClipDoc& cd : doc.clips) {
        Clip clip{cd.name, 0, cd.loop, {}, {}};
        float last = 0;
        for (TrackDoc& td : cd.tracks) {
            auto prop = propertyByName(td.property);
            if (!prop)
                return bad("clip \"" + cd.name + "\" animates the unknown property \"" + td.property + "\"");
            // sample reads a key without checking that there is one, so an empty track must not
            // get in.
            if (td.keys.empty()) continue;
            Track track{td.path, *prop, {}};
            for (KeyDoc& kd : td.keys) {
                // Key::v holds four numbers, so the upper limit keeps the copy below inside the
                // array.
                if (int(kd.v.size()) < minimumValues(*prop) || kd.v.size() > 4)
                    return bad("clip \"" + cd.name + "\" has a " + td.property + " key at " +
                               std::to_string(kd.t) + " with " + std::to_string(kd.v.size()) + " values");
                Key key;
                key.time = kd.t;
                key.ease = easeByName(kd.ease);
                // Unset channels: z of a vector is 0 (1 for scale), alpha of a colour is 1.
                if (*prop == AnimProperty::Scale) key.v[2] = 1;
                if (*prop == AnimProperty::Color) key.v[3] = 1;
                // Has to come after the defaults, as it overwrites only the channels given: scale
                // [2, 3] becomes 2, 3, 1 in x, y, z.
                std::copy(kd.v.begin(), kd.v.end(), key.v);
                track.keys.push_back(key);
                last = std::max(last, kd.t);
            }
            // sample searches by time and needs this order. The sort is stable, so two keys at the
            // same time keep their written order and make a jump: with 10 and then 20 both at time
            // 1, the track blends towards 10 before 1 and starts from 20 at 1.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const Key& a, const Key& b) { return a.time < b.time; });
            clip.tracks.push_back(std::move(track));
        }
        for (EventDoc& ed : cd.events) {
            Event ev{ed.time, ed.method, {}};
            if (ed.text)
                ev.arg = *ed.text;
            else if (ed.integer)
                ev.arg = *ed.integer;
            else if (ed.number)
                ev.arg = *ed.number;
            else if (ed.flag)
                ev.arg = *ed.flag;
            clip.events.push_back(std::move(ev));
            last = std::max(last, ed.time);
        }
        // fireEvents calls events in list order, so sorting makes a step that crosses several call
        // them by time.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
        // A written length is kept even if keys lie beyond it, and so is 0. Without one, keys up
        // to 1.5 and an event at 2 give a length of 2.
        clip.length = cd.length >= 0 ? cd.length : last;
        c->m_clips.push_back(std::move(clip));
    }

    for (StateDoc& sd : doc.states) {
        State state{sd.name, sd.clip, -1, sd.speed};
        // The search does not stop at a match, so of two clips with the same name the last is
        // used. With no match clip stays -1 and the state is kept.
        for (size_t i = 0; i < c->m_clips.size(); ++i)
            if (c->m_clips[i].name == sd.clip) state.clip = int(i);
        c->m_states.push_back(std::move(state));
    }

    for (TransitionDoc& td : doc.transitions) {
        Transition t;
        // "*" skips the lookup and leaves from at -1, any state. A failed lookup gives -1 as well,
        // so it has to be refused here or a misspelt name would match every state.
        if (td.from != "*" && (t.from = c->findState(td.from)) < 0)
            return bad("a transition leaves the unknown state \"" + td.from + "\"");
        if ((t.to = c->findState(td.to)) < 0)
            return bad("a transition goes to the unknown state \"" + td.to + "\"");
        t.exitTime = td.exitTime.value_or(-1);
        for (ConditionDoc& cd : td.conditions) {
            Condition cond;
            if ((cond.param = c->findParam(cd.param)) < 0)
                return bad("a transition to \"" + td.to + "\" tests the unknown parameter \"" + cd.param +
                           "\"");
            cond.value = cd.value;
            const ParamType type = c->m_params[size_t(cond.param)].type;
            static const std::pair<std::string_view, Op> ops[] = {
                {"", Op::Set},          {"true", Op::IsTrue},       {"false", Op::IsFalse},
                {"equals", Op::Equals}, {"notEqual", Op::NotEqual}, {"greater", Op::Greater},
                {"less", Op::Less}};
            auto it = std::find_if(std::begin(ops), std::end(ops), [&](auto& o) { return o.first == cd.op; });
            if (it == std::end(ops))
                return bad("a transition to \"" + td.to + "\" has the unknown test \"" + cd.op + "\"");
            cond.op = it->second;
            // Has to run before the fit check: a bool with no test written means true, while an
            // int with none keeps Set and is refused.
            if (type == ParamType::Bool && cond.op == Op::Set) cond.op = Op::IsTrue;
            // The Int case relies on Equals, NotEqual, Greater and Less being the last values of
            // Op; a new value added after them would be accepted for integers too.
            const bool fits =
                (type == ParamType::Trigger && cond.op == Op::Set) ||
                (type == ParamType::Bool && (cond.op == Op::IsTrue || cond.op == Op::IsFalse)) ||
                (type == ParamType::Int && cond.op >= Op::Equals);
            if (!fits)
                return bad("the test \"" + cd.op + "\" does not fit the parameter \"" + cd.param + "\"");
            t.conditions.push_back(cond);
        }
        c->m_transitions.push_back(std::move(t));
    }

    // With no default named the first state is used, or -1 when there are no states; the Animator
    // enters nothing by itself then.
    c->m_default = doc.defaultState.empty() ? (c->m_states.empty() ? -1 : 0) : c->findState(doc.defaultState);
    if (!doc.defaultState.empty() && c->m_default < 0)
        return bad("the default state \"" + doc.defaultState + "\" is not one of its states");
    return c;
}

int AnimatorController::findState(std::string_view name) const {
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name) return int(i);
    return -1;
}

// The index fits the Animator's m_values too, which keeps one entry per parameter in this order.
int AnimatorController::findParam(std::string_view name) const {
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i].name == name) return int(i);
    return -1;
}

// Needs at least one key, sorted by time, and writes all four channels of out whatever the
// property uses.
void AnimatorController::sample(const Track& track, float time, float out[4]) {
    const std::vector<Key>& keys = track.keys;
    // The first key after `time`; the one before it is where we are.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    if (next == keys.begin()) return void(std::copy(std::begin(next->v), std::end(next->v), out));
    const Key& a = *(next - 1);
    // Past the last key there is nothing to blend towards, so its value holds.
    if (next == keys.end() || stepped(track.property))
        return void(std::copy(std::begin(a.v), std::end(a.v), out));
    const Key& b = *next;
    const float span = b.time - a.time;
    // The fraction of the way is eased before blending. Linear keys of 0 at time 0 and 300 at time
    // 2 give, at time 0.5, a fraction of 0.25 and a value of 75.
    const float e = span > 0 ? applyEase(a.ease, (time - a.time) / span) : 1.0f;
    for (int i = 0; i < 4; ++i)
        out[i] = a.v[i] + (b.v[i] - a.v[i]) * e;
}

} // namespace rt
