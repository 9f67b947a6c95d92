/*
 * Runs the crossword's typing, highlighting and checking. Clicks arrive over the event bus and set
 * m_currentWord. Keys are read each frame in onUpdate, written into the focused cell by edit, and
 * come back through the input's change listener to OnValueChanged, which moves the focus inside
 * m_currentWord. Init has to run first, since it fills allWords and tells the cells their words. A
 * Letter's enabled flag marks an open cell: CheckWords clears it, and colorWord, clearCross and
 * clearOnlyTexts then pass that cell by.
 */
#include "activities/crossword/CrossWord.h"

#include <algorithm>

#include "core/events/EventManager.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Utf8.h"
#include "runtime/input/EventSystem.h"
#include "runtime/input/Key.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"

namespace {
// An unset reference and a node without a Letter both come out as null, so loops over a word with
// gaps test one pointer.
Letter* letterOf(const NodeRef& n) {
    return n ? n->get<Letter>() : nullptr;
}
rt::InputField* inputOf(const NodeRef& n) {
    Letter* l = letterOf(n);
    return l ? l->input() : nullptr;
}
bool inputEnabled(const NodeRef& n) {
    rt::InputField* in = inputOf(n);
    return in && in->enabled();
}
void setImage(Letter* l, rt::Color c) {
    if (l)
        if (rt::Image* img = l->image()) img->setColor(c);
}
int indexIn(const CellList& word, const rt::Node* cell) {
    for (size_t i = 0; i < word.size(); ++i)
        if (word[i].get() == cell) return int(i);
    return -1;
}
/// The letter a change leaves in a cell: the last character typed (a cell holds one), blanks dropped.
std::string newestLetter(const std::string& text) {
    std::string last;
    // decode moves pos past each character, so the loop has no step of its own. "AB" gives "B", "
    // A" gives "A", and blanks alone give an empty string, which OnValueChanged stores as a space.
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = rt::utf8::decode(text, pos);
        if (cp == U' ') continue;
        last.clear();
        rt::utf8::append(last, cp);
    }
    return last;
}
} // namespace

// --- start and end ---------------------------------------------------------------------------------

void CrossWord::setUp() {
    // The scene's context hands over the lesson's record of this entry, so the score reaches the lesson.
    if (SceneData* sd = SceneData::find(runtime()); sd && sd->activityData) activityData = sd->activityData;
    // Without a lesson record the crossword keeps one of its own, so that OnCheck has a score to
    // write to. Each solved word is worth one point, hence the total.
    if (!activityData) {
        activityData = std::make_shared<ActivityData>();
        activityData->totalScore = int(listOfWords.size());
    }
    for (size_t i = 0; i < listOfWords.size(); ++i)
        if (listOfWords[i].word.empty() || listOfWords[i].solution.empty())
            rt::logError(name(), ": word ", i + 1, " has no cells or no solution");
    Init(); // the cells must know their words before the first press
    MainManager::setUp();
}

void CrossWord::onActivated() {
    MainManager::onActivated();
    auto& bus = EventManager::Instance();
    bus.AddListener<LetterClickEvent, CrossWord>(this, &CrossWord::OnLetterClick);
    bus.AddListener<NumClickEvent, CrossWord>(this, &CrossWord::OnNumClick);
    bus.AddListener<CrossPanelEvent, CrossWord>(this, &CrossWord::OnPanelClick);
    // If Init has attached the cells already, this returns at once and no cell gets a second
    // listener.
    attachCells();
}

void CrossWord::onDeactivated() {
    MainManager::onDeactivated();
    auto& bus = EventManager::Instance();
    bus.RemoveListener<LetterClickEvent, CrossWord>(this, &CrossWord::OnLetterClick);
    bus.RemoveListener<NumClickEvent, CrossWord>(this, &CrossWord::OnNumClick);
    bus.RemoveListener<CrossPanelEvent, CrossWord>(this, &CrossWord::OnPanelClick);
    detachCells();
}

// A crossing cell stands in more than one word but is listed once, at its first appearance, so it
// gets a single change listener.
std::vector<Letter*> CrossWord::cells() const {
    std::vector<Letter*> out;
    for (auto& w : listOfWords)
        for (auto& c : w.word)
            if (Letter* l = letterOf(c); l && std::find(out.begin(), out.end(), l) == out.end())
                out.push_back(l);
    return out;
}

void CrossWord::attachCells() {
    if (m_attached) return;
    m_attached = true;
    rt::Ref<CrossWord> self(this);
    for (Letter* l : cells())
        if (rt::InputField* in = l->input()) {
            NodeRef cell(&l->node());
            // The callback tests both references before use. Passing this as the owner is what
            // lets detachCells find and remove the listener.
            in->onValueChanged.add(
                [self, cell](std::string text) {
                    if (self && cell) self->OnValueChanged(*cell, text);
                },
                this);
        }
}

void CrossWord::detachCells() {
    if (!m_attached) return;
    m_attached = false;
    for (Letter* l : cells())
        if (rt::InputField* in = l->input()) in->onValueChanged.removeOwner(this);
}

void CrossWord::Init() {
    // Letter::Init writes a space into each input. With the listeners still on, that would run
    // OnValueChanged and shift currentInput.
    detachCells();
    for (auto& entry : listOfWords) {
        allWords.push_back(entry.word);
        // A crossing cell is initialised once per word, so its letterWord follows the order of
        // listOfWords, and getCurrentWord switches in that order.
        for (auto& c : entry.word)
            if (Letter* l = letterOf(c)) l->Init(entry.word);
    }
    attachCells();
}

// --- choosing a word -------------------------------------------------------------------------------

void CrossWord::setCurrentWord(const CellList& word) {
    m_currentWord = word;
    colorWord(m_currentWord);
}

void CrossWord::colorWord(const CellList& word) {
    // Whitening comes before tinting, so a cell shared by the old and the new word ends up tinted.
    // Solved cells are disabled and keep their grey through both passes.
    for (auto& w : allWords)
        for (auto& c : w)
            if (Letter* l = letterOf(c); l && l->enabled()) setImage(l, crossword::kNeutral);
    for (auto& c : word)
        if (Letter* l = letterOf(c); l && l->enabled()) setImage(l, crossword::kCurrent);
}

void CrossWord::OnNumClick(NumClickEvent& e) {
    // Negative numbers mean no word: a tile without a number sends -1, and OnCheck and OnRestart
    // send -100 to hide the clues. Real numbers start at 1, so 3 picks allWords[2].
    if (e.number < 0) return;
    if (e.number == 0 || size_t(e.number) > allWords.size())
        return rt::logError(name(), ": there is no word ", e.number, " among ", allWords.size());
    setCurrentWord(allWords[size_t(e.number - 1)]);
    const CellList& w = m_currentWord;
    if (w.empty()) return;
    // The first open cell takes the focus. In a word of five with the first two solved, that is
    // the third. The loop stops one short because the last cell is already the fallback.
    NodeRef target = w.back();
    for (size_t i = 0; i + 1 < w.size(); ++i)
        if (inputEnabled(w[i])) {
            target = w[i];
            break;
        }
    if (rt::InputField* in = inputOf(target)) in->activateInputField();
}

const CellList& CrossWord::getCurrentWord(Letter& cell) const {
    static const CellList none;
    if (cell.letterWord.empty()) return none;
    // For a cell in words A and B, a press gives A, a second press while A is current gives B, and
    // a third gives A again. The result refers to the cell's own list or to the static empty one;
    // setCurrentWord copies it.
    if (cell.letterWord.size() > 1 && m_currentWord == cell.letterWord[0]) return cell.letterWord[1];
    return cell.letterWord[0];
}

void CrossWord::OnLetterClick(LetterClickEvent& e) {
    Letter* cell = letterOf(e.target);
    if (!cell || !cell->enabled()) return;
    setCurrentWord(getCurrentWord(*cell));
}

void CrossWord::OnPanelClick(CrossPanelEvent&) {
    // Selecting the crossword's own node takes the focus off the cell, so later keys find no cell
    // to type into. Whitening follows because Letter::onDeselect tints the cell being left.
    if (rt::EventSystem* es = rt::EventSystem::current()) es->setSelected(&node());
    clearCross();
}

void CrossWord::clearCross() {
    for (Letter* l : cells())
        if (l->enabled()) setImage(l, crossword::kNeutral);
}

// --- typing ----------------------------------------------------------------------------------------

void CrossWord::OnValueChanged(rt::Node& cell, const std::string& text) {
    // previousLetter and nextLetter find their place through currentInput, so it is set before
    // either runs.
    currentInput = NodeRef(&cell);
    rt::InputField* in = inputOf(currentInput);
    if (!in) return;
    // A cell holds one character; Greek and Latin letters alike are kept in upper case.
    in->setTextWithoutNotify(rt::utf8::upper(newestLetter(text)));
    const rt::Input& keys = rt::input();
    // edit names the key in m_typing, because a screen key is pressed and released at once and no
    // longer counts as held here. Held keys are asked about only when the change did not come
    // through edit.
    const bool back =
        m_typing == Typing::Back || (m_typing == Typing::None && keys.keyHeld(rt::Key::Backspace));
    const bool erase =
        m_typing == Typing::Delete || (m_typing == Typing::None && keys.keyHeld(rt::Key::Delete));
    if (back) {
        // When it can move, previousLetter blanks this cell itself. At the first cell it returns
        // false and the blank is written here.
        if (!previousLetter()) in->setTextWithoutNotify(" ");
    } else if (erase) {
        in->setTextWithoutNotify(" ");
    } else if (in->text.empty()) {
        // A typed space also ends up here: newestLetter drops it, so the cell is blanked and the
        // focus stays.
        in->setTextWithoutNotify(" "); // emptied some other way: an empty cell holds a space
    } else {
        nextLetter();
    }
    if (Letter* l = letterOf(currentInput)) l->resetCaret();
}

Letter* CrossWord::selectedCell() const {
    rt::EventSystem* es = rt::EventSystem::current();
    rt::Node* sel = es ? es->selected() : nullptr;
    Letter* l = sel ? sel->get<Letter>() : nullptr;
    if (!l || !l->enabled() || !l->input() || !l->input()->enabled()) return nullptr;
    const std::vector<Letter*> mine = cells();
    return std::find(mine.begin(), mine.end(), l) != mine.end() ? l : nullptr;
}

void CrossWord::edit(Letter& cell, const std::string& text, Typing how) {
    // Set before the text changes, since OnValueChanged reads it during that change, and reset
    // afterwards so that a later change is not taken for this key.
    m_typing = how;
    rt::InputField* in = cell.input();
    if (in->text == text)
        OnValueChanged(cell.node(), text); // the same letter again still moves on
    else
        in->setText(text);
    m_typing = Typing::None;
}

void CrossWord::onUpdate() {
    // The keys of a frame, in the order they came: each lands in the cell that has the focus by then, so
    // a word typed quickly (or by the screen's keys) loses no letter to the focus moving on.
    for (const rt::KeyboardInput& k : rt::input().keyboardThisFrame()) {
        if (k.isText()) {
            for (size_t pos = 0; pos < k.text.size();) {
                std::string one;
                rt::utf8::append(one, rt::utf8::decode(k.text, pos));
                // The focus is looked up again for each character: "AB" arriving as one text puts
                // A in this cell and B in the next open one.
                if (Letter* cell = selectedCell()) edit(*cell, one, Typing::Letter);
            }
            continue;
        }
        Letter* cell = selectedCell();
        if (!cell) continue;
        switch (k.key) {
        case rt::Key::Backspace:
            edit(*cell, "", Typing::Back);
            break;
        case rt::Key::Delete:
            edit(*cell, "", Typing::Delete);
            break;
        case rt::Key::Left:
        case rt::Key::Up:
            moveWithinWord(-1);
            break;
        case rt::Key::Right:
        case rt::Key::Down:
            moveWithinWord(+1);
            break;
        default:
            break;
        }
    }
}

bool CrossWord::nextLetter() {
    int i = indexIn(m_currentWord, currentInput.get());
    if (i < 0) return false;
    // Solved cells are stepped over: from the first cell of a word whose second is solved, the
    // focus goes to the third. At the end of the word it stays where it is.
    for (size_t k = size_t(i) + 1; k < m_currentWord.size(); ++k)
        if (inputEnabled(m_currentWord[k])) {
            inputOf(m_currentWord[k])->activateInputField();
            return true;
        }
    return false;
}

bool CrossWord::previousLetter() {
    // Subtracting one folds two cases together: the first cell gives -1 and a cell outside the
    // word gives -2, and both return false with nothing changed.
    int i = indexIn(m_currentWord, currentInput.get()) - 1;
    if (i < 0) return false;
    while (i > 0 && !inputEnabled(m_currentWord[size_t(i)]))
        --i;
    if (rt::InputField* here = inputOf(currentInput)) here->setTextWithoutNotify(" ");
    if (rt::InputField* there = inputOf(m_currentWord[size_t(i)])) there->activateInputField();
    return true;
}

void CrossWord::moveWithinWord(int step) {
    rt::EventSystem* es = rt::EventSystem::current();
    // Starts from the focused cell, not from currentInput, which stays at the last cell typed in
    // while the arrows move on.
    int i = indexIn(m_currentWord, es ? es->selected() : nullptr);
    if (i < 0) return;
    for (int k = i + step; k >= 0 && k < int(m_currentWord.size()); k += step)
        if (inputEnabled(m_currentWord[size_t(k)])) {
            inputOf(m_currentWord[size_t(k)])->activateInputField();
            return;
        }
}

// --- check and restart -----------------------------------------------------------------------------

void CrossWord::CheckWords() {
    for (size_t n = 0; n < listOfWords.size(); ++n) {
        const ListOfWords& entry = listOfWords[n];
        std::string typed;
        for (auto& c : entry.word)
            if (rt::InputField* in = inputOf(c)) typed += in->text;
        // An open cell left blank holds a space, so C, blank, T reads "C T" and does not match
        // "CAT". The solution is put in upper case because the cells are.
        if (entry.word.empty() || typed != rt::utf8::upper(entry.solution)) continue;
        // Words solved in an earlier check keep their letters and match again, which is why
        // OnCheck sets the score to zero before counting.
        activityData->score += 1;
        for (auto& c : entry.word)
            if (Letter* l = letterOf(c)) {
                if (rt::InputField* in = l->input()) in->setEnabled(false); // leaves the edit first
                runtime().tweens().stop(l);
                l->setEnabled(false);
                // The grey goes on last: leaving the edit can tint the cell, and a running pulse
                // would paint over it.
                setImage(l, crossword::kSolved);
            }
        updateScore();
        colorNumEvent.number = std::to_string(n + 1);
        EventManager::Instance().Dispatch(colorNumEvent);
    }
}

void CrossWord::clearOnlyTexts() {
    // These blanks are not typing, so the listeners are off while they are written and
    // currentInput stays put.
    detachCells();
    for (Letter* l : cells())
        if (l->enabled())
            if (rt::InputField* in = l->input()) in->setText(" ");
    attachCells();
}

void CrossWord::OnCheck(CheckEvent&) {
    activityData->score = 0;
    // CheckWords comes first: it disables the solved cells, and the two clearing steps rely on
    // that to spare their letters and colour.
    CheckWords();
    clearOnlyTexts();
    clearCross();
    numClickEvent.number = -100; // every clue hides
    EventManager::Instance().Dispatch(numClickEvent);
}

void CrossWord::OnRestart(RestartEvent&) {
    activityData->score = 0;
    // Init records each cell's colour as the base of its pulse: a solved cell's grey must not become it.
    for (Letter* l : cells())
        setImage(l, crossword::kNeutral);
    // Enables the solved cells again, so the clearing steps after it reach the whole grid.
    Init();
    clearOnlyTexts();
    clearCross();
    numClickEvent.number = -100;
    EventManager::Instance().Dispatch(numClickEvent);
    EventManager::Instance().Dispatch(resetNumEvent);
    updateScore();
}

void registerCrossWordComponents() {
    rt::registerComponent<CrossWord>("CrossWord");
    rt::registerComponent<Letter>("Letter");
    rt::registerComponent<Clue>("Clue");
    rt::registerComponent<WordNum>("WordNum");
    rt::registerComponent<CrossPanel>("CrossPanel");
    rt::registerComponent<ScreenKeyboard>("ScreenKeyboard");
    rt::registerComponent<ScreenKey>("ScreenKey");
}
