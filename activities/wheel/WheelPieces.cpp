/*
 * Moves the wheel's pieces and reports presses as events. The wheel steps through its wings and
 * announces the facing one, and a pressed bubble asks to be paired with it. Wings and bubbles
 * record their home at creation, before pairing moves them, and a pair that is broken up uses that
 * record to send them back before it destroys itself.
 */
#include "activities/wheel/WheelPieces.h"

#include "core/events/EventManager.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Image.h"

// --- HomePlace ---

void HomePlace::take(rt::Node& n) {
    startPosition = n.localPosition();
    startScale = n.localScale();
    startRotation = n.localEuler();
    startParent = NodeRef(n.parent());
}

void HomePlace::restore(rt::Node& n) const {
    // The stored values are local to startParent, so they give the old place only under that
    // parent.
    if (startParent) n.setParent(startParent.get(), rt::KeepWorld::No);
    n.setLocalEuler(startRotation);
    n.setLocalPosition(startPosition);
    n.setLocalScale(startScale);
}

// --- Wheel ---

void Wheel::onCreated() {
    // Pairing takes wings out of the wheel's children, so turns go by this list, filled once.
    Wings.clear();
    for (int i = 0; i < node().childCount(); ++i)
        Wings.emplace_back(node().child(i));
    wingIndex = 0;
    currentWing = Wings.empty() ? NodeRef() : Wings.front();
    // Five words give steps of -72 degrees; zero words would divide by zero, so the wheel then
    // does not turn.
    angle = words == 0 ? 0.0f : float(-360 / words);
}

// Until this first announcement the engine has no wing, and MakePair ignores presses.
void Wheel::onStart() {
    announce();
}

void Wheel::onPointerDown(rt::PointerEventData&) {
    Turn();
}

void Wheel::Turn() {
    if (Wings.empty()) return;
    wingIndex = wingIndex + 1 >= int(Wings.size()) ? 0 : wingIndex + 1;
    rt::Node& n = node();
    auto& tweens = runtime().tweens();
    tweens.stop(&n); // a press during a turn turns on from where the wheel is
    if (z == -360.0f) {
        z = 0;
        // The same place, one turn back: the next turn goes on the short way round, not back 288 degrees.
        rt::Vec3 e = n.localEuler();
        // A press during the fifth turn, at -300, sets the angle to 60 and aims at -72: the 60
        // degrees left plus the next 72.
        n.setLocalEuler({e.x, e.y, e.z + 360.0f});
    }
    // The target comes from z, not from the angle on screen, so a press at -30 in the first turn
    // still ends exactly at -144.
    tweens.rotate(n, {0, 0, z + angle}, 1.0f);
    z += angle;
    currentWing = Wings[size_t(wingIndex)];
    announce();
}

void Wheel::ResetWheel() {
    runtime().tweens().stop(&node());
    node().setLocalEuler({0, 0, 0});
    z = 0;
    wingIndex = 0;
    currentWing = Wings.empty() ? NodeRef() : Wings.front();
    announce();
}

void Wheel::announce() {
    rotateWheelEvent.currentWing = currentWing;
    EventManager::Instance().Dispatch(rotateWheelEvent);
}

// --- Wing and Bubble ---

void Wing::onCreated() {
    take(node());
    paired = false;
}

void Bubble::onCreated() {
    take(node());
    paired = false;
}

void Bubble::onPointerDown(rt::PointerEventData&) {
    if (!enabled()) return;
    wheelPairEvent.target = NodeRef(&node());
    EventManager::Instance().Dispatch(wheelPairEvent);
}

// --- PairWheel ---

void PairWheel::CancelPair() {
    if (m_breaking) return; // one break-up, however often it is pressed
    m_breaking = true;
    setEnabled(false);
    // A restart can destroy the pair within the 0.3 seconds, so the callback tests self first.
    rt::Ref<PairWheel> self(this);
    auto& tweens = runtime().tweens();
    tweens.stop(&node());
    tweens.scale(node(), rt::Vec3::zero(), 0.3f).onComplete([self] {
        if (self) self->OnCompleteScaleMin();
    });
}

void PairWheel::OnCompleteScaleMin() {
    rt::Node& pair = node();
    auto& tweens = runtime().tweens();
    unpairEvent.target = {};
    unpairEvent.parent = NodeRef(&pair);
    while (pair.childCount() > 0) {
        rt::Node* c = pair.child(0);
        aChild = NodeRef(c);
        if (Wing* w = c->get<Wing>()) {
            w->paired = false;
            w->restore(*c);
            if (auto* img = c->get<rt::Image>()) img->color = rt::Color::bytes(200, 70, 60, 0);
            // Read after restore, so the wing grows from nothing to its size on the wheel.
            tweens.scale(*c, c->localScale(), 0.5f).from(rt::Vec3::zero());
        } else if (Bubble* b = c->get<Bubble>()) {
            b->paired = false;
            b->restore(*c);
            c->setActive(false);
            unpairEvent.target = NodeRef(c);
        } else {
            c->setParent(pair.parent()); // not ours to destroy with the pair
        }
    }
    pair.setActive(false);
    // Sent once the children are out and before the pair is destroyed, so listeners can still
    // compare the parent node.
    EventManager::Instance().Dispatch(unpairEvent);
    pair.destroy();
}
