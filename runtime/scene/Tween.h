#pragma once
// Tweens: move, scale, rotate, value and shake animations over time with named easing.
//
//   auto t = tweens.scale(node, Vec3::one(), 0.7f).from(Vec3::zero()).onComplete([&] { ... });
//   tweens.value(owner, 0.0f, 1.0f, 0.3f, [&](float v) { image.setFill(v); }).ease(Ease::Spring);
//
// A tween ends by itself when its target node (or owner) is destroyed. Exponential ease-out is the default.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/scene/Object.h"

namespace rt {

class Node;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
    Spring,
};

/// Eased progress of t in 0..1 (Spring and Back/Elastic may overshoot).
float applyEase(Ease ease, float t);
/// "easeOutExpo", "OutExpo", "spring", "linear" ...; unknown names give OutExpo.
Ease easeByName(std::string_view name);

class Tweens;

/// A handle to a running tween; setters return the handle so calls chain. Empty once the tween ended.
class Tween {
public:
    Tween() = default;
    Tween& ease(Ease e);
    Tween& delay(float seconds);
    /// Back and forth without end (count < 0) or `count` legs.
    Tween& pingPong(int count = -1);
    /// Starts over from the beginning without end (count < 0) or `count` times.
    Tween& repeat(int count = -1);
    /// The start value, instead of the target's value when the tween starts.
    Tween& from(Vec3 v);
    Tween& from(float v);
    Tween& from(Color c);
    Tween& onStart(std::function<void()> f);
    Tween& onComplete(std::function<void()> f);
    /// Runs after each step with the tween's progress 0..1 (eased).
    Tween& onUpdateProgress(std::function<void(float)> f);

    bool running() const;
    void stop();
    uint64_t id() const { return m_id; }

private:
    friend class Tweens;
    Tween(Tweens* owner, uint64_t id) : m_owner(owner), m_id(id) {}
    Tweens* m_owner = nullptr;
    uint64_t m_id = 0;
};

enum class Axis { X, Y, Z };

class Tweens {
public:
    Tweens();
    ~Tweens();

    // Node tweens; the node is the target for stop-by-target.
    Tween move(Node& node, Vec3 worldTo, float seconds);
    Tween moveLocal(Node& node, Vec3 localTo, float seconds);
    Tween moveAxis(Node& node, Axis axis, float worldTo, float seconds);
    Tween moveLocalAxis(Node& node, Axis axis, float localTo, float seconds);
    Tween scale(Node& node, Vec3 to, float seconds);
    /// Local Euler angles from their current values to `to`, each angle interpolated as given.
    Tween rotate(Node& node, Vec3 eulerTo, float seconds);
    /// Shakes the local position along `axis` by `amplitude`, `shakes` times, fading out, and returns
    /// the node to where it was.
    Tween shake(Node& node, Vec3 axis, float amplitude, float seconds, int shakes = 4);

    // Value tweens write through a callback; `target` is what stop-by-target and destruction follow.
    Tween value(Object* target, float from, float to, float seconds, std::function<void(float)> update);
    Tween value(Object* target, Color from, Color to, float seconds, std::function<void(Color)> update);
    Tween value(Object* target, Vec3 from, Vec3 to, float seconds, std::function<void(Vec3)> update);
    /// Nothing but a wait that then calls back.
    Tween delayedCall(Object* target, float seconds, std::function<void()> done);

    int count() const { return m_running; }
    bool isTweening(const Object* target) const;
    void stop(const Object* target);
    void stopAll();

    /// Advances every tween; true if any ran (something on screen changed).
    bool update(float dt);

private:
    friend class Tween;
    enum class Kind : uint8_t {
        Move,
        MoveLocal,
        MoveAxis,
        MoveLocalAxis,
        Scale,
        Rotate,
        Shake,
        Float,
        Color,
        Vector,
        Wait
    };
    struct Data;
    Data* find(uint64_t id);
    Tween add(Kind kind, Object* target, float seconds);
    void startValues(Data& d);
    void apply(Data& d, float eased, float raw);

    std::vector<Data> m_tweens;
    std::vector<Data> m_pending;
    uint64_t m_nextId = 1;
    int m_running = 0;
    bool m_updating = false;
};

} // namespace rt
