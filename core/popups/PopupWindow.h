#pragma once
// PopupWindow: the component on every popup. It wires the popup's buttons when activated (cancel closes,
// yes and no run the caller's actions), closes the popup after `delay` seconds when one is set, and
// plays the click sound (a SoundClipEvent without a clip replays the last click). Escape presses its
// cancel button, else its no button; a notice that closes itself closes at once; a waiting notice stays
// (and the key does not quit behind it).

#include <functional>

#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Focusable.h"
#include "runtime/ui/Text.h"

class PopupWindow : public rt::Component, public rt::CancelHandler {
public:
    // Parts a template may or may not have.
    rt::Ref<rt::Text> title;
    rt::Ref<rt::Text> message;
    rt::Ref<rt::Button> cancel;
    rt::Ref<rt::Button> yes;
    rt::Ref<rt::Button> no;
    rt::Ref<rt::Text> info;
    /// Close after the yes or no action ran.
    bool closeOnClick = true;
    /// Above 0: the popup closes itself after this many seconds.
    float delay = 0;

    // Supplied by the caller; an action not supplied does nothing beyond closing.
    std::function<void()> yesAction;
    std::function<void()> noAction;

    template <class V>
    void fields(V& v) {
        v("title", title);
        v("message", message);
        v("cancel", cancel);
        v("yes", yes);
        v("no", no);
        v("info", info);
        v("closeOnClick", closeOnClick);
        v("delay", delay);
    }
    static void methods(rt::MethodList<PopupWindow>& m) {
        m("onYesAction", &PopupWindow::onYesAction);
        m("onNoAction", &PopupWindow::onNoAction);
        m("onCancelPressed", &PopupWindow::onCancelPressed);
        m("destroy", &PopupWindow::destroy);
    }

    void onYesAction();
    void onNoAction();
    void onCancelPressed();
    bool onCancel() override;
    /// Closes the popup: its whole object goes at the end of the frame.
    void destroy();

    /// The label of a button (its first text), for callers that relabel buttons; null without one.
    static rt::Text* labelOf(rt::Button* button);

protected:
    void onActivated() override;
    void onStart() override;
    void onDeactivated() override;

private:
    rt::Routine closeAfterDelay();
    void clickSound();
    rt::ListenerId m_cancelId = 0, m_yesId = 0, m_noId = 0;
    rt::Ref<rt::Button> m_wiredCancel, m_wiredYes, m_wiredNo;
};
