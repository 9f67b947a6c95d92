#pragma once
// GroupButton: one group tab of the book menu. Opening a group remembers it (activeGroup, kept while the
// process runs, so a return to the book menu reopens it), hides every lesson button of the shared panel,
// lets the group's own buttons grow in one after another, and publishes the group's name and packages
// (SetGroupEvent) to the group download and delete controls.

#include <vector>

#include "content/menu/OwnButton.h"
#include "core/events/Events.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/base/Math.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"

class GroupButton : public rt::Component {
public:
    int groupID = 0;
    float speed = 0;                           // seconds between the appearance of successive buttons
    rt::Ref<rt::Node> alignPanel;              // the panel that shows the lesson buttons
    std::vector<rt::Ref<rt::Node>> buttonList; // the group's lesson buttons, in order
    SetGroupEvent setGroupEvent;
    // The tab's face: the open group's tab looks open for as long as it is open, whatever was tapped
    // since; the others look like tabs behind it.
    rt::Color openColor = rt::Color::white();
    rt::Color closedColor = rt::Color::bytes(255, 255, 255, 128);
    rt::Asset<rt::AudioClip> clickSound;

    /// The group shown last; 1 at start.
    static int activeGroup;
    /// How long one button takes to grow to its size.
    static constexpr float kGrowSeconds = 0.2f;

    void OnClick();
    void openGroup();
    /// The group's name (the label under the tab's first child) and, once per lesson button, the
    /// packages so far.
    void publishGroup();

    template <class V>
    void fields(V& v) {
        v("groupID", groupID);
        v("clickSound", clickSound);
        v("speed", speed);
        v("alignPanel", alignPanel);
        v("buttonList", buttonList);
        v("openColor", openColor);
        v("closedColor", closedColor);
    }
    static void methods(rt::MethodList<GroupButton>& m) { m("OnClick", &GroupButton::OnClick); }

protected:
    void onCreated() override;
    void onActivated() override;
    void onStart() override;
    void onUpdate() override;
    void onDeactivated() override;
    void onDestroyed() override;

private:
    void showButtons();
    void showLook();
    int m_lookOf = -1;                   // the open group the face was last drawn for
    std::vector<rt::Vec3> m_normalScale; // of each button of buttonList, as the scene made it
    OwnButton m_button;
};
