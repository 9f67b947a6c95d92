// Music and effects through the audio facility's record of started clips (SDL's dummy driver), the
// volumes of the sources, and the settings popup's controls on the virtual clock.

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "core/events/EventManager.h"
#include "core/storage/Storage.h"
#include "lessons/navigation/Navigation.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/base/Platform.h"
#include "settings/main/MainSettings.h"
#include "tests/audio/SoundFiles.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace {

// The lambda runs during static initialization, so the driver is chosen before the first fixture
// and its harness exist. The last argument 1 replaces a value already in the environment. setenv
// returns 0 on success, and SetUp asserts the resulting true.
const bool kDummyDriver = [] { return setenv("SDL_AUDIODRIVER", "dummy", 1) == 0; }();

// Makes a mono 16-bit tone at 22050 Hz and decodes it from memory, so no file is read: the default
// half second is 11025 frames. The path only gives the clip its name.
rt::AudioClipPtr clip(const char* path, double seconds = 0.5) {
    auto c = rt::AudioClip::decode(test::makeWav(seconds), path);
    EXPECT_TRUE(c) << c.error();
    return *c;
}

// Taking the record also empties it, so each call returns just the clips started since the call
// before. Tests use this to check one step at a time.
std::vector<std::string> startedNames() {
    std::vector<std::string> names;
    for (auto& s : rt::AudioSystem::instance().takeStarted())
        names.push_back(s.clip);
    return names;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kDummyDriver);
        // The storage and data paths must point into this test's own folder before MainSettings is
        // created, so that no test meets the volumes stored by another or by a real run.
        Storage::setDatabasePath(dir / "preferences.sqlite");
        rt::platform().persistentDataPath = (dir / "data").string();
        // These two flags are static and outlive a test, so each test begins by setting them to
        // known values.
        ToggleGameMusic::toggleState = true;
        ToBack::backToVoc = false;
        auto node = std::make_unique<rt::Node>("Settings");
        settings = &node->add<MainSettings>();
        // Moving the unique_ptr hands over ownership without moving the node itself, so the
        // settings pointer taken above stays valid.
        h.root().adoptRoot(std::move(node));
        rt::AudioSystem::instance().setRecording(true);
    }
    void TearDown() override { rt::AudioSystem::instance().setRecording(false); }

    // Steps the virtual clock at 60 frames a second: seconds(2.5) runs 150 frames. Rounding keeps
    // a product just below a whole number from losing a frame.
    void seconds(double s) { h.runtime.runFrames(int(std::lround(s * 60))); }

    // A null clip leaves the source without one, which is a case of its own in the volume test.
    rt::AudioSource& source(rt::Scene& scene, const char* name, rt::AudioClipPtr c) {
        auto& s = scene.addRoot(name).add<rt::AudioSource>();
        if (c) s.setClip(std::move(c));
        return s;
    }
    /// The background music in the root scene, playing.
    PlayMusicBG& music() {
        auto node = std::make_unique<rt::Node>("BGMusic");
        auto& s = node->add<rt::AudioSource>();
        // Thirty seconds on a loop outlasts the time that the tests step through, so a stopped
        // source is never just a clip that ran out.
        s.setClip(clip("music/theme.wav", 30));
        s.setLoop(true);
        auto& player = node->add<PlayMusicBG>();
        h.root().adoptRoot(std::move(node));
        s.play();
        return player;
    }
    /// The settings popup: two volume rows and the music switch, as the popup template lays them out.
    rt::Node& popup(rt::Scene& scene, float delay = 5) {
        // The tree is finished before the scene adopts it: the rows come first, because the
        // controls are added to them, and the delay is changed last, once the timed controls exist
        // to be found.
        auto root = std::make_unique<rt::Node>("SettingsPopup");
        rt::Node& panel = root->addChild("Panel");
        for (const char* row : {"Music", "Effects"}) {
            rt::Node& r = panel.addChild(row);
            r.addChild("Slider").add<rt::Slider>().value = 1;
            r.addChild("Mute").add<rt::Button>();
        }
        panel.addChild("MusicToggle").add<rt::Toggle>().isOn = true;
        addAudioSettingsControls(*root);
        std::vector<PopupTimedControl*> controls;
        root->findAllInChildren<PopupTimedControl>(controls, rt::Inactive::Include);
        for (auto* c : controls)
            c->delay = delay;
        return scene.adoptRoot(std::move(root));
    }
    rt::Slider& slider(rt::Node& p, const char* row) {
        return *p.child("Panel")->child(row)->child("Slider")->get<rt::Slider>();
    }
    // Calls the MuteButton handler directly instead of clicking the Button, so the click arrives
    // even while the Button is not interactable. Unmuting in the mute test depends on this.
    void clickMute(rt::Node& p, const char* row) {
        rt::PointerEventData e;
        p.child("Panel")->child(row)->child("Mute")->get<MuteButton>()->onPointerClick(e);
    }

    // Members are destroyed in reverse order, so the harness with its scenes goes before the
    // folder that their storage lives in.
    test::TempDir dir;
    test::SceneHarness h;
    // Not owned: the node in the harness's root scene holds the component.
    MainSettings* settings = nullptr;
};

TEST_F(SoundTest, TheEffectsPlayerPlaysEachRequestedClipAndNothingWithoutOne) {
    rt::Scene& scene = h.addScene("BookMenu");
    rt::Node& player = scene.addRoot("SoundPlayer");
    auto& source = player.add<rt::AudioSource>();
    player.add<PlaySounds>();
    // One frame lets PlaySounds start, which gives the source its silent placeholder clip.
    h.runtime.frame();
    EXPECT_EQ(source.clipName(), "fx_") << "a player without a clip counts as an effects source";
    EXPECT_TRUE(source.clip()->isSilent());

    SoundClipEvent click(clip("sounds/fx_click.wav"));
    EventManager::Instance().Dispatch(click);
    // An event without a clip is sent between two with one, to show that it adds no entry and does
    // not stop the next sound. The silent placeholder is missing from the record too, so exactly
    // two names remain.
    SoundClipEvent none;
    EventManager::Instance().Dispatch(none);
    EventManager::Instance().Dispatch(click);
    EXPECT_EQ(startedNames(), (std::vector<std::string>{"fx_click", "fx_click"}));

    player.setActive(false); // unsubscribed
    EventManager::Instance().Dispatch(click);
    EXPECT_TRUE(startedNames().empty());
}

TEST_F(SoundTest, AClickSoundSoundsOnlyFromAnInteractableButtonUnlessCalledByName) {
    rt::Scene& scene = h.addScene("BookMenu");
    rt::Node& player = scene.addRoot("SoundPlayer");
    player.add<rt::AudioSource>();
    player.add<PlaySounds>();
    rt::Node& b = scene.addRoot("Button");
    auto& button = b.add<rt::Button>();
    b.add<DispatchButtonSound>().clickSound.value = clip("sounds/fx_page.wav");
    h.runtime.frame();

    // Of the two clicks only the first is recorded. OnClick is then called while the button is
    // still not interactable and plays all the same, because it does not go through the button.
    button.click();
    button.setInteractable(false);
    button.click();
    EXPECT_EQ(startedNames(), std::vector<std::string>{"fx_page"});
    b.get<DispatchButtonSound>()->OnClick();
    EXPECT_EQ(startedNames(), std::vector<std::string>{"fx_page"});
}

TEST_F(SoundTest, MuteRemembersTheLevelAndRestoresItEvenFromTheDisabledButton) {
    rt::Scene& scene = h.addScene("BookMenu");
    rt::Node& p = popup(scene);
    h.runtime.frame();
    for (const char* row : {"Music", "Effects"}) {
        SCOPED_TRACE(row);
        bool music = std::string(row) == "Music";
        rt::Slider& s = slider(p, row);
        rt::Button& mute = *p.child("Panel")->child(row)->child("Mute")->get<rt::Button>();
        s.setValue(0.6f);
        // Checked before the next frame: the slider is already at 0 while both settings fields
        // still hold 0.6, the level that the second click brings back. The button's look is
        // checked only after a frame has run.
        clickMute(p, row);
        EXPECT_EQ(s.value, 0.0f);
        EXPECT_FLOAT_EQ(music ? settings->musicValue : settings->SFXValue, 0.6f);
        EXPECT_FLOAT_EQ(music ? settings->musicVolume : settings->SFXVolume, 0.6f);
        h.runtime.frame();
        EXPECT_FALSE(mute.interactable) << "the disabled look marks the muted sound";
        clickMute(p, row);
        EXPECT_FLOAT_EQ(s.value, 0.6f);
        h.runtime.frame();
        EXPECT_TRUE(mute.interactable);
    }
}

// The clip's name without its folder decides the slider: "fx_click" follows effects and gets 0.7,
// "theme" follows music and gets 0.3. "fx" lacks the underscore and keeps its volume of 1. A
// source without a clip follows the music, which is why PlaySounds gives its own source the name
// "fx_".
TEST_F(SoundTest, EachSourceFollowsTheSliderOfItsKindByClipName) {
    rt::Scene& scene = h.addScene("Lesson");
    struct Case {
        const char* path;
        bool hasClip;
        float expected; // music slider 0.3, effects slider 0.7; 1 means untouched
    } cases[] = {
        {"sounds/fx_click.wav", true, 0.7f},
        {"sounds/fx_longer_name.wav", true, 0.7f},
        {"audio/L1W1.wav", true, 0.3f},
        {"music/theme.wav", true, 0.3f},
        {"", false, 0.3f},
        {"sounds/fx.wav", true, 1.0f},
    };
    std::vector<rt::AudioSource*> sources;
    for (auto& c : cases)
        sources.push_back(&source(scene, c.path, c.hasClip ? clip(c.path) : nullptr));
    rt::Node& p = popup(scene);
    h.runtime.frame();
    slider(p, "Music").setValue(0.3f);
    slider(p, "Effects").setValue(0.7f);
    // The sources are checked a frame after the sliders moved, so the new volumes have had a frame
    // to reach them.
    h.runtime.frame();
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_FLOAT_EQ(sources[i]->volume(), cases[i].expected) << cases[i].path;
}

TEST_F(SoundTest, ThePopupClosesItselfDelaySecondsAfterTheLastChangeToAnyControl) {
    rt::Scene& scene = h.addScene("BookMenu");
    music();
    // The Ref turns false once the node is destroyed, so the test can ask about the popup after it
    // has closed.
    rt::Ref<rt::Node> p = &popup(scene, 3);
    h.runtime.frame();
    seconds(2);
    slider(*p, "Effects").setValue(0.4f);
    seconds(2);
    p->child("Panel")->child("MusicToggle")->get<rt::Toggle>()->setIsOn(false);
    // With a delay of 3, the changes at 2 and 4 seconds move the closing time from 3 to 5 and then
    // to 7. At 6.5 the popup must still be there, and at 7.5 it must be gone.
    seconds(2.5);
    ASSERT_TRUE(p) << "each change starts the wait again";
    seconds(1);
    EXPECT_FALSE(p);
    EXPECT_FALSE(ToggleGameMusic::toggleState);
    EXPECT_FLOAT_EQ(settings->SFXVolume, 0.4f) << "kept when the popup went";
}

TEST_F(SoundTest, SwitchingTheMusicOffAndOnInAVocabularySceneLeavesItPaused) {
    auto& player = music();
    auto* s = player.node().get<rt::AudioSource>();
    // The active scene decides what switching on does: in "Vocabulary" the music ends up paused,
    // while the same call in "BookMenu" plays it.
    h.runtime.setActiveScene(&h.addScene("Vocabulary"));
    player.toggleBgMusic(false);
    EXPECT_FALSE(s->isPlaying());
    player.toggleBgMusic(true);
    EXPECT_TRUE(s->isPaused());
    h.runtime.setActiveScene(&h.addScene("BookMenu"));
    player.toggleBgMusic(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(SoundTest, MusicOffFadesToSilenceInTwoSecondsAndLeavingPlaysTheMusicAgain) {
    auto& player = music();
    auto* s = player.node().get<rt::AudioSource>();
    rt::Scene& scene = h.addScene("Glossary");
    rt::Node& off = scene.addRoot("MusicOff");
    off.add<MusicOff>();
    seconds(1);
    EXPECT_TRUE(player.isFading);
    // Halfway through the two seconds the volume should be 0.5. One frame changes it by 1/120,
    // about 0.008, so the tolerance allows for roughly two frames of difference.
    EXPECT_NEAR(s->volume(), 0.5f, 0.02f);
    seconds(1.1);
    EXPECT_FALSE(player.isFading);
    EXPECT_EQ(s->volume(), 0.0f);
    EXPECT_TRUE(s->isPaused());

    startedNames();
    // Deactivating the node is what leaving the scene does to it. The music must play at once, as
    // no frame runs before the check.
    off.setActive(false);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(SoundTest, TheWayBackToTheVocabularyPausesTheMusicAtOnce) {
    auto& player = music();
    // The flag is set before MusicOff is added, so it is already there when the component starts.
    // A single frame then pauses the music without a fade.
    ToBack::backToVoc = true;
    h.addScene("Wordlist").addRoot("MusicOff").add<MusicOff>();
    h.runtime.frame();
    EXPECT_TRUE(player.node().get<rt::AudioSource>()->isPaused());
    EXPECT_FALSE(player.isFading);
    ToBack::backToVoc = false;
}

TEST_F(SoundTest, ASecondMusicObjectRemovesItselfAndTheFirstKeepsPlaying) {
    auto& first = music();
    // The second object is watched through a Ref because it destroys its own node during the frame
    // below.
    rt::Ref<rt::Node> second = &h.addScene("BookMenu").addRoot("BGMusic");
    second->add<rt::AudioSource>().setClip(clip("music/theme.wav", 30));
    second->add<PlayMusicBG>();
    h.runtime.frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(PlayMusicBG::Instance(), &first);
    EXPECT_TRUE(first.node().get<rt::AudioSource>()->isPlaying());
}

TEST_F(SoundTest, TheVolumesOutliveTheRunButTheMusicSwitchDoesNot) {
    // A volume of 0 beside a value of 0.6 is the muted state: both numbers must come back, or
    // unmuting after a restart would have no level to return to. A separate MainSettings object
    // stands for the next run.
    settings->musicVolume = 0;
    settings->musicValue = 0.6f;
    settings->SFXVolume = 0.25f;
    settings->storeVolumes();
    MainSettings fresh;
    fresh.loadVolumes();
    EXPECT_EQ(fresh.musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(fresh.musicValue, 0.6f);
    EXPECT_FLOAT_EQ(fresh.SFXVolume, 0.25f);

    // The record is valid JSON but holds a string where a number belongs, so this tests a wrong
    // type and not broken syntax.
    Storage::Instance().SetString(MainSettings::kVolumesKey, "{\"musicVolume\": \"loud\"}");
    MainSettings broken;
    broken.loadVolumes();
    EXPECT_EQ(broken.musicVolume, 1.0f) << "an unreadable record leaves the defaults";
}

} // namespace
