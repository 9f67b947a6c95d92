#pragma once
// The word search's pieces: the grid (LetterGrid) of letter tiles (LetterPress) with their gems (Gem),
// the word labels (WordText) and the overlay that takes the drag's press and release (BlockGrid). They
// talk to the engine only through the event bus.
//
// A tile: LetterPress and an Image; child 0 is the gem (Gem and an Image), whose child 0 is the letter
// (Text). A label: WordText and an Image; its child 1 is the Text that shows the letters collected.

#include <string>
#include <vector>

#include "core/events/Events.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/base/Math.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Sprite.h"

namespace rt {
class Text;
class Image;
} // namespace rt

/// The grid's parent: gives its children grid positions, row by row (x the row, y the column).
class LetterGrid : public rt::Component {
public:
    rt::Vec2 gridSize{9, 9}; // rows, columns
    std::vector<rt::Vec2> tempGrid;

    template <class V>
    void fields(V& v) {
        v("gridSize", gridSize);
    }

protected:
    void onCreated() override;
};

class LetterPress : public rt::Component, public rt::PointerEnterHandler {
public:
    bool colored = false; // belongs to a committed or solved word
    rt::Asset<rt::Sprite> selected;
    rt::Asset<rt::Sprite> normal;
    rt::Vec2 gridPos{};
    SelectionEvent selectionEvent;

    template <class V>
    void fields(V& v) {
        v("selected", selected);
        v("normal", normal);
    }

    void onPointerEnter(rt::PointerEventData& e) override;

    rt::Node* gem() const;
    rt::Text* letterText() const;
    /// The tile's letter, or empty.
    std::string letter() const;
    void setBackground(const rt::Asset<rt::Sprite>& sprite);

protected:
    void onCreated() override { colored = false; }
};

class Gem : public rt::Component {
public:
    rt::Asset<rt::Sprite> greyGem;
    rt::Asset<rt::Sprite> colorGem;

    template <class V>
    void fields(V& v) {
        v("greyGem", greyGem);
        v("colorGem", colorGem);
    }

    void show(const rt::Asset<rt::Sprite>& sprite);
};

class WordText : public rt::Component, public rt::PointerDownHandler {
public:
    bool selected = false;
    std::vector<NodeRef> currentWord; // the tiles collected, in drag order
    std::string correct;              // the word to find, compared exactly
    rt::Asset<rt::AudioClip> clickSound;
    SelectedWordEvent selectedWordEvent;

    template <class V>
    void fields(V& v) {
        v("correct", correct);
        v("clickSound", clickSound);
    }

    void onPointerDown(rt::PointerEventData& e) override;

    /// The letters of currentWord joined in order.
    std::string word() const;
    /// Child 1: the letters collected so far.
    rt::Text* lettersText() const;
    void setLetters(const std::string& s);
    void setBackground(rt::Color c);

protected:
    void onCreated() override;
};

/// The overlay above the grid: takes the press and release of a drag. While pressed it lets pointer
/// hits through, so the tiles beneath see the pointer enter.
class BlockGrid : public rt::Component, public rt::PointerDownHandler, public rt::PointerUpHandler {
public:
    PointerEvent pointerEvent;

    template <class V>
    void fields(V&) {}

    void onPointerDown(rt::PointerEventData& e) override;
    void onPointerUp(rt::PointerEventData& e) override;

    /// The enabled tile of the scene's grid under a screen point, or nullptr.
    LetterPress* tileAt(rt::Vec2 screen) const;
};
