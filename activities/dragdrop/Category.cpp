/*
 * Overrides the one-item-per-target steps of DragDrop for jars that hold several items. A check
 * scores the jars, gathers the wrong items from jars and pool, starts their effects and then
 * closes the jars that are complete; the jars are looked at again as each effect ends. Opening
 * from a save runs the base restore first, then closes complete jars without animation. A restart
 * empties the jars before the lids go back.
 */
#include "activities/dragdrop/DragDrop.h"

#include <algorithm>

#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"

using dragdrop::colourImage;

namespace {
CatPanel* jarOf(rt::Node* n) {
    return n ? n->get<CatPanel>() : nullptr;
}
/// The jar's items, in child order (collected first: judging and resetting move them).
std::vector<Drag*> itemsIn(rt::Node& jar) {
    std::vector<Drag*> out;
    for (int i = 0; i < jar.childCount(); ++i)
        if (Drag* d = jar.child(i)->get<Drag>()) out.push_back(d);
    return out;
}
} // namespace

void Category::markRight(Drag& item, const CatPanel& jar) {
    auto* cat = dynamic_cast<DragCat*>(&item);
    if (cat && !cat->changed.empty())
        if (rt::Text* t = item.text()) t->setText(cat->changed);
    item.correct = true;
    colourImage(item.node(), jar.colorizeChild ? jar.childColor : correctColor);
}

// Scores per item, not per jar: three right items in one jar add 3. Wrong ones are listed at most
// once and keep their place until their effect ends.
void Category::checkPairs(rt::Node& jar) {
    CatPanel* p = jarOf(&jar);
    if (!p) return;
    for (Drag* item : itemsIn(jar)) {
        if (item->PairId == p->PairId) {
            markRight(*item, *p);
            activityData->score += 1;
        } else if (std::none_of(wrongList.begin(), wrongList.end(),
                                [&](auto& n) { return n.get() == &item->node(); })) {
            wrongList.emplace_back(&item->node());
        }
    }
}

// The saved target name is not consulted: the jar is found by pair id alone, the last match
// winning. Index 0 puts the item first in the jar, as a drop does.
void Category::createPairs(rt::Node& item) {
    Drag* d = drag(&item);
    if (!d->correct) return;
    rt::Node* home = nullptr;
    for (auto& jar : dropsList)
        if (CatPanel* p = jarOf(jar.get()); p && p->PairId == d->PairId) home = jar.get();
    if (!home) return;
    d->moveTo(*home, 0);
    d->setBlocking(false);
    markRight(*d, *jarOf(home));
}

void Category::OnCheck(CheckEvent&) {
    activityData->score = 0;
    wrongList.clear();
    for (auto& jar : dropsList)
        checkPairs(*jar);
    // Wrong items in a jar are listed already; each gets its effect once.
    for (auto& item : dragsList)
        if (!drag(item.get())->correct &&
            std::none_of(wrongList.begin(), wrongList.end(), [&](auto& n) { return n.get() == item.get(); }))
            wrongList.push_back(item);
    sendWrongBack();
    for (auto& jar : dropsList)
        disableDrops(*jar);
    SavePairs();
}

void Category::onCompleteEffect(rt::Node& item) {
    DragDrop::onCompleteEffect(item);
    for (auto& jar : dropsList)
        disableDrops(*jar);
    // A drop may have given the item the jar's childColor; back in the pool it shows its own
    // again.
    if (auto* cat = item.get<DragCat>()) colourImage(item, cat->defaultColor);
}

// With correctItems at 3, a jar holding three right items and a wrong one counts 4 and stays open
// at the check; once the wrong one has gone home it counts 3 and closes. A jar that no longer
// blocks hits is skipped, so its lid does not start sliding again.
void Category::disableDrops(rt::Node& jar) {
    CatPanel* p = jarOf(&jar);
    if (!p || !p->blocking()) return;
    std::vector<Drag*> items = itemsIn(jar);
    if (int(items.size()) != p->correctItems ||
        !std::all_of(items.begin(), items.end(), [](Drag* d) { return d->correct; }))
        return;
    p->setBlocking(false);
    if (p->cap) {
        // The lid closes: slides on at a check, is simply there when the activity opens again.
        auto& tweens = runtime().tweens();
        tweens.stop(p->cap.get());
        if (m_restoring)
            p->cap->setLocalPosition(jar.localPosition());
        else
            tweens.moveLocal(*p->cap, jar.localPosition(), kEffectSeconds);
    }
    if (p->colorizeChild) colourImage(jar, kClosedJar);
}

void Category::restore() {
    m_restoring = true;
    DragDrop::restore();
    for (auto& jar : dropsList) {
        disableDrops(*jar);
        rt::rebuildLayoutImmediate(*jar);
    }
    m_restoring = false;
}

// Right marks are left alone here; the base OnRestart clears them through enableDrags once the
// jars are emptied.
void Category::resetDrags(rt::Node& jar) {
    CatPanel* p = jarOf(&jar);
    if (!p) return;
    colourImage(jar, startingColor);
    p->setBlocking(true);
    dragsToReset.clear();
    for (Drag* item : itemsIn(jar))
        dragsToReset.emplace_back(&item->node());
    for (auto& n : dragsToReset) {
        Drag* item = drag(n.get());
        item->setBlocking(true);
        if (item->startingPanel) item->moveTo(*item->startingPanel);
        auto* cat = dynamic_cast<DragCat*>(item);
        if (cat)
            if (rt::Text* t = item->text()) t->setText(cat->startText);
        colourImage(*n, cat ? cat->defaultColor : rt::Color::white());
    }
    dragsToReset.clear();
}

void Category::unCapJars() {
    for (auto& jar : dropsList)
        if (CatPanel* p = jarOf(jar.get()); p && p->cap) {
            // A slide still running would carry the lid back towards the jar, so it is stopped
            // first.
            runtime().tweens().stop(p->cap.get());
            p->cap->setLocalPosition(p->capStartPos);
        }
}

void Category::OnRestart(RestartEvent& e) {
    DragDrop::OnRestart(e);
    unCapJars();
}
