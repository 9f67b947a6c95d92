#pragma once
// The pieces of an unscramble board: the data components, a sentence (lib::Sentence), a draggable word
// (Word), and the click variant's word (WordClick), answer line (WritePanel), word pool (SentenceClick)
// and remove button (RemoveWord). The click variant's pieces talk through the event bus.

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

namespace rt {
class Text;
}

/// The sentences of the board, one entry a page, tokens separated by "|" (the last is the ending).
class UnscrambleData : public rt::Component {
public:
    std::vector<std::string> listOfSentences;
    std::vector<int> nonCapitalized; // sentences whose first word keeps its first letter as written

    template <class V>
    void fields(V& v) {
        v("listOfSentences", listOfSentences);
        v("nonCapitalized", nonCapitalized);
    }
};

/// Optional, beside UnscrambleData: with it, a solved drag sentence is capitalised only when it holds
/// " = " and its index is listed here.
class UnscrambleDataExtra : public rt::Component {
public:
    std::vector<int> capitalizeAnyway;

    template <class V>
    void fields(V& v) {
        v("capitalizeAnyway", capitalizeAnyway);
    }
};

namespace lib {
/// One sentence: its solution text and whether it was judged correct.
class Sentence : public rt::Component {
public:
    std::string stringText;
    bool isCorrect = false;

    template <class V>
    void fields(V& v) {
        v("stringText", stringText);
        v("isCorrect", isCorrect);
    }
};
} // namespace lib

/// The click variant's word pool; takes back the words the remove button sends.
class SentenceClick : public lib::Sentence {
public:
    void removeWord(RemoveWordEvent& e);

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// A word of the drag variant: dragged along its row, with a placeholder keeping its place.
class Word : public rt::Component,
             public rt::BeginDragHandler,
             public rt::DragHandler,
             public rt::EndDragHandler,
             public rt::PointerEnterHandler,
             public rt::PointerExitHandler {
public:
    static constexpr rt::Color kHover = rt::Color::bytes(238, 229, 229);

    rt::Ref<rt::Node> wordPanel;   // the row, while dragged
    rt::Ref<rt::Node> emptyObject; // the placeholder, while dragged
    rt::Asset<rt::AudioClip> clickSound;
    float tileMinWidth = -1; // the tile's minimum width, kept while the word reads as text

    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }

    void onBeginDrag(rt::PointerEventData& e) override;
    void onDrag(rt::PointerEventData& e) override;
    void onEndDrag(rt::PointerEventData& e) override;
    void onPointerEnter(rt::PointerEventData& e) override;
    void onPointerExit(rt::PointerEventData& e) override;
    bool dragging() const { return bool(emptyObject); }

protected:
    void onDeactivated() override;

private:
    enum class Leaving { DragEnd, Deactivated };
    void drop(Leaving leaving);
};

/// A word of the click variant: pressed in the pool, it goes to the end of the answer line.
class WordClick : public rt::Component,
                  public rt::PointerDownHandler,
                  public rt::PointerEnterHandler,
                  public rt::PointerExitHandler {
public:
    rt::Asset<rt::AudioClip> clickSound;
    WriteWordEvent writeWordEvent;
    rt::Ref<rt::Node> sentenceParent;         // the pool the word belongs to
    rt::Color wordColor = rt::Color::white(); // the image's colour as the word was made (set by the engine)
    rt::Color wordColorOver = rt::Color::bytes(238, 229, 229);
    float tileMinWidth = -1; // the tile's minimum width, kept while the word reads as text

    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
        v("wordColorOver", wordColorOver);
    }

    void onPointerDown(rt::PointerEventData& e) override;
    void onPointerEnter(rt::PointerEventData& e) override;
    void onPointerExit(rt::PointerEventData& e) override;
};

/// The click variant's answer line; its last child is always the ending.
class WritePanel : public rt::Component {
public:
    RemoveWordEvent removeWordEvent;

    template <class V>
    void fields(V&) {}

    void writeWord(WriteWordEvent& e);
    /// Sends the last written word back to its pool; nothing when only the ending is left.
    void removeWord();

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// The remove button of the click variant.
class RemoveWord : public rt::Component {
public:
    rt::Ref<WritePanel> writePanel;
    rt::Asset<rt::AudioClip> clickSound;

    template <class V>
    void fields(V& v) {
        v("writePanel", writePanel);
        v("clickSound", clickSound);
    }

    void OnClick();

protected:
    void onActivated() override;
    void onDeactivated() override;
};

namespace unscramble {
constexpr rt::Color kWrittenText = rt::Color::bytes(255, 255, 255);
constexpr rt::Color kWrittenImage = rt::Color::bytes(255, 255, 255, 0);
constexpr rt::Color kPoolText = rt::Color::bytes(100, 100, 100);

/// The text on a word's or ending's first child, or nullptr.
rt::Text* textOf(rt::Node* n);
std::string textString(rt::Node* n);
/// Sets the left and right padding of the node's layout group (nothing without one).
void setPadding(rt::Node& n, float left, float right);
void setLeftPadding(rt::Node& n, float left);
/// A word moved into the answer line (written) or into its pool.
enum class Place { AnswerLine, Pool };
void styleWord(rt::Node& word, Place place, float padding);
/// A word as a tile keeps its layout minimum (a short word is still easy to hit); as text in a sentence it
/// takes its own width, so the gaps between words stay even. `kept` holds the minimum meanwhile.
void showAsTile(rt::Node& word, bool tile, float& kept);
void playClick(const rt::Asset<rt::AudioClip>& clip);
/// Grows the word from nothing to its scale, unless a tween already runs on it.
void growWord(rt::Node& word);
} // namespace unscramble
