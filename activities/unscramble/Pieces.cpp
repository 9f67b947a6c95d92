/*
 * Moves word pieces about in sentence-building exercises, in two ways. In one, a pressed word
 * sends an event that the answer line of its sentence takes, and the remove button sends the
 * line's last word back to the pool it came from. In the other, a word is dragged along its row
 * while a placeholder holds its gap and shows where it will land. Both rely on the row or line
 * ending in a fixed last child, which words are kept in front of. Moves between parents are
 * followed by an immediate layout rebuild.
 */
#include "activities/unscramble/Pieces.h"

#include "core/events/EventManager.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"

namespace unscramble {

rt::Text* textOf(rt::Node* n) {
    rt::Node* first = n ? n->firstChild() : nullptr;
    return first ? first->get<rt::Text>() : nullptr;
}

std::string textString(rt::Node* n) {
    rt::Text* t = textOf(n);
    return t ? t->text : std::string();
}

void setPadding(rt::Node& n, float left, float right) {
    if (auto* g = n.get<rt::LayoutGroup>()) {
        g->padding.left = left;
        g->padding.right = right;
    }
}

void setLeftPadding(rt::Node& n, float left) {
    if (auto* g = n.get<rt::LayoutGroup>()) g->padding.left = left;
}

// Call this after the word has its new parent. On an answer line the word has just been appended
// behind the ending, so it steps back one place: with two words and the ending already there, it
// arrives at index 3 of four children and moves to 2. The click component is enabled only in the
// pool, so a written word can't be written again.
void styleWord(rt::Node& word, Place place, float padding) {
    WordClick* wc = word.get<WordClick>();
    setPadding(word, padding, padding);
    if (place == Place::AnswerLine && word.parent()) word.setSiblingIndex(word.parent()->childCount() - 2);
    if (rt::Text* t = textOf(&word)) t->setColor(place == Place::AnswerLine ? kWrittenText : kPoolText);
    if (auto* img = word.get<rt::Image>())
        img->setColor(place == Place::AnswerLine ? kWrittenImage : (wc ? wc->wordColor : rt::Color::white()));
    if (wc) {
        wc->setEnabled(place == Place::Pool);
        showAsTile(word, place == Place::Pool, wc->tileMinWidth);
    }
}

// The minimum width is parked in kept while the word is on a line: 120 becomes -1 there and 120
// again in the pool. A repeated call for the line finds -1 and leaves kept alone, so the width
// isn't lost.
void showAsTile(rt::Node& word, bool tile, float& kept) {
    auto* element = word.get<rt::LayoutElement>();
    if (!element) return;
    if (!tile && element->minWidth >= 0) {
        kept = element->minWidth;
        element->minWidth = -1;
    } else if (tile && kept >= 0) {
        element->minWidth = kept;
    }
}

void playClick(const rt::Asset<rt::AudioClip>& clip) {
    // An empty clip would mean "the last clip again" to the player: a word without a sound stays quiet.
    if (clip) EventManager::Instance().Dispatch(SoundClipEvent(clip.value));
}

// A word already tweening is left alone, because its present scale may be a halfway value and
// would become the new target.
void growWord(rt::Node& word) {
    auto& tweens = rt::Runtime::current().tweens();
    if (tweens.isTweening(&word)) return;
    rt::Vec3 to = word.localScale();
    if (to.x < 0.01f) to = rt::Vec3::one(); // a grow cut short elsewhere leaves nothing to grow to
    tweens.scale(word, to, 0.5f).from(rt::Vec3::zero());
}

} // namespace unscramble

using namespace unscramble;

// --- SentenceClick ---

void SentenceClick::onActivated() {
    EventManager::Instance().AddListener<RemoveWordEvent, SentenceClick>(this, &SentenceClick::removeWord);
}

void SentenceClick::onDeactivated() {
    EventManager::Instance().RemoveListener<RemoveWordEvent, SentenceClick>(this, &SentenceClick::removeWord);
}

void SentenceClick::removeWord(RemoveWordEvent& e) {
    rt::Node* word = e.target.get();
    WordClick* wc = word ? word->get<WordClick>() : nullptr;
    // Every open pool hears the event; only the word's own pool takes it.
    if (!wc || wc->sentenceParent.get() != &node()) return;
    // The line must be noted before the word changes parent, as it needs a rebuild as well.
    rt::Node* line = word->parent();
    word->setParent(&node(), rt::KeepWorld::Yes);
    styleWord(*word, Place::Pool, 20);
    growWord(*word);
    if (line) rt::rebuildLayoutImmediate(*line);
    rt::rebuildLayoutImmediate(node());
}

// --- Word ---

void Word::onBeginDrag(rt::PointerEventData&) {
    // The word's size and index are read while it is still in the row, so the placeholder takes
    // exactly its place and the neighbours don't close up.
    rt::Node& word = node();
    rt::Node* row = word.parent();
    if (dragging() || !row || !row->parent()) return;
    wordPanel = rt::Ref<rt::Node>(row);
    rt::Vec2 size = word.size();
    rt::Node& holder = row->addChild("Placeholder", word.siblingIndex());
    holder.setSize(size);
    auto& element = holder.add<rt::LayoutElement>();
    element.preferredWidth = size.x;
    element.preferredHeight = size.y;
    emptyObject = rt::Ref<rt::Node>(&holder);
    word.setParent(row->parent(), rt::KeepWorld::Yes); // last child: drawn above the row
    // While dragged, the word lets the pointer reach what lies under it; drop turns this back on.
    if (auto* group = word.get<rt::CanvasGroup>()) group->blocksRaycasts = false;
    playClick(clickSound);
}

void Word::onDrag(rt::PointerEventData& e) {
    rt::Node* row = wordPanel.get();
    rt::Node* holder = emptyObject.get();
    if (!row || !holder) return;
    rt::Node& word = node();
    word.setPosition({e.position.x, e.position.y, word.position().z});
    float x = word.position().x;
    int from = holder->siblingIndex();
    int target = -1;
    // The gap goes before the first child lying to the right of the word. If the placeholder
    // stands before that child, taking it out shifts the child down by one, hence i - 1. With A,
    // gap, B, C, ending and the word between B and C, i is 3 and from is 1, so the target is 2: A,
    // B, gap, C, ending. When the child found is the placeholder itself, target equals from and
    // nothing moves.
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->position().x > x) {
            target = from < i ? i - 1 : i;
            break;
        }
    // Past the ending: the word waits just before it, however far right the pointer jumped.
    if (target < 0) target = row->lastChild() == holder ? from : row->childCount() - 2;
    if (target == from) return;
    holder->setSiblingIndex(target);
    rt::rebuildLayoutImmediate(*row);
}

void Word::onEndDrag(rt::PointerEventData&) {
    drop(Leaving::DragEnd);
}

void Word::onDeactivated() {
    drop(Leaving::Deactivated); // a word switched off mid-drag goes back to its row
}

// Both ways of ending a drag meet here. The placeholder reference is cleared first, so a second
// call finds no holder and does nothing more than restore the raycasts. The word is inserted at
// the placeholder's index before the placeholder goes, which puts it exactly in the gap. A word
// being destroyed is not put back.
void Word::drop(Leaving leaving) {
    rt::Node* holder = emptyObject.get();
    rt::Node* row = wordPanel.get();
    emptyObject.reset();
    if (auto* group = get<rt::CanvasGroup>()) group->blocksRaycasts = true;
    if (!holder || !row || node().isDestroying()) return;
    node().setParent(row, rt::KeepWorld::Yes, holder->siblingIndex());
    // At the end of a drag the row is whole again at once; while the scene is changing, at the frame's end.
    if (leaving == Leaving::DragEnd)
        holder->destroyImmediate();
    else
        holder->destroy();
    rt::rebuildLayoutImmediate(*row);
}

void Word::onPointerEnter(rt::PointerEventData& e) {
    // Words passed over during a drag keep their colour.
    if (dragging() || e.dragging || e.pointerDrag) return;
    if (auto* img = get<rt::Image>()) img->setColor(kHover);
}

void Word::onPointerExit(rt::PointerEventData&) {
    if (auto* img = get<rt::Image>()) img->setColor(rt::Color::white());
}

// --- WordClick ---

void WordClick::onPointerDown(rt::PointerEventData&) {
    if (!enabled()) return;
    writeWordEvent.target = rt::Ref<rt::Node>(&node());
    EventManager::Instance().Dispatch(writeWordEvent);
    playClick(clickSound);
}

// Hover colours apply only in the pool; on the answer line they would overwrite the colour
// styleWord gave the word.
void WordClick::onPointerEnter(rt::PointerEventData&) {
    if (node().parent() != sentenceParent.get()) return;
    if (auto* img = get<rt::Image>()) img->setColor(wordColorOver);
}

void WordClick::onPointerExit(rt::PointerEventData&) {
    if (node().parent() != sentenceParent.get()) return;
    if (auto* img = get<rt::Image>()) img->setColor(wordColor);
}

// --- WritePanel ---

void WritePanel::onActivated() {
    EventManager::Instance().AddListener<WriteWordEvent, WritePanel>(this, &WritePanel::writeWord);
}

void WritePanel::onDeactivated() {
    EventManager::Instance().RemoveListener<WriteWordEvent, WritePanel>(this, &WritePanel::writeWord);
}

void WritePanel::writeWord(WriteWordEvent& e) {
    rt::Node* word = e.target.get();
    WordClick* wc = word ? word->get<WordClick>() : nullptr;
    if (!wc || !wc->enabled()) return;
    // Every open answer line hears the event; only the line of the word's own sentence takes it.
    rt::Node* pool = wc->sentenceParent.get();
    // The pool and the answer line of one sentence share a parent, which is how they are matched.
    // A word without a pool passes this test.
    if (pool && pool->parent() != node().parent()) return;
    word->setParent(&node(), rt::KeepWorld::Yes);
    styleWord(*word, Place::AnswerLine, 7);
    growWord(*word);
    rt::rebuildLayoutImmediate(node());
    if (pool) rt::rebuildLayoutImmediate(*pool);
}

// One child or none means there is no word to take back. Otherwise the last word stands just
// before the ending: with three words there are four children, and index 2 is sent to its pool.
void WritePanel::removeWord() {
    if (node().childCount() <= 1) return;
    removeWordEvent.target = rt::Ref<rt::Node>(node().child(node().childCount() - 2));
    EventManager::Instance().Dispatch(removeWordEvent);
}

// --- RemoveWord ---

void RemoveWord::onActivated() {
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { OnClick(); }, this);
}

// Removing the handler by its owner keeps a button that is switched off and on from calling
// OnClick twice per press.
void RemoveWord::onDeactivated() {
    if (auto* b = get<rt::Button>()) b->onClick.removeOwner(this);
}

void RemoveWord::OnClick() {
    if (!enabled()) return;
    auto* b = get<rt::Button>();
    if (b && b->isInteractable()) playClick(clickSound);
    if (WritePanel* line = writePanel.get()) line->removeWord();
}
