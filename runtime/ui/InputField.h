#pragma once
// InputField: a text the learner edits while the field is selected. Typing replaces the selection;
// Backspace and Delete remove it or one character; arrows, Home and End move the caret (with Shift they
// extend the selection); Enter ends a single-line edit; Escape ends it and restores the text it had.
//
// Positions (caret, selection) count characters (code points) of `text`. The selection runs between
// its anchor and its focus; the caret is the focus.
//
// onValueChanged fires whenever the text changes: by typing, and from code through setText() (but not
// setTextWithoutNotify()). It fires with the new text after the change, also when a listener changes the
// text again from inside it. onEndEdit fires when editing stops (deselection, Enter, Escape).
//
// Subclasses may override onSelect, onDeselect and onUpdateSelected (call the base version).

#include <string>

#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiEvent.h"

namespace rt {

class InputField : public Selectable,
                   public UpdateSelectedHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public PointerClickHandler {
public:
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    std::string text;
    int characterLimit = 0; // 0: none
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    Color caretColor = Color::bytes(50, 50, 50);
    Color selectionColor = Color::bytes(168, 206, 255, 192);
    float caretBlinkRate = 0.85f; // blinks per second; 0: steady
    float caretWidth = 2;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;
    UiEvent<std::string> onSubmit;

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
        v("textComponent", textComponent);
        v("placeholder", placeholder);
        v("text", text);
        v("characterLimit", characterLimit);
        v("lineType", lineType);
        v("readOnly", readOnly);
        v("caretColor", caretColor);
        v("selectionColor", selectionColor);
        v("caretBlinkRate", caretBlinkRate);
        v("caretWidth", caretWidth);
        v("onValueChanged", onValueChanged);
        v("onEndEdit", onEndEdit);
        v("onSubmit", onSubmit);
    }
    static void methods(MethodList<InputField>& m) {
        m("activateInputField", &InputField::activateInputField);
        m("deactivateInputField", &InputField::deactivateInputField);
        m("setText", &InputField::setText);
    }

    /// Sets the text (cut to the character limit) and fires onValueChanged if it changed.
    void setText(std::string s);
    void setTextWithoutNotify(std::string s);
    const std::string& getText() const { return text; }
    int length() const;

    int caretPosition() const { return m_focus; }
    /// Moves the caret there and collapses the selection.
    void setCaretPosition(int pos);
    int selectionAnchorPosition() const { return m_anchor; }
    int selectionFocusPosition() const { return m_focus; }
    void setSelectionAnchorPosition(int pos);
    void setSelectionFocusPosition(int pos);
    bool hasSelection() const { return m_anchor != m_focus; }
    void selectAll();
    void moveTextStart(bool shift);
    void moveTextEnd(bool shift);

    /// Selects the field and starts editing.
    void activateInputField();
    /// Stops editing (onEndEdit) and deselects the field.
    void deactivateInputField();
    bool isFocused() const { return m_focused; }
    /// Whether the caret shows now (it blinks while focused and nothing is selected).
    bool caretVisible() const;

    void onSelect(SelectionEventData& e) override;
    void onDeselect(SelectionEventData& e) override;
    void onUpdateSelected(SelectionEventData& e) override;
    void onPointerDown(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;

protected:
    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    friend class InputCaret;
    void set(std::string s, bool notify);
    void insert(const std::u32string& chars);
    void deleteSelection();
    void changedByTyping(const std::string& before);
    int charAtPointer(Vec2 screen) const;
    void refreshDisplay();
    void restartBlink();
    void endEdit();

    int m_anchor = 0, m_focus = 0;
    bool m_focused = false;
    std::string m_original;
    double m_blinkStart = 0;
};

/// Draws the caret and the selection of the InputField on its node (added by the field itself).
class InputCaret : public Graphic {
public:
    InputCaret() { raycastTarget = false; }
    template <class V>
    void fields(V& v) {
        Graphic::fields(v);
    }
    void draw(Renderer& renderer, const Mat4& world, float alpha) override;
    bool hitLocal(Vec2) const override { return false; }
    using Graphic::visualHash;
    uint64_t visualHash(RectF rect) const override;
};

} // namespace rt
