#pragma once
// MatchWheel: the matching engine dressed as a wheel. Pressing the wheel turns the next wing to the
// learner; pressing the bubble on show pairs it with that wing. Pairs fly into the container as in
// Match; pressing one there breaks it up. Check counts pairs whose wing and bubble share a pair id.
// The wheel keeps no save: opening it again starts a fresh board.

#include "activities/match/Match.h"
#include "activities/wheel/WheelPieces.h"

class MatchWheel : public Match {
public:
    NodeRef currentWing;
    NodeRef wheel; // the node with the Wheel, for restart and movement

    template <class V>
    void fields(V& v) {
        Match::fields(v);
        v("wheel", wheel);
    }

    void checkPairs() override;
    void MakePair(MakePairEvent& e) override;
    void readyPair(rt::Node& pair) override;
    void onRotate(RotateWheelEvent& e);
    void onUnpair(UnpairEvent& e);
    /// Shows a hidden bubble: it grows from nothing. A paired bubble stays where it is.
    void TweenBubble(rt::Node& bubble);

protected:
    void setUp() override;
    void onActivated() override;
    void onDeactivated() override;
    void onDestroyed() override;
    bool isMoving() const override;
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;

private:
    rt::Routine nextBubble();
    void makeCurrentPair();
    /// Rebuilds the pair of that id in the container, right and done with.
    void makeLoadedPair(int pairId);
    ActivityRecord m_wheelRecord;
    std::vector<NodeRef> m_bubbles;        // every bubble, in scene order, for restart
    std::vector<rt::RoutineHandle> m_next; // next-bubble routines waiting
};

/// Registers MatchWheel, Wheel, Wing, Bubble and PairWheel for scene documents.
void registerWheelComponents();
