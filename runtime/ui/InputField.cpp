// InputField: editing, caret and selection, and their drawing.
//
// Sections: text, caret and selection, editing from the keyboard, pointer, moments, caret drawing.

#include "runtime/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "runtime/base/Utf8.h"
#include "runtime/input/EventSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"

namespace rt {

namespace {
// Edits work on code points, so a caret position is directly an index even where a character takes
// several bytes in UTF-8. The loop ends because decode moves pos forward.
std::u32string toChars(const std::string& s) {
    std::u32string out;
    size_t pos = 0;
    while (pos < s.size())
        out.push_back(utf8::decode(s, pos));
    return out;
}
std::string toUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s)
        utf8::append(out, c);
    return out;
}
void dirty() {
    if (Runtime::exists()) Runtime::current().markDirty();
}
double now() {
    return Runtime::exists() ? Runtime::current().clock().time() : 0;
}
} // namespace

// --- text ---

int InputField::length() const {
    return int(utf8::length(text));
}

void InputField::setText(std::string s) {
    set(std::move(s), true);
}
void InputField::setTextWithoutNotify(std::string s) {
    set(std::move(s), false);
}

void InputField::set(std::string s, bool notify) {
    // The limit counts characters, not bytes, so the cut can't split a multi-byte character.
    if (characterLimit > 0) {
        std::u32string chars = toChars(s);
        if (int(chars.size()) > characterLimit) s = toUtf8(chars.substr(0, size_t(characterLimit)));
    }
    // Equal text fires no event, but the display is still refreshed in case the text component
    // shows something else.
    if (s == text) {
        refreshDisplay();
        return;
    }
    text = std::move(s);
    int n = length();
    // A shorter text may leave the caret or anchor past its end. Both are pulled back before the
    // listeners run, so a listener that calls setText() again starts from valid positions.
    m_anchor = std::min(m_anchor, n);
    m_focus = std::min(m_focus, n);
    refreshDisplay();
    if (notify) onValueChanged.invoke(text);
}

void InputField::refreshDisplay() {
    if (Text* t = textComponent.get()) {
        t->richText = false; // what is typed is shown as typed
        t->setText(text);
    }
    if (Graphic* p = placeholder.get()) p->setEnabled(text.empty());
    dirty();
}

// --- caret and selection ---

void InputField::setCaretPosition(int pos) {
    m_anchor = m_focus = std::clamp(pos, 0, length());
    restartBlink();
}

void InputField::setSelectionAnchorPosition(int pos) {
    m_anchor = std::clamp(pos, 0, length());
    restartBlink();
}

void InputField::setSelectionFocusPosition(int pos) {
    m_focus = std::clamp(pos, 0, length());
    restartBlink();
}

void InputField::selectAll() {
    m_anchor = 0;
    m_focus = length();
    restartBlink();
}

void InputField::moveTextStart(bool shift) {
    m_focus = 0;
    // With Shift the anchor stays put, so the selection stretches from it to the start.
    if (!shift) m_anchor = 0;
    restartBlink();
}

void InputField::moveTextEnd(bool shift) {
    m_focus = length();
    if (!shift) m_anchor = m_focus;
    restartBlink();
}

void InputField::restartBlink() {
    // Resets the blink phase to its visible half, so the caret shows right after each move or
    // edit.
    m_blinkStart = now();
    dirty();
}

bool InputField::caretVisible() const {
    if (!m_focused || hasSelection()) return false;
    if (caretBlinkRate <= 0) return true;
    // At a rate of 0.85 the period is about 1.18 seconds, and the caret shows for the first 0.59
    // of it.
    double period = 1.0 / caretBlinkRate;
    return std::fmod(now() - m_blinkStart, period) < period * 0.5;
}

// --- editing from the keyboard ---

void InputField::deleteSelection() {
    if (!hasSelection()) return;
    std::u32string chars = toChars(text);
    // The focus may lie before the anchor after a backward selection, hence the ordering. Anchor 5
    // and focus 2 erase three characters from index 2 and leave the caret at 2. No event fires
    // here; callers go through changedByTyping().
    int a = std::min(m_anchor, m_focus), b = std::max(m_anchor, m_focus);
    chars.erase(size_t(a), size_t(b - a));
    text = toUtf8(chars);
    m_anchor = m_focus = a;
}

void InputField::insert(const std::u32string& typed) {
    std::u32string add;
    for (char32_t c : typed) {
        if (c == '\n' || c == '\r') {
            if (lineType != LineType::MultiLineNewline) continue;
            c = '\n';
        } else if (c < 0x20 || c == 0x7f) {
            continue;
        }
        add.push_back(c);
    }
    // Input with nothing usable in it returns before the selection is touched, so a stray control
    // character doesn't delete it.
    if (add.empty()) return;
    // The selection goes first so that its characters free up room under the limit: with limit 5,
    // "abcde" and two characters selected, typing three keeps the first two.
    deleteSelection();
    std::u32string chars = toChars(text);
    if (characterLimit > 0) {
        int room = characterLimit - int(chars.size());
        if (room <= 0) return;
        if (int(add.size()) > room) add.resize(size_t(room));
    }
    chars.insert(size_t(m_focus), add);
    text = toUtf8(chars);
    m_anchor = m_focus = m_focus + int(add.size());
}

void InputField::changedByTyping(const std::string& before) {
    restartBlink();
    refreshDisplay();
    if (text != before) onValueChanged.invoke(text);
}

void InputField::onUpdateSelected(SelectionEventData&) {
    if (!m_focused) return;
    if (!isInteractable() || readOnly) return;
    const Input& in = input();
    for (const KeyboardInput& k : in.keyboardThisFrame()) {
        if (!m_focused) break; // a listener ended the edit
        // Taken anew for each key, so two changing keys in one frame fire onValueChanged
        // separately, and a key that changes nothing stays silent.
        std::string before = text;
        if (k.isText()) {
            insert(toChars(k.text));
            changedByTyping(before);
            continue;
        }
        bool shift = in.shiftHeld();
        int n = length();
        switch (k.key) {
        case Key::Backspace:
            if (hasSelection())
                deleteSelection();
            else if (m_focus > 0) {
                // Selects the character before the caret and lets deleteSelection() remove it:
                // from caret 3 the anchor becomes 2, and the caret ends at 2.
                m_anchor = m_focus - 1;
                deleteSelection();
            }
            changedByTyping(before);
            break;
        case Key::Delete:
            if (hasSelection())
                deleteSelection();
            else if (m_focus < n) {
                // The same trick forwards: from caret 3 the anchor becomes 4, character 3 goes and
                // the caret stays at 3.
                m_anchor = m_focus + 1;
                deleteSelection();
            }
            changedByTyping(before);
            break;
        case Key::Left:
            // Without Shift, an existing selection collapses to its left edge instead of stepping:
            // 2 to 5 puts the caret at 2. Right mirrors this and lands on 5.
            if (shift)
                m_focus = std::max(0, m_focus - 1);
            else if (hasSelection())
                m_anchor = m_focus = std::min(m_anchor, m_focus);
            else
                m_anchor = m_focus = std::max(0, m_focus - 1);
            restartBlink();
            break;
        case Key::Right:
            if (shift)
                m_focus = std::min(n, m_focus + 1);
            else if (hasSelection())
                m_anchor = m_focus = std::max(m_anchor, m_focus);
            else
                m_anchor = m_focus = std::min(n, m_focus + 1);
            restartBlink();
            break;
        case Key::Home:
            moveTextStart(shift);
            break;
        case Key::End:
            moveTextEnd(shift);
            break;
        case Key::A:
            if (in.controlHeld()) selectAll();
            break;
        case Key::Enter:
            if (lineType == LineType::MultiLineNewline) {
                insert(U"\n");
                changedByTyping(before);
            } else {
                // onSubmit fires while the field is still focused; onEndEdit follows from the
                // deactivation.
                onSubmit.invoke(text);
                deactivateInputField();
            }
            break;
        case Key::Escape:
            set(m_original, true);
            // Runs after the old text is back, so onEndEdit reports the restored text rather than
            // the abandoned one.
            deactivateInputField();
            break;
        default:
            break;
        }
    }
}

// --- pointer ---

int InputField::charAtPointer(Vec2 screen) const {
    const Text* t = textComponent.get();
    if (!t) return length();
    Vec2 local;
    if (!Graphic::screenToLocal(t->node().worldMatrix(), screen, local)) return m_focus;
    const TextLayout& l = t->layout();
    if (l.chars.empty()) return 0;
    // The line under the point (or the nearest one), then the nearest gap between characters.
    int line = int(l.lines.size()) - 1;
    // Local y grows upwards, so a line's bottom is its top minus its height. The first line whose
    // bottom is not above the point wins: a point above the text picks the first line, one below
    // it keeps the last.
    for (size_t i = 0; i < l.lines.size(); ++i)
        if (local.y >= l.lines[i].top - l.lines[i].height) {
            line = int(i);
            break;
        }
    const TextLine& tl = l.lines[size_t(line)];
    int end = tl.first + tl.count;
    // The gap after a line break belongs to the next line, so a click beyond the line's end must
    // land before the break.
    if (tl.count > 0 && l.chars[size_t(end - 1)].cp == '\n') --end;
    for (int i = tl.first; i < end; ++i) {
        const LaidChar& c = l.chars[size_t(i)];
        // The character's middle decides: with origin 10 and advance 8, x 13 lands before it and x
        // 15 moves on to the next gap.
        if (local.x < c.origin.x + c.advance * 0.5f) return i;
    }
    return end;
}

void InputField::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (e.button != 0 || !isInteractable()) return;
    if (!m_focused) activateInputField();
    // Must follow activation, which moves the caret to the end of the text.
    setCaretPosition(charAtPointer(e.position));
}

void InputField::onBeginDrag(PointerEventData&) {}

void InputField::onDrag(PointerEventData& e) {
    if (!m_focused || e.button != 0) return;
    // Only the focus follows the pointer; the anchor stays where the press put it, which forms the
    // selection.
    setSelectionFocusPosition(charAtPointer(e.position));
}

void InputField::onPointerClick(PointerEventData&) {}

// --- moments ---

void InputField::activateInputField() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    if (!isSelected()) select();
    // Selecting can come back here through onSelect() and start the edit already, so the flag is
    // checked again after it.
    if (m_focused) return;
    m_focused = true;
    m_original = text;
    moveTextEnd(false);
}

void InputField::endEdit() {
    if (!m_focused) return;
    // Cleared before the listeners run, so a deselection that follows, or a listener that ends the
    // edit again, doesn't fire onEndEdit twice.
    m_focused = false;
    m_anchor = m_focus;
    dirty();
    onEndEdit.invoke(text);
}

void InputField::deactivateInputField() {
    endEdit();
    if (isSelected())
        if (EventSystem* es = EventSystem::current()) es->setSelected(nullptr);
}

void InputField::onSelect(SelectionEventData& e) {
    Selectable::onSelect(e);
    activateInputField();
}

void InputField::onDeselect(SelectionEventData& e) {
    endEdit();
    Selectable::onDeselect(e);
}

void InputField::onCreated() {
    if (!node().get<InputCaret>()) node().add<InputCaret>();
}

void InputField::onActivated() {
    Selectable::onActivated();
    // `text` is a public field and can be written without set(), so the positions are checked
    // against it again here.
    int n = length();
    m_anchor = std::min(m_anchor, n);
    m_focus = std::min(m_focus, n);
    refreshDisplay();
}

void InputField::onDeactivated() {
    deactivateInputField();
    Selectable::onDeactivated();
}

// --- caret drawing ---

uint64_t InputCaret::visualHash(RectF rect) const {
    uint64_t h = Graphic::visualHash(rect);
    auto* f = node().get<InputField>();
    if (!f || !f->isFocused()) return h;
    // Anchor and focus sit in separate halves of the number, so swapping them also changes the
    // hash.
    h = hashMix(h, uint64_t(f->m_anchor) << 32 | uint64_t(f->m_focus));
    // Makes each blink count as a visible change even when nothing else moved.
    h = hashMix(h, f->caretVisible() ? 0x51 : 0x50);
    if (Text* t = f->textComponent.get()) h = hashMix(h, t->visualHash());
    return h;
}

void InputCaret::draw(Renderer& renderer, const Mat4&, float alpha) {
    auto* f = node().get<InputField>();
    Text* t = f ? f->textComponent.get() : nullptr;
    if (!f || !t || !f->isFocused() || !t->isActiveAndEnabled()) return;
    const TextLayout& l = t->layout();
    // Character positions are in the text component's local space, so its matrix is used instead
    // of the one passed in.
    Mat4 world = t->node().worldMatrix();
    int a = std::min(f->m_anchor, f->m_focus), b = std::max(f->m_anchor, f->m_focus);
    if (a == b) {
        if (!f->caretVisible()) return;
        int line = t->lineOfCharacter(b);
        const TextLine& tl = l.lines[size_t(std::clamp(line, 0, int(l.lines.size()) - 1))];
        Vec2 at = t->characterPosition(b);
        Color c = f->caretColor;
        c.a *= alpha;
        // A line without a height still gets a caret: at font size 20 it is 24 units tall.
        float height = tl.height > 0 ? tl.height : t->fontSize * 1.2f;
        renderer.drawQuad(world, {at.x - f->caretWidth * 0.5f, tl.top - height, f->caretWidth, height}, c,
                          nullptr);
        return;
    }
    Color c = f->selectionColor;
    c.a *= alpha;
    for (const TextLine& tl : l.lines) {
        // The part of the selection on this line: selection 3 to 9 on a line starting at 5 with 6
        // characters covers 5 to 9.
        int first = std::max(a, tl.first), end = std::min(b, tl.first + tl.count);
        if (first >= end) continue;
        float x0 = t->characterPosition(first).x;
        const LaidChar& last = l.chars[size_t(end - 1)];
        // A selected line break is drawn as a strip 0.3 of the font size wide, so selected empty
        // lines remain visible.
        float x1 = last.cp == '\n' ? last.origin.x + t->fontSize * 0.3f : last.origin.x + last.advance;
        renderer.drawQuad(world, {x0, tl.top - tl.height, x1 - x0, tl.height}, c, nullptr);
    }
}

} // namespace rt
