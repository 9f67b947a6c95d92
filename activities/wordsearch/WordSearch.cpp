/*
 * Runs a drag-to-find word puzzle over a grid of tiles and a list of labels. Pointer-down clears
 * the old drag, each tile selection recomputes the run from the first tile to the current one, and
 * release colours that run gem by gem. While dragging, m_line and the selected label's currentWord
 * hold the same tiles. A tile's colored flag shields its gem from ClearAll, so code that wants a
 * tile grey again must drop the flag first. Tiles can be shared between words, which is why
 * ColorWords repaints after a word has been cleared.
 */
#include "activities/wordsearch/WordSearch.h"

#include <algorithm>

#include "core/events/EventManager.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/base/Utf8.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace {
const rt::Color kSolvedBack = rt::Color::bytes(255, 255, 255);
const rt::Color kOpenBack = rt::Color::bytes(220, 220, 220);

LetterPress* press(const NodeRef& n) {
    return n ? n->get<LetterPress>() : nullptr;
}
LetterPress* press(rt::Node* n) {
    return n ? n->get<LetterPress>() : nullptr;
}
Gem* gemOf(rt::Node& gem) {
    return gem.get<Gem>();
}
rt::Text* gemLetter(rt::Node& gem) {
    rt::Node* t = gem.child(0);
    return t ? t->get<rt::Text>() : nullptr;
}
} // namespace

// --- start and end ---------------------------------------------------------------------------------

void WordSearch::setUp() {
    SD = m_record.open(runtime(), name(), Save);
    if (SD && SD->activityData) activityData = SD->activityData;
    if (LetterList.empty())
        if (auto* grid = runtime().findComponent<LetterGrid>())
            for (int i = 0; i < grid->node().childCount(); ++i)
                LetterList.emplace_back(grid->node().child(i));
    MainManager::setUp();
    // Letters go in first, then the saved words, and the selection comes last: loadCorrect
    // disables the solved labels, and SelectWordText takes the first one still enabled.
    FillRandom();
    if (!Save.coloredWords.empty()) loadCorrect();
    SelectWordText();
}

void WordSearch::onDestroyed() {
    // stopAll ends every tween of the runtime, not just those started here. OnCheck and OnRestart
    // only change Save in memory; it is handed to the record below.
    if (runtime().tweens().count() > 0) runtime().tweens().stopAll();
    m_record.store(Save);
}

// Each listener added here has its matching removal in onDeactivated, so a new event needs a line
// in both.
void WordSearch::onActivated() {
    MainManager::onActivated();
    auto& bus = EventManager::Instance();
    bus.AddListener<PointerEvent, WordSearch>(this, &WordSearch::OnPointerEvent);
    bus.AddListener<SelectionEvent, WordSearch>(this, &WordSearch::OnSelect);
    bus.AddListener<SelectedWordEvent, WordSearch>(this, &WordSearch::OnSelectWord);
}

void WordSearch::onDeactivated() {
    MainManager::onDeactivated();
    auto& bus = EventManager::Instance();
    bus.RemoveListener<PointerEvent, WordSearch>(this, &WordSearch::OnPointerEvent);
    bus.RemoveListener<SelectionEvent, WordSearch>(this, &WordSearch::OnSelect);
    bus.RemoveListener<SelectedWordEvent, WordSearch>(this, &WordSearch::OnSelectWord);
}

void WordSearch::FillRandom() {
    // Letters are drawn as whole characters, so an alphabet of Greek capitals works as well.
    std::vector<std::string> letters;
    // The loop has no increment of its own: decode moves pos past the character it has read.
    for (size_t pos = 0; pos < alphabet.size();) {
        std::string one;
        rt::utf8::append(one, rt::utf8::decode(alphabet, pos));
        letters.push_back(std::move(one));
    }
    for (auto& t : LetterList) {
        LetterPress* lp = press(t);
        rt::Text* text = lp ? lp->letterText() : nullptr;
        if (!text) continue;
        text->setColor(letterTextColorDefault);
        // Only blank tiles get a random letter; those that already carry one keep it.
        if (text->text.empty() && !letters.empty())
            text->setText(letters[size_t(rt::random::range(0, int(letters.size())))]);
    }
}

// Entry i of the save belongs to label i. An entry without indices stands for a word not yet
// solved, so its label stays enabled and empty. Solved tiles go straight to their coloured state,
// without the gem animation.
void WordSearch::loadCorrect() {
    std::vector<WordText*> all = labels();
    int outside = 0;
    for (size_t i = 0; i < all.size() && i < Save.coloredWords.size(); ++i) {
        WordText* label = all[i];
        if (!label) continue;
        for (int32_t index : Save.coloredWords[i].lettersIndexes) {
            // OnCheck saved sibling indices, so the tile is looked up by that index and not by its
            // position in LetterList.
            auto it = std::find_if(LetterList.begin(), LetterList.end(),
                                   [&](const NodeRef& t) { return t && t->siblingIndex() == index; });
            if (it == LetterList.end()) {
                ++outside;
                continue;
            }
            LetterPress* lp = press(*it);
            if (!lp) continue;
            label->currentWord.push_back(*it);
            if (rt::Text* text = lp->letterText()) text->setColor(letterTextColor);
            if (rt::Node* g = lp->gem())
                if (Gem* gem = gemOf(*g)) gem->show(gem->colorGem);
            lp->colored = true;
        }
        if (!label->currentWord.empty()) {
            label->setEnabled(false);
            label->setBackground(kSolvedBack);
            label->setLetters(label->correct);
        }
    }
    if (outside > 0)
        rt::logError(name(), ": the saved words name ", outside, " tile(s) outside the grid of ",
                     LetterList.size(), " tiles; those letters are skipped");
    if (Save.coloredWords.size() > all.size())
        rt::logWarning(name(), ": the save lists ", Save.coloredWords.size(), " words for ", all.size(),
                       " labels; the extra ones are ignored");
}

// --- labels ----------------------------------------------------------------------------------------

std::vector<WordText*> WordSearch::labels() const {
    // Null slots are kept so that position i stays label i in Save.coloredWords; leaving them out
    // would shift the saved words onto other labels.
    std::vector<WordText*> out;
    for (auto& o : ActivityObjects)
        out.push_back(o ? o->get<WordText>() : nullptr);
    return out;
}

WordText* WordSearch::selectedLabel() const {
    return selectedWordText ? selectedWordText->get<WordText>() : nullptr;
}

void WordSearch::scaleLabel(rt::Node& label, float to, float seconds) {
    // A scale tween still running on the label would go on overwriting the new size, so it is
    // stopped even when the size is set at once.
    runtime().tweens().stop(&label);
    if (seconds <= 0)
        label.setLocalScale(rt::Vec3::one() * to);
    else
        runtime().tweens().scale(label, rt::Vec3::one() * to, seconds);
}

// Resets every enabled label, the selected one included, so callers highlight their choice after
// this call and not before.
void WordSearch::ClearOtherWords() {
    for (WordText* w : labels())
        if (w && w->enabled()) {
            w->setBackground(kOpenBack);
            scaleLabel(w->node(), 1, 0);
        }
}

void WordSearch::SelectWordText() {
    WordText* found = nullptr;
    for (WordText* w : labels())
        if (w && w->enabled()) {
            found = w;
            break;
        }
    ClearOtherWords();
    if (!found) {
        selectedWordText.reset();
        for (auto& t : LetterList)
            if (LetterPress* lp = press(t)) lp->setEnabled(false);
        return;
    }
    for (WordText* w : labels())
        if (w) w->selected = w == found;
    selectedWordText = NodeRef(&found->node());
    found->setBackground(selectColor);
    scaleLabel(found->node(), 1.1f, 0.2f);
    // Moving the node among its siblings does not disturb the saved order, because labels() walks
    // ActivityObjects.
    found->node().setAsLastSibling();
}

// --- dragging --------------------------------------------------------------------------------------

void WordSearch::OnPointerEvent(PointerEvent& e) {
    if (e.pointerDown) {
        startLetter.reset();
        endLetter.reset();
        currentLetter.reset();
        m_line.clear();
        // The label lets go of its word here, so the tiles of the last drag turn grey below unless
        // they are marked colored.
        if (WordText* w = selectedLabel()) w->currentWord.clear();
        stopGemSequence();
        for (auto& t : LetterList)
            if (t) ClearAll(*t);
        return;
    }
    endLetter = currentLetter;
    clearIt();
    // gemSequence takes its tiles by value, so later changes to m_line do not reach a sequence
    // that is already running.
    if (m_line.size() > 1) m_gems = startRoutine(gemSequence(m_line));
}

void WordSearch::OnSelect(SelectionEvent& e) {
    if (!e.target || !press(e.target)) return;
    currentLetter = e.target;
    if (!startLetter) startLetter = e.target;
    Colorize();
}

// Works out the whole run again from startLetter to currentLetter on each selection instead of
// adding one tile, so dragging back shortens the word.
void WordSearch::Colorize() {
    LetterPress* s = press(startLetter);
    LetterPress* c = press(currentLetter);
    if (!s || !c) return;
    startPos = s->gridPos;
    endPos = c->gridPos;
    std::vector<NodeRef> found = gridPattern.ReturnObjects(LetterList, startPos, endPos);
    WordText* label = selectedLabel();
    // With no run found, the old highlight stays for now, but m_line and the label's word still
    // become empty below; on release clearIt then resets the tiles.
    if (!found.empty()) {
        if (label) label->setLetters("");
        for (auto& t : LetterList)
            if (t) ClearAll(*t);
    }
    std::string letters;
    for (auto& t : found)
        if (LetterPress* lp = press(t)) {
            lp->setBackground(lp->selected);
            letters += lp->letter();
        }
    m_line = found;
    if (label) {
        label->setLetters(letters);
        label->currentWord = found;
    }
}

// Two or more tiles return at once and stay in the label. OnSelectWord calls this too, and there
// it must still act on the previously selected label.
void WordSearch::clearIt() {
    if (m_line.size() > 1) return;
    m_line.clear();
    if (WordText* w = selectedLabel()) {
        w->currentWord.clear();
        w->setLetters("");
    }
    for (auto& t : LetterList)
        if (t) ClearAll(*t);
}

// Waits 0.1 s before each tile, so a five-letter word starts its last gem after 0.5 s. One gem
// takes 0.3 s out and 0.3 s back, so neighbouring gems overlap. Tiles already coloured only lose
// their highlight.
rt::Routine WordSearch::gemSequence(std::vector<NodeRef> tiles) {
    for (NodeRef t : tiles) {
        co_await rt::seconds(0.1f);
        LetterPress* lp = press(t);
        if (!lp) continue;
        // A tile that no label holds any more (its label was pressed again meanwhile) stays grey.
        if (!lp->colored && inAnyWord(t.get()))
            if (rt::Node* g = lp->gem()) gemTween(*g);
        lp->setBackground(lp->normal);
    }
}

// Stops only the gems still to come; a tween already running on a gem goes on until ClearAll stops
// it.
void WordSearch::stopGemSequence() {
    if (m_gems) stopRoutine(m_gems);
    m_gems = {};
}

bool WordSearch::inAnyWord(const rt::Node* tile) const {
    for (WordText* w : labels())
        if (w)
            for (auto& t : w->currentWord)
                if (t.get() == tile) return true;
    return false;
}

// --- gems ------------------------------------------------------------------------------------------

void WordSearch::gemTween(rt::Node& gem) {
    // The callback runs 0.3 s later, so it carries references and checks both before it touches
    // the gem or this object.
    NodeRef ref(&gem);
    rt::Ref<WordSearch> self(this);
    auto& tweens = runtime().tweens();
    if (tweenType == TweenType::pop) {
        tweens.scale(gem, rt::Vec3::one() * 0.3f, 0.3f).ease(rt::Ease::Spring).onComplete([ref, self] {
            if (ref && self) self->OnCompleteGemScale(*ref);
        });
    } else {
        tweens.rotate(gem, {0, 90, 0}, 0.3f).ease(rt::Ease::Spring).onComplete([ref, self] {
            if (ref && self) self->OnCompleteGemRotation(*ref);
        });
    }
}

// Halfway point of both animations: the sprite changes while the gem is edge-on at 90 degrees or
// shrunk to 0.3, and the caller then starts the way back.
void WordSearch::turnGem(rt::Node& gem) {
    if (clickSound) EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
    if (rt::Text* t = gemLetter(gem)) t->setColor(letterTextColor);
    if (Gem* g = gemOf(gem)) g->show(g->colorGem);
}

void WordSearch::OnCompleteGemRotation(rt::Node& gem) {
    turnGem(gem);
    runtime().tweens().rotate(gem, {0, 0, 0}, 0.3f).ease(rt::Ease::OutBounce);
}

void WordSearch::OnCompleteGemScale(rt::Node& gem) {
    turnGem(gem);
    runtime().tweens().scale(gem, rt::Vec3::one(), 0.3f).ease(rt::Ease::OutBounce);
}

// A stopped tween leaves the gem part-way, so the scale or rotation is put back by hand, whichever
// tweenType animates.
void WordSearch::gemReset(rt::Node& gem) {
    if (Gem* g = gemOf(gem)) g->show(g->greyGem);
    if (tweenType == TweenType::pop)
        gem.setLocalScale(rt::Vec3::one());
    else
        gem.setLocalEuler({0, 0, 0});
}

void WordSearch::ClearAll(rt::Node& tile) {
    LetterPress* lp = press(&tile);
    if (!lp) return;
    lp->setBackground(lp->normal);
    // A marked tile loses its highlight but keeps its coloured gem.
    if (lp->colored) return;
    if (rt::Text* t = lp->letterText()) t->setColor(letterTextColorDefault);
    if (rt::Node* g = lp->gem()) {
        // Stopping comes before the reset, since a tween left running would move the gem away from
        // its rest pose again.
        runtime().tweens().stop(g);
        gemReset(*g);
    }
}

void WordSearch::fixColor(rt::Node& tile) {
    // A tile keeps its mark only while some label's word holds it.
    LetterPress* lp = press(&tile);
    if (!lp || inAnyWord(&tile)) return;
    // The gem's sprite is not touched here; ClearAll is what turns it grey.
    lp->colored = false;
    lp->setBackground(lp->normal);
}

// Puts the mark and the coloured gem back on each tile that some label holds, open labels
// included. It runs after a clearing pass, which may have greyed a tile that another word shares.
void WordSearch::ColorWords() {
    for (WordText* w : labels())
        if (w)
            for (auto& t : w->currentWord)
                if (LetterPress* lp = press(t)) {
                    lp->colored = true;
                    if (rt::Node* g = lp->gem()) {
                        if (Gem* gem = gemOf(*g)) gem->show(gem->colorGem);
                        if (rt::Text* text = gemLetter(*g)) text->setColor(letterTextColor);
                    }
                }
}

// --- labels pressed --------------------------------------------------------------------------------

void WordSearch::OnSelectWord(SelectedWordEvent& e) {
    WordText* pressed = e.target ? e.target->get<WordText>() : nullptr;
    if (!pressed) return;
    for (auto& t : m_line) // commit: the tiles stay in the previous label's word
        if (LetterPress* lp = press(t)) lp->colored = true;
    for (auto& t : LetterList)
        if (t) fixColor(*t);
    // Must run before selectedWordText changes: it works on the selected label, which is still the
    // previous one. A run of two or more tiles passes through untouched and stays in that label's
    // word.
    clearIt();
    selectedWordText = NodeRef(&pressed->node());
    for (WordText* w : labels())
        if (w) w->selected = false;
    pressed->selected = true;
    ClearOtherWords();
    pressed->setBackground(selectColor);
    pressed->setLetters("");
    for (auto& t : pressed->currentWord) // the word is looked for afresh
        if (LetterPress* lp = press(t)) {
            // ClearAll skips the gem of a tile marked colored, so the flag goes first.
            lp->colored = false;
            ClearAll(*t);
        }
    pressed->currentWord.clear();
    m_line.clear();
    scaleLabel(pressed->node(), 1.1f, 0.2f);
    pressed->node().setAsLastSibling();
    // Drops marks that no word backs any more, such as that of a one-tile line flagged above and
    // then released by clearIt.
    for (auto& t : LetterList)
        if (t) fixColor(*t);
    // If another label holds tiles 1, 2, 3 and the pressed one held 3 and 7, both 3 and 7 were
    // greyed above; this colours 3 again and leaves 7 grey.
    ColorWords();
}

// --- check and restart -----------------------------------------------------------------------------

void WordSearch::OnCheck(CheckEvent&) {
    activityData->score = 0;
    for (auto& t : m_line)
        if (LetterPress* lp = press(t)) lp->colored = true;
    std::vector<WordText*> all = labels();
    // Saved before the loop below, which empties the words that are wrong. Each label gets an
    // entry, right or not: with three labels and only the second correct on tiles 4, 5, 6, the
    // save is empty, [4, 5, 6], empty.
    Save.coloredWords.clear();
    for (WordText* w : all) {
        ColoredWord cw;
        if (w && w->word() == w->correct)
            for (auto& t : w->currentWord)
                if (t) cw.lettersIndexes.push_back(t->siblingIndex());
        Save.coloredWords.push_back(std::move(cw));
    }
    // The score restarts from 0 on each check, and this loop visits disabled labels too, so words
    // solved earlier are counted again.
    for (WordText* w : all) { // CheckWords
        if (!w) continue;
        if (w->word() == w->correct) {
            w->setEnabled(false);
            w->setBackground(kSolvedBack);
            activityData->score += 1;
        } else {
            for (auto& t : w->currentWord)
                if (LetterPress* lp = press(t)) lp->colored = false;
            w->currentWord.clear();
            w->setLetters("");
        }
    }
    // Wrong words have lost their flags by now, so their gems turn grey here; ColorWords then
    // colours the remaining words at once, including tiles shared with a wrong one.
    for (auto& t : LetterList)
        if (t) ClearAll(*t);
    ColorWords();
    for (WordText* w : all)
        if (w) scaleLabel(w->node(), 1, 0);
    m_line.clear();
    stopGemSequence();
    SelectWordText();
    updateScore();
}

// Empties the words and the marks but leaves the letters on the tiles, so the same grid is played
// again.
void WordSearch::OnRestart(RestartEvent&) {
    stopGemSequence();
    Save.coloredWords.clear();
    activityData->score = 0;
    updateScore();
    m_line.clear();
    for (WordText* w : labels()) { // ClearGrid
        if (!w) continue;
        w->setLetters("");
        for (auto& t : w->currentWord)
            if (LetterPress* lp = press(t)) {
                lp->colored = false;
                ClearAll(*t);
            }
        w->currentWord.clear();
        for (auto& t : LetterList)
            if (t) fixColor(*t);
    }
    // Labels and tiles are enabled before SelectWordText, which would otherwise find no open label
    // and switch the tiles off again.
    for (WordText* w : labels())
        if (w) w->setEnabled(true);
    for (auto& t : LetterList)
        if (LetterPress* lp = press(t)) lp->setEnabled(true);
    SelectWordText();
}

// The strings are the names that scene documents use, so renaming a class should leave its string
// as it is.
void registerWordSearchComponents() {
    rt::registerComponent<WordSearch>("WordSearch");
    rt::registerComponent<LetterGrid>("LetterGrid");
    rt::registerComponent<LetterPress>("LetterPress");
    rt::registerComponent<Gem>("Gem");
    rt::registerComponent<WordText>("WordText");
    rt::registerComponent<BlockGrid>("BlockGrid");
}
