#pragma once
// The pieces of a drag-and-drop board: a draggable item (Drag, and DragCat for category jars), a target
// that holds one item (DropPanel), a category jar that holds several (CatPanel) and the pool's counter
// (DragCount). An item floats on its panel's parent while dragged; a target takes the drop before the
// drag ends, and an item nobody took goes back to its pool.

#include <string>

#include "runtime/audio/AudioClip.h"
#include "runtime/base/Math.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"

namespace rt {
class CanvasGroup;
class Text;
} // namespace rt

class DropPanel;

class Drag : public rt::Component,
             public rt::BeginDragHandler,
             public rt::DragHandler,
             public rt::EndDragHandler {
public:
    rt::Ref<rt::Node> parentPanel;   // where the current drag began
    rt::Ref<rt::Node> startingPanel; // the pool
    rt::Ref<rt::CanvasGroup> canvasGroup;
    int PairId = 0;
    std::string Group;
    bool correct = false;
    rt::Asset<rt::AudioClip> clickSound;

    template <class V>
    void fields(V& v) {
        v("PairId", PairId);
        v("Group", Group);
        v("correct", correct);
        v("clickSound", clickSound);
    }

    void onBeginDrag(rt::PointerEventData& e) override;
    void onDrag(rt::PointerEventData& e) override;
    void onEndDrag(rt::PointerEventData& e) override;

    bool dragging() const { return bool(m_floating); }
    /// Whether the item takes pointer hits (and so can be grabbed).
    bool blocking() const;
    void setBlocking(bool on);
    /// Puts the item into `panel` (last child unless told), keeping nothing of where it floated.
    void moveTo(rt::Node& panel, int index = -1);
    /// The text on the item's first child, or nullptr.
    rt::Text* text() const;

protected:
    void onCreated() override;
    void onDeactivated() override;

private:
    rt::Ref<rt::Node> m_floating; // the level the item floats on while dragged
};

/// A category jar's item: a replacement text once judged right, its starting text and colour.
class DragCat : public Drag {
public:
    std::string changed;
    std::string startText;
    rt::Color defaultColor = rt::Color::white();

    template <class V>
    void fields(V& v) {
        Drag::fields(v);
        v("changed", changed);
    }

    void onEndDrag(rt::PointerEventData& e) override;

protected:
    void onCreated() override;
};

class DropPanel : public rt::Component, public rt::DropHandler {
public:
    rt::Ref<rt::Node> parentPanel;
    rt::Ref<rt::Node> startingPanel;
    int PairId = 0;
    std::string Group;
    bool capitalize = false;

    template <class V>
    void fields(V& v) {
        v("PairId", PairId);
        v("Group", Group);
        v("capitalize", capitalize);
    }

    void onDrop(rt::PointerEventData& e) override;
    /// The item the panel holds (its first child with a Drag), or nullptr.
    Drag* occupant() const;
    bool blocking() const;
    void setBlocking(bool on);
};

class CatPanel : public DropPanel {
public:
    int maxItems = 4;
    int correctItems = 0;
    rt::Ref<rt::Node> cap;
    bool colorizeChild = false;
    rt::Color childColor = rt::Color::white();
    rt::Vec3 capStartPos{};

    template <class V>
    void fields(V& v) {
        DropPanel::fields(v);
        v("maxItems", maxItems);
        v("correctItems", correctItems);
        v("cap", cap);
        v("colorizeChild", colorizeChild);
        v("childColor", childColor);
    }

    void onDrop(rt::PointerEventData& e) override;
    /// The items in the jar, in child order.
    int itemCount() const;

protected:
    void onCreated() override;
};

/// Shows how many items are left in its pool ("3x"), nothing below 2.
class DragCount : public rt::Component {
public:
    rt::Ref<rt::Text> textCount;

    template <class V>
    void fields(V& v) {
        v("textCount", textCount);
    }

protected:
    void onUpdate() override;
};

namespace dragdrop {
/// Whether `n` is a drop target (a DropPanel or a CatPanel).
bool isDropPanel(const rt::Node* n);
void colourImage(rt::Node& n, rt::Color c);
} // namespace dragdrop
