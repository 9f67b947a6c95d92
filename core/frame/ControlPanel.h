/*
 * Declares a component that holds two buttons, a score text and two sounds, with a handler for
 * each button and handlers for the score and completion events. fields() presents the references
 * and sounds to a visitor under fixed string names, and methods() lists handlers by name.
 */
#pragma once
// ControlPanel: the strip with the check and restart buttons and the score text.

#include "core/events/Events.h"
#include "core/frame/FrameEvents.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

class ControlPanel : public rt::Component {
public:
    // Public because MainManager::checkButton() finds this component and reads the reference
    // directly; it can be empty, and the caller then gets nullptr.
    rt::Ref<rt::Button> checkButton;
    rt::Ref<rt::Button> restartButton;
    rt::Ref<rt::Text> scoreText;
    rt::Asset<rt::AudioClip> checkSound;
    rt::Asset<rt::AudioClip> restartSound;

    void OnClickCheck();
    void OnClickRestart();
    void OnUpdateScore(UpdateScoreEvent& e);
    void OnActComplete(ActivityCompletedEvent& e);

    template <class V>
    void fields(V& v) {
        v("checkButton", checkButton);
        v("restartButton", restartButton);
        v("scoreText", scoreText);
        v("checkSound", checkSound);
        v("restartSound", restartSound);
    }
    // Lists the two handlers without parameters; the event handlers take an event reference and
    // are not bindable here.
    static void methods(rt::MethodList<ControlPanel>& m) {
        m("OnClickCheck", &ControlPanel::OnClickCheck);
        m("OnClickRestart", &ControlPanel::OnClickRestart);
    }

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    RestartEvent restartEvent;
    CheckEvent checkEvent;
    ColorKnobEvent colorKnobEvent;
    ResetKnobEvent resetKnobEvent;
    rt::ListenerId m_checkId = 0;
    rt::ListenerId m_restartId = 0;
};
