#pragma once
// Two helpers that close panels from inside them. PopupClose: a click destroys its `popup` object, if
// one is set. OnPopUpClick: a click hides `popUpPanel`. Both answer clicks of the button on their own
// object, and can be bound by name ("OnClick") as well. Escape does what their button's click does.

#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Focusable.h"
#include "runtime/ui/UiEvent.h"

class PopupClose : public rt::Component, public rt::CancelHandler {
public:
    rt::Ref<rt::Node> popup;

    template <class V>
    void fields(V& v) {
        v("popup", popup);
    }
    static void methods(rt::MethodList<PopupClose>& m) { m("OnClick", &PopupClose::OnClick); }

    void OnClick();
    bool onCancel() override;

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    rt::ListenerId m_listener = 0;
};

class OnPopUpClick : public rt::Component, public rt::CancelHandler {
public:
    rt::Ref<rt::Node> popUpPanel;

    template <class V>
    void fields(V& v) {
        v("popUpPanel", popUpPanel);
    }
    static void methods(rt::MethodList<OnPopUpClick>& m) { m("OnClick", &OnPopUpClick::OnClick); }

    void OnClick();
    bool onCancel() override;

protected:
    void onStart() override;
    void onDestroyed() override;

private:
    rt::ListenerId m_listener = 0;
    bool m_attached = false;
};
