#pragma once
// The match wheel's pieces: the wheel that turns one wing at a time to face the learner, its wings, the
// bubbles that are paired with the facing wing, and the pair that sends both home when it is broken up.
// They talk to the engine only through the event bus.

#include <vector>

#include "activities/match/Pieces.h"
#include "core/events/Events.h"
#include "runtime/base/Math.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Component.h"

/// Where a wing or a bubble sits when it is free, taken when it is created (local values).
struct HomePlace {
    rt::Vec3 startPosition{};
    rt::Vec3 startScale{1, 1, 1};
    rt::Vec3 startRotation{};
    NodeRef startParent;

    void take(rt::Node& n);
    /// Back under its parent, at its starting place, turn and size.
    void restore(rt::Node& n) const;
};

class Wheel : public rt::Component, public rt::PointerDownHandler {
public:
    RotateWheelEvent rotateWheelEvent;
    std::vector<NodeRef> Wings;
    NodeRef currentWing;
    int wingIndex = 0;
    int words = 5;
    float angle = 0;
    float z = 0;

    template <class V>
    void fields(V& v) {
        v("words", words);
    }

    void onPointerDown(rt::PointerEventData& e) override;
    /// Turns to the next wing and announces it.
    void Turn();
    /// Back to the first wing at once, announced.
    void ResetWheel();

protected:
    void onCreated() override;
    void onStart() override;

private:
    void announce();
};

class Wing : public rt::Component, public HomePlace {
public:
    int pairId = 0;
    bool paired = false;

    template <class V>
    void fields(V& v) {
        v("pairId", pairId);
    }

protected:
    void onCreated() override;
};

class Bubble : public rt::Component, public rt::PointerDownHandler, public HomePlace {
public:
    int pairId = 0;
    bool paired = false;
    MakePairEvent wheelPairEvent;

    template <class V>
    void fields(V& v) {
        v("pairId", pairId);
    }

    /// Raises MakePairEvent; a bubble press makes no sound.
    void onPointerDown(rt::PointerEventData& e) override;

protected:
    void onCreated() override;
};

class PairWheel : public Pair {
public:
    NodeRef aChild;
    UnpairEvent unpairEvent;

    /// Shrinks the pair, then sends its wing to the wheel and its bubble to the hidden pool.
    void CancelPair() override;

private:
    void OnCompleteScaleMin();
    bool m_breaking = false;
};
