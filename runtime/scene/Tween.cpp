/*
 * Runs animations over time on nodes and through value callbacks. The factory methods store a
 * record and hand back a handle that keeps only the owner and an id, so each handle call looks the
 * record up again. update() carries a record through its delay, its start, where node tweens read
 * their start values, then its steps and loop legs. Ending a tween only marks it done; the record
 * is erased at the end of an update. m_running counts the records not yet done in both lists, so
 * whatever sets done must also lower it, once.
 */
#include "runtime/scene/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "runtime/scene/Node.h"

namespace rt {

// --- easing ---

namespace {
// Four parabolas with the same curvature. 7.5625 is 2.75 squared, so the first reaches 1 exactly
// at t = 1/2.75. The others shift t to their own lowest point first (the comma runs that before
// the product): the second bottoms out at 0.75 and is back at 1 when t = 2/2.75.
float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    return t -= 2.625f / d, n * t * t + 0.984375f;
}
// Plays `in` at double speed for the first half and its mirror image for the second. With inQuad,
// 0.25 gives 0.25 / 2 = 0.125 and 0.75 gives 1 - 0.125 = 0.875.
float inOut(float (*in)(float), float t) {
    return t < 0.5f ? in(t * 2) / 2 : 1 - in((1 - t) * 2) / 2;
}
float inQuad(float t) {
    return t * t;
}
float inCubic(float t) {
    return t * t * t;
}
float inQuart(float t) {
    return t * t * t * t;
}
float inSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
// The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to 0.
float inExpo(float t) {
    return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
}
// The max keeps the root real: a t * t above 1 would otherwise give NaN.
float inCirc(float t) {
    return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
}
// Dips below 0 before it rises: at 0.5 it is about -0.09, and at 1 the two terms leave exactly c +
// 1 - c = 1.
float inBack(float t) {
    const float c = 1.70158f;
    return (c + 1) * t * t * t - c * t * t;
}
float inBounce(float t) {
    return 1 - outBounce(1 - t);
}
// The ends are pinned because the wave does not quite vanish at 0, where it would leave about
// -0.0005.
float inElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
float out(float (*in)(float), float t) {
    return 1 - in(1 - t);
}
} // namespace

// Progress is clamped first, so the curves see only 0..1 whatever the caller passes. The result is
// not clamped, which lets the overshooting curves leave that range.
float applyEase(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return inQuad(t);
    case Ease::OutQuad:
        return out(inQuad, t);
    case Ease::InOutQuad:
        return inOut(inQuad, t);
    case Ease::InCubic:
        return inCubic(t);
    case Ease::OutCubic:
        return out(inCubic, t);
    case Ease::InOutCubic:
        return inOut(inCubic, t);
    case Ease::InQuart:
        return inQuart(t);
    case Ease::OutQuart:
        return out(inQuart, t);
    case Ease::InOutQuart:
        return inOut(inQuart, t);
    case Ease::InSine:
        return inSine(t);
    case Ease::OutSine:
        return out(inSine, t);
    case Ease::InOutSine:
        return inOut(inSine, t);
    case Ease::InExpo:
        return inExpo(t);
    // Without the test the curve would stop at 1 - 2^-10, about 0.999, and a tween would end just
    // short of its target.
    case Ease::OutExpo:
        return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return inOut(inExpo, t);
    case Ease::InCirc:
        return inCirc(t);
    case Ease::OutCirc:
        return out(inCirc, t);
    case Ease::InOutCirc:
        return inOut(inCirc, t);
    case Ease::InBack:
        return inBack(t);
    case Ease::OutBack:
        return out(inBack, t);
    case Ease::InOutBack:
        return inOut(inBack, t);
    case Ease::InBounce:
        return inBounce(t);
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::InOutBounce:
        return inOut(inBounce, t);
    case Ease::InElastic:
        return inElastic(t);
    case Ease::OutElastic:
        return out(inElastic, t);
    case Ease::InOutElastic:
        return inOut(inElastic, t);
    case Ease::Spring:
        // Overshoots and settles; exactly 1 at the end.
        return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
               (1 + 1.2f * (1 - t));
    }
    return t;
}

// Compares a reduced form of the name: separators dropped, letters lowered, then a leading "ease"
// cut off. "ease_In-Out Quad" becomes "easeinoutquad" and matches "inoutquad". A new Ease value
// needs a row here too, or its name falls through to OutExpo.
Ease easeByName(std::string_view name) {
    static const std::pair<const char*, Ease> names[] = {
        {"linear", Ease::Linear},           {"inquad", Ease::InQuad},
        {"outquad", Ease::OutQuad},         {"inoutquad", Ease::InOutQuad},
        {"incubic", Ease::InCubic},         {"outcubic", Ease::OutCubic},
        {"inoutcubic", Ease::InOutCubic},   {"inquart", Ease::InQuart},
        {"outquart", Ease::OutQuart},       {"inoutquart", Ease::InOutQuart},
        {"insine", Ease::InSine},           {"outsine", Ease::OutSine},
        {"inoutsine", Ease::InOutSine},     {"inexpo", Ease::InExpo},
        {"outexpo", Ease::OutExpo},         {"inoutexpo", Ease::InOutExpo},
        {"incirc", Ease::InCirc},           {"outcirc", Ease::OutCirc},
        {"inoutcirc", Ease::InOutCirc},     {"inback", Ease::InBack},
        {"outback", Ease::OutBack},         {"inoutback", Ease::InOutBack},
        {"inbounce", Ease::InBounce},       {"outbounce", Ease::OutBounce},
        {"inoutbounce", Ease::InOutBounce}, {"inelastic", Ease::InElastic},
        {"outelastic", Ease::OutElastic},   {"inoutelastic", Ease::InOutElastic},
        {"spring", Ease::Spring},
    };
    std::string key;
    for (char c : name)
        if (c != '_' && c != '-' && c != ' ') key += char(std::tolower(static_cast<unsigned char>(c)));
    if (key.starts_with("ease")) key = key.substr(4);
    for (auto& [n, e] : names)
        if (key == n) return e;
    return Ease::OutExpo;
}

// --- tween data ---

struct Tweens::Data {
    // Matches the id in the handles. Ids count up from 1, so the 0 of an empty handle finds
    // nothing.
    uint64_t id = 0;
    Kind kind = Kind::Wait;
    Ref<Object> target;
    float duration = 0, delay = 0, elapsed = 0;
    Ease ease = Ease::OutExpo;
    // Legs still to come after the current one, so 0 means that this leg is the last.
    int legs = 0; // remaining loop legs; < 0 without end
    bool pingPong = false, forward = true, started = false, hasFrom = false, done = false;
    Axis axis = Axis::X;
    int shakes = 4;
    float amplitude = 0;
    // Up to four channels, as Color needs. Single-axis and float tweens use only index 0 of from
    // and to. Shake keeps its direction in `to` and the resting position in `base`.
    float from[4]{}, to[4]{}, base[4]{};
    // Callbacks live apart so the per-frame loop walks small records.
    struct Callbacks {
        std::function<void()> startFn, completeFn;
        std::function<void(float)> progressFn, floatFn;
        std::function<void(Color)> colorFn;
        std::function<void(Vec3)> vectorFn;
    };
    std::unique_ptr<Callbacks> cb;
    // Creates the block on first use, so a tween without callbacks costs just a null pointer.
    // Readers must test cb before they look inside.
    Callbacks& callbacks() {
        if (!cb) cb = std::make_unique<Callbacks>();
        return *cb;
    }

    // Only the kinds up to Shake move a node; value tweens may target any object (a component, say).
    Node* node() const { return kind <= Kind::Shake ? static_cast<Node*>(target.get()) : nullptr; }
};

namespace {
void put(float* dst, Vec3 v) {
    dst[0] = v.x, dst[1] = v.y, dst[2] = v.z;
}
void put(float* dst, Color c) {
    dst[0] = c.r, dst[1] = c.g, dst[2] = c.b, dst[3] = c.a;
}
Vec3 vec(const float* s) {
    return {s[0], s[1], s[2]};
}
int axisIndex(Axis a) {
    return a == Axis::X ? 0 : a == Axis::Y ? 1 : 2;
}
} // namespace

Tweens::Tweens() {
    m_tweens.reserve(64);
}
Tweens::~Tweens() = default;

// Searches from the back, where the tween just added sits, because the factories and chained
// setters ask for that one. A done record counts as absent even before it is erased. The pointer
// goes into a vector, so don't keep it across another add() or an update().
Tweens::Data* Tweens::find(uint64_t id) {
    for (size_t i = m_tweens.size(); i-- > 0;)
        if (m_tweens[i].id == id) return m_tweens[i].done ? nullptr : &m_tweens[i];
    for (size_t i = m_pending.size(); i-- > 0;)
        if (m_pending[i].id == id) return m_pending[i].done ? nullptr : &m_pending[i];
    return nullptr;
}

// A negative duration becomes 0, which finishes on the first step after the delay.
Tween Tweens::add(Kind kind, Object* target, float seconds) {
    Data d;
    d.id = m_nextId++;
    d.kind = kind;
    d.target = target;
    d.duration = std::max(seconds, 0.0f);
    ++m_running;
    // Tweens started from a callback during an update join after it, so the list never moves under it.
    (m_updating ? m_pending : m_tweens).push_back(std::move(d));
    return Tween(this, m_nextId - 1);
}

// The find() right after add() cannot fail: the record is in one of the two lists and not yet
// done. The other factories rely on this as well.
Tween Tweens::move(Node& n, Vec3 to, float s) {
    Tween t = add(Kind::Move, &n, s);
    put(find(t.id())->to, to);
    return t;
}
Tween Tweens::moveLocal(Node& n, Vec3 to, float s) {
    Tween t = add(Kind::MoveLocal, &n, s);
    put(find(t.id())->to, to);
    return t;
}
Tween Tweens::moveAxis(Node& n, Axis axis, float to, float s) {
    Tween t = add(Kind::MoveAxis, &n, s);
    find(t.id())->axis = axis;
    find(t.id())->to[0] = to;
    return t;
}
Tween Tweens::moveLocalAxis(Node& n, Axis axis, float to, float s) {
    Tween t = add(Kind::MoveLocalAxis, &n, s);
    find(t.id())->axis = axis;
    find(t.id())->to[0] = to;
    return t;
}
Tween Tweens::scale(Node& n, Vec3 to, float s) {
    Tween t = add(Kind::Scale, &n, s);
    put(find(t.id())->to, to);
    return t;
}
Tween Tweens::rotate(Node& n, Vec3 to, float s) {
    Tween t = add(Kind::Rotate, &n, s);
    put(find(t.id())->to, to);
    return t;
}
// At least one shake is forced, since 0 would make the wave flat. The wave is computed from raw
// progress, so an ease set later changes only what the progress callback receives.
Tween Tweens::shake(Node& n, Vec3 axis, float amplitude, float s, int shakes) {
    Tween t = add(Kind::Shake, &n, s);
    Data* d = find(t.id());
    put(d->to, axis);
    d->amplitude = amplitude;
    d->shakes = std::max(1, shakes);
    d->ease = Ease::Linear;
    return t;
}
Tween Tweens::value(Object* target, float from, float to, float s, std::function<void(float)> update) {
    Tween t = add(Kind::Float, target, s);
    Data* d = find(t.id());
    // hasFrom is set at once because a value tween has no node to read a start value from;
    // update() skips startValues() for these kinds.
    d->from[0] = from, d->to[0] = to, d->hasFrom = true;
    d->callbacks().floatFn = std::move(update);
    return t;
}
Tween Tweens::value(Object* target, Color from, Color to, float s, std::function<void(Color)> update) {
    Tween t = add(Kind::Color, target, s);
    Data* d = find(t.id());
    put(d->from, from), put(d->to, to), d->hasFrom = true;
    d->callbacks().colorFn = std::move(update);
    return t;
}
Tween Tweens::value(Object* target, Vec3 from, Vec3 to, float s, std::function<void(Vec3)> update) {
    Tween t = add(Kind::Vector, target, s);
    Data* d = find(t.id());
    put(d->from, from), put(d->to, to), d->hasFrom = true;
    d->callbacks().vectorFn = std::move(update);
    return t;
}
Tween Tweens::delayedCall(Object* target, float s, std::function<void()> done) {
    Tween t = add(Kind::Wait, target, s);
    // The call is stored as the completion callback, so onComplete() on the returned handle
    // replaces it.
    find(t.id())->callbacks().completeFn = std::move(done);
    return t;
}

bool Tweens::isTweening(const Object* target) const {
    auto match = [&](const Data& d) { return !d.done && d.target.get() == target; };
    return std::any_of(m_tweens.begin(), m_tweens.end(), match) ||
           std::any_of(m_pending.begin(), m_pending.end(), match);
}

// Marks records without erasing them, because a callback may call this while update() is walking
// the list. Completion callbacks do not run for stopped tweens.
void Tweens::stop(const Object* target) {
    for (auto* list : {&m_tweens, &m_pending})
        for (auto& d : *list)
            if (!d.done && d.target.get() == target) d.done = true, --m_running;
}

void Tweens::stopAll() {
    for (auto* list : {&m_tweens, &m_pending})
        for (auto& d : *list)
            if (!d.done) d.done = true, --m_running;
}

namespace {
// Local positions become anchored positions once, when the tween starts.
template <class D>
void toAnchored(const Node& n, D& d) {
    Vec3 lp = n.localPosition();
    Vec2 ap = n.anchoredPosition();
    // The gap between local and anchored position is measured once and taken off both end points.
    // With local x 30 and anchored x 10 the gap is 20, so a target of 50 becomes 30. Z has no
    // anchored form and stays local.
    float dx = lp.x - ap.x, dy = lp.y - ap.y;
    d.from[0] -= dx, d.from[1] -= dy, d.to[0] -= dx, d.to[1] -= dy;
}
} // namespace

// Runs once per tween, when its delay is over, so a start value that was not given is the node's
// value at that moment and not at creation.
void Tweens::startValues(Data& d) {
    Node* n = d.node();
    switch (d.kind) {
    case Kind::Move:
        // World targets are turned into the parent's space once, so a step costs no matrix inverse.
        if (!d.hasFrom)
            put(d.from, n->localPosition());
        else if (n->parent())
            put(d.from, n->parent()->worldMatrix().inverseAffine().transformPoint(vec(d.from)));
        if (n->parent()) put(d.to, n->parent()->worldMatrix().inverseAffine().transformPoint(vec(d.to)));
        toAnchored(*n, d);
        break;
    // Stays in world space. The whole world position is kept in base, with the animated axis
    // replaced by a given start value.
    case Kind::MoveAxis: {
        Vec3 p = n->position();
        int a = axisIndex(d.axis);
        float world[3] = {p.x, p.y, p.z};
        if (d.hasFrom) world[a] = d.from[0];
        put(d.base, Vec3{world[0], world[1], world[2]});
        d.from[0] = world[a];
        break;
    }
    case Kind::MoveLocal:
        if (!d.hasFrom) put(d.from, n->localPosition());
        toAnchored(*n, d);
        break;
    case Kind::MoveLocalAxis: {
        Vec3 p = n->localPosition();
        put(d.base, p);
        if (!d.hasFrom) d.from[0] = d.base[axisIndex(d.axis)];
        break;
    }
    case Kind::Scale:
        if (!d.hasFrom) put(d.from, n->localScale());
        break;
    case Kind::Rotate:
        if (!d.hasFrom) put(d.from, n->localEuler());
        break;
    case Kind::Shake:
        put(d.base, n->localPosition());
        break;
    default:
        break;
    }
    d.hasFrom = true;
}

// `e` is the eased progress and may leave 0..1; `raw` is the progress before easing, used by Shake
// alone.
void Tweens::apply(Data& d, float e, float raw) {
    // At exactly 1 the target is returned as stored, since from + (to - from) can miss it by a
    // rounding error.
    auto mix = [&](int i) { return e == 1 ? d.to[i] : d.from[i] + (d.to[i] - d.from[i]) * e; };
    Node* n = d.node();
    switch (d.kind) {
    case Kind::Move:
    case Kind::MoveLocal:
        // The end points were turned into anchored values when the tween started.
        n->setAnchoredPosition({mix(0), mix(1)});
        n->setLocalZ(mix(2));
        break;
    // Writes all three world coordinates, so the other two axes are held at their values from the
    // start.
    case Kind::MoveAxis: {
        Vec3 w = vec(d.base);
        float* c[3] = {&w.x, &w.y, &w.z};
        *c[axisIndex(d.axis)] = mix(0);
        n->setPosition(w);
        break;
    }
    // Reads the local position afresh on each step and changes one axis, so tweens on different
    // local axes of one node can run together.
    case Kind::MoveLocalAxis: {
        Vec3 p = n->localPosition();
        float* c[3] = {&p.x, &p.y, &p.z};
        *c[axisIndex(d.axis)] = mix(0);
        n->setLocalPosition(p);
        break;
    }
    case Kind::Scale:
        n->setLocalScale({mix(0), mix(1), mix(2)});
        break;
    case Kind::Rotate:
        n->setLocalEuler({mix(0), mix(1), mix(2)});
        break;
    case Kind::Shake: {
        // A sine with `shakes` full periods, fading linearly. With 4 shakes and amplitude 10, raw
        // 0.0625 is a quarter period: 1 * 0.9375 * 10 = 9.375. At the end the wave is set to 0,
        // which puts the node back exactly on base.
        float wave = raw >= 1 ? 0 : std::sin(raw * float(d.shakes) * 2 * kPi) * (1 - raw) * d.amplitude;
        n->setLocalPosition(vec(d.base) + vec(d.to) * wave);
        break;
    }
    case Kind::Float:
        if (d.cb && d.cb->floatFn) d.cb->floatFn(mix(0));
        break;
    case Kind::Color:
        if (d.cb && d.cb->colorFn) d.cb->colorFn({mix(0), mix(1), mix(2), mix(3)});
        break;
    case Kind::Vector:
        if (d.cb && d.cb->vectorFn) d.cb->vectorFn({mix(0), mix(1), mix(2)});
        break;
    case Kind::Wait:
        break;
    }
}

// Tweens still waiting out their delay also count as run for the return value. Callbacks may start
// or stop tweens here, because new ones go to m_pending and stopped ones stay in place until the
// loop is over.
bool Tweens::update(float dt) {
    if (m_tweens.empty() && m_pending.empty()) return false;
    bool any = false;
    m_updating = true;
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        Data& d = m_tweens[i];
        if (d.done) continue;
        if (!d.target.get() || d.target->isDestroying()) { // the target went: the tween ends quietly
            d.done = true, --m_running;
            continue;
        }
        any = true;
        d.elapsed += dt;
        if (d.elapsed < d.delay) continue;
        if (!d.started) {
            d.started = true;
            if (d.kind != Kind::Float && d.kind != Kind::Color && d.kind != Kind::Vector &&
                d.kind != Kind::Wait) {
                bool wasFrom = d.hasFrom;
                startValues(d);
                (void)wasFrom;
            }
            if (d.cb && d.cb->startFn) d.cb->startFn();
            // The start callback may have stopped this very tween.
            if (d.done) continue;
        }
        // For a delay of 0.5, a duration of 2 and 1.0 elapsed, t is 0.25; on a backward leg p is
        // then 0.75. A zero duration must not reach the division.
        float t = d.duration <= 0 ? 1.0f : std::min(1.0f, (d.elapsed - d.delay) / d.duration);
        float p = d.forward ? t : 1 - t;
        float eased = applyEase(d.ease, p);
        apply(d, eased, p);
        if (d.cb && d.cb->progressFn) d.cb->progressFn(eased);
        // The update and progress callbacks may have stopped the tween, in which case it must not
        // be counted down again below.
        if (d.done || t < 1) continue;
        if (d.legs != 0) {
            if (d.legs > 0) --d.legs;
            if (d.pingPong) d.forward = !d.forward;
            // Time past the end goes to the next leg: delay 0.5, duration 1 and elapsed 1.6 leave
            // 0.6, which is 0.1 into the leg. Keeping the delay in the sum means later legs don't
            // wait again.
            d.elapsed = d.delay + std::max(0.0f, d.elapsed - d.delay - d.duration); // keep the overshoot
            continue;
        }
        // Done is set before the callback, so inside it the handle is no longer running and
        // count() leaves this tween out.
        d.done = true, --m_running;
        if (d.cb && d.cb->completeFn) {
            auto f = std::move(d.cb->completeFn);
            f();
        }
    }
    m_updating = false;
    m_tweens.erase(std::remove_if(m_tweens.begin(), m_tweens.end(), [](const Data& d) { return d.done; }),
                   m_tweens.end());
    // Tweens added during the loop join now and take their first step in the next update; those
    // already stopped are dropped.
    for (auto& p : m_pending)
        if (!p.done) m_tweens.push_back(std::move(p));
    m_pending.clear();
    return any;
}

// --- handle ---

Tween& Tween::ease(Ease e) {
    // An empty handle or an ended tween makes this and the other setters do nothing. The owner is
    // a plain pointer, so a handle must not be used after its Tweens is gone.
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) d->ease = e;
    return *this;
}
Tween& Tween::delay(float s) {
    // Elapsed time goes back to 0, so the delay counts from this call.
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) d->delay = s, d->elapsed = 0;
    return *this;
}
// The first leg is not part of the stored number: a count of 3 stores 2, and both 0 and 1 play a
// single leg. An even count ends back at the start value.
Tween& Tween::pingPong(int count) {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr)
        d->pingPong = true, d->legs = count < 0 ? -1 : std::max(0, count - 1);
    return *this;
}
Tween& Tween::repeat(int count) {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr)
        d->pingPong = false, d->legs = count < 0 ? -1 : std::max(0, count - 1);
    return *this;
}
Tween& Tween::from(Vec3 v) {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) put(d->from, v), d->hasFrom = true;
    return *this;
}
Tween& Tween::from(float v) {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) d->from[0] = v, d->hasFrom = true;
    return *this;
}
Tween& Tween::from(Color c) {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) put(d->from, c), d->hasFrom = true;
    return *this;
}
Tween& Tween::onStart(std::function<void()> f) {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) d->callbacks().startFn = std::move(f);
    return *this;
}
Tween& Tween::onComplete(std::function<void()> f) {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) d->callbacks().completeFn = std::move(f);
    return *this;
}
Tween& Tween::onUpdateProgress(std::function<void(float)> f) {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) d->callbacks().progressFn = std::move(f);
    return *this;
}
bool Tween::running() const {
    return m_owner && m_owner->find(m_id);
}
// Leaves the target at the value it last received and does not run the completion callback.
void Tween::stop() {
    if (auto* d = m_owner ? m_owner->find(m_id) : nullptr) d->done = true, --m_owner->m_running;
}

} // namespace rt
