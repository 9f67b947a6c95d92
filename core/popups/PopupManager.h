#pragma once
// PopupManager: the single instance in the root scene that makes popups from its list of templates,
// each known by its object name. A popup is a copy made at the top level of the active scene, so a
// screen switch that unloads that scene takes the popup with it.
//
// Every operation returns the new popup's window, or nullptr when no template has that name (logged);
// callers that relabel buttons check for that.

#include <functional>
#include <memory>
#include <string>

#include "core/helpers/PrefabContainer.h"
#include "core/popups/PopupWindow.h"
#include "runtime/scene/Component.h"

namespace rt {
class AudioClip;
}

class PopupManager : public rt::Component {
public:
    rt::Ref<PrefabContainer> popupContainer;
    /// The click of every popup's buttons: popups are built in code, so a screen hands it over (see
    /// PopupClickSound); none, and the buttons are silent.
    std::shared_ptr<rt::AudioClip> clickSound;

    template <class V>
    void fields(V& v) {
        v("popupContainer", popupContainer);
    }

    /// The single instance, or nullptr.
    static PopupManager* Instance();

    /// A notice: `info` (if the template has an info text) and `delay` (above 0: closes by itself).
    PopupWindow* popUp(const std::string& name, const std::string& info, float delay);
    PopupWindow* popUp(const std::string& name, const std::string& title, const std::string& message,
                       std::function<void()> yesAction, bool closeOnClick);
    PopupWindow* popUp(const std::string& name, const std::string& title, std::function<void()> yesAction,
                       bool closeOnClick);
    PopupWindow* popUp(const std::string& name, const std::string& title, const std::string& message,
                       std::function<void()> yesAction, std::function<void()> noAction, bool closeOnClick);

protected:
    void onCreated() override;
    void onDestroyed() override;

private:
    PopupWindow* create(const std::string& name);
};

/// Registers PopupManager, PopupWindow, InfoPopup, PopupClose and OnPopUpClick.
void registerPopupComponents();
