#pragma once
// Music and sound effects: the effects player that plays every click requested on the event bus, the
// click-sound buttons, the background music that runs across screens (with its fade and the scenes that
// keep it paused), and the controls of the Audio Settings popup.
//
// A source whose clip name begins with "fx_" is an effects source; every other one (music, voices, video
// sound, a source without a clip) follows the music volume.

#include <string>
#include <string_view>
#include <vector>

#include "core/events/Events.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/Routine.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Toggle.h"

/// True for an effects clip name: "fx_" and at least one more character.
bool isEffectsClip(std::string_view clipName);

/// The effects player: one audio source that plays every clip asked for with a SoundClipEvent.
class PlaySounds : public rt::Component {
public:
    /// Plays the event's clip; an event without one plays nothing.
    void playSoundClip(SoundClipEvent& e);

    template <class V>
    void fields(V&) {}

protected:
    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;
};

/// A button's click sound; OnClick (bound to any control) asks for it whatever the button's state.
class DispatchButtonSound : public rt::Component {
public:
    rt::Asset<rt::AudioClip> clickSound;

    void OnClick();

    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }
    static void methods(rt::MethodList<DispatchButtonSound>& m) {
        m("OnClick", &DispatchButtonSound::OnClick);
    }

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// The scenes in which switching the music on leaves it paused, in order.
enum class MusicOffScenes { Vocabulary, Wordlist, Reading, Video, Song, VideoPlayer };
const std::vector<std::string>& musicOffSceneNames();

/// The background music, on the object named "BGMusic" with its audio source. One for the whole run:
/// a later copy destroys itself.
class PlayMusicBG : public rt::Component {
public:
    static PlayMusicBG* Instance() { return s_instance.get(); }
    bool isFading = false;

    void toggleBgMusic(bool state);
    /// Starts the fade-out: the volume falls by 0.5 a second, then the music pauses.
    void fadeOutAudio();
    rt::Routine fadeOut();
    /// Pauses the music and ends a running fade.
    void stopFadeOut();

    template <class V>
    void fields(V&) {}

protected:
    void onCreated() override;
    void onDestroyed() override;

private:
    rt::AudioSource* source() const { return get<rt::AudioSource>(); }
    static rt::Ref<PlayMusicBG> s_instance;
    rt::RoutineHandle m_fade;
};

/// On the book menu: brings the "BGMusic" object of the "Music/music" bundle into the root scene the
/// first time, where it plays for the rest of the run. A missing or broken bundle leaves the run silent.
class LoadBGMusic : public rt::Component {
public:
    std::string bundlePath = "Music/music";

    template <class V>
    void fields(V& v) {
        v("bundlePath", bundlePath);
    }

protected:
    void onStart() override;

private:
    rt::Routine load();
};

/// Hands its click to the popup manager, whose popups are built in code and have no clip of their own.
class PopupClickSound : public rt::Component {
public:
    rt::Asset<rt::AudioClip> clickSound;

    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }

protected:
    void onStart() override;
};

/// Placed in a scene during which the music is silent: faded out on arrival (paused at once on the way
/// back to the vocabulary), played again on leaving.
class MusicOff : public rt::Component {
public:
    rt::Ref<rt::Node> BGMusic;

    template <class V>
    void fields(V&) {}

protected:
    void onStart() override;
    void onDeactivated() override;
};

/// What the settings popup's controls share: the popup they close `delay` seconds after the last change.
class PopupTimedControl : public rt::Component {
public:
    rt::Ref<rt::Node> popup;
    float delay = 5;

    /// Stops the close timers of every control of the popup, then starts this one's again.
    void restartPopupTimer();
    void stopAllCoroutines();

protected:
    void startCloseTimer();

private:
    rt::Routine closeTimer();
    rt::RoutineHandle m_timer;
};

/// A volume slider with its mute button; the music control and the effects control differ by the
/// sources they drive and the volumes they keep.
class VolumeControl : public PopupTimedControl {
public:
    rt::Ref<rt::Slider> slider;
    rt::Ref<rt::Button> mute;
    std::vector<rt::Ref<rt::AudioSource>> audiosources;

    void ValueChangeCheck(float value);
    /// The mute button: mutes, remembering the level, or restores it.
    void OnClick();

    template <class V>
    void fields(V& v) {
        v("popup", popup);
        v("slider", slider);
        v("mute", mute);
        v("delay", delay);
    }

protected:
    enum class Kind { Music, Effects };
    explicit VolumeControl(Kind kind) : m_kind(kind) {}

    void onStart() override;
    void onUpdate() override;
    void onDeactivated() override;

private:
    bool drives(const rt::AudioSource& source) const;
    float& volume() const;
    float& restoreValue() const;
    void storeVolumes() const;
    Kind m_kind;
    bool m_subscribed = false;
};

class MusicHandler : public VolumeControl {
public:
    MusicHandler() : VolumeControl(Kind::Music) {}
};

class SFXHandler : public VolumeControl {
public:
    SFXHandler() : VolumeControl(Kind::Effects) {}
};

/// Clicks reach the mute button's control even while the button is not interactable (that look marks
/// the sound as muted).
class MuteButton : public rt::Component, public rt::PointerClickHandler {
public:
    rt::Ref<VolumeControl> control;

    void onPointerClick(rt::PointerEventData& e) override;

    template <class V>
    void fields(V& v) {
        v("control", control);
    }
};

/// The music switch; its state lasts for the run only.
class ToggleGameMusic : public PopupTimedControl {
public:
    static inline bool toggleState = true;
    rt::Ref<rt::Toggle> toggle;

    void valueChangeToggle(bool on);

    template <class V>
    void fields(V& v) {
        v("popup", popup);
        v("toggle", toggle);
        v("delay", delay);
    }

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// Gives the Audio Settings popup template its controls: its rows "Music" and "Effects" (each with a
/// "Slider" and a "Mute" child) and its "MusicToggle".
void addAudioSettingsControls(rt::Node& settingsPopup);

/// Registers the sound components.
void registerSoundComponents();
