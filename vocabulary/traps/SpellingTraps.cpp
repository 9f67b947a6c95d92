/*
 * Builds a set of fill-in-the-letter exercises from the vocabulary rows and runs them one at a
 * time. The panel makes its exercises on first activation, and Play then drives a routine that
 * blinks letters, cuts them out as blanks and lays input fields over the gaps. Positions are
 * shared between the steps through one rule: in the spaced text, the letter at 1-based position j
 * stands at index 2j-1. The order of answersList has to match trapIndexes, because typing,
 * checking and retrying look up the expected letter by field index. The info button and the two
 * click controls at the end manage a self-closing bubble, apart from the exercises.
 */
#include "vocabulary/traps/SpellingTraps.h"

#include <algorithm>
#include <charconv>

#include "runtime/base/Log.h"
#include "runtime/base/Utf8.h"
#include "runtime/input/EventSystem.h"
#include "runtime/input/Input.h"
#include "runtime/scene/Instantiate.h"
#include "vocabulary/data/Clips.h"
#include "vocabulary/words/AddWords.h"
#include "vocabulary/words/PlayOneWord.h"

// Set when a panel is created and cleared by that same panel, so Instance() gives null once the
// latest one is gone.
rt::Ref<SpellingTrapsScript> SpellingTrapsScript::s_instance;

// ---- helpers ----

namespace {

// Works in code points, so that indexes count letters and not bytes; an accented letter is one
// element. The loop has no step of its own: the decoder advances pos, which is passed by
// reference.
std::u32string decode(std::string_view s) {
    std::u32string out;
    for (size_t pos = 0; pos < s.size();)
        out += rt::utf8::decode(s, pos);
    return out;
}

std::string encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s)
        rt::utf8::append(out, c);
    return out;
}

// The search starts again from the front after each removal, so a match formed by joining the two
// sides goes as well. The pattern must not be empty, since an empty one is found at 0 every time
// and the loop would not end.
void eraseAll(std::string& s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what))
        s.erase(at, what.size());
}

// Undoes the blink marking wherever it stands, so callers need not know whether the text is in its
// marked or plain half-second.
std::string withoutTags(std::string s) {
    eraseAll(s, SpellingTrapsScript::kOpenTag);
    eraseAll(s, SpellingTrapsScript::kCloseTag);
    return s;
}

void show(const rt::Ref<rt::Button>& b, bool on) {
    if (b) b->node().setActive(on);
}
void show(const rt::Ref<rt::Image>& i, bool on) {
    if (i) i->node().setActive(on);
}
void setInteractable(const rt::Ref<rt::Button>& b, bool on) {
    if (b) b->setInteractable(on);
}

} // namespace

// A space goes before each character, so n letters give 2n characters and letter j lands at index
// 2j-1. In " b i r d" the third letter, r, is at index 5. The blinking and the blanks both compute
// with this layout.
std::string SpellingTrapsScript::spacedWord(const std::string& english) {
    std::u32string out;
    for (char32_t c : decode(english)) {
        out += U' ';
        out += c;
    }
    return encode(out);
}

// Keeps the positions strictly ascending and within the word, which lets later code index without
// further checks. For "bird" the list 2, 2, 5, 4 gives {2, 4}: the second 2 is not larger than the
// last one kept, and 5 is past the four letters.
std::vector<int> SpellingTrapsScript::trapPositions(const std::vector<std::string>& list,
                                                    const std::string& english, const std::string& key) {
    int length = int(rt::utf8::length(english));
    std::vector<int> out;
    for (const std::string& item : list) {
        int j = 0;
        auto [end, err] = std::from_chars(item.data(), item.data() + item.size(), j);
        // The end test rejects items that are a number only in part, such as "3a"; an empty item
        // fails with an error code.
        if (err != std::errc() || end != item.data() + item.size() || j < 1 || j > length ||
            (!out.empty() && j <= out.back())) {
            rt::logWarning("SpellingTraps: ", key, " \"", english, "\" has a trap position \"", item,
                           "\" outside its ", length, " letters (or out of order); it is ignored");
            continue;
        }
        out.push_back(j);
    }
    return out;
}

// ---- one exercise ----

std::string SpellingTrapsContainer::expectedLetter(size_t i) const {
    // An index past the traps gives an empty string, which callers treat as no expected letter.
    if (i >= trapIndexes.size()) return {};
    std::u32string e = decode(english);
    return encode(std::u32string(1, e[size_t(trapIndexes[i] - 1)]));
}

void SpellingTrapsContainer::ActivateFirstBlankInputField() {
    startRoutine(Activate());
}

// Waiting for the end of the frame lets the caller finish switching nodes and clearing fields
// before one takes the focus. An empty list, as before the first Play, selects nothing and logs
// nothing.
rt::Routine SpellingTrapsContainer::Activate() {
    co_await rt::endOfFrame();
    bool allFilled = !answersList.empty();
    for (auto& f : answersList) {
        if (!f || !f->text.empty()) continue;
        allFilled = false;
        f->activateInputField();
        break;
    }
    if (allFilled) rt::logDebug("SpellingTraps: every field of ", key, " has its letter");
}

// ---- the panel ----

void SpellingTrapsScript::onCreated() {
    s_instance = this;
}

void SpellingTrapsScript::onDestroyed() {
    // A newer panel may already have registered itself; the test keeps the old one from wiping
    // that entry.
    if (s_instance.get() == this) s_instance = nullptr;
}

// Makes one exercise, and where the templates exist one numbered button, for each row with at
// least one valid trap. Rows without traps do not use up a number, so button k belongs to list
// entry k-1.
void SpellingTrapsScript::build() {
    // Set before the checks below, so a failed build is reported once and not tried again at each
    // activation.
    m_built = true;
    AddWords* screen = AddWords::AddWordsVars();
    rt::Node* tmpl = spellingTrapContainer.get();
    if (!tmpl) return rt::logError("SpellingTraps: no exercise template");
    // The colour is read from the untouched template; fields return to it when a wrong answer is
    // reopened.
    if (auto* t = tmpl->findInChildren<SpellingTrapsContainer>(rt::Inactive::Include))
        if (t->Word) initialColor = t->Word->color;
    if (!screen) return rt::logError("SpellingTraps: no vocabulary screen");
    int k = 0;
    for (auto& rowRef : screen->SpellingTraps) {
        WordContainer* row = rowRef.get();
        if (!row || !row->wordEnglish) continue;
        std::string english = row->wordEnglish->text;
        std::vector<int> traps = trapPositions(row->spellingTrapIndexes, english, row->node().name());
        if (traps.empty()) continue;
        ++k;
        if (navigationButton && navigationPanel) {
            rt::Node& b = rt::instantiate(*navigationButton, navigationPanel.get());
            b.setName(std::to_string(k));
            b.setActive(true);
            if (auto* label = b.findInChildren<rt::Text>(rt::Inactive::Include))
                label->setText(std::to_string(k));
            if (auto* button = b.get<rt::Button>()) {
                // k is captured by value, so the handler keeps this button's number after the loop
                // moves on.
                button->onClick.add([this, k] { OnNavigationBtnClick(k); }, this);
                navigationButtons.push_back(button);
            }
        }
        // Before the panel's own children, so its info bubble is drawn over the exercises.
        rt::Node& n = rt::instantiate(*tmpl, &node(), k - 1);
        n.setName("spellingTrap" + std::to_string(k));
        n.setActive(false);
        auto* ex = n.findInChildren<SpellingTrapsContainer>(rt::Inactive::Include);
        if (!ex) return rt::logError("SpellingTraps: the exercise template has no SpellingTrapsContainer");
        ex->english = english;
        // The row's node name doubles as the key under which Play asks for the recording.
        ex->key = row->node().name();
        ex->trapIndexes = traps;
        if (ex->Word) ex->Word->setText(spacedWord(english));
        if (ex->WordGreek && row->wordGreek) ex->WordGreek->setText(row->wordGreek->text);
        rt::Ref<SpellingTrapsContainer> ref = ex;
        // The outer lambda may capture by reference because it is used within this pass only. The
        // click handler outlives build(), so it holds its own copies of the reference and the
        // method pointer, and tests the reference before use.
        auto bind = [&](const rt::Ref<rt::Button>& b,
                        void (SpellingTrapsScript::*handler)(SpellingTrapsContainer&)) {
            if (b)
                b->onClick.add(
                    [this, ref, handler] {
                        if (ref) (this->*handler)(*ref.get());
                    },
                    this);
        };
        bind(ex->playBtn, &SpellingTrapsScript::OnSpellingTrapPlayBtnClick);
        bind(ex->checkBtn, &SpellingTrapsScript::OnSpellingTrapCheckBtnClick);
        bind(ex->tryAgainBtn, &SpellingTrapsScript::OnSpellingTrapTryAgainBtnClick);
        show(ex->tryAgainBtn, false);
        show(ex->correct, false);
        show(ex->wrong, false);
        setInteractable(ex->checkBtn, false);
        spellingTrapContainerList.push_back(ex);
    }
    if (spellingTrapContainerList.empty()) return;
    currentShowingSpellingTrapWordNumber = 0;
    currentSpellingTrap = spellingTrapContainerList.front();
    currentSpellingTrap->node().setActive(true);
    // The button of the shown exercise is kept disabled; OnNavigationBtnClick moves that state
    // along.
    if (!navigationButtons.empty()) navigationButtons.front()->setInteractable(false);
}

void SpellingTrapsScript::onActivated() {
    if (!m_built) build();
    // Silences a word still playing from the vocabulary list before its rows are hidden.
    PlayOneWord::ResetPreviousPlayingAudio();
    if (AddWords* screen = AddWords::AddWordsVars()) {
        for (auto& r : screen->CurrentActiveList)
            if (r) r->node().setActive(false);
        if (screen->rightButtonsPanel) screen->rightButtonsPanel->setActive(false);
    }
    if (currentSpellingTrap) currentSpellingTrap->ActivateFirstBlankInputField();
}

void SpellingTrapsScript::onDeactivated() {
    ResetPreviousPlayingSpellingTrap();
}

// Stopping the routine in the middle of a blink can leave colour tags in the word, so they are
// stripped here. The blanks are made by that same routine, so an interrupted exercise keeps its
// full word until Play is pressed again.
void SpellingTrapsScript::ResetPreviousPlayingSpellingTrap() {
    if (m_blink) stopRoutine(m_blink);
    m_blink = {};
    if (myAudioSource) myAudioSource->stop();
    if (SpellingTrapsContainer* ex = currentSpellingTrap.get())
        if (ex->Word) ex->Word->setText(withoutTags(ex->Word->text));
}

// Takes the 1-based button number. Going from exercise 1 to button 3 gives old 0 and index 2:
// button 0 is enabled again and button 2 disabled.
void SpellingTrapsScript::OnNavigationBtnClick(int number) {
    int index = number - 1;
    if (index < 0 || index >= int(spellingTrapContainerList.size())) return;
    // Has to come before currentSpellingTrap changes, since it cleans up the exercise that the
    // member points to.
    ResetPreviousPlayingSpellingTrap();
    int old = currentShowingSpellingTrapWordNumber;
    if (old < int(navigationButtons.size()) && navigationButtons[size_t(old)])
        navigationButtons[size_t(old)]->setInteractable(true);
    if (currentSpellingTrap) currentSpellingTrap->node().setActive(false);
    if (index < int(navigationButtons.size()) && navigationButtons[size_t(index)])
        navigationButtons[size_t(index)]->setInteractable(false);
    currentShowingSpellingTrapWordNumber = index;
    currentSpellingTrap = spellingTrapContainerList[size_t(index)];
    // Forgets the field of the old exercise; the arrow keys do nothing until a field of the new
    // one is selected.
    currentTextIndex = -1;
    if (currentSpellingTrap) {
        currentSpellingTrap->node().setActive(true);
        currentSpellingTrap->ActivateFirstBlankInputField();
    }
}

// Puts the exercise back to its starting state, whatever stage it was in, then starts the
// recording and the routine that ends in new blanks.
void SpellingTrapsScript::OnSpellingTrapPlayBtnClick(SpellingTrapsContainer& ex) {
    // The old routine goes first, or it would go on rewriting the word that is reset below.
    if (m_blink) stopRoutine(m_blink);
    m_blink = {};
    show(ex.checkBtn, true);
    show(ex.tryAgainBtn, false);
    setInteractable(ex.checkBtn, false);
    if (ex.Word) {
        ex.Word->setText(spacedWord(ex.english));
        // Earlier answer fields are children of the word. Counting down keeps the remaining
        // indexes valid as children go, and answersList is cleared below to match.
        for (int i = ex.Word->node().childCount() - 1; i >= 0; --i)
            ex.Word->node().child(i)->destroy();
    }
    show(ex.correct, false);
    show(ex.wrong, false);
    ex.answersList.clear();
    currentTextIndex = -1;
    if (myAudioSource) {
        myAudioSource->stop();
        FindAndPlayClip* clips = FindAndPlayClip::Instance();
        rt::AudioClipPtr clip = clips ? clips->PlayCurrentSound(ex.key) : nullptr;
        if (clip) {
            myAudioSource->setClip(clip);
            myAudioSource->play();
        } else {
            // Without a clip the source stays stopped, so the routine skips the blinking and goes
            // straight to the blanks.
            rt::logWarning("SpellingTraps: no recording for ", ex.key);
        }
    }
    m_blink = startRoutine(HighLightTrapLetters(&ex));
}

// Alternates half a second marked and half a second plain while the clip plays, then swaps the
// trap letters for blanks. The exercise is held by reference and tested again after each wait,
// because it may be destroyed in between.
rt::Routine SpellingTrapsScript::HighLightTrapLetters(rt::Ref<SpellingTrapsContainer> exercise) {
    auto playing = [this] { return myAudioSource && myAudioSource->isPlaying(); };
    while (playing()) {
        SpellingTrapsContainer* ex = exercise.get();
        if (!ex || !ex->Word) co_return;
        std::u32string w = decode(ex->Word->text);
        // Goes from the last trap to the first, so that an insertion does not shift the positions
        // still to be handled.
        for (auto it = ex->trapIndexes.rbegin(); it != ex->trapIndexes.rend(); ++it) {
            size_t j = size_t(*it);
            if (2 * j > w.size()) continue;
            // The closing tag goes in first, behind the letter, so the opening tag's index is
            // still right. For trap 3 of " b i r d" they go in at 6 and 5, around the r at index
            // 5.
            w.insert(2 * j, decode(kCloseTag));
            w.insert(2 * j - 1, decode(kOpenTag));
        }
        ex->Word->setText(encode(w));
        co_await rt::seconds(0.5f);
        if (!exercise || !exercise->Word) co_return;
        exercise->Word->setText(withoutTags(exercise->Word->text));
        co_await rt::seconds(0.5f);
    }
    // The routine is past its last wait, so the handle is dropped and blinking() turns false.
    m_blink = {};
    SpellingTrapsContainer* ex = exercise.get();
    if (!ex || !ex->Word) co_return;
    std::u32string w = decode(withoutTags(ex->Word->text));
    for (auto it = ex->trapIndexes.rbegin(); it != ex->trapIndexes.rend(); ++it) {
        size_t at = 2 * size_t(*it) - 1;
        if (at >= w.size()) continue;
        // Each blank is one character longer than the letter it replaces, hence the backward order
        // again. With traps 2 and 3, " b i r d" becomes " b __ __ d".
        w.replace(at, 1, U"__");
    }
    ex->Word->setText(encode(w));
    makeAnswerFields(*ex);
    if (!ex->answersList.empty() && ex->answersList.front()) ex->answersList.front()->activateInputField();
}

// Scans the word from left to right for underscore pairs and lays a one-character field over each.
// That direction gives the fields the ascending order of trapIndexes, on which expectedLetter(i)
// depends.
void SpellingTrapsScript::makeAnswerFields(SpellingTrapsContainer& ex) {
    rt::Node* tmpl = spellingTrapContainer.get();
    auto* tmplEx = tmpl ? tmpl->findInChildren<SpellingTrapsContainer>(rt::Inactive::Include) : nullptr;
    // The template's word is preferred as the source because this exercise's own word gains a
    // child with each field made here.
    rt::Text* source = tmplEx && tmplEx->Word ? tmplEx->Word.get() : ex.Word.get();
    rt::Text& word = *ex.Word;
    std::u32string w = decode(word.text);
    rt::Vec2 pivot = word.node().pivot();
    rt::RectF r = word.node().rect();
    for (size_t p = 0; p < w.size(); ++p) {
        if (w[p] != U'_') continue;
        rt::Node& n = rt::instantiate(source->node(), &word.node());
        n.setName("answer" + std::to_string(ex.answersList.size() + 1));
        // The clone serves as a bare text, so whatever children it copied are removed.
        for (int i = n.childCount() - 1; i >= 0; --i)
            n.child(i)->destroy();
        auto* text = n.get<rt::Text>();
        if (!text) continue;
        text->setText("");
        text->color = initialColor;
        text->alignment = rt::TextAnchor::MiddleCenter;
        text->wrap = false;
        // The field covers the two underscores, measured where the word's layout put them (a left-aligned
        // word starts at its rectangle's left edge).
        float x0 = word.characterPosition(0).x;
        float from = word.characterPosition(int(p)).x, to = word.characterPosition(int(p) + 2).x;
        rt::TextLayout blank = word.measure("__", 1e6f);
        // Both anchors sit on the word's pivot, so the position below can be given in the
        // coordinates of its rectangle. The field's own pivot is the middle of its left edge,
        // which is the point being placed.
        n.setAnchors(pivot, pivot);
        n.setPivot({0, 0.5f});
        // The measured width of "__" is the lower limit, so the field stays usable if the two
        // character positions lie too close together or coincide.
        n.setSize({std::max(to - from, blank.preferredWidth), std::max(blank.preferredHeight, r.h)});
        n.setAnchoredPosition({r.x + (from - x0), r.y + r.h / 2});
        auto& field = n.add<rt::InputField>();
        field.textComponent = text;
        field.characterLimit = 1;
        field.transition = rt::Selectable::Transition::None; // its colour tells right from wrong
        field.caretColor = initialColor;
        // Must follow the InputField, which this component looks up on its own node when it is
        // activated.
        n.add<OnValueChange>();
        ex.answersList.push_back(&field);
        ++p; // the second underscore
    }
}

// Locks the fields and compares first characters, with case counting. One wrong or empty field is
// enough to swap check for try again; the correct mark also needs at least one field to exist.
void SpellingTrapsScript::OnSpellingTrapCheckBtnClick(SpellingTrapsContainer& ex) {
    setInteractable(ex.checkBtn, false);
    bool anyWrong = false;
    for (size_t i = 0; i < ex.answersList.size(); ++i) {
        rt::InputField* f = ex.answersList[i].get();
        if (!f) continue;
        f->setInteractable(false);
        if (f->isFocused()) f->deactivateInputField();
        std::u32string typed = decode(f->text);
        std::u32string expected = decode(ex.expectedLetter(i));
        bool right = !typed.empty() && !expected.empty() && typed[0] == expected[0];
        if (f->textComponent) f->textComponent->setColor(right ? rightColour() : wrongColour());
        anyWrong = anyWrong || !right;
    }
    if (anyWrong) {
        show(ex.checkBtn, false);
        show(ex.tryAgainBtn, true);
    }
    show(ex.correct, !anyWrong && !ex.answersList.empty());
    show(ex.wrong, anyWrong);
}

// Right answers keep their lock and colour; the others are emptied and opened again.
void SpellingTrapsScript::OnSpellingTrapTryAgainBtnClick(SpellingTrapsContainer& ex) {
    show(ex.tryAgainBtn, false);
    show(ex.checkBtn, true);
    show(ex.wrong, false);
    setInteractable(ex.checkBtn, false);
    for (size_t i = 0; i < ex.answersList.size(); ++i) {
        rt::InputField* f = ex.answersList[i].get();
        if (!f || f->text == ex.expectedLetter(i)) continue;
        f->setInteractable(true);
        // Cleared without an event, so the typing handler does not run for each field; check was
        // already switched off above.
        f->setTextWithoutNotify("");
        if (f->textComponent) f->textComponent->setColor(initialColor);
    }
    ex.ActivateFirstBlankInputField();
}

void SpellingTrapsScript::onUpdate() {
    SpellingTrapsContainer* ex = currentSpellingTrap.get();
    rt::EventSystem* events = rt::EventSystem::current();
    if (!ex || !events) return;
    rt::Node* selected = events->selected();
    // Follows the selection however it was made, by click or by code. When the selection leaves
    // the fields, the last index stays and the arrows continue from there.
    for (size_t i = 0; i < ex->answersList.size(); ++i)
        if (ex->answersList[i] && &ex->answersList[i]->node() == selected) currentTextIndex = int(i);
    rt::Input& in = events->input();
    if (in.keyDown(rt::Key::Left)) moveSelection(-1);
    if (in.keyDown(rt::Key::Right)) moveSelection(+1);
}

// Walks in the given direction past missing or locked fields and stops at the ends without
// wrapping. With field 1 locked after a check, moving right from 0 lands on 2.
void SpellingTrapsScript::moveSelection(int step) {
    SpellingTrapsContainer* ex = currentSpellingTrap.get();
    if (!ex || currentTextIndex < 0) return;
    for (int i = currentTextIndex + step; i >= 0 && i < int(ex->answersList.size()); i += step) {
        rt::InputField* f = ex->answersList[size_t(i)].get();
        if (!f || !f->interactable) continue;
        f->activateInputField();
        f->moveTextEnd(false);
        currentTextIndex = i;
        return;
    }
}

// ---- typing ----

SpellingTrapsContainer* OnValueChange::exercise() const {
    return node().findInParents<SpellingTrapsContainer>();
}

void OnValueChange::onActivated() {
    if (auto* f = get<rt::InputField>())
        f->onValueChanged.add([this](const std::string&) { ValueChange(); }, this);
}

void OnValueChange::onDeactivated() {
    // Pairs with the subscription made on activation; otherwise switching the exercise off and on
    // would add a second handler.
    if (auto* f = get<rt::InputField>()) f->onValueChanged.removeOwner(this);
}

// Finds its own index in answersList to learn the expected letter. A field not in the list ends
// with i equal to the list's size.
void OnValueChange::ValueChange() {
    auto* f = get<rt::InputField>();
    SpellingTrapsContainer* ex = exercise();
    if (!f || !ex) return;
    size_t i = 0;
    while (i < ex->answersList.size() && ex->answersList[i].get() != f)
        ++i;
    std::u32string expected = decode(ex->expectedLetter(i));
    // Only a character that lower-casing changes counts as a capital. If L is expected, a typed
    // "l" is left alone and will be marked wrong; if l is expected, a typed "L" becomes "l".
    bool capital = !expected.empty() && rt::utf8::toLower(expected[0]) != expected[0];
    if (!capital) {
        std::u32string typed = decode(f->text);
        for (char32_t& c : typed)
            c = rt::utf8::toLower(c);
        std::string lower = encode(typed);
        // The comparison also ends any recursion: should setText raise the change event, the
        // second pass finds the text already in small letters.
        if (lower != f->text) f->setText(lower);
    }
    SetCheckBtnState();
}

// No fields, a missing field or an empty one keeps check disabled.
void OnValueChange::SetCheckBtnState() {
    SpellingTrapsContainer* ex = exercise();
    if (!ex || !ex->checkBtn) return;
    bool all = !ex->answersList.empty();
    for (auto& f : ex->answersList)
        if (!f || f->text.empty()) all = false;
    ex->checkBtn->setInteractable(all);
}

// ---- the info bubble ----

rt::Node* InfoButtonSpelling::bubble() const {
    return node().childCount() > 0 ? node().child(0) : nullptr;
}

bool InfoButtonSpelling::bubbleShown() const {
    rt::Node* b = bubble();
    return b && b->activeSelf();
}

void InfoButtonSpelling::onStart() {
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { toggleBubble(); }, this);
}

void InfoButtonSpelling::onActivated() {
    // Shown with the panel: the bubble opens by itself the first time only.
    if (showSpellingTrapInfo)
        openInfo();
    else if (rt::Node* b = bubble())
        b->setActive(false);
}

void InfoButtonSpelling::onDeactivated() {
    // A timer left running could close the bubble early after the panel is shown again.
    if (m_hide) stopRoutine(m_hide);
    m_hide = {};
    if (rt::Node* b = bubble()) b->setActive(false);
}

// Opens the bubble once: the flag is cleared here and later calls return at the first line.
void InfoButtonSpelling::openInfo() {
    if (!showSpellingTrapInfo) return;
    // Not shown yet: its activation opens the bubble.
    if (!isActiveAndEnabled()) return;
    showSpellingTrapInfo = false;
    // Closed first so that the toggle is certain to open it and start the timer.
    if (rt::Node* b = bubble()) b->setActive(false);
    toggleBubble();
}

// Restarts the closing timer with each opening. With 4 seconds, a bubble opened at 0, closed at 1
// and reopened at 2 closes at 6, not at 4.
void InfoButtonSpelling::toggleBubble() {
    rt::Node* b = bubble();
    if (!b) return;
    b->setActive(!b->activeSelf());
    if (m_hide) stopRoutine(m_hide);
    m_hide = {};
    if (b->activeSelf()) m_hide = startRoutine(hideLater());
}

rt::Routine InfoButtonSpelling::hideLater() {
    co_await rt::seconds(autoHideSeconds);
    // Cleared as the routine ends, so a later toggle does not try to stop a finished timer.
    m_hide = {};
    if (rt::Node* b = bubble()) b->setActive(false);
}

namespace {

void showWithBubbleHidden(const rt::Ref<rt::Node>& button, bool on) {
    if (!button) return;
    // The bubble first: showing the spelling button may open its bubble by itself.
    if (on && button->childCount() > 0) button->child(0)->setActive(false);
    button->setActive(on);
}

} // namespace

void OpenSpellingInfo::OnClick() {
    AddWords* screen = AddWords::AddWordsVars();
    if (!screen || screen->SpellingTraps.empty()) return;
    showWithBubbleHidden(info, false);
    showWithBubbleHidden(infoSpelling, true);
    // Needed when the button was active already and no activation takes place. If showing it has
    // just opened the bubble, the cleared flag makes this call do nothing.
    if (infoButtonSpelling) infoButtonSpelling->openInfo();
}

void CloseSpellingInfo::OnClick() {
    showWithBubbleHidden(info, true);
    showWithBubbleHidden(infoSpelling, false);
}
