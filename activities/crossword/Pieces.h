#pragma once
// The crossword's pieces: the cells (Letter, beside a one-character InputField and an Image), the clue
// panels (Clue), the number tiles (WordNum), the panel behind the grid (CrossPanel) and the on-screen
// keyboard (ScreenKeyboard with its ScreenKey buttons). They talk to the engine through the event bus.
//
// A clue: Clue and a CanvasGroup; the text of the first child of its second child is its number. A number
// tile: WordNum and an Image; its first child is the Text with the number.

#include <string>
#include <vector>

#include "core/events/Events.h"
#include "runtime/base/Math.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"

namespace rt {
class InputField;
class Image;
} // namespace rt

using CellList = std::vector<NodeRef>;

/// One cell of the grid.
class Letter : public rt::Component,
               public rt::PointerDownHandler,
               public rt::PointerUpHandler,
               public rt::DropHandler,
               public rt::SelectHandler,
               public rt::DeselectHandler,
               public rt::UpdateSelectedHandler {
public:
    std::vector<CellList> letterWord; // the words this cell belongs to, appended by Init
    rt::Ref<rt::InputField> thisInput;
    LetterClickEvent letterClickEvent;
    rt::Color letterColor{1, 1, 1, 1}; // the image's colour when Init ran

    template <class V>
    void fields(V&) {}

    /// Joins `word`: the cell is enabled, emptied (a single space) and its input enabled again.
    void Init(const CellList& word);
    /// Places the caret so that the cell's one character is selected and typing replaces it.
    void resetCaret();

    rt::InputField* input() const;
    rt::Image* image() const;

    void onPointerDown(rt::PointerEventData& e) override;
    void onPointerUp(rt::PointerEventData& e) override;
    void onDrop(rt::PointerEventData& e) override;
    void onSelect(rt::SelectionEventData& e) override;
    void onDeselect(rt::SelectionEventData& e) override;
    void onUpdateSelected(rt::SelectionEventData& e) override;

private:
    void pressed();
};

/// A clue panel: shown while its number is the one pressed last.
class Clue : public rt::Component, public rt::PointerDownHandler, public rt::PointerUpHandler {
public:
    CrossPanelEvent crossPanelEvent;

    template <class V>
    void fields(V&) {}

    void SetClue(NumClickEvent& e);
    /// The clue's number text.
    std::string number() const;
    bool shown() const;

    void onPointerDown(rt::PointerEventData& e) override;
    void onPointerUp(rt::PointerEventData& e) override;

protected:
    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    void show(bool on);
};

/// A number tile beside the grid: picks its word and turns green once the word is solved.
class WordNum : public rt::Component, public rt::PointerDownHandler, public rt::PointerUpHandler {
public:
    NumClickEvent numClickEvent;
    CrossPanelEvent crossPanelEvent;

    template <class V>
    void fields(V&) {}

    std::string number() const;
    void OnColorNum(ColorNumEvent& e);
    void OnResetNum(ResetNumEvent& e);

    void onPointerDown(rt::PointerEventData& e) override;
    void onPointerUp(rt::PointerEventData& e) override;

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// The panel behind the grid: a press on it leaves every cell.
class CrossPanel : public rt::Component, public rt::PointerDownHandler, public rt::DropHandler {
public:
    CrossPanelEvent crossPanelEvent;

    template <class V>
    void fields(V&) {}

    void onPointerDown(rt::PointerEventData& e) override;
    void onDrop(rt::PointerEventData& e) override;
};

/// The on-screen keyboard: remembers the cell being typed into, since pressing a key takes the selection
/// away from it. Its keys (ScreenKey) type into that cell as the real keyboard would.
class ScreenKeyboard : public rt::Component {
public:
    template <class V>
    void fields(V&) {}

    /// Gives the selection back to the remembered cell and feeds `key` to the input: a letter as typed
    /// text, "Backspace" as that key.
    void type(const std::string& key);
    rt::Node* lastCell() const { return m_cell.get(); }

protected:
    void onUpdate() override;

private:
    NodeRef m_cell;
};

class ScreenKey : public rt::Component, public rt::PointerDownHandler {
public:
    std::string key; // a letter, or "Backspace"

    template <class V>
    void fields(V& v) {
        v("key", key);
    }

    void onPointerDown(rt::PointerEventData& e) override;
};

namespace crossword {
/// The colours of the board.
inline const rt::Color kNeutral = rt::Color::bytes(255, 255, 255);
inline const rt::Color kCurrent = rt::Color::bytes(200, 230, 235);
inline const rt::Color kSolved = rt::Color::bytes(225, 225, 225);
inline const rt::Color kNumNeutral = rt::Color::bytes(230, 230, 255);
inline const rt::Color kNumSolved = rt::Color::bytes(200, 255, 180);
} // namespace crossword
