/*
 * Plays clicks and background music and keeps their volumes. A click travels as a SoundClipEvent
 * to PlaySounds, which plays it on its one audio source. The music is a single PlayMusicBG that
 * LoadBGMusic brings into the root scene; MusicOff and the settings controls reach it through
 * Instance(). The volume controls push their slider values to the audio sources every frame and
 * write them to the settings when deactivated, while isFading holds the music control back during
 * a fade. Controls of one popup stop each other's close timers, so a change to one keeps the whole
 * popup open.
 */
#include "audio/Sound.h"

#include <algorithm>

#include "content/loader/AssetBundleLoader.h"
#include "core/events/EventManager.h"
#include "core/popups/PopupManager.h"
#include "lessons/navigation/Navigation.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/bundle/BundleOpen.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "settings/main/MainSettings.h"

// Sections: effects - click sounds - background music - MusicOff - settings controls - registration.

bool isEffectsClip(std::string_view clipName) {
    // The bare prefix counts as well: "fx_" has three characters and passes the size test, which
    // the silent clip set in PlaySounds::onCreated relies on.
    return clipName.size() > 2 && clipName.starts_with("fx_");
}

// ---- effects ----

void PlaySounds::onCreated() {
    auto* source = get<rt::AudioSource>();
    if (!source) source = &node().add<rt::AudioSource>();
    // Silence named as an effect, so the player follows the effects volume before its first click.
    if (!source->clip()) source->setClip(rt::AudioClip::silent("fx_", 44100.0 / 1000.0));
}

void PlaySounds::onActivated() {
    EventManager::Instance().AddListener<SoundClipEvent, PlaySounds>(this, &PlaySounds::playSoundClip);
}

// Must name the same event, object and method as the registration above, so that an inactive
// player gets no more events.
void PlaySounds::onDeactivated() {
    EventManager::Instance().RemoveListener<SoundClipEvent, PlaySounds>(this, &PlaySounds::playSoundClip);
}

void PlaySounds::playSoundClip(SoundClipEvent& e) {
    if (!e.audioClip) return;
    auto* source = get<rt::AudioSource>();
    if (!source) return;
    // There is one source for all effects, so a new request takes the place of the clip before it.
    source->setClip(e.audioClip);
    source->play();
}

// ---- click sounds ----

void DispatchButtonSound::onActivated() {
    // The button calls its listeners only while it is interactable.
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { OnClick(); }, this);
}

void DispatchButtonSound::onDeactivated() {
    if (auto* b = get<rt::Button>()) b->onClick.removeOwner(this);
}

void DispatchButtonSound::OnClick() {
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
}

// ---- background music ----

const std::vector<std::string>& musicOffSceneNames() {
    // Compared with the active scene's name in toggleBgMusic(). The order follows the
    // MusicOffScenes enum, so both change together.
    static const std::vector<std::string> names = {"Vocabulary", "Wordlist", "Reading",
                                                   "Video",      "Song",     "VideoPlayer"};
    return names;
}

rt::Ref<PlayMusicBG> PlayMusicBG::s_instance;

void PlayMusicBG::onCreated() {
    if (!s_instance.alive()) {
        s_instance = this;
        return;
    }
    if (s_instance.get() != this) {
        // Another screen brought its own copy: the one already playing carries on.
        if (auto* s = source()) s->setEnabled(false);
        // Removes the whole node, not just this component. Its source was disabled first, so the
        // copy stays silent until it is gone.
        node().destroy();
    }
}

void PlayMusicBG::onDestroyed() {
    // Only the registered player clears the reference; a duplicate being destroyed must not
    // unregister the one that plays.
    if (s_instance.get() == this) s_instance = nullptr;
}

void PlayMusicBG::toggleBgMusic(bool state) {
    auto* s = source();
    if (!s) return;
    s->setEnabled(state);
    if (state) s->play();
    rt::Scene* active = runtime().activeScene();
    const auto& off = musicOffSceneNames();
    // In these scenes the source stays enabled but paused, which lets MusicOff start it again on
    // leaving.
    if (active && std::find(off.begin(), off.end(), active->name()) != off.end()) s->pause();
}

void PlayMusicBG::fadeOutAudio() {
    // Two fades running together would each lower the volume and double the speed.
    if (m_fade) stopRoutine(m_fade);
    m_fade = startRoutine(fadeOut());
}

rt::Routine PlayMusicBG::fadeOut() {
    isFading = true;
    for (;;) {
        auto* s = source();
        if (!s) break;
        // Scaled by frame time, so the pace does not depend on the frame rate: from 0.8 the fade
        // takes 1.6 seconds.
        s->setVolume(s->volume() - 0.5f * runtime().clock().deltaTime());
        if (s->volume() <= 0) {
            s->pause();
            break;
        }
        co_await rt::nextFrame();
    }
    // Reached when the fade ends or the source is gone. A routine stopped from outside does not
    // get here, which is why stopFadeOut() clears the flag itself.
    isFading = false;
}

void PlayMusicBG::stopFadeOut() {
    if (auto* s = source()) s->pause();
    if (m_fade) stopRoutine(m_fade);
    m_fade = {};
    isFading = false;
}

void PopupClickSound::onStart() {
    // Without a clip of its own it leaves the manager's current one in place.
    if (PopupManager* popups = PopupManager::Instance(); popups && clickSound.value)
        popups->clickSound = clickSound.value;
}

void LoadBGMusic::onStart() {
    // Checked before loading to spare the disk work, and again after it, since another screen may
    // have placed the music during the wait.
    if (PlayMusicBG::Instance()) return;
    startRoutine(load());
}

rt::Routine LoadBGMusic::load() {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    std::string root = loader ? loader->rootBundlePath() : std::string();
    // The two parts are joined as they are, so the root must bring its own trailing separator;
    // without a loader the path is just bundlePath.
    auto open = std::make_unique<rt::BundleOpen>(root + bundlePath);
    co_await rt::waitFor(*open);
    if (!open->result().ok()) {
        rt::logWarning("no background music: ", open->result().error());
        co_return;
    }
    std::shared_ptr<rt::Bundle> bundle = open->result().value();
    auto object = bundle->loadObject("BGMusic");
    bundle->release(); // the clip stays alive with the object that holds it
    if (!object) {
        rt::logWarning("no background music: ", object.error());
        co_return;
    }
    if (PlayMusicBG::Instance()) co_return; // another screen was quicker
    std::unique_ptr<rt::Node> music = std::move(*object);
    auto* source = music->get<rt::AudioSource>();
    if (!source) {
        rt::logWarning("no background music: the BGMusic object has no audio source");
        co_return;
    }
    source->setLoop(true);
    // Entering the scene must not start the music by itself: toggleBgMusic() below decides, so
    // music switched off earlier in the run stays off.
    source->setPlayOnAwake(false);
    if (MainSettings* s = MainSettings::Instance()) source->setVolume(s->musicVolume);
    if (!music->get<PlayMusicBG>()) music->add<PlayMusicBG>();
    rt::Node& placed = runtime().rootScene().adoptRoot(std::move(music));
    // Also pauses the music if the learner reached one of the music-off scenes while the bundle
    // was loading.
    if (auto* player = placed.get<PlayMusicBG>()) player->toggleBgMusic(ToggleGameMusic::toggleState);
    rt::logInfo("BGMusic loaded");
}

// ---- MusicOff ----

namespace {

// The fallback by name can return a node without a PlayMusicBG, so callers check for the component
// before using it.
rt::Node* musicObject(rt::Runtime& runtime) {
    if (PlayMusicBG* music = PlayMusicBG::Instance()) return &music->node();
    return runtime.findActive("BGMusic");
}

} // namespace

void MusicOff::onStart() {
    rt::Node* music = musicObject(runtime());
    // Remembered so that leaving acts on the same object that was silenced on arrival.
    BGMusic = music;
    if (!music) return;
    auto* player = music->get<PlayMusicBG>();
    if (ToBack::backToVoc) {
        if (auto* s = music->get<rt::AudioSource>()) s->pause();
    } else if (player) {
        player->fadeOutAudio();
    }
}

void MusicOff::onDeactivated() {
    rt::Node* music = BGMusic.get();
    if (!music) return;
    // The fade has to end before play() below; one still running would go on lowering the volume
    // and pause the music again.
    if (auto* player = music->get<PlayMusicBG>()) player->stopFadeOut();
    auto* s = music->get<rt::AudioSource>();
    // toggleBgMusic(false) disables the source, so music the learner switched off is not started
    // here.
    if (s && s->isActiveAndEnabled()) s->play();
}

// ---- settings controls ----

void PopupTimedControl::stopAllCoroutines() {
    if (m_timer) stopRoutine(m_timer);
    m_timer = {};
}

void PopupTimedControl::startCloseTimer() {
    stopAllCoroutines();
    m_timer = startRoutine(closeTimer());
}

rt::Routine PopupTimedControl::closeTimer() {
    co_await rt::seconds(delay);
    // The popup may have been closed by other means during the wait; the reference is then empty
    // and nothing happens.
    if (rt::Node* p = popup.get()) p->destroy();
}

// Each volume control arms its own timer on start, so all of them must be stopped: if the effects
// slider moves at second 4, the music control's timer would still close the popup at second 5.
void PopupTimedControl::restartPopupTimer() {
    if (rt::Node* p = popup.get()) {
        std::vector<PopupTimedControl*> controls;
        p->findAllInChildren<PopupTimedControl>(controls, rt::Inactive::Include);
        for (auto* c : controls)
            c->stopAllCoroutines();
    }
    startCloseTimer();
}

namespace {

bool musicFading() {
    PlayMusicBG* music = PlayMusicBG::Instance();
    return music && music->isFading;
}

MainSettings& settingsOrDefaults() {
    if (MainSettings* s = MainSettings::Instance()) return *s;
    // Static, so all controls see the same values during a run. storeVolumes() skips this
    // fallback.
    static MainSettings fallback; // tests without a root scene
    return fallback;
}

} // namespace

// Returns a reference into the settings, so the same code can read and assign the volume of either
// kind.
float& VolumeControl::volume() const {
    MainSettings& s = settingsOrDefaults();
    return m_kind == Kind::Music ? s.musicVolume : s.SFXVolume;
}

// The level that unmuting returns to, kept apart from the volume so that it survives a volume of
// 0.
float& VolumeControl::restoreValue() const {
    MainSettings& s = settingsOrDefaults();
    return m_kind == Kind::Music ? s.musicValue : s.SFXValue;
}

void VolumeControl::storeVolumes() const {
    if (MainSettings* s = MainSettings::Instance()) s->storeVolumes();
}

// Sorts by clip name: "fx_click" goes to effects, "BGMusic" to music, and a source without a clip
// to music. A clip whose name has one or two characters, or none, follows neither slider.
bool VolumeControl::drives(const rt::AudioSource& source) const {
    const std::string& name = source.clipName();
    if (m_kind == Kind::Effects) return isEffectsClip(name);
    return !source.clip() || (name.size() > 2 && !isEffectsClip(name));
}

void VolumeControl::onStart() {
    rt::Slider* s = slider.get();
    if (!s) {
        rt::logError(name(), ": no slider to set the volume with");
        return;
    }
    s->onValueChanged.add([this](float v) { ValueChangeCheck(v); }, this);
    m_subscribed = true;
    audiosources.clear();
    // Taken once as the control starts, inactive sources included; sources created later are not
    // driven by this control.
    for (auto* source : runtime().findAllComponents<rt::AudioSource>(rt::Inactive::Include))
        audiosources.push_back(source);
    // Set without notifying, because a notification would run ValueChangeCheck() as if the learner
    // had moved the slider.
    if (m_kind == Kind::Effects || !musicFading()) s->setValueWithoutNotify(volume());
    if (rt::Button* m = mute.get()) m->setInteractable(s->value != 0);
    startCloseTimer();
}

void VolumeControl::onUpdate() {
    rt::Slider* s = slider.get();
    if (!s) return;
    // The fade lowers the same volume, so the music control stays out of its way until it ends;
    // effects are not held back. Sources are sorted anew every frame because their clips can
    // change.
    if (m_kind == Kind::Effects || !musicFading())
        for (auto& ref : audiosources)
            if (rt::AudioSource* source = ref.get(); source && drives(*source)) source->setVolume(s->value);
    if (rt::Button* m = mute.get()) m->setInteractable(s->value != 0);
}

void VolumeControl::onDeactivated() {
    if (rt::Slider* s = slider.get()) {
        if (m_subscribed) s->onValueChanged.removeOwner(this);
        // Slider moves are heard through onUpdate() but reach the settings only here or on a mute
        // click.
        volume() = s->value;
        storeVolumes();
    }
    m_subscribed = false;
}

// Only keeps the popup open; onUpdate() reads the slider itself and applies the value.
void VolumeControl::ValueChangeCheck(float) {
    restartPopupTimer();
}

void VolumeControl::OnClick() {
    rt::Slider* s = slider.get();
    if (!s) return;
    // At 0.6 the first click stores 0.6 as the restore value and moves the slider to 0; the second
    // moves it back to 0.6. If the popup closes while muted, the volume is saved as 0 but the
    // restore value stays 0.6, so unmuting still works at the next opening.
    if (s->value > 0) {
        volume() = s->value;
        restoreValue() = s->value;
        s->setValue(0);
    } else {
        s->setValue(restoreValue());
    }
    storeVolumes();
}

void MuteButton::onPointerClick(rt::PointerEventData&) {
    if (VolumeControl* c = control.get()) c->OnClick();
}

void ToggleGameMusic::onActivated() {
    rt::Toggle* t = toggle ? toggle.get() : get<rt::Toggle>();
    if (!t) return;
    // Kept so that onDeactivated() unsubscribes from the same toggle, even when it was found on
    // the node rather than set in the scene.
    toggle = t;
    t->onValueChanged.add([this](bool on) { valueChangeToggle(on); }, this);
    // The listener is already attached, so a notifying call would restart the music and the close
    // timer just by opening the popup.
    t->setIsOnWithoutNotify(toggleState);
}

void ToggleGameMusic::onDeactivated() {
    if (rt::Toggle* t = toggle.get()) {
        t->onValueChanged.removeOwner(this);
        toggleState = t->isOn;
    }
}

void ToggleGameMusic::valueChangeToggle(bool on) {
    toggleState = on;
    if (PlayMusicBG* music = PlayMusicBG::Instance()) music->toggleBgMusic(on);
    restartPopupTimer();
}

void addAudioSettingsControls(rt::Node& popup) {
    rt::Node* panel = popup.child("Panel");
    // A template without a "Panel" child may hold the rows directly.
    if (!panel) panel = &popup;
    auto row = [&](const char* rowName, VolumeControl& control) {
        rt::Node* r = panel->child(rowName);
        if (!r) return;
        // Every control gets the popup: it is what the timer closes and where restartPopupTimer()
        // looks for the other controls. A missing slider or mute child leaves its reference empty,
        // which VolumeControl checks before use.
        control.popup = &popup;
        if (rt::Node* s = r->child("Slider")) control.slider = s->get<rt::Slider>();
        if (rt::Node* m = r->child("Mute")) {
            control.mute = m->get<rt::Button>();
            m->add<MuteButton>().control = &control;
        }
    };
    if (rt::Node* r = panel->child("Music")) row("Music", r->add<MusicHandler>());
    if (rt::Node* r = panel->child("Effects")) row("Effects", r->add<SFXHandler>());
    if (rt::Node* t = panel->child("MusicToggle")) {
        auto& toggle = t->add<ToggleGameMusic>();
        toggle.popup = &popup;
        toggle.toggle = t->get<rt::Toggle>();
    }
}

// PopupTimedControl and VolumeControl are not registered because they serve only as bases; their
// fields are read through the derived types.
void registerSoundComponents() {
    rt::registerComponent<PlaySounds>("PlaySounds");
    rt::registerComponent<DispatchButtonSound>("DispatchButtonSound");
    rt::registerComponent<PlayMusicBG>("PlayMusicBG");
    rt::registerComponent<LoadBGMusic>("LoadBGMusic");
    rt::registerComponent<PopupClickSound>("PopupClickSound");
    rt::registerComponent<MusicOff>("MusicOff");
    rt::registerComponent<MusicHandler>("MusicHandler");
    rt::registerComponent<SFXHandler>("SFXHandler");
    rt::registerComponent<MuteButton>("MuteButton");
    rt::registerComponent<ToggleGameMusic>("ToggleGameMusic");
}
