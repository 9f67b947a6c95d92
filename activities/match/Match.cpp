/*
 * Gathers pressed tiles two at a time into a pair, grows the full pair, hands it over by event and
 * judges it at a check. A press arrives as MakePairEvent in MakePair, passes through SetSingleIn
 * and, at two tiles, through readyPair and growPair to AddToEvent; a cancelled pair comes back as
 * DestroyPairEvent in CreateNewPair. currentPair still names a pair after it is full, until the
 * next tile or a cancel replaces it. listOfPairs holds the full pairs, and the saved ids must be
 * loaded before SetAll and LoadActivity read them.
 */
#include "activities/match/Match.h"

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
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"

namespace {
Single* single(const NodeRef& n) {
    return n ? n->get<Single>() : nullptr;
}
Single* single(rt::Node* n) {
    return n ? n->get<Single>() : nullptr;
}
bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

void Match::setUp() {
    SD = m_record.open(runtime(), name(), Save);
    if (SD && SD->activityData) activityData = SD->activityData;
    MainManager::setUp();
    checkButtonRef = rt::Ref<rt::Button>(checkButton());
    // SetAll has to run before LoadActivity: it puts the tiles at their initPosition and makes the
    // first pair, which the rebuild then fills.
    SetAll();
    LoadActivity();
}

void Match::onDestroyed() {
    m_record.store(Save);
}

void Match::onActivated() {
    MainManager::onActivated();
    auto& bus = EventManager::Instance();
    bus.AddListener<MakePairEvent, Match>(this, &Match::MakePair);
    bus.AddListener<DestroyPairEvent, Match>(this, &Match::CreateNewPair);
}

void Match::onDeactivated() {
    MainManager::onDeactivated();
    auto& bus = EventManager::Instance();
    bus.RemoveListener<MakePairEvent, Match>(this, &Match::MakePair);
    bus.RemoveListener<DestroyPairEvent, Match>(this, &Match::CreateNewPair);
}

bool Match::isMoving() const {
    // Tiles and pairs in flight; the covers' fades run on the covers and do not count.
    const rt::Tweens& tweens = runtime().tweens();
    // Empty references count as still, so a board with no current pair does not seem to move.
    auto moving = [&](const NodeRef& n) { return n && tweens.isTweening(n.get()); };
    return std::any_of(ActivityObjects.begin(), ActivityObjects.end(), moving) ||
           std::any_of(listOfPairs.begin(), listOfPairs.end(), moving) || moving(currentPair);
}

// Without a template currentPair keeps its old value, so a caller that found it empty must test it
// again. The board reference later tells CancelPair where to send the tiles, whatever parent the
// pair has by then.
void Match::newPair() {
    if (!prefabPair) return rt::logError(name(), ": no pair template");
    currentPair = NodeRef(&rt::instantiate(*prefabPair));
    currentPair->setActive(true);
    if (Pair* p = currentPair->get<Pair>()) {
        p->board = NodeRef(&node());
        p->setEnabled(false); // pressable once it sits in the container
        p->showCard();
    }
}

// Climbs two levels from the content node, the reverse of PairContainer::content(), and gives null
// if a level or the component is absent.
PairContainer* Match::container() const {
    if (!pairContainer || !pairContainer->parent()) return nullptr;
    rt::Node* c = pairContainer->parent()->parent();
    return c ? c->get<PairContainer>() : nullptr;
}

// Deals the tiles onto a random permutation of their own initial positions and leaves an empty
// current pair ready. The list of places must be complete before the first draw.
void Match::SetAll() {
    positionList.clear();
    for (auto& t : ActivityObjects) {
        Single* s = single(t);
        if (!s) continue;
        t->setLocalPosition(s->initPosition);
        positionList.push_back(t->localPosition());
    }
    for (auto& t : ActivityObjects) {
        Single* s = single(t);
        if (!s || positionList.empty()) continue;
        // Drawing removes the place from the list: with three tiles the index comes from 0 to 2,
        // then 0 to 1, then 0, so each list entry is used once.
        int i = rt::random::range(0, int(positionList.size())); // the upper bound is exclusive
        s->startPosition = positionList[size_t(i)];
        positionList.erase(positionList.begin() + i);
        s->setEnabled(false);
    }
    for (auto& t : ActivityObjects) { // InitPositions
        Single* s = single(t);
        // Tiles of saved pairs are not dealt and stay disabled, since LoadActivity pairs them
        // next. OnRestart empties the saved ids first, so there the whole set is dealt.
        if (!s || contains(Save.correctPairID, s->pairId)) continue;
        t->setLocalPosition({0, 0, 0});
        rt::Ref<Single> ref(s);
        runtime().tweens().moveLocal(*t, s->startPosition, 1.0f).onComplete([ref] {
            if (ref) ref->OnCompleteSuffle();
        });
    }
    // The lone tile of a half-filled pair leaves before the cancel. CancelPair then finds no
    // tiles, so it starts no homeward tween against the deal's own move.
    if (currentPair && currentPair->childCount() > 0) {
        currentPair->child(0)->setParent(currentPair->parent());
        if (Pair* p = currentPair->get<Pair>()) p->showCard();
    }
    if (currentPair && currentPair->childCount() == 0) {
        if (Pair* p = currentPair->get<Pair>()) p->CancelPair();
    } else if (!currentPair) {
        newPair();
    }
}

// With two tiles of id 3, the first enters the empty pair and the second completes it; the first
// tile of the next id finds that pair full and starts another.
void Match::LoadActivity() {
    for (int id : Save.correctPairID)
        for (auto& t : ActivityObjects)
            if (Single* s = single(t); s && s->pairId == id) MakeLoadedPair(*t);
}

// Makes the same choices as MakePair, but without the primary test and the animation.
void Match::MakeLoadedPair(rt::Node& tile) {
    if (!currentPair) newPair();
    if (!currentPair) return;
    if (currentPair->childCount() > 1) {
        newPair();
        SetSingleIn(tile);
    } else if (!tile.isInside(currentPair.get())) {
        SetSingleIn(tile);
        if (currentPair->childCount() == 2) readyLoadedPair(*currentPair);
    } else {
        tile.setParent(currentPair->parent());
        Single* s = single(&tile);
        s->selected = false;
        if (rt::Node* c = tile.child(1)) {
            if (s->fillEffect)
                if (auto* img = c->get<rt::Image>()) img->fillAmount = 1;
            if (s->alphaEffect) s->setCover(-1, 1);
            if (s->rotateEffect) c->setLocalEuler({0, 0, 0});
        }
        if (Pair* p = currentPair->get<Pair>()) p->showCard();
    }
}

// Puts a rebuilt pair straight into the container, skipping growPair and the flight. IsCorrect is
// set here because OnCheck builds the saved ids from it, and the pair stays disabled so that a
// press cannot break it up.
void Match::readyLoadedPair(rt::Node& pair) {
    for (int i = 0; i < pair.childCount(); ++i)
        if (Single* s = single(pair.child(i))) s->setEnabled(false);
    listOfPairs.emplace_back(&pair);
    if (PairContainer* c = container()) pair.setLocalScale(rt::Vec3::one() * c->pairScale);
    Pair* p = pair.get<Pair>();
    if (p) {
        p->IsCorrect = true;
        p->setEnabled(false);
    }
    if (auto* img = pair.get<rt::Image>()) img->color = correctColor;
    if (pairContainer) pair.setParent(pairContainer.get());
}

// Needs a current pair and a tile that has a Single; the callers establish both.
void Match::SetSingleIn(rt::Node& tile) {
    rt::Node& pair = *currentPair;
    // The pair takes the tile's parent and place before the tile moves in; afterwards those values
    // would be relative to the pair itself.
    pair.setParent(tile.parent());
    pair.setLocalPosition(tile.localPosition());
    pair.setLocalScale(rt::Vec3::one());
    Single* s = single(&tile);
    // A primary tile goes in at index 0, so child(0) of a full pair is the primary one whichever
    // was pressed first. OnCheck saves that child's id.
    tile.setParent(&pair, rt::KeepWorld::Yes, s->primary ? 0 : -1);
    pair.setAsLastSibling();
    if (Pair* p = pair.get<Pair>()) p->showCard();
    s->selected = true;
    // With only alphaEffect on, this is setCover(-1, 0): the fill stays and the cover turns
    // transparent at once.
    s->setCover(s->fillEffect ? 0.0f : -1.0f, s->alphaEffect ? 0.0f : -1.0f);
    if (s->rotateEffect)
        if (rt::Node* c = tile.child(1)) c->setLocalEuler({c->localEuler().x, 90, c->localEuler().z});
}

void Match::MakePair(MakePairEvent& e) {
    if (!e.target) return;
    rt::Node& tile = *e.target;
    Single* s = single(&tile);
    if (!s) return;
    if (!currentPair) newPair();
    if (!currentPair) return;
    // The full pair may still be flying or already lie in the container, so it is left alone and
    // the tile starts a new one.
    if (currentPair->childCount() > 1) {
        newPair();
        SetSingleIn(tile);
        return;
    }
    // A second press on the waiting tile takes it back out and restores its cover.
    if (tile.isInside(currentPair.get())) {
        tile.setParent(currentPair->parent());
        s->selected = false;
        s->setCover(s->fillEffect ? 1.0f : -1.0f, s->alphaEffect ? 1.0f : -1.0f);
        if (Pair* p = currentPair->get<Pair>()) p->showCard();
        return;
    }
    if (currentPair->childCount() == 1) {
        Single* other = single(currentPair->child(0));
        // Two primary tiles, or two secondary ones, cannot form a pair: the new tile only shakes
        // and the waiting one stays.
        if (other && other->primary == s->primary) {
            runtime().tweens().shake(tile, {1, 0, 0}, 8.3f, 0.5f);
            return;
        }
    }
    SetSingleIn(tile);
    if (currentPair->childCount() == 2) readyPair(*currentPair);
}

void Match::readyPair(rt::Node& pair) {
    pair.setLocalPosition({0, 0, 0});
    growPair(pair);
}

// The tiles are disabled for the flight, so from here on only the pair as a whole can be pressed.
// It joins listOfPairs at once, before it lands, which lets isMoving and a restart find it.
void Match::growPair(rt::Node& pair) {
    for (int i = 0; i < pair.childCount(); ++i)
        if (Single* s = single(pair.child(i))) {
            if (s->fillEffect) s->tweenFill(0);
            if (s->alphaEffect) s->tweenAlpha(0);
            s->setEnabled(false);
        }
    listOfPairs.emplace_back(&pair);
    NodeRef ref(&pair);
    rt::Ref<Match> self(this);
    // The present scale is the tween's target, so any size set by readyPair survives the growth
    // from zero.
    rt::Vec3 to = pair.localScale();
    runtime()
        .tweens()
        .scale(pair, to, 0.5f)
        .from(rt::Vec3::zero())
        .onUpdateProgress([ref, self](float) {
            if (ref && self) self->OnUpdateScale(*ref);
        })
        .onComplete([ref, self] {
            if (ref && self) self->OnCompleteScale(*ref);
        });
}

// Repeated at each tween update, so a sibling reordered meanwhile does not stay behind the growing
// pair in the order.
void Match::OnUpdateScale(rt::Node& pair) {
    pair.setAsLastSibling();
}

void Match::OnCompleteScale(rt::Node& pair) {
    addToEvent.target = NodeRef(&pair);
    EventManager::Instance().Dispatch(addToEvent);
}

void Match::CreateNewPair(DestroyPairEvent& e) {
    listOfPairs.erase(std::remove_if(listOfPairs.begin(), listOfPairs.end(),
                                     [&](const NodeRef& p) { return !p || p.get() == e.target.get(); }),
                      listOfPairs.end());
    // CancelPair deactivates a pair before raising the event, so an inactive current pair is the
    // one just cancelled and needs a successor. Cancelling an older pair leaves the current one in
    // use.
    if (currentPair && !currentPair->activeSelf()) newPair();
}

// Pairs with ids (1,1), (2,4) and (5,5) give two points, and the middle one goes to tempList for
// OnCheck to cancel. Pairs found correct earlier are counted again, which is why the score starts
// from zero.
void Match::checkPairs() {
    for (auto& p : listOfPairs) {
        if (!p || p->childCount() < 2) continue;
        if (single(p->child(0))->pairId != single(p->child(1))->pairId) {
            tempList.push_back(p);
            continue;
        }
        if (Pair* pc = p->get<Pair>()) {
            pc->IsCorrect = true;
            pc->setEnabled(false);
        }
        if (auto* img = p->get<rt::Image>()) img->color = correctColor;
        activityData->score += 1;
    }
}

void Match::OnCheck(CheckEvent&) {
    tempList.clear();
    activityData->score = 0;
    checkPairs();
    Save.correctPairID.clear(); // SavePairs
    if (pairContainer)
        for (int i = 0; i < pairContainer->childCount(); ++i) {
            rt::Node* p = pairContainer->child(i);
            Pair* pc = p->get<Pair>();
            if (pc && pc->IsCorrect && p->childCount() > 0)
                Save.correctPairID.push_back(single(p->child(0))->pairId);
        }
    updateScore();
    // Cancelling makes CreateNewPair erase from listOfPairs, so the loop runs over tempList, which
    // that handler does not touch.
    for (auto& p : tempList) // clearPair
        if (p)
            if (Pair* pc = p->get<Pair>()) pc->CancelPair();
}

void Match::OnRestart(RestartEvent&) {
    Save.correctPairID.clear();
    tempList.clear();
    for (auto& t : ActivityObjects)
        if (Single* s = single(t)) s->ResetEffect();
    // A copy is needed here for the same reason: each cancel shortens listOfPairs.
    tempList = listOfPairs; // addForClear
    for (auto& p : tempList)
        if (p)
            if (Pair* pc = p->get<Pair>()) pc->CancelPair();
    SetAll();
}

// Place and scale are set before growPair reads them: SetSingleIn left the scale at 1, so this
// pair grows from 0 to 0.4.
void MatchArtGallery::readyPair(rt::Node& pair) {
    pair.setLocalPosition({-577, -382, 0});
    pair.setLocalScale(pair.localScale() * 0.4f);
    growPair(pair);
}

void registerMatchComponents() {
    rt::registerComponent<Match>("Match");
    rt::registerComponent<MatchArtGallery>("MatchArtGallery");
    rt::registerComponent<Single>("Single");
    rt::registerComponent<Pair>("Pair");
    rt::registerComponent<PairContainer>("PairContainer");
    rt::registerComponent<hidder>("hidder");
}
