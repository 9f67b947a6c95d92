#include "activities/dragdrop/Pieces.h"

#include "core/events/EventManager.h"
#include "core/events/Events.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"

namespace dragdrop {

bool isDropPanel(const rt::Node* n) {
    return n && n->get<DropPanel>();
}

void colourImage(rt::Node& n, rt::Color c) {
    if (auto* img = n.get<rt::Image>()) img->setColor(c);
}

} // namespace dragdrop

// --- Drag ---

void Drag::onCreated() {
    canvasGroup = rt::Ref<rt::CanvasGroup>(get<rt::CanvasGroup>());
    if (!canvasGroup) canvasGroup = rt::Ref<rt::CanvasGroup>(&node().add<rt::CanvasGroup>());
    rt::Node* parent = node().parent();
    if (parent && !dragdrop::isDropPanel(parent)) startingPanel = rt::Ref<rt::Node>(parent);
}

bool Drag::blocking() const {
    return canvasGroup && canvasGroup->blocksRaycasts;
}

void Drag::setBlocking(bool on) {
    if (canvasGroup) canvasGroup->blocksRaycasts = on;
}

rt::Text* Drag::text() const {
    rt::Node* first = node().firstChild();
    return first ? first->get<rt::Text>() : nullptr;
}

void Drag::moveTo(rt::Node& panel, int index) {
    rt::Node* old = node().parent();
    node().setParent(&panel, rt::KeepWorld::No, index);
    node().setLocalPosition({0, 0, 0});
    // The places the item left and joined lay their children out again now, not at the next frame.
    if (old && old != &panel) rt::rebuildLayoutImmediate(*old);
    rt::rebuildLayoutImmediate(panel);
}

void Drag::onBeginDrag(rt::PointerEventData&) {
    rt::Node& item = node();
    rt::Node* parent = item.parent();
    // A frozen item (or one shaking home after a check) takes no hits; a second begin is ignored.
    if (!blocking() || dragging() || !parent || !parent->parent()) return;
    parentPanel = rt::Ref<rt::Node>(parent);
    m_floating = rt::Ref<rt::Node>(parent->parent());
    item.setParent(parent->parent(), rt::KeepWorld::Yes); // last child: drawn above the panels
    rt::rebuildLayoutImmediate(*parent);
    setBlocking(false);
    if (clickSound) EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
}

void Drag::onDrag(rt::PointerEventData& e) {
    if (!dragging()) return;
    rt::Node& item = node();
    item.setPosition({e.position.x, e.position.y, item.position().z});
}

void Drag::onEndDrag(rt::PointerEventData&) {
    if (!dragging()) return;
    bool untaken = node().parent() == m_floating.get();
    m_floating = {};
    // Taken from a panel and dropped nowhere: to the pool, not back to the panel.
    if (untaken && startingPanel) {
        moveTo(*startingPanel);
    } else if (untaken && parentPanel) {
        moveTo(*parentPanel); // an item placed on a panel by the scene has no pool: it goes back there
    }
    setBlocking(true);
}

void Drag::onDeactivated() {
    // Leaving the screen in the middle of a drag: the item is put back in its pool, never left floating.
    if (dragging() && startingPanel && node().parent() == m_floating.get()) {
        m_floating = {};
        node().setParent(startingPanel.get(), rt::KeepWorld::No);
        node().setLocalPosition({0, 0, 0});
        setBlocking(true);
    }
}

// --- DragCat ---

void DragCat::onCreated() {
    Drag::onCreated();
    if (rt::Text* t = text()) startText = t->text;
    if (auto* img = get<rt::Image>()) defaultColor = img->color;
}

void DragCat::onEndDrag(rt::PointerEventData& e) {
    Drag::onEndDrag(e);
    rt::Node* parent = node().parent();
    if (!parent || !parent->get<CatPanel>()) dragdrop::colourImage(node(), defaultColor);
}

// --- DropPanel ---

Drag* DropPanel::occupant() const {
    for (int i = 0; i < node().childCount(); ++i)
        if (Drag* d = node().child(i)->get<Drag>()) return d;
    return nullptr;
}

bool DropPanel::blocking() const {
    auto* g = get<rt::CanvasGroup>();
    return !g || g->blocksRaycasts;
}

void DropPanel::setBlocking(bool on) {
    auto* g = get<rt::CanvasGroup>();
    if (!g) g = &node().add<rt::CanvasGroup>();
    g->blocksRaycasts = on;
}

void DropPanel::onDrop(rt::PointerEventData& e) {
    Drag* item = e.pointerDrag ? e.pointerDrag->get<Drag>() : nullptr;
    if (!item || !item->dragging() || !blocking()) return;
    if (!Group.empty() && Group != item->Group) return;
    rt::Node* origin = item->parentPanel.get();
    if (Drag* held = occupant(); held && held != item) {
        if (origin && dragdrop::isDropPanel(origin) && origin != &node())
            held->moveTo(*origin); // the two items swap
        else if (held->startingPanel)
            held->moveTo(*held->startingPanel);
    }
    item->moveTo(node());
}

// --- CatPanel ---

void CatPanel::onCreated() {
    if (cap) capStartPos = cap->localPosition();
}

int CatPanel::itemCount() const {
    int n = 0;
    for (int i = 0; i < node().childCount(); ++i)
        if (node().child(i)->get<Drag>()) ++n;
    return n;
}

void CatPanel::onDrop(rt::PointerEventData& e) {
    Drag* item = e.pointerDrag ? e.pointerDrag->get<Drag>() : nullptr;
    if (!item || !item->dragging() || !blocking()) return;
    if (itemCount() >= maxItems) return; // full: the item goes back to its pool when the drag ends
    if (colorizeChild) dragdrop::colourImage(item->node(), childColor);
    item->moveTo(node(), 0);
}

// --- DragCount ---

void DragCount::onUpdate() {
    if (!textCount) return;
    int n = node().childCount();
    std::string shown = n >= 2 ? std::to_string(n) + "x" : std::string();
    if (textCount->text != shown) textCount->setText(shown);
}
