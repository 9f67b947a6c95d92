/*
 * Moves the scenery around an activity: falling leaves, drifting clouds and sky pieces, a ticking
 * clock hand and shadows that follow their objects. The components work separately, except that
 * Leaves copies templates under its own node and a Leaf then steers itself until it has fallen out
 * of view. Speeds are per second and scaled by the frame's time. Start positions are recorded on
 * start or activation and serve later as anchors or return points.
 */
#include "activities/decorations/Decorations.h"

#include <cmath>

#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiSystem.h"

namespace {
constexpr float kDegrees = 3.14159265358979f / 180.0f;

float dt(const rt::Component& c) {
    return c.runtime().clock().deltaTime();
}

/// The turn about z of a node in the world: the sum of its own and its ancestors' turns.
float worldTurn(const rt::Node* n) {
    // Adding up z turns gives the true angle only while the nodes turn about z alone, as in a flat
    // layout.
    float z = 0;
    for (; n; n = n->parent())
        z += n->localEuler().z;
    return z;
}
} // namespace

// --- Leaves and Leaf ---

void Leaves::onUpdate() {
    if (initSpawnTime <= 0) {
        // The countdown restarts before the checks, so a missing template is logged once per
        // interval and not on every frame.
        initSpawnTime = spawnTime;
        if (leaves.empty()) return;
        const NodeRef& pick = leaves[size_t(rt::random::range(0, int(leaves.size())))];
        if (!pick) return rt::logError(name(), ": a leaf template is missing");
        rt::instantiate(*pick, &node()).setActive(true);
    } else {
        initSpawnTime -= dt(*this);
    }
}

void Leaf::onActivated() {
    // Three levels up in all: the first step is here and the loop adds two. With fewer ancestors
    // the scaler stays null and onUpdate uses its fallback height.
    rt::Node* third = node().parent();
    for (int i = 1; third && i < 3; ++i)
        third = third->parent();
    animCanvasScaler = rt::Ref<rt::CanvasScaler>(third ? third->get<rt::CanvasScaler>() : nullptr);
    rotationSpeed = rt::random::range(20.0f, 50.0f);
    rotation = {0, 0, rotationSpeed};
    gravityAmount = rt::random::range(-100.0f, -50.0f);
    gravity = {0, gravityAmount, 0};
    windRandom = rt::random::range(0.0f, 10.0f);
    scaleRandom = rt::random::range(0.5f, 1.0f);
    node().setLocalScale(rt::Vec3::one() * scaleRandom);
    initPosition = node().position();
}

void Leaf::onUpdate() {
    rt::Node& n = node();
    const float step = dt(*this);
    n.setLocalEuler(n.localEuler() + rotation * step);
    // gravity acts as a steady speed of 50 to 100 units per second downwards; it does not build
    // up.
    rt::Vec3 p = n.position() + gravity * step;
    const double since = runtime().clock().time() - (n.scene() ? n.scene()->loadTime() : 0.0);
    // x is worked out afresh from the start position, so the sway cannot drift: it stays within 50
    // units either side and repeats about every 3.14 seconds. windRandom shifts the phase so that
    // leaves do not sway in step.
    p.x = initPosition.x + 50.0f * float(std::sin(2.0 * since + double(windRandom)));
    n.setPosition(p);
    // Without its canvas scaler the leaf falls out of a 1080-unit canvas all the same.
    const float height = animCanvasScaler ? animCanvasScaler->referenceResolution.y : 1080.0f;
    // With a height of 1080 the leaf goes once its local y is below -1280.
    if (n.localPosition().y < -(height + 200)) n.destroy();
}

// --- CloudMotion ---

void CloudMotion::onStart() {
    rt::UiSystem* ui = rt::UiSystem::current();
    screenWidth = ui ? ui->screenSize().x : 1920.0f;
    // On a screen 1920 wide the cloud returns to x = -1440 after passing 2720, at the height it
    // had on start.
    initPosition = {-0.75f * screenWidth, node().position().y, 0};
}

void CloudMotion::onUpdate() {
    rt::Vec3 p = node().position();
    if (p.x > screenWidth + 800) {
        node().setPosition(initPosition);
        return;
    }
    p.x += speed * dt(*this);
    node().setPosition(p);
}

// --- SunMoonMountain and RainCloud ---

void SunMoonMountain::onStart() {
    rt::Node* n = node().parent();
    rt::CanvasScaler* s = n ? n->findInParents<rt::CanvasScaler>() : nullptr;
    scaler = rt::Ref<rt::CanvasScaler>(s);
    const int width = s ? int(s->referenceResolution.x) : 1920;
    // Half the canvas plus half the image puts the picture just past the edge: 1920 and an image
    // of 400 give 960 + 200 = 1160. It leaves at 1160 and comes back at -1160.
    outOfBounds = width / 2 + imageWidth / 2;
    rt::Vec3 here = node().localPosition();
    startPosition = {-float(outOfBounds), here.y, here.z};
}

void SunMoonMountain::onUpdate() {
    rt::Node& n = node();
    const float d = speed * dt(*this), turn = n.localEuler().z * kDegrees;
    rt::Vec3 p = n.localPosition();
    p.x += d * std::cos(turn); // along its own x axis
    p.y += d * std::sin(turn);
    n.setLocalPosition(p);
    // The return also restores the starting y, so a tilted path does not climb further on each
    // pass.
    if (p.x > float(outOfBounds)) n.setLocalPosition(startPosition);
}

// --- ClockTicks ---

void ClockTicks::onUpdate() {
    timeRemaining -= dt(*this);
    if (timeRemaining > 0) return;
    rt::Vec3 e = node().localEuler();
    // Six degrees is a sixtieth of a turn, and the minus sign turns the hand clockwise.
    node().setLocalEuler({e.x, e.y, e.z - 6.0f});
    timeRemaining = secondsDuration;
}

// --- shadows ---

void ShadowPosition::onUpdate() {
    if (!vehicle) return;
    node().setPosition(vehicle->position() + offset);
    rt::Vec3 e = node().localEuler();
    // Taking off the parent's turn leaves the local angle that matches the vehicle in the world:
    // vehicle 30 and parent 10 give 20.
    node().setLocalEuler({e.x, e.y, worldTurn(vehicle.get()) - worldTurn(node().parent())});
}

void CraneShadow::onStart() {
    shadowPos = node().position();
}

void CraneShadow::onUpdate() {
    if (!cratePos) return;
    // Only x follows the crate; y and z keep their values from onStart, so lifting the crate does
    // not raise the shadow.
    shadowPos.x = cratePos->position().x;
    node().setPosition(shadowPos);
}

void registerDecorationComponents() {
    rt::registerComponent<Leaves>("Leaves");
    rt::registerComponent<Leaf>("Leaf");
    rt::registerComponent<CloudMotion>("CloudMotion");
    rt::registerComponent<SunMoonMountain>("SunMoonMountain");
    rt::registerComponent<RainCloud>("RainCloud");
    rt::registerComponent<ClockTicks>("ClockTicks");
    rt::registerComponent<ShadowPosition>("ShadowPosition");
    rt::registerComponent<CraneShadow>("CraneShadow");
}
