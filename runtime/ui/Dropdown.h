#pragma once
// Dropdown: a button showing the chosen option in its caption; a click opens a list made from its
// template (an inactive child holding one item with a Toggle and the item text), one item per option,
// over the canvas with a blocker behind it. Choosing an item sets the value and closes the list; a click
// beside the list closes it.

#include <string>
#include <vector>

#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiEvent.h"

namespace rt {

struct DropdownOption {
    std::string text;
    Asset<Sprite> image;

    template <class V>
    void fields(V& v) {
        v("text", text);
        v("image", image);
    }
};

class Dropdown : public Selectable, public PointerClickHandler {
public:
    Ref<Node> listTemplate;
    Ref<Text> captionText;
    Ref<Text> itemText;
    std::vector<DropdownOption> options;
    int value = 0;
    UiEvent<int> onValueChanged;

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
        v("template", listTemplate);
        v("captionText", captionText);
        v("itemText", itemText);
        v("options", options);
        v("value", value);
        v("onValueChanged", onValueChanged);
    }
    static void methods(MethodList<Dropdown>& m) {
        m("show", &Dropdown::show);
        m("hide", &Dropdown::hide);
        m("setValue", &Dropdown::setValue);
    }

    /// Chooses option `v` (clamped), updates the caption and tells listeners if it changed.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    void addOptions(const std::vector<std::string>& texts);
    void clearOptions();
    /// Writes the chosen option's text into the caption.
    void refreshShownValue();

    void show();
    void hide();
    bool isExpanded() const { return bool(m_list); }
    /// The open list, or nullptr.
    Node* list() const { return m_list.get(); }

    void onPointerClick(PointerEventData& e) override;

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    void set(int v, bool notify);
    Ref<Node> m_list, m_blocker;
};

} // namespace rt
