#pragma once
// The matching board's pieces: a tile (Single) with its cover (hidder), a pair of tiles (Pair) and the
// strip of finished pairs (PairContainer). They talk to the engine only through the event bus.

#include <memory>

#include "core/events/Events.h"
#include "runtime/base/Math.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Component.h"

namespace rt {
class AudioClip;
}

/// Marks a tile's cover; it has no behaviour of its own.
class hidder : public rt::Component {
public:
    template <class V>
    void fields(V&) {}
};

class Single : public rt::Component,
               public rt::PointerDownHandler,
               public rt::PointerEnterHandler,
               public rt::PointerExitHandler {
public:
    rt::Vec3 startPosition{};
    rt::Vec3 initPosition{};
    MakePairEvent makePairEvent;
    bool selected = false;
    int pairId = 0;
    bool primary = false;
    bool alphaEffect = true;
    bool fillEffect = false;
    bool rotateEffect = false;
    int rotateAmount = 90;
    float effectDuration = 0.3f;
    std::shared_ptr<rt::AudioClip> clickSound;

    template <class V>
    void fields(V& v) {
        v("pairId", pairId);
        v("primary", primary);
        v("alphaEffect", alphaEffect);
        v("fillEffect", fillEffect);
        v("rotateEffect", rotateEffect);
        v("rotateAmount", rotateAmount);
        v("effectDuration", effectDuration);
    }

    void onPointerDown(rt::PointerEventData& e) override;
    void onPointerEnter(rt::PointerEventData& e) override;
    void onPointerExit(rt::PointerEventData& e) override;

    /// The cover: the first hidder in the tile's subtree.
    rt::Node* cover() const;
    /// Cover fill, alpha and turn back to rest and the tile deselected, at once.
    void ResetEffect();
    /// Sets the cover at once; a negative value leaves that channel alone.
    void setCover(float fill, float alpha);
    void OnCompleteSuffle() { setEnabled(true); }
    void tweenFill(float to);
    void tweenAlpha(float to);
    void tweenRotate(float to);

protected:
    void onCreated() override { initPosition = node().localPosition(); }
};

class Pair : public rt::Component, public rt::PointerDownHandler {
public:
    NodeRef aSingle;
    NodeRef board; // where the tiles go home to: the engine's board, set when the engine makes the pair
    bool IsCorrect = false;
    DestroyPairEvent destroyPairEvent;

    template <class V>
    void fields(V& v) {
        v("IsCorrect", IsCorrect);
    }

    /// Only a pair that sits in the container is enabled, so only such a pair can be pressed.
    void onPointerDown(rt::PointerEventData&) override;
    /// Sends the tiles home, then raises DestroyPairEvent and destroys the pair object.
    virtual void CancelPair();
    /// The card shows only while it holds a tile: an empty pair waiting on the board draws nothing.
    void showCard();
};

class PairContainer : public rt::Component {
public:
    float pairScale = 0.7f;

    template <class V>
    void fields(V& v) {
        v("pairScale", pairScale);
    }

    /// The node finished pairs live in: the first child's first child.
    rt::Node* content() const;
    void addedToContainer(AddToEvent& e);
    virtual void OnCompleteMove(rt::Node& pair);

protected:
    void onActivated() override;
    void onDeactivated() override;
};
