#pragma once
// Small pieces many screens share: the info button or panel that shows an activity's instructions (by
// itself the first time, then on demand), the help and settings buttons, the About screen's tabs, the
// 16:9 picture on any window shape, and the drivers that play background animations at random.

#include <string>
#include <vector>

#include "lessons/setup/SceneData.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/base/Rect.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/Routine.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/ScrollView.h"

class PopupWindow;

/// Its first child is the bubble, whose first child holds the text. Shown for 4 seconds on a toggle.
class InfoButton : public rt::Component {
public:
    rt::Ref<SceneData> SD;
    rt::Asset<rt::AudioClip> clickSound;
    static constexpr float kShowSeconds = 4;

    void OnClick();
    void toggle();
    bool bubbleShown() const;

    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }
    static void methods(rt::MethodList<InfoButton>& m) { m("OnClick", &InfoButton::OnClick); }

protected:
    void onActivated() override;
    void onDeactivated() override;
    void onStart() override;
    rt::Node* bubble() const;

private:
    rt::Routine hideLater();
    rt::RoutineHandle m_hide;
};

/// Opens its bubble every time the screen starts, whatever the activity's record says.
class InfoButtonPlaylist : public InfoButton {
public:
    template <class V>
    void fields(V& v) {
        InfoButton::fields(v);
    }

protected:
    void onStart() override;
};

/// An info panel opened by its animator's first parameter (a flag); its second child's first child holds
/// the text.
class InfoPanel : public rt::Component {
public:
    rt::Ref<SceneData> SD;
    rt::Asset<rt::AudioClip> clickSound;
    int autoHideTime = 4;
    rt::Ref<rt::Animator> animator;
    std::string paramName;
    bool isRevealed = false;

    void OnClick();
    void toggle();
    bool isOpen() const;

    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
        v("autoHideTime", autoHideTime);
        v("animator", animator);
        v("isRevealed", isRevealed);
    }
    static void methods(rt::MethodList<InfoPanel>& m) { m("OnClick", &InfoPanel::OnClick); }

protected:
    void onActivated() override;
    void onDeactivated() override;
    void onStart() override;

private:
    rt::Routine hideLater();
    rt::RoutineHandle m_hide;
};

/// Opens "ManualPopup".
class HelpButton : public rt::Component {
public:
    rt::Asset<rt::AudioClip> clickSound;
    void OnClick();
    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }
    static void methods(rt::MethodList<HelpButton>& m) { m("OnClick", &HelpButton::OnClick); }

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// Opens the Audio Settings popup, or closes the one it opened.
class SettingsButton : public rt::Component {
public:
    rt::Asset<rt::AudioClip> clickSound;
    rt::Ref<PopupWindow> settingsPopup;
    void OnClick();
    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }
    static void methods(rt::MethodList<SettingsButton>& m) { m("OnClick", &SettingsButton::OnClick); }

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// One tab of the About screen: shows its panel, scrolled to the top, and greys its own button.
class AboutMenu : public rt::Component {
public:
    rt::Ref<rt::Node> panel1, panel2, panel3;
    rt::Ref<rt::Button> button1, button2, button3;
    rt::Ref<rt::Button> c_Button;
    rt::Ref<rt::Node> c_Panel;
    rt::Ref<rt::ScrollView> _scrollRect;

    void Activate();

    template <class V>
    void fields(V& v) {
        v("panel1", panel1);
        v("panel2", panel2);
        v("panel3", panel3);
        v("button1", button1);
        v("button2", button2);
        v("button3", button3);
        v("c_Button", c_Button);
        v("c_Panel", c_Panel);
        v("_scrollRect", _scrollRect);
    }
    static void methods(rt::MethodList<AboutMenu>& m) { m("Activate", &AboutMenu::Activate); }

protected:
    /// A button on its own node opens it (a scene may also bind Activate to any control).
    void onActivated() override;
    void onDeactivated() override;
};

/// Keeps a 16:9 picture on any window shape with black bands beside it: the canvases through the
/// runtime's letterbox, and a camera on the same node through its viewport, set every frame.
class CameraAspect : public rt::Component {
public:
    /// The picture's area as fractions of a screen of that size.
    static rt::RectF viewportFor(float screenWidth, float screenHeight);

    template <class V>
    void fields(V&) {}

protected:
    void onCreated() override;
    void onUpdate() override;
};

/// The background drivers draw from a generator of their own, so what they pick never shifts the
/// sequence the activities and games draw from the shared one. Tests seed it.
namespace ambience {
void seedForTests(unsigned seed);
/// Uniform in [min, max).
int pick(int min, int max);
} // namespace ambience

/// Plays the state "Anim" on one of the animators under it, chosen at random, every `delay` seconds.
class BGAnimController : public rt::Component {
public:
    std::vector<rt::Ref<rt::Animator>> animators;
    rt::Ref<rt::Animator> secAnimator;
    float delay = 10;

    void PlayAnimations();

    template <class V>
    void fields(V& v) {
        v("secAnimator", secAnimator);
        v("delay", delay);
    }
    static void methods(rt::MethodList<BGAnimController>& m) {
        m("PlayAnimations", &BGAnimController::PlayAnimations);
    }

protected:
    void onCreated() override;
    void onStart() override;
};

/// Fires one of the triggers "PlayAnim1".."PlayAnimN" at random, waits for the state it starts and
/// `delay` seconds more, and again.
class BGAnimatorController : public rt::Component {
public:
    float initDelay = 2;
    float delay = 8;
    rt::Ref<rt::Animator> animator;
    int parameters = 0;
    float stateDuration = 0;

    template <class V>
    void fields(V& v) {
        v("initDelay", initDelay);
        v("delay", delay);
        v("animator", animator);
    }

protected:
    void onStart() override;
    rt::Routine PlayRandomClipAsync();
    void countParameters();
    /// BackgroundAnimatorControl counts when created and runs even without an animator.
    bool m_countWhenCreated = false;
};

class BackgroundAnimatorControl : public BGAnimatorController {
public:
    BackgroundAnimatorControl() { m_countWhenCreated = true; }

protected:
    void onCreated() override;
};

/// Registers the menu and ambience components.
void registerMenuAmbienceComponents();
