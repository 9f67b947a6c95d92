/*
 * Turns a drag over the letter grid into events. A press on the overlay opens it to pointer hits,
 * so each tile the pointer then enters announces itself, and the release closes it again. Tiles
 * get their row and column from their order under the grid when it is created. Word labels report
 * presses as a choice of word and join the letters of the tiles they hold.
 */
#include "activities/wordsearch/Pieces.h"

#include <cmath>

#include "core/events/EventManager.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

void LetterGrid::onCreated() {
    const int rows = int(std::lround(gridSize.x)), cols = int(std::lround(gridSize.y));
    const int n = node().childCount();
    if (rows <= 0 || cols <= 0 || n != rows * cols)
        rt::logError(node().path(), ": the grid has ", n, " tiles but its size is ", rows, " x ", cols,
                     "; words may not line up");
    // Row by row, gridSize.y tiles a row; tiles beyond the size go on in further rows.
    const int perRow = cols > 0 ? cols : 1;
    // With 9 columns, child 20 gets row 2, column 2. Every child adds an entry, even one without
    // LetterPress, so an index in tempGrid is also a child index.
    tempGrid.clear();
    for (int k = 0; k < n; ++k) {
        rt::Vec2 p{float(k / perRow), float(k % perRow)};
        tempGrid.push_back(p);
        if (auto* lp = node().child(k)->get<LetterPress>()) lp->gridPos = p;
    }
}

// Sent on every entry, pressed or not, so listeners have to tell a drag from plain movement. The
// overlay calls this directly too, so one tile may be announced twice.
void LetterPress::onPointerEnter(rt::PointerEventData&) {
    selectionEvent.target = NodeRef(&node());
    EventManager::Instance().Dispatch(selectionEvent);
}

rt::Node* LetterPress::gem() const {
    return node().child(0);
}

rt::Text* LetterPress::letterText() const {
    rt::Node* g = gem();
    rt::Node* t = g ? g->child(0) : nullptr;
    return t ? t->get<rt::Text>() : nullptr;
}

std::string LetterPress::letter() const {
    rt::Text* t = letterText();
    return t ? t->text : std::string();
}

void LetterPress::setBackground(const rt::Asset<rt::Sprite>& sprite) {
    if (auto* img = get<rt::Image>()) img->setSprite(sprite.value);
}

void Gem::show(const rt::Asset<rt::Sprite>& sprite) {
    if (auto* img = get<rt::Image>()) img->setSprite(sprite.value);
}

// The first label among its siblings starts out selected.
void WordText::onCreated() {
    selected = node().siblingIndex() == 0;
    currentWord.clear();
}

void WordText::onPointerDown(rt::PointerEventData&) {
    if (clickSound) EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
    selectedWordEvent.target = NodeRef(&node());
    EventManager::Instance().Dispatch(selectedWordEvent);
}

// Emptied references and nodes without LetterPress add nothing, so the result can be shorter than
// currentWord.
std::string WordText::word() const {
    std::string s;
    for (auto& t : currentWord)
        if (t)
            if (auto* lp = t->get<LetterPress>()) s += lp->letter();
    return s;
}

rt::Text* WordText::lettersText() const {
    rt::Node* c = node().child(1);
    return c ? c->get<rt::Text>() : nullptr;
}

void WordText::setLetters(const std::string& s) {
    if (rt::Text* t = lettersText()) t->setText(s);
}

void WordText::setBackground(rt::Color c) {
    if (auto* img = get<rt::Image>()) img->setColor(c);
}

void BlockGrid::onPointerDown(rt::PointerEventData& e) {
    if (auto* g = get<rt::CanvasGroup>()) g->blocksRaycasts = false;
    rt::markChanged(); // the hit test must look again under a still pointer
    // The press is announced before the first tile, so listeners know a drag has begun when that
    // tile's selection arrives.
    pointerEvent.pointerDown = true;
    EventManager::Instance().Dispatch(pointerEvent);
    // A quick swipe can leave the first tile within a frame, before the tiles beneath see the pointer:
    // the tile under the press starts the line at once.
    if (LetterPress* lp = tileAt(e.position)) lp->onPointerEnter(e);
}

// Tests each tile's rectangle itself instead of using the hit test, which has not yet run again
// with the overlay open. The first match in child order wins; inactive tiles and empty rectangles
// are passed over.
LetterPress* BlockGrid::tileAt(rt::Vec2 screen) const {
    LetterGrid* grid = node().scene() ? node().scene()->findComponent<LetterGrid>() : nullptr;
    if (!grid) return nullptr;
    for (int i = 0; i < grid->node().childCount(); ++i) {
        rt::Node& tile = *grid->node().child(i);
        LetterPress* lp = tile.get<LetterPress>();
        rt::RectF r = tile.rect();
        rt::Vec2 local;
        if (lp && lp->isActiveAndEnabled() && r.w > 0 && r.h > 0 &&
            rt::Graphic::screenToLocal(tile.worldMatrix(), screen, local) && r.contains(local))
            return lp;
    }
    return nullptr;
}

void BlockGrid::onPointerUp(rt::PointerEventData&) {
    // The overlay must take hits again, or the next press would miss it and go to what lies
    // beneath.
    if (auto* g = get<rt::CanvasGroup>()) g->blocksRaycasts = true;
    rt::markChanged();
    pointerEvent.pointerDown = false;
    EventManager::Instance().Dispatch(pointerEvent);
}
