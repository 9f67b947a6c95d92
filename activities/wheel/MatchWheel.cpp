/*
 * Runs a board where a turning wheel offers one wing at a time and a free bubble waits to be
 * pressed. RotateWheelEvent sets currentWing, MakePair joins that wing with the pressed bubble in
 * a pair prepared beforehand, and readyPair settles the pair. ActivityObjects holds the bubbles
 * still free and listOfPairs the pairs; an UnpairEvent takes a pair off the one list and returns
 * its bubble to the other. A check scores the pairs, saves the ids of the right ones and breaks up
 * the wrong ones, and setUp rebuilds the saved ones.
 */
#include "activities/wheel/MatchWheel.h"

#include <algorithm>

#include "core/events/EventManager.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Image.h"

namespace {
Bubble* bubbleOf(rt::Node* n) {
    return n ? n->get<Bubble>() : nullptr;
}
Wing* wingOf(rt::Node* n) {
    return n ? n->get<Wing>() : nullptr;
}
} // namespace

void MatchWheel::setUp() {
    SD = m_wheelRecord.open(runtime(), name(), Save);
    if (SD && SD->activityData) activityData = SD->activityData;
    if (!activityData) activityData = std::make_shared<ActivityData>();
    // Copied while the list is whole, because pairing erases from it and OnRestart needs every
    // bubble back. The total is taken now for the same reason: 5 bubbles with 2 saved pairs still
    // make 5.
    m_bubbles = ActivityObjects;
    activityData->totalScore = int(ActivityObjects.size());
    MainManager::setUp();
    for (auto& b : ActivityObjects)
        if (b) b->setActive(false);
    for (int id : Save.correctPairID)
        makeLoadedPair(id);
    if (!ActivityObjects.empty() && ActivityObjects.front()) TweenBubble(*ActivityObjects.front());
    makeCurrentPair();
}

void MatchWheel::onDestroyed() {
    m_wheelRecord.store(Save);
}

// Both pieces are looked up before anything moves, so an id that lacks either leaves the board as
// it was. If an id occurs twice, the second call takes another wing and bubble, since the first
// marked its wing paired and took its bubble off the list.
void MatchWheel::makeLoadedPair(int pairId) {
    Wheel* w = wheel ? wheel->get<Wheel>() : nullptr;
    if (!w || !prefabPair || !pairContainer) return;
    rt::Node* wingNode = nullptr;
    for (auto& n : w->Wings)
        if (Wing* wing = wingOf(n.get()); wing && wing->pairId == pairId && !wing->paired) wingNode = n.get();
    auto bubble = std::find_if(ActivityObjects.begin(), ActivityObjects.end(), [&](const NodeRef& n) {
        return bubbleOf(n.get()) && n->get<Bubble>()->pairId == pairId;
    });
    if (!wingNode || bubble == ActivityObjects.end()) return; // content changed since: nothing to rebuild
    rt::Node* bubbleNode = bubble->get();
    ActivityObjects.erase(bubble);
    rt::Node& pair = rt::instantiate(*prefabPair, pairContainer.get());
    pair.setActive(true);
    // Wing first, bubble second: checkPairs reads them as child 0 and child 1.
    wingNode->setParent(&pair, rt::KeepWorld::No);
    bubbleNode->setParent(&pair, rt::KeepWorld::No);
    bubbleNode->setActive(true);
    bubbleNode->setLocalScale(rt::Vec3::one());
    bubbleOf(bubbleNode)->setEnabled(false);
    bubbleOf(bubbleNode)->paired = true;
    wingOf(wingNode)->paired = true;
    wingNode->setLocalEuler({0, 0, 0});
    wingNode->setLocalScale(rt::Vec3::one());
    if (auto* img = wingNode->get<rt::Image>()) img->color = rt::Color::bytes(200, 70, 60, 255);
    if (Pair* p = pair.get<Pair>()) {
        p->board = NodeRef(&node());
        p->IsCorrect = true;
        p->setEnabled(false);
        p->showCard();
    }
    if (auto* img = pair.get<rt::Image>()) img->color = rt::Color::bytes(200, 255, 65, 255);
    listOfPairs.emplace_back(&pair);
}

void MatchWheel::onActivated() {
    Match::onActivated();
    auto& bus = EventManager::Instance();
    bus.AddListener<RotateWheelEvent, MatchWheel>(this, &MatchWheel::onRotate);
    bus.AddListener<UnpairEvent, MatchWheel>(this, &MatchWheel::onUnpair);
}

void MatchWheel::onDeactivated() {
    Match::onDeactivated();
    auto& bus = EventManager::Instance();
    bus.RemoveListener<RotateWheelEvent, MatchWheel>(this, &MatchWheel::onRotate);
    bus.RemoveListener<UnpairEvent, MatchWheel>(this, &MatchWheel::onUnpair);
}

// Turns of the wheel and wings growing back after a break-up are tweens on their own nodes, so
// both are tested here. Wings also lists the wings that now sit in pairs.
bool MatchWheel::isMoving() const {
    if (Match::isMoving()) return true;
    const rt::Tweens& tweens = runtime().tweens();
    if (wheel && tweens.isTweening(wheel.get())) return true;
    if (Wheel* w = wheel ? wheel->get<Wheel>() : nullptr)
        for (auto& wing : w->Wings)
            if (wing && tweens.isTweening(wing.get())) return true;
    return false;
}

// Keeps one pair ready, without a parent until MakePair places it. With no template currentPair
// stays as it was, so MakePair tests it again after this call.
void MatchWheel::makeCurrentPair() {
    if (!prefabPair) return rt::logError(name(), ": no pair template");
    currentPair = NodeRef(&rt::instantiate(*prefabPair));
    currentPair->setActive(true);
    if (Pair* p = currentPair->get<Pair>()) {
        p->board = NodeRef(&node());
        p->setEnabled(false); // pressable once it sits in the container
        p->showCard();
    }
}

void MatchWheel::onRotate(RotateWheelEvent& e) {
    currentWing = e.currentWing;
}

// Enabling matters for a bubble back from a broken pair, which readyPair had disabled. The bubble
// grows to 1.1 times full size; readyPair sets it to 1.
void MatchWheel::TweenBubble(rt::Node& bubble) {
    Bubble* b = bubbleOf(&bubble);
    if (!b || b->paired) return;
    bubble.setActive(true);
    b->setEnabled(true);
    bubble.setLocalScale(rt::Vec3::zero());
    runtime().tweens().scale(bubble, rt::Vec3::one() * 1.1f, 1.0f);
}

// Waiting first means the list is measured after MakePair has erased the bubble just used. With 4
// left the index is 0, 1 or 2.
rt::Routine MatchWheel::nextBubble() {
    co_await rt::seconds(0.7f);
    const int left = int(ActivityObjects.size());
    if (left == 0) co_return;
    // The last of the list (a bubble sent back by a broken pair) comes only when it is the only one.
    int i = left <= 1 ? 0 : rt::random::range(0, left - 1);
    if (ActivityObjects[size_t(i)]) TweenBubble(*ActivityObjects[size_t(i)]);
}

void MatchWheel::MakePair(MakePairEvent& e) {
    rt::Node* bubble = e.target.get();
    Bubble* b = bubbleOf(bubble);
    Wing* w = wingOf(currentWing.get());
    if (!b || b->paired || !w) return;
    auto& tweens = runtime().tweens();
    if (w->paired) {
        if (!tweens.isTweening(bubble)) tweens.shake(*bubble, {1, 0, 0}, 20.3f, 0.5f);
        return;
    }
    if (!currentPair) makeCurrentPair();
    if (!currentPair) return;
    // The pressed bubble is still listed here, so a size of 1 means that no other can follow.
    // Finished handles are dropped so that m_next does not grow with every pair.
    if (ActivityObjects.size() > 1) {
        std::erase_if(m_next, [](const rt::RoutineHandle& h) { return !h; });
        m_next.push_back(startRoutine(nextBubble()));
    }
    rt::Node& pair = *currentPair;
    // Parent and position are copied before the bubble moves, because its local position is
    // afterwards relative to the pair.
    pair.setParent(bubble->parent(), rt::KeepWorld::No);
    pair.setLocalPosition(bubble->localPosition());
    currentWing->setParent(&pair, rt::KeepWorld::Yes);
    bubble->setParent(&pair, rt::KeepWorld::Yes);
    pair.setLocalScale(rt::Vec3::one());
    if (Pair* p = pair.get<Pair>()) p->showCard();
    readyPair(pair);
    w->paired = true;
    b->paired = true;
    makeCurrentPair();
}

void MatchWheel::readyPair(rt::Node& pair) {
    auto& tweens = runtime().tweens();
    for (int i = 0; i < pair.childCount(); ++i) {
        rt::Node* c = pair.child(i);
        if (Bubble* b = bubbleOf(c)) {
            // The bubble may still be growing, and a running tween would overwrite the size set
            // next.
            tweens.stop(c);
            c->setLocalScale(rt::Vec3::one());
            b->setEnabled(false);
            std::erase_if(ActivityObjects, [&](const NodeRef& n) { return n.get() == c; });
        } else if (wingOf(c)) {
            if (auto* img = c->get<rt::Image>()) img->color = rt::Color::bytes(200, 70, 60, 255);
            c->setLocalEuler({0, 0, 0});
            c->setLocalScale(rt::Vec3::one());
        }
    }
    pair.setLocalPosition({0, 0, 0});
    if (auto* img = pair.get<rt::Image>()) img->color.a = 1;
    growPair(pair);
}

// A bubble is added only if it is not listed yet, so it cannot be offered twice. The event's
// target is empty when the pair held no bubble, but the pair still leaves listOfPairs.
void MatchWheel::onUnpair(UnpairEvent& e) {
    if (e.target && std::none_of(ActivityObjects.begin(), ActivityObjects.end(),
                                 [&](const NodeRef& n) { return n.get() == e.target.get(); }))
        ActivityObjects.push_back(e.target);
    std::erase_if(listOfPairs, [&](const NodeRef& p) { return !p || p.get() == e.parent.get(); });
    // A single entry means the list had run empty and no routine is due to show this bubble.
    if (ActivityObjects.size() == 1 && ActivityObjects.front()) TweenBubble(*ActivityObjects.front());
}

void MatchWheel::checkPairs() {
    for (auto& p : listOfPairs) {
        if (!p || p->childCount() < 2) continue;
        Wing* w = wingOf(p->child(0));
        Bubble* b = bubbleOf(p->child(1));
        if (!w || !b) continue;
        if (w->pairId != b->pairId) {
            // Only noted here: OnCheck breaks these up once the score and the save are done.
            tempList.push_back(p);
            continue;
        }
        if (Pair* pc = p->get<Pair>()) {
            pc->IsCorrect = true;
            pc->setEnabled(false);
        }
        if (auto* img = p->get<rt::Image>()) img->color = rt::Color::bytes(200, 255, 65, 255);
        activityData->score += 1;
    }
}

// Counts afresh each time, rebuilt pairs included. With 5 bubbles and 4 pairs of which 3 match,
// the score is 3 of 5, three ids are saved and one pair is broken up. CancelPair only starts a
// shrink; the pair leaves listOfPairs later, through onUnpair.
void MatchWheel::OnCheck(CheckEvent&) {
    tempList.clear();
    activityData->score = 0;
    checkPairs();
    Save.correctPairID.clear();
    for (auto& p : listOfPairs) {
        Pair* pc = p ? p->get<Pair>() : nullptr;
        if (pc && pc->IsCorrect && p->childCount() > 0)
            Save.correctPairID.push_back(wingOf(p->child(0))->pairId);
    }
    updateScore();
    for (auto& p : tempList)
        if (p)
            if (Pair* pc = p->get<Pair>()) pc->CancelPair();
}

void MatchWheel::OnRestart(RestartEvent&) {
    // Every pair broken up at once, the wheel back at its first wing, one bubble on show.
    for (auto& h : m_next)
        if (h) stopRoutine(h);
    m_next.clear();
    tempList.clear();
    Save.correctPairID.clear();
    for (auto& p : listOfPairs) {
        if (!p) continue;
        // Every branch has to move child 0 to another parent, or the loop would not end. No
        // UnpairEvent is sent, since onUnpair would erase from listOfPairs while it is being
        // walked.
        while (p->childCount() > 0) {
            rt::Node* c = p->child(0);
            if (Wing* w = wingOf(c)) {
                w->paired = false;
                w->restore(*c);
                if (auto* img = c->get<rt::Image>()) img->color = rt::Color::bytes(200, 70, 60, 0);
            } else if (Bubble* b = bubbleOf(c)) {
                b->paired = false;
                b->restore(*c);
            } else {
                c->setParent(p->parent());
            }
        }
        p->setActive(false);
        p->destroy();
    }
    listOfPairs.clear();
    ActivityObjects = m_bubbles;
    for (auto& b : ActivityObjects)
        if (b) b->setActive(false);
    // This also announces the first wing, which brings currentWing back in step through onRotate.
    if (Wheel* w = wheel ? wheel->get<Wheel>() : nullptr) w->ResetWheel();
    if (!ActivityObjects.empty() && ActivityObjects.front()) TweenBubble(*ActivityObjects.front());
}

void registerWheelComponents() {
    rt::registerComponent<MatchWheel>("MatchWheel");
    rt::registerComponent<Wheel>("Wheel");
    rt::registerComponent<Wing>("Wing");
    rt::registerComponent<Bubble>("Bubble");
    rt::registerComponent<PairWheel>("PairWheel");
}
