#pragma once
// Button: calls its onClick listeners when clicked while interactable; click() does the same from code.

#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiEvent.h"

namespace rt {

class Button : public Selectable, public PointerClickHandler {
public:
    UiEvent<> onClick;

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
        v("onClick", onClick);
    }
    static void methods(MethodList<Button>& m) { m("click", &Button::click); }

    /// As a pointer click: nothing unless the button is active and interactable.
    void click();
    void onPointerClick(PointerEventData& e) override;
};

} // namespace rt
