/*
 * Turns pointer input on tiles and pairs into events, and animates covers, returning tiles and
 * arriving pairs. A pressed Single raises MakePairEvent; a full pair comes to PairContainer as
 * AddToEvent, shrinks while it moves, is put under the content node and grows again. Pressing a
 * pair there sends its tiles home through CancelPair, which ends in DestroyPairEvent. The enabled
 * flags decide what reacts: tiles are off while they are paired or travelling, and a pair is
 * switched on only after landing, if it is not yet correct.
 */
#include "activities/match/Pieces.h"

#include "core/events/EventManager.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"

// --- Single ---

rt::Node* Single::cover() const {
    // Inactive nodes are searched too, so a cover that is switched off is still found and can be
    // reset.
    hidder* h = node().findInChildren<hidder>(rt::Inactive::Include);
    return h ? &h->node() : nullptr;
}

// The click sound goes out for each accepted press, even if the board answers by shaking the tile.
void Single::onPointerDown(rt::PointerEventData&) {
    if (!enabled()) return;
    makePairEvent.target = NodeRef(&node());
    EventManager::Instance().Dispatch(makePairEvent);
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound));
}

void Single::setCover(float fill, float alpha) {
    rt::Node* c = cover();
    if (!c) return;
    if (fill >= 0)
        if (auto* img = c->get<rt::Image>()) img->fillAmount = fill;
    if (alpha >= 0)
        if (auto* g = c->get<rt::CanvasGroup>()) g->alpha = alpha;
}

void Single::ResetEffect() {
    setCover(1, 1);
    if (rt::Node* c = cover()) c->setLocalEuler({0, 0, 0});
    selected = false;
}

// Starts from the present fill, not from a fixed end: if the pointer leaves when the fill is 0.4,
// the cover goes from 0.4 to 1 without a jump. The captured reference is tested at each step
// because the image may be gone before the tween ends.
void Single::tweenFill(float to) {
    rt::Node* c = cover();
    auto* img = c ? c->get<rt::Image>() : nullptr;
    if (!img) return;
    rt::Ref<rt::Image> ref(img);
    runtime().tweens().value(c, img->fillAmount, to, effectDuration, [ref](float v) {
        if (ref) ref->fillAmount = v; // onTweenFillUpdate
    });
}

void Single::tweenAlpha(float to) {
    rt::Node* c = cover();
    auto* g = c ? c->get<rt::CanvasGroup>() : nullptr;
    if (!g) return;
    rt::Ref<rt::CanvasGroup> ref(g);
    runtime().tweens().value(c, g->alpha, to, effectDuration, [ref](float v) {
        if (ref) ref->alpha = v; // onTweenAlphaUpdate
    });
}

// Only the y angle is animated; the other two are read afresh at each step.
void Single::tweenRotate(float to) {
    rt::Node* c = cover();
    if (!c) return;
    NodeRef ref(c);
    runtime().tweens().value(c, c->localEuler().y, to, effectDuration, [ref](float v) {
        if (!ref) return; // onTweenRotateUpdate keeps the other two angles
        rt::Vec3 e = ref->localEuler();
        ref->setLocalEuler({e.x, v, e.z});
    });
}

void Single::onPointerEnter(rt::PointerEventData&) {
    // A selected tile ignores hovering; otherwise the pointer leaving it would close the cover of
    // a tile that waits in a pair.
    if (!enabled() || selected) return;
    if (fillEffect) tweenFill(0);
    if (alphaEffect) tweenAlpha(0);
    if (rotateEffect) tweenRotate(float(rotateAmount));
}

void Single::onPointerExit(rt::PointerEventData&) {
    if (!enabled() || selected) return;
    if (fillEffect) tweenFill(1);
    if (alphaEffect) tweenAlpha(1);
    if (rotateEffect) tweenRotate(0);
}

// --- Pair ---

void Pair::onPointerDown(rt::PointerEventData&) {
    if (enabled()) CancelPair();
}

void Pair::CancelPair() {
    IsCorrect = false;
    rt::Node& pair = node();
    // Wherever the pair is (growing on the board, flying, in the container), its tiles go to the board.
    rt::Node* home = board ? board.get() : pair.parent();
    auto& tweens = runtime().tweens();
    // Each round moves child(0) to another parent, so the count falls until the pair is empty.
    while (pair.childCount() > 0) {
        rt::Node* tile = pair.child(0);
        aSingle = NodeRef(tile);
        tile->setParent(home, rt::KeepWorld::Yes);
        Single* s = tile->get<Single>();
        if (s) s->ResetEffect();
        tile->setAsLastSibling();
        if (s) tweens.moveLocal(*tile, s->startPosition, 0.5f);
        NodeRef ref(tile);
        // Keeping the world size leaves a tile from a shrunken pair small, so it grows back to 1
        // on the way. It accepts presses only when this tween ends.
        tweens.scale(*tile, rt::Vec3::one(), 0.5f).onComplete([ref] {
            if (!ref) return; // OnCompleteScaleTween
            if (Single* single = ref->get<Single>()) single->setEnabled(true);
            ref->setAsFirstSibling();
        });
    }
    // The order matters: CreateNewPair recognises a cancelled current pair by its being inactive,
    // and the event still refers to the node, so destruction comes last.
    pair.setActive(false);
    destroyPairEvent.target = NodeRef(&pair);
    EventManager::Instance().Dispatch(destroyPairEvent);
    pair.destroy();
}

void Pair::showCard() {
    if (auto* card = get<rt::Image>()) card->setEnabled(node().childCount() > 0);
}

// --- PairContainer ---

rt::Node* PairContainer::content() const {
    rt::Node* first = node().firstChild();
    return first ? first->firstChild() : nullptr;
}

void PairContainer::onActivated() {
    EventManager::Instance().AddListener<AddToEvent, PairContainer>(this, &PairContainer::addedToContainer);
    if (rt::Node* c = content()) c->setLocalScale(c->localScale() * pairScale);
}

void PairContainer::onDeactivated() {
    EventManager::Instance().RemoveListener<AddToEvent, PairContainer>(this,
                                                                       &PairContainer::addedToContainer);
}

// Move and shrink both last 0.5, so the pair reaches zero size just as it arrives and the change
// of parent in OnCompleteMove is not seen.
void PairContainer::addedToContainer(AddToEvent& e) {
    if (!e.target) return;
    rt::Node& pair = *e.target;
    auto& tweens = runtime().tweens();
    NodeRef ref(&pair);
    rt::Ref<PairContainer> self(this);
    tweens.moveLocal(pair, node().localPosition(), 0.5f).onComplete([ref, self] {
        if (ref && self) self->OnCompleteMove(*ref);
    });
    tweens.scale(pair, rt::Vec3::zero(), 0.5f);
}

void PairContainer::OnCompleteMove(rt::Node& pair) {
    Pair* p = pair.get<Pair>();
    if (p && p->IsCorrect)
        if (auto* img = pair.get<rt::Image>()) img->color = rt::Color::bytes(200, 255, 65, 255);
    // Index 0 puts the newest pair first in the strip.
    if (rt::Node* c = content()) pair.setParent(c, rt::KeepWorld::Yes, 0);
    pair.setAsFirstSibling();
    NodeRef ref(&pair);
    runtime().tweens().scale(pair, rt::Vec3::one(), 0.5f).onComplete([ref] {
        if (!ref) return; // OnCompleteScale
        Pair* pp = ref->get<Pair>();
        // IsCorrect is read when the growth ends, so a pair judged correct during the flight stays
        // unpressable.
        if (pp && !pp->IsCorrect) pp->setEnabled(true);
    });
}
