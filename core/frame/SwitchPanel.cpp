/*
 * Pages through a list of nodes, showing one at a time. Init builds a numbered knob for each page,
 * hides the pages and ends in Switch, which shows the first. Arrow and knob clicks work out an
 * index and go through Switch too, so highlight, arrows, sound and switch event stay in step.
 * After Init, ObjectsToSwitch, Knobs and m_normalScale run in parallel: one index names a page,
 * its knob and its scale. The colour and reset events repaint the knobs by that same index.
 */
#include "core/frame/SwitchPanel.h"

#include "core/events/EventManager.h"
#include "core/frame/CorrectKnob.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"

namespace {
// Returns nullptr when the knob, its second child or the image is missing, so callers test only
// the result.
rt::Image* knobFace(rt::Node* knob) {
    rt::Node* button = knob ? knob->child(1) : nullptr;
    return button ? button->get<rt::Image>() : nullptr;
}
} // namespace

void SwitchPanel::onActivated() {
    if (rt::Button* b = nextButton.get()) b->onClick.add([this] { OnClickNext(); }, this);
    if (rt::Button* b = previousButton.get()) b->onClick.add([this] { OnClickPrevious(); }, this);
    auto& bus = EventManager::Instance();
    bus.AddListener<ColorKnobEvent, SwitchPanel>(this, &SwitchPanel::OnColorKnob);
    bus.AddListener<ResetKnobEvent, SwitchPanel>(this, &SwitchPanel::OnResetKnob);
}

void SwitchPanel::onDeactivated() {
    if (rt::Button* b = nextButton.get()) b->onClick.removeOwner(this);
    if (rt::Button* b = previousButton.get()) b->onClick.removeOwner(this);
    auto& bus = EventManager::Instance();
    bus.RemoveListener<ColorKnobEvent, SwitchPanel>(this, &SwitchPanel::OnColorKnob);
    bus.RemoveListener<ResetKnobEvent, SwitchPanel>(this, &SwitchPanel::OnResetKnob);
}

void SwitchPanel::onStart() {
    showOnlyWhenPaging();
    // A board of one screen hands over no pages: its arrows would look clickable and do nothing.
    if (!ObjectsToSwitch.empty()) return;
    if (rt::Button* b = previousButton.get()) b->setInteractable(false);
    if (rt::Button* b = nextButton.get()) b->setInteractable(false);
}

void SwitchPanel::showOnlyWhenPaging() {
    // Fewer than two pages leave nothing to page: the pager keeps out of sight and out of reach, but its
    // node stays active so that an engine handing over its pages later still finds it.
    bool paging = ObjectsToSwitch.size() > 1;
    auto* group = get<rt::CanvasGroup>();
    // A pager without a group is already visible, so one is added only to hide it. A group added
    // for a single page is reused and set back to 1 when more pages arrive.
    if (!group && paging) return;
    if (!group) group = &node().add<rt::CanvasGroup>();
    group->setAlpha(paging ? 1.0f : 0.0f);
    group->blocksRaycasts = paging;
    group->interactable = paging;
}

// Compares by identity. A null `n` matches nothing, not even an empty reference in the list, so a
// current page that no longer exists gives -1 and the arrows do nothing.
int SwitchPanel::indexOf(const std::vector<rt::Ref<rt::Node>>& list, const rt::Node* n) const {
    for (size_t i = 0; i < list.size(); ++i)
        if (n && list[i].get() == n) return int(i);
    return -1;
}

void SwitchPanel::clearKnobs() {
    for (auto& k : Knobs)
        if (rt::Node* n = k.get()) n->destroy();
    Knobs.clear();
}

void SwitchPanel::Init(const std::vector<rt::Ref<rt::Node>>& objectsToSwitch) {
    ObjectsToSwitch = objectsToSwitch;
    Init();
}

void SwitchPanel::Init() {
    rt::Node* knobTemplate = Knob.get();
    if (!knobTemplate || !navPanel.get())
        return rt::logError(name(), ": the pager has no knob or knob panel");
    // Empty references go first, because the loops below dereference each page without a test. It
    // also keeps the numbering free of gaps: A, empty, B gives knobs 1 and 2.
    std::erase_if(ObjectsToSwitch, [](const rt::Ref<rt::Node>& p) { return !p.get(); });
    if (ObjectsToSwitch.empty()) return rt::logError(name(), ": the pager was given no pages");
    // A second hand-over replaces the knobs of the first.
    clearKnobs();
    for (size_t i = 0; i < ObjectsToSwitch.size(); ++i) {
        rt::Node& knob = rt::instantiate(*knobTemplate, navPanel.get());
        if (rt::Node* button = knob.child(1))
            if (auto* text = button->findInChildren<rt::Text>(rt::Inactive::Include))
                text->setText(std::to_string(i + 1));
        Knobs.emplace_back(&knob);
    }
    // Switch activates and animates a page only when there is a current one to leave, so the first
    // page is entered here as its own predecessor.
    currentItem = ObjectsToSwitch.front();
    for (auto& k : Knobs) {
        rt::Node* knob = k.get();
        if (rt::Node* b = knob->child(1))
            if (auto* button = b->get<rt::Button>())
                button->onClick.add([this, knob] { OnKnobClick(*knob); }, this);
    }
    m_normalScale.clear();
    for (auto& p : ObjectsToSwitch) {
        // Switch uses this as the end of its growth: a page designed at scale 0.8 grows from 0 to
        // 0.8, not to 1.
        m_normalScale.push_back(p->localScale());
        p->setLocalPosition({0, 0, 0});
        p->setActive(false);
    }
    Switch(*ObjectsToSwitch.front());
    if (rt::Node* row = node().child(2)) rt::rebuildLayoutImmediate(*row);
    showOnlyWhenPaging();
}

void SwitchPanel::Switch(rt::Node& page) {
    // An unknown page is refused before anything changes, so the visible page, highlight and
    // arrows stay as they were.
    int index = indexOf(ObjectsToSwitch, &page);
    if (index < 0) return rt::logError(name(), ": \"", page.name(), "\" is not one of the pager's pages");
    auto& tweens = runtime().tweens();
    if (rt::Node* previous = currentItem.get()) {
        // The page being left may still be growing from an earlier switch.
        tweens.stop(previous);
        // Hiding must come before showing: when both are the same page, as at the end of Init, the
        // reverse order would leave it hidden.
        previous->setActive(false);
        page.setActive(true);
        // The callback holds a reference, not a raw pointer, and checks it again when it runs,
        // since the node may be gone by then.
        rt::Ref<rt::Node> before = previous;
        rt::Vec3 normal = m_normalScale[size_t(index)];
        tweens.scale(page, normal, 0.7f).from(rt::Vec3{0, 0, 0}).onStart([before] {
            if (rt::Node* n = before.get()) n->setLocalScale({1, 1, 1});
        });
        rt::rebuildLayoutImmediate(page);
    }
    for (size_t i = 0; i < Knobs.size(); ++i)
        if (rt::Node* knob = Knobs[i].get())
            if (rt::Node* highlight = knob->child(0))
                if (auto* g = highlight->get<rt::Graphic>()) g->setAlpha(int(i) == index ? 1.0f : 0.0f);
    // Set before the event goes out, so a listener that reads currentItem finds the new page.
    currentItem = &page;
    switchEvent.currentItem = &page;
    auto& bus = EventManager::Instance();
    bus.Dispatch(switchEvent);
    // With three pages, index 0 disables only the previous arrow, index 2 only the next one, and
    // index 1 leaves both enabled.
    if (rt::Button* b = previousButton.get()) b->setInteractable(index != 0);
    if (rt::Button* b = nextButton.get()) b->setInteractable(index != int(ObjectsToSwitch.size()) - 1);
    bus.Dispatch(SoundClipEvent(clickSound.value));
}

void SwitchPanel::OnKnobClick(rt::Node& obj) {
    int knob = indexOf(Knobs, &obj);
    // A click on the current page's own knob is ignored, so its animation and sound do not play
    // again.
    if (knob < 0 || knob == indexOf(ObjectsToSwitch, currentItem.get())) return;
    if (rt::Node* page = ObjectsToSwitch[size_t(knob)].get()) Switch(*page);
}

void SwitchPanel::OnClickPrevious() {
    int i = indexOf(ObjectsToSwitch, currentItem.get());
    if (i > 0)
        if (rt::Node* page = ObjectsToSwitch[size_t(i - 1)].get()) Switch(*page);
}

void SwitchPanel::OnClickNext() {
    int i = indexOf(ObjectsToSwitch, currentItem.get());
    // The test for i >= 0 matters: with -1, i + 1 would be 0 and the click would jump to the first
    // page.
    if (i >= 0 && i + 1 < int(ObjectsToSwitch.size()))
        if (rt::Node* page = ObjectsToSwitch[size_t(i + 1)].get()) Switch(*page);
}

void SwitchPanel::OnColorKnob(ColorKnobEvent&) {
    // Bounded by both lists, since pages can be loaded through fields() before Init has made any
    // knobs.
    for (size_t i = 0; i < ObjectsToSwitch.size() && i < Knobs.size(); ++i) {
        rt::Node* page = ObjectsToSwitch[i].get();
        rt::Image* face = knobFace(Knobs[i].get());
        if (!page || !face) continue;
        // The marker counts for one check only: unless the page gets a new one, the next check
        // paints its knob red.
        if (auto* marker = page->get<CorrectKnob>()) {
            face->setColor(kCorrect);
            // At once, not at the end of the frame: a second check in the same frame must find it gone.
            runtime().destroyNow(*marker);
        } else {
            face->setColor(kWrong);
        }
    }
}

void SwitchPanel::OnResetKnob(ResetKnobEvent&) {
    if (!ObjectsToSwitch.empty())
        if (rt::Node* first = ObjectsToSwitch.front().get()) Switch(*first);
    for (auto& k : Knobs)
        if (rt::Image* face = knobFace(k.get())) face->setColor(resetKnobColor);
}
