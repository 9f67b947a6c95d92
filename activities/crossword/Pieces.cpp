#include "activities/crossword/Pieces.h"

#include <charconv>

#include "core/events/EventManager.h"
#include "runtime/input/EventSystem.h"
#include "runtime/input/Key.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/FocusNavigator.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"

// --- cells -----------------------------------------------------------------------------------------

rt::InputField* Letter::input() const {
    return get<rt::InputField>();
}

rt::Image* Letter::image() const {
    return get<rt::Image>();
}

void Letter::Init(const CellList& word) {
    letterWord.push_back(word);
    setEnabled(true);
    if (rt::InputField* in = input()) {
        in->readOnly = true; // the engine types into the cells, key by key
        in->setText(" ");
        in->setEnabled(true);
    }
    if (rt::Image* img = image()) letterColor = img->color;
}

void Letter::resetCaret() {
    rt::InputField* in = input();
    if (!in) return;
    thisInput = rt::Ref<rt::InputField>(in);
    if (in->text.empty()) in->setTextWithoutNotify(" ");
    in->setCaretPosition(1);
    in->setSelectionFocusPosition(in->length());
    in->setSelectionAnchorPosition(0);
}

void Letter::pressed() {
    letterClickEvent.target = NodeRef(&node());
    EventManager::Instance().Dispatch(letterClickEvent);
    resetCaret();
}

void Letter::onPointerDown(rt::PointerEventData&) {
    pressed();
}
// The release only places the caret again: raising the click there too would switch a crossing cell's
// word back at once, so that one press never changed it.
void Letter::onPointerUp(rt::PointerEventData&) {
    resetCaret();
}
// A drag that started on another cell and ends here: this cell takes the focus with its word, so what is
// typed next lands in the word that is lit.
void Letter::onDrop(rt::PointerEventData&) {
    if (rt::InputField* in = input()) in->activateInputField();
    pressed();
}

void Letter::onSelect(rt::SelectionEventData&) {
    resetCaret();
    // Typed from the keyboard, the ring goes along with the letters from square to square.
    if (rt::UiSystem* ui = rt::UiSystem::current()) {
        rt::FocusNavigator& keys = ui->focus();
        rt::Node* ringed = keys.ringVisible() ? keys.focused() : nullptr;
        if (ringed && ringed != &node() && ringed->get<Letter>()) keys.focus(&node());
    }
    rt::Image* img = image();
    if (!img) return;
    rt::Ref<rt::Image> ref(img);
    const rt::Color from = letterColor;
    const rt::Color to{letterColor.r, 0.8f, letterColor.b, letterColor.a};
    runtime().tweens().stop(this);
    runtime()
        .tweens()
        .value(this, from, to, 0.4f,
               [ref](rt::Color c) {
                   if (ref) ref->setColor(c);
               })
        .pingPong();
}

void Letter::onDeselect(rt::SelectionEventData&) {
    runtime().tweens().stop(this);
    if (rt::Image* img = image()) img->setColor(crossword::kCurrent);
}

void Letter::onUpdateSelected(rt::SelectionEventData&) {
    // Whatever the keys did to the caret, the next letter typed replaces the cell's one character.
    resetCaret();
}

// --- clues -----------------------------------------------------------------------------------------

void Clue::onCreated() {
    show(false);
}

void Clue::onActivated() {
    EventManager::Instance().AddListener<NumClickEvent, Clue>(this, &Clue::SetClue);
}

void Clue::onDeactivated() {
    EventManager::Instance().RemoveListener<NumClickEvent, Clue>(this, &Clue::SetClue);
}

std::string Clue::number() const {
    rt::Node* second = node().child(1);
    rt::Node* first = second ? second->child(0) : nullptr;
    rt::Text* t = first ? first->get<rt::Text>() : nullptr;
    return t ? t->text : std::string();
}

void Clue::show(bool on) {
    if (auto* g = get<rt::CanvasGroup>()) {
        g->alpha = on ? 1.0f : 0.0f;
        g->blocksRaycasts = on;
        g->interactable = on;
    }
}

bool Clue::shown() const {
    auto* g = get<rt::CanvasGroup>();
    return g && g->alpha > 0.5f;
}

void Clue::SetClue(NumClickEvent& e) {
    runtime().tweens().stop(&node());
    show(false);
    node().setLocalScale(rt::Vec3::one());
    if (std::to_string(e.number) != number()) return;
    show(true);
    node().setLocalScale({0, 0, 0});
    runtime().tweens().scale(node(), rt::Vec3::one(), 1.0f);
}

void Clue::onPointerDown(rt::PointerEventData&) {
    show(false);
    EventManager::Instance().Dispatch(crossPanelEvent);
}

void Clue::onPointerUp(rt::PointerEventData&) {
    EventManager::Instance().Dispatch(crossPanelEvent);
}

// --- number tiles ----------------------------------------------------------------------------------

std::string WordNum::number() const {
    rt::Node* c = node().child(0);
    rt::Text* t = c ? c->get<rt::Text>() : nullptr;
    return t ? t->text : std::string();
}

void WordNum::onActivated() {
    auto& bus = EventManager::Instance();
    bus.AddListener<ColorNumEvent, WordNum>(this, &WordNum::OnColorNum);
    bus.AddListener<ResetNumEvent, WordNum>(this, &WordNum::OnResetNum);
}

void WordNum::onDeactivated() {
    auto& bus = EventManager::Instance();
    bus.RemoveListener<ColorNumEvent, WordNum>(this, &WordNum::OnColorNum);
    bus.RemoveListener<ResetNumEvent, WordNum>(this, &WordNum::OnResetNum);
}

void WordNum::OnColorNum(ColorNumEvent& e) {
    if (e.number == number())
        if (auto* img = get<rt::Image>()) img->setColor(crossword::kNumSolved);
}

void WordNum::OnResetNum(ResetNumEvent&) {
    if (auto* img = get<rt::Image>()) img->setColor(crossword::kNumNeutral);
}

void WordNum::onPointerDown(rt::PointerEventData&) {
    const std::string s = number();
    int n = -1;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc()) n = -1; // not a number: no word
    numClickEvent.number = n;
    EventManager::Instance().Dispatch(numClickEvent);
}

// The release leaves the word alone: leaving the squares there, as a press on the panel does, would
// take away the word and the square the press has just picked, so nothing could be typed.
void WordNum::onPointerUp(rt::PointerEventData&) {}

// --- the panel behind the grid ---------------------------------------------------------------------

void CrossPanel::onPointerDown(rt::PointerEventData&) {
    EventManager::Instance().Dispatch(crossPanelEvent);
}

void CrossPanel::onDrop(rt::PointerEventData&) {
    EventManager::Instance().Dispatch(crossPanelEvent);
}

// --- on-screen keyboard ----------------------------------------------------------------------------

void ScreenKeyboard::onUpdate() {
    rt::EventSystem* es = rt::EventSystem::current();
    rt::Node* sel = es ? es->selected() : nullptr;
    if (sel && sel->get<Letter>()) m_cell = NodeRef(sel);
}

void ScreenKeyboard::type(const std::string& key) {
    rt::Node* cell = m_cell.get();
    Letter* letter = cell ? cell->get<Letter>() : nullptr;
    rt::InputField* in = letter ? letter->input() : nullptr;
    if (!in || !letter->isActiveAndEnabled() || !in->isActiveAndEnabled()) return; // no cell to type into
    in->activateInputField();
    letter->resetCaret();
    rt::Input& keys = rt::input();
    if (key == "Backspace") {
        keys.pressKey(rt::Key::Backspace);
        keys.releaseKey(rt::Key::Backspace);
    } else {
        keys.enterText(key);
    }
}

void ScreenKey::onPointerDown(rt::PointerEventData&) {
    // A short dip shows the press (the key is no button: a button would take the focus from the cell).
    auto& tweens = runtime().tweens();
    tweens.stop(&node());
    node().setLocalScale(rt::Vec3::one());
    NodeRef self(&node());
    rt::Tweens* all = &tweens;
    tweens.scale(node(), rt::Vec3::one() * 0.88f, 0.08f).onComplete([self, all] {
        if (self) all->scale(*self, rt::Vec3::one(), 0.08f);
    });
    for (rt::Node* n = node().parent(); n; n = n->parent())
        if (auto* kb = n->get<ScreenKeyboard>()) {
            kb->type(key);
            return;
        }
}
