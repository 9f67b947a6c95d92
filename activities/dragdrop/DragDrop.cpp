/*
 * Runs the board from opening to restart: restores saved items, judges the targets at a check,
 * sends wrong items home and saves the result. A check starts from a score of zero, lets the
 * virtual checkPairs mark and freeze what is right, then starts an effect on the rest; its end
 * moves the item home and makes it draggable again. Records are matched to items by position in
 * dragsList, so that order must be the same when saving and restoring. The variants at the end
 * keep this flow and change how right and reset items look.
 */
#include "activities/dragdrop/DragDrop.h"

#include <algorithm>

#include "core/helpers/ExtensionManager.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

using dragdrop::colourImage;

namespace {
// setUp passes the field's current value as fallback, so a front node without an image leaves the
// default colour in place.
rt::Color imageColour(rt::Node* n, rt::Color fallback) {
    auto* img = n ? n->get<rt::Image>() : nullptr;
    return img ? img->color : fallback;
}
} // namespace

// --- start, save and restore ---

void DragDrop::setUp() {
    SD = m_record.open(runtime(), name(), Save);
    if (SD && SD->activityData) activityData = SD->activityData;
    MainManager::setUp();
    // Later code uses drag() and panel() on list entries without a null check, so entries lacking
    // the component go first.
    dragsList.erase(
        std::remove_if(dragsList.begin(), dragsList.end(), [](auto& n) { return !drag(n.get()); }),
        dragsList.end());
    dropsList.erase(
        std::remove_if(dropsList.begin(), dropsList.end(), [](auto& n) { return !panel(n.get()); }),
        dropsList.end());
    if (dragsList.empty() || dropsList.empty())
        return rt::logError(name(), ": no items or no targets in the scene; nothing to drag");
    // Must be read before restore, which paints targets with correctColor; a restart would
    // otherwise reset them to that colour.
    startingColor = imageColour(dropsList.front().get(), startingColor);
    startingDragColor = imageColour(dragsList.front().get(), startingDragColor);
    if (!Save.sentences.empty()) restore();
    if (ShuffleOnStart) shuffleDrags();
}

// Stores what SavePairs last wrote, so moves made since the last check or restart are not in it.
void DragDrop::onDestroyed() {
    m_record.store(Save);
}

void DragDrop::restore() {
    if (Save.sentences.size() != dragsList.size())
        rt::logWarning(name(), ": the saved record holds ", Save.sentences.size(), " items for ",
                       dragsList.size(), "; items it does not reach start in the pool");
    for (auto& item : dragsList)
        LoadSentencesSave(*item);
    // One pass after every right mark is set gives what a pass per item would.
    activityData->score = 0;
    for (auto& item : dragsList)
        createPairs(*item);
    for (auto& item : dragsList) {
        // A right mark whose target is gone (the content changed) must not freeze an item in the pool.
        Drag* d = drag(item.get());
        if (d->correct && !dragdrop::isDropPanel(item->parent())) d->correct = false;
    }
    for (auto& target : dropsList)
        checkPairs(*target);
}

// The index advances with each call, so items must come in dragsList order, once each. An item
// past the end of the save counts as not right.
void DragDrop::LoadSentencesSave(rt::Node& item) {
    size_t i = size_t(m_restoredIndex++);
    drag(&item)->correct = i < Save.sentences.size() && Save.sentences[i].isCorrect;
}

void DragDrop::createPairs(rt::Node& item) {
    Drag* d = drag(&item);
    if (!d->correct) return;
    auto at = std::find_if(dragsList.begin(), dragsList.end(), [&](auto& n) { return n.get() == &item; });
    size_t i = size_t(at - dragsList.begin());
    if (i >= Save.sentences.size()) return;
    const std::string& where = Save.sentences[i].stringText;
    for (auto& target : dropsList) {
        DropPanel* p = panel(target.get());
        // The name tells apart targets that share a pair id: with two targets of pair 2, the item
        // returns to the one it was saved on.
        if (p->PairId != d->PairId || target->name() != where) continue;
        if (p->capitalize) capitalizeFirst(*d, true);
        d->moveTo(*target);
        d->setBlocking(false);
        colourImage(*target, correctColor);
        return;
    }
}

void DragDrop::SavePairs() {
    Save.sentences.clear();
    for (auto& item : dragsList) {
        SentenceSave s;
        // At a check the wrong items have only begun their effects and may still stand on a
        // target, whose name is then saved; with isCorrect false, createPairs leaves them where
        // the scene put them.
        s.stringText = item->parent() ? item->parent()->name() : std::string();
        s.isCorrect = drag(item.get())->correct;
        Save.sentences.push_back(std::move(s));
    }
}

// --- judging ---

void DragDrop::capitalizeFirst(Drag& item, bool upper) {
    rt::Text* t = item.text();
    if (!t) return;
    t->setText(upper ? ExtensionManager::UppercaseFirst(t->text) : ExtensionManager::LowercaseFirst(t->text));
}

void DragDrop::checkPairs(rt::Node& target) {
    DropPanel* p = panel(&target);
    Drag* held = p->occupant();
    if (!held || held->PairId != p->PairId) return;
    // An item already marked right had its first letter raised at an earlier check or in
    // createPairs.
    if (p->capitalize && !held->correct) capitalizeFirst(*held, true);
    held->correct = true;
    p->setBlocking(false);
    colourImage(target, correctColor);
    // Items right since an earlier check count again, hence the reset to zero before each pass:
    // two old ones and a new one give 3.
    activityData->score += 1;
}

void DragDrop::OnCheck(CheckEvent&) {
    activityData->score = 0;
    for (auto& target : dropsList)
        checkPairs(*target);
    wrongList.clear();
    for (auto& item : dragsList)
        if (!drag(item.get())->correct) wrongList.push_back(item);
    sendWrongBack();
    SavePairs();
}

// With an empty wrongList no effect runs, so nothing calls onCompleteEffect and the items stay
// frozen until a restart.
void DragDrop::sendWrongBack() {
    for (auto& item : dragsList)
        drag(item.get())->setBlocking(false); // no dragging during the effects
    ExtensionManager::Shuffle(wrongList);
    for (auto& item : wrongList)
        if (item) wrongEffect(*item);
}

void DragDrop::wrongEffect(rt::Node& item) {
    Drag* d = drag(&item);
    auto& tweens = runtime().tweens();
    rt::Ref<rt::Node> ref(&item);
    rt::Ref<DragDrop> self(this);
    ++m_effects;
    // Manager and item may be gone when the effect ends, so both are tested. The count drops even
    // without the item, or isMoving would stay true.
    auto done = [ref, self] {
        if (!self) return;
        --self->m_effects;
        if (ref) self->onCompleteEffect(*ref);
    };
    tweens.stop(&item);
    // An item away from its pool shakes along x; one already there grows from 0.8 to full size
    // instead.
    if (item.parent() != d->startingPanel.get()) {
        tweens.shake(item, {1, 0, 0}, kShake, kEffectSeconds).onComplete(done);
    } else {
        item.setLocalScale(rt::Vec3::one());
        tweens.scale(item, rt::Vec3::one(), kEffectSeconds).from(rt::Vec3::one() * 0.8f).onComplete(done);
    }
}

void DragDrop::onCompleteEffect(rt::Node& item) {
    Drag* d = drag(&item);
    if (d->startingPanel && item.parent() != d->startingPanel.get()) d->moveTo(*d->startingPanel);
    // The first effect to end releases all the wrong items, not just its own; right ones stay
    // frozen.
    for (auto& other : dragsList) {
        Drag* o = drag(other.get());
        if (!o->correct) o->setBlocking(true);
    }
}

// The growing started by shuffleDrags is not counted in m_effects, so the items' tweens are asked
// as well.
bool DragDrop::isMoving() const {
    if (m_effects > 0) return true;
    const rt::Tweens& tweens = runtime().tweens();
    return std::any_of(dragsList.begin(), dragsList.end(),
                       [&](auto& n) { return n && tweens.isTweening(n.get()); });
}

// --- restart ---

void DragDrop::resetDrags(rt::Node& target) {
    DropPanel* p = panel(&target);
    Drag* held = p->occupant();
    if (p->capitalize && held) capitalizeFirst(*held, false);
    colourImage(target, startingColor);
    p->setBlocking(true);
    if (held && held->startingPanel) held->moveTo(*held->startingPanel);
}

void DragDrop::enableDrags() {
    for (auto& item : dragsList) {
        Drag* d = drag(item.get());
        d->setBlocking(true);
        d->correct = false;
    }
}

// The targets are emptied first so that the shuffle works on items back in their pool. Saving
// comes last, when the marks are cleared, so the record holds the fresh board.
void DragDrop::OnRestart(RestartEvent&) {
    for (auto& target : dropsList)
        resetDrags(*target);
    enableDrags();
    if (ShuffleOnRestart) shuffleDrags();
    SavePairs();
}

void DragDrop::shuffleDrags() {
    const int n = int(dragsList.size());
    Drag* first = drag(dragsList.front().get());
    std::vector<int> places;
    // The first item's Group decides for the whole list. Without one, each place is used once:
    // from {0, 1, 2}, drawing 1 leaves {0, 2}. With one, places are drawn from the pool's child
    // count and may repeat.
    if (first->Group.empty()) {
        for (int i = 0; i < n; ++i)
            places.push_back(i);
    } else {
        // Grouped items share their pool with others: any place in it will do.
        int children = dragsList.front()->parent() ? dragsList.front()->parent()->childCount() : n;
        for (int i = 0; i < n; ++i)
            places.push_back(rt::random::range(0, std::max(children, 1)));
    }
    auto& tweens = runtime().tweens();
    for (auto& item : dragsList) {
        int k = rt::random::range(0, int(places.size()));
        item->setSiblingIndex(places[size_t(k)]);
        places.erase(places.begin() + k);
        item->setLocalScale(rt::Vec3::one());
        tweens.scale(*item, rt::Vec3::one(), kEffectSeconds).from(rt::Vec3::one() * 0.8f);
    }
}

// --- variants ---

void DragDropBees::checkPairs(rt::Node& target) {
    DropPanel* p = panel(&target);
    Drag* held = p->occupant();
    if (!held || held->PairId != p->PairId) return;
    if (p->capitalize && !held->correct) capitalizeFirst(*held, true);
    held->correct = true;
    p->setBlocking(false);
    // Pair ids count from 1: pair 3 takes colorSprites[2]. An id below 1 or past the list leaves
    // the sprite unchanged.
    size_t sprite = size_t(p->PairId - 1);
    if (p->PairId >= 1 && sprite < colorSprites.size())
        if (auto* img = held->get<rt::Image>()) img->sprite = colorSprites[sprite];
    activityData->score += 1;
}

void DragDropBees::resetDrags(rt::Node& target) {
    DropPanel* p = panel(&target);
    Drag* held = p->occupant();
    if (p->capitalize && held) capitalizeFirst(*held, false);
    if (held)
        if (auto* img = held->get<rt::Image>()) img->sprite = graySprite;
    p->setBlocking(true);
    if (held && held->startingPanel) held->moveTo(*held->startingPanel);
}

void DragDropChange::checkPairs(rt::Node& target) {
    DragDrop::checkPairs(target);
    Drag* held = panel(&target)->occupant();
    if (held && held->correct) colourImage(held->node(), correctDragColor);
}

void DragDropChange::resetDrags(rt::Node& target) {
    // Comes before the base call, which moves the item out and leaves no occupant to recolour.
    if (Drag* held = panel(&target)->occupant()) colourImage(held->node(), startingDragColor);
    DragDrop::resetDrags(target);
}

void DragDropChange::createPairs(rt::Node& item) {
    DragDrop::createPairs(item);
    // The base can return with the mark still set but no matching target found, so the parent is
    // tested before colouring.
    if (drag(&item)->correct && dragdrop::isDropPanel(item.parent())) colourImage(item, correctDragColor);
}

// Pair 1 reads dropTexts[0]; an id below 1 or past the list gives nullptr, and callers then skip
// the text.
rt::Text* DragDropSunMoon::dropText(int pairId) const {
    size_t i = size_t(pairId - 1);
    return pairId >= 1 && i < dropTexts.size() ? dropTexts[i].get() : nullptr;
}

// The base returns nothing, so a rise in the score is the sign that this target was judged right.
void DragDropSunMoon::checkPairs(rt::Node& target) {
    int before = activityData->score;
    DragDrop::checkPairs(target);
    if (activityData->score > before)
        if (rt::Text* t = dropText(panel(&target)->PairId)) t->setColor(textCorrectColor);
}

void DragDropSunMoon::resetDrags(rt::Node& target) {
    DragDrop::resetDrags(target);
    if (rt::Text* t = dropText(panel(&target)->PairId)) t->setColor(textInitColor);
}

void registerDragDropComponents() {
    rt::registerComponent<DragDrop>("DragDrop");
    rt::registerComponent<DragDropBees>("DragDropBees");
    rt::registerComponent<DragDropChange>("DragDropChange");
    rt::registerComponent<DragDropSunMoon>("DragDropSunMoon");
    rt::registerComponent<Category>("Category");
    rt::registerComponent<Drag>("Drag");
    rt::registerComponent<DragCat>("DragCat");
    rt::registerComponent<DropPanel>("DropPanel");
    rt::registerComponent<CatPanel>("CatPanel");
    rt::registerComponent<DragCount>("DragCount");
}
