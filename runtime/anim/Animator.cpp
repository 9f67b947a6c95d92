/*
 * Drives a node and its descendants from a controller's state machine. An advance moves the clip
 * time by the state's speed, writes the sampled pose if it changed, calls the events the step
 * crossed, and last tests the transitions, taking at most one. Play, setController, onStart and
 * takeTransition all switch state through enter, which resets the time, the pose cache and the
 * resolved targets together. The parameter setters only store into m_values; nothing reacts until
 * an advance reaches the transitions.
 */
#include "runtime/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "runtime/anim/MotionTrail.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Image.h"

namespace rt {

using Ctl = AnimatorController;

void Animator::methods(MethodList<Animator>& m) {
    m("Play", &Animator::playByName);
    m("SetTrigger", &Animator::setTriggerByName);
    m("ResetTrigger", &Animator::resetTriggerByName);
}

void Animator::setController(std::shared_ptr<AnimatorController> c) {
    controller = {"", std::move(c)};
    m_state = -1;
    // Makes ensureValues refill the parameters even when the same controller is handed in again.
    m_valuesFor = nullptr;
    if (ctl() && ctl()->defaultState() >= 0) enter(ctl()->defaultState(), 0);
}

const AnimatorController::Clip* Animator::clip() const {
    if (!ctl() || m_state < 0) return nullptr;
    const int c = ctl()->states()[size_t(m_state)].clip;
    return c < 0 ? nullptr : &ctl()->clips()[size_t(c)];
}

void Animator::logOnce(const std::string& text) {
    if (m_logged.insert(text).second) logWarning("Animator on ", node().path(), ": ", text);
}

// Const because the getters need it too, hence the mutable members. Values are stored in parameter
// order, so an index from findParam fits both lists. Triggers start unset whatever default the
// document gives.
void Animator::ensureValues() const {
    // A controller that arrived after the values were made (a scene read) gets its defaults now.
    if (m_valuesFor == ctl()) return;
    m_values.clear();
    if (ctl())
        for (const auto& p : ctl()->parameters())
            m_values.push_back(p.type == Ctl::ParamType::Trigger ? 0 : p.defaultValue);
    m_valuesFor = ctl();
}

// A parameter of another type counts as missing. Filling the values first makes the index returned
// valid in m_values.
int Animator::paramIndex(std::string_view name, Ctl::ParamType type) const {
    if (!ctl()) return -1;
    ensureValues();
    const int i = ctl()->findParam(name);
    return i < 0 || ctl()->parameters()[size_t(i)].type != type ? -1 : i;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    if (!ctl()) return logOnce("no controller to play \"" + std::string(state) + "\"");
    const int s = ctl()->findState(state);
    if (s < 0) return logOnce("no state \"" + std::string(state) + "\"");
    enter(s, normalizedTime);
}

void Animator::SetTrigger(std::string_view name) {
    const int i = paramIndex(name, Ctl::ParamType::Trigger);
    if (i < 0) return logOnce("no trigger \"" + std::string(name) + "\"");
    // Stays set until a taken transition tests this trigger or ResetTrigger clears it, so a
    // trigger set early waits for a state that uses it.
    m_values[size_t(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    if (const int i = paramIndex(name, Ctl::ParamType::Trigger); i >= 0) m_values[size_t(i)] = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = paramIndex(name, Ctl::ParamType::Bool);
    if (i < 0) return logOnce("no flag \"" + std::string(name) + "\"");
    m_values[size_t(i)] = value ? 1 : 0;
}

void Animator::SetInteger(std::string_view name, int value) {
    const int i = paramIndex(name, Ctl::ParamType::Int);
    if (i < 0) return logOnce("no integer \"" + std::string(name) + "\"");
    m_values[size_t(i)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = paramIndex(name, Ctl::ParamType::Bool);
    return i >= 0 && m_values[size_t(i)] != 0;
}

int Animator::GetInteger(std::string_view name) const {
    const int i = paramIndex(name, Ctl::ParamType::Int);
    return i >= 0 ? m_values[size_t(i)] : 0;
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return ctl() && m_state >= 0 ? ctl()->states()[size_t(m_state)].name : none;
}

float Animator::currentStateLength() const {
    const Ctl::Clip* c = clip();
    if (!c) return 0;
    // A clip of 2 seconds at speed 0.5 lasts 4; a negative speed counts by its size.
    const float speed = std::fabs(ctl()->states()[size_t(m_state)].speed);
    return speed > 0 ? c->length / speed : 0;
}

// With no clip or a zero-length one this reports 1, the end, so a transition with exitTime 1 can
// still leave such a state.
float Animator::normalizedTime() const {
    const Ctl::Clip* c = clip();
    return c && c->length > 0 ? m_time / c->length : 1.0f;
}

int Animator::parameterCount() const {
    return ctl() ? int(ctl()->parameters().size()) : 0;
}

std::string Animator::parameterName(int index) const {
    if (!ctl() || index < 0 || index >= parameterCount()) return {};
    return ctl()->parameters()[size_t(index)].name;
}

// Only sets the state up: its first pose and events are left to the next advance. m_targets is
// indexed by the tracks of the old clip, so it must be emptied here.
void Animator::enter(int state, float normalizedTime) {
    m_state = state;
    const Ctl::Clip* c = clip();
    if (!c)
        logOnce("state \"" + currentState() + "\" has no clip \"" + ctl()->states()[size_t(state)].clipName +
                "\"");
    m_time = c ? normalizedTime * c->length : 0;
    m_entered = false;
    m_lastPose = -1;
    m_targets.clear();
    // Root motion starts from wherever the node stands now.
    m_rootStart = node().localPosition();
    // The offset is the root track's value at clip time 0, whatever normalizedTime is. With
    // applyRootMotion, a node at x 100 whose track runs from 10 to 60 ends at 100 + (60 - 10) =
    // 150.
    m_rootOffset = {};
    if (c)
        for (const Ctl::Track& t : c->tracks)
            if (t.path.empty() && t.property == AnimProperty::Position) {
                float v[4];
                Ctl::sample(t, 0, v);
                m_rootOffset = {v[0], v[1], v[2]};
            }
    markChanged();
}

void Animator::onStart() {
    if (m_state < 0 && ctl() && ctl()->defaultState() >= 0) enter(ctl()->defaultState(), 0);
}

void Animator::onUpdate() {
    advance(runtime().clock().deltaTime());
}

void Animator::advance(float seconds) {
    if (!ctl() || m_state < 0) return;
    ensureValues();
    if (const Ctl::Clip* c = clip()) {
        // Event ranges exclude their lower bound, so the first step after entry starts from -1 to
        // take in events at time 0.
        const float before = m_entered ? m_time : -1.0f;
        const bool first = !m_entered;
        // Must be set before the events run: an event may call Play, and the false that enter
        // writes has to survive for the new state's first step.
        m_entered = true;
        m_time += seconds * ctl()->states()[size_t(m_state)].speed;
        // Held at the ends, so normalizedTime reaches exactly 1 and exitTime 1 can pass. A looping
        // clip's m_time keeps growing and only the pose wraps: 2.5 seconds into a 2 second loop
        // shows 0.5.
        if (!c->loop) m_time = std::clamp(m_time, 0.0f, c->length);
        const float pose = c->loop && c->length > 0 ? std::fmod(m_time, c->length) : m_time;
        // A pose that did not change (a clip held at its end) is not written again: a still screen stays
        // still and is not redrawn.
        if (first || pose != m_lastPose) {
            applyPose(pose);
            m_lastPose = pose;
        }
        fireEvents(before, m_time);
    }
    takeTransition();
}

// Takes the first transition in document order whose source, exit time and conditions all fit, so
// earlier entries have priority.
bool Animator::takeTransition() {
    for (const Ctl::Transition& t : ctl()->transitions()) {
        // An any-state transition is skipped while its target is playing, otherwise one without
        // conditions would restart that state on every advance. A transition that names its source
        // may lead back to itself.
        if (t.from >= 0 ? t.from != m_state : t.to == m_state) continue;
        if (t.exitTime >= 0 && normalizedTime() < t.exitTime) continue;
        bool holds = true;
        for (const Ctl::Condition& c : t.conditions) {
            const int v = m_values[size_t(c.param)];
            switch (c.op) {
            case Ctl::Op::Set:
            case Ctl::Op::IsTrue:
                holds = v != 0;
                break;
            case Ctl::Op::IsFalse:
                holds = v == 0;
                break;
            case Ctl::Op::Equals:
                holds = v == c.value;
                break;
            case Ctl::Op::NotEqual:
                holds = v != c.value;
                break;
            case Ctl::Op::Greater:
                holds = v > c.value;
                break;
            case Ctl::Op::Less:
                holds = v < c.value;
                break;
            }
            if (!holds) break;
        }
        if (!holds) continue;
        // Only the triggers of the transition taken are used up; other triggers stay set, and
        // bools and integers keep their values.
        for (const Ctl::Condition& c : t.conditions)
            if (ctl()->parameters()[size_t(c.param)].type == Ctl::ParamType::Trigger)
                m_values[size_t(c.param)] = 0;
        enter(t.to, 0);
        return true;
    }
    return false;
}

// Returns false only when the node is missing. A node without the wanted widget still resolves,
// with a null part that applyPose skips.
bool Animator::resolve(const Ctl::Track& t, Target& target) {
    Node* n = t.path.empty() ? &node() : node().findPath(t.path);
    if (!n) {
        logOnce("a clip animates \"" + t.path + "\", which is not there");
        return false;
    }
    target.node = n;
    target.part = nullptr;
    target.kind = Part::None;
    const auto take = [&](Object* o, Part kind) {
        if (o && target.kind == Part::None) target.part = o, target.kind = kind;
    };
    switch (t.property) {
    case AnimProperty::Alpha:
        // The first component found wins: a CanvasGroup takes the alpha, and the Graphic gets it
        // only when there is none.
        take(n->get<CanvasGroup>(), Part::Group);
        [[fallthrough]];
    case AnimProperty::Color:
        take(n->get<Graphic>(), Part::Graphic);
        break;
    case AnimProperty::Sprite:
        take(n->get<Image>(), Part::Image);
        break;
    default:
        break;
    }
    return true;
}

void Animator::applyPose(float time) {
    const Ctl::Clip* c = clip();
    if (!c) return;
    if (m_targets.size() != c->tracks.size()) m_targets.assign(c->tracks.size(), {});
    for (size_t i = 0; i < c->tracks.size(); ++i) {
        const Ctl::Track& t = c->tracks[i];
        Target& target = m_targets[i];
        Node* n = target.node.get();
        // Empty when not resolved yet. A path that failed is tried again with each pose written,
        // so a child added later is picked up.
        if (!n) {
            if (!resolve(t, target)) continue;
            n = target.node.get();
        }
        float v[4];
        Ctl::sample(t, time, v);
        const Vec3 vec{v[0], v[1], v[2]};
        Object* part = target.part.get();
        switch (t.property) {
        case AnimProperty::Position:
            n->setLocalPosition(applyRootMotion && n == &node() ? m_rootStart + (vec - m_rootOffset) : vec);
            break;
        case AnimProperty::Rotation:
            n->setLocalEuler(vec);
            break;
        case AnimProperty::Scale:
            n->setLocalScale(vec);
            break;
        case AnimProperty::Color:
            if (part) static_cast<Graphic*>(part)->setColor({v[0], v[1], v[2], v[3]});
            break;
        case AnimProperty::Alpha:
            // resolve sets kind together with part, which is what makes these casts valid.
            if (part && target.kind == Part::Group)
                static_cast<CanvasGroup*>(part)->alpha = v[0];
            else if (part)
                static_cast<Graphic*>(part)->setAlpha(v[0]);
            break;
        case AnimProperty::Sprite: {
            const int index = int(std::lround(v[0]));
            if (!part) break;
            if (index >= 0 && index < int(sprites.size()))
                static_cast<Image*>(part)->setSprite(sprites[size_t(index)].value);
            else
                logOnce("clip \"" + c->name + "\" shows sprite " + std::to_string(index) + " of " +
                        std::to_string(sprites.size()));
            break;
        }
        case AnimProperty::Active:
            n->setActive(v[0] >= 0.5f);
            break;
        }
    }
    markChanged();
}

// Calls the events in the range (from, to], open at the lower end, so an event at 0.5 fires in the
// step that reaches 0.5 and not again in the next one.
void Animator::fireEvents(float from, float to) {
    const Ctl::Clip* c = clip();
    if (!c || c->events.empty()) return;
    // The clip and state being played may change under an event (it may call Play): stop then.
    const int state = m_state;
    const auto fireRange = [&](float lo, float hi) {
        for (const Ctl::Event& e : c->events) {
            if (!(e.time > lo && e.time <= hi)) continue;
            bool called = false;
            for (Component* comp : node().getAll<Component>()) {
                if (const MethodEntry* m = TypeRegistry::instance().findMethod(*comp, e.method)) {
                    m->call(*comp, e.arg);
                    called = true;
                }
            }
            if (!called)
                logOnce("no component here has the method \"" + e.method + "\" (clip \"" + c->name + "\")");
            if (m_state != state || !isActiveAndEnabled()) return false;
        }
        return true;
    };
    if (!c->loop || c->length <= 0) return void(fireRange(from, to));
    // A looping clip fires its events on every pass the step crossed.
    float lo = from;
    while (lo < to) {
        // On entry lo is -1; without the max, floor would pick the pass before the first. A step
        // from 1.9 to 2.1 on a 2 second clip fires (1.9, 2], then time 0, then (0, 0.1].
        const float passStart = std::floor(std::max(lo, 0.0f) / c->length) * c->length;
        const float hi = std::min(to, passStart + c->length);
        if (!fireRange(lo - passStart, hi - passStart)) return;
        if (hi >= to) break;
        lo = hi;
        // The start of the next pass counts as time 0 of the clip.
        if (!fireRange(-1.0f, 0.0f)) return;
    }
}

void registerAnimComponents() {
    registerComponent<Animator>("Animator");
    registerComponent<MotionTrail>("MotionTrail");
}

} // namespace rt
