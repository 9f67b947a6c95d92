#pragma once
// Moving decorations of activity pages: falling leaves, drifting clouds, a sun or moon crossing the sky,
// a ticking clock hand, shadows that follow a vehicle or a crane's crate. Every motion is per frame and
// scaled by the frame time; random values come from the shared generator. None of them scores or saves.

#include <vector>

#include "runtime/base/Math.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"

namespace rt {
class CanvasScaler;
}

using NodeRef = rt::Ref<rt::Node>;

/// Drops a copy of one of its leaf templates, chosen at random, after `initSpawnTime` and then every
/// `spawnTime` seconds.
class Leaves : public rt::Component {
public:
    std::vector<NodeRef> leaves;
    float initSpawnTime = 2;
    float spawnTime = 3;

    template <class V>
    void fields(V& v) {
        v("leaves", leaves);
        v("initSpawnTime", initSpawnTime);
        v("spawnTime", spawnTime);
    }

protected:
    void onUpdate() override;
};

/// A falling leaf: it turns, sinks and sways, and is gone once below the canvas.
class Leaf : public rt::Component {
public:
    float rotationSpeed = 0;
    rt::Vec3 rotation{};
    rt::Vec3 gravity{};
    float gravityAmount = 0;
    float windRandom = 0;
    float scaleRandom = 1;
    rt::Vec3 initPosition{};
    rt::Ref<rt::CanvasScaler> animCanvasScaler;

    template <class V>
    void fields(V&) {}

protected:
    void onActivated() override;
    void onUpdate() override;
};

/// Drifts right across the screen and starts again from the left once well past the right edge.
class CloudMotion : public rt::Component {
public:
    float speed = 1;
    rt::Vec3 initPosition{};
    float screenWidth = 0;

    template <class V>
    void fields(V& v) {
        v("speed", speed);
    }

protected:
    void onStart() override;
    void onUpdate() override;
};

/// Crosses its canvas along its own x axis and starts again at the left once out of sight at the right.
class SunMoonMountain : public rt::Component {
public:
    float speed = 30;
    int imageWidth = 0;
    rt::Ref<rt::CanvasScaler> scaler;
    rt::Vec3 startPosition{};
    int outOfBounds = 0;

    template <class V>
    void fields(V& v) {
        v("speed", speed);
        v("imageWidth", imageWidth);
    }

protected:
    void onStart() override;
    void onUpdate() override;
};

class RainCloud : public SunMoonMountain {};

/// A seconds hand: a 6-degree step once every `secondsDuration`.
class ClockTicks : public rt::Component {
public:
    float timeRemaining = 1;
    float secondsDuration = 1;

    template <class V>
    void fields(V& v) {
        v("timeRemaining", timeRemaining);
        v("secondsDuration", secondsDuration);
    }

protected:
    void onUpdate() override;
};

/// Sits at the vehicle's place plus `offset`, turned as the vehicle is.
class ShadowPosition : public rt::Component {
public:
    NodeRef vehicle;
    rt::Vec3 offset{};

    template <class V>
    void fields(V& v) {
        v("vehicle", vehicle);
        v("offset", offset);
    }

protected:
    void onUpdate() override;
};

/// Follows the crate along x on the ground: its own height stays.
class CraneShadow : public rt::Component {
public:
    NodeRef cratePos;
    rt::Vec3 shadowPos{};

    template <class V>
    void fields(V& v) {
        v("cratePos", cratePos);
    }

protected:
    void onStart() override;
    void onUpdate() override;
};

/// Registers the decorations for scene documents.
void registerDecorationComponents();
