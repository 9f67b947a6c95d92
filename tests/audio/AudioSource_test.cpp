// Sources on the virtual clock (exact times and states), and the mixer on SDL's dummy device.

#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/SceneDocument.h"
#include "tests/audio/SoundFiles.h"
#include "tests/support/SceneHarness.h"

namespace {

// Before anything opens the device: the headless runs' driver.
const bool kDummyDriver = [] { return setenv("SDL_AUDIODRIVER", "dummy", 1) == 0; }();

// Decodes a generated WAV for the tests below. It checks with EXPECT because gtest's ASSERT macros
// return void and do not compile in a function that returns a value.
rt::AudioClipPtr wavClip(double seconds, const char* path = "sounds/fx_click.wav") {
    auto clip = rt::AudioClip::decode(test::makeWav(seconds), path);
    EXPECT_TRUE(clip) << clip.error();
    return *clip;
}

// Each test gets a new harness and scene, but AudioSystem is one instance for the whole process. A
// test that changes the driver or closes the device must therefore put the dummy driver back for
// those after it.
class AudioSourceTest : public ::testing::Test {
protected:
    // Fails the test before its body runs if the driver variable could not be set, since a sound
    // could then open a real device.
    void SetUp() override { ASSERT_TRUE(kDummyDriver); }

    // The source belongs to the new root node, and the reference is good as long as that node
    // lives. The clip may be null.
    rt::AudioSource& source(rt::AudioClipPtr clip, const char* name = "Speaker") {
        auto& s = scene.addRoot(name).add<rt::AudioSource>();
        s.setClip(std::move(clip));
        return s;
    }
    // Turns seconds into 60 Hz frames. Rounding matters: 0.5 - 1.0 / 60 is 29 frames, and
    // truncating a product just below 29 would run only 28.
    void seconds(double s) { h.runtime.runFrames(int(std::lround(s * 60))); }

    // Must stay above the scene, which is created from it; members are initialised in the order
    // they are declared.
    test::SceneHarness h;
    rt::Scene& scene = h.addScene("Sounds");
};

TEST_F(AudioSourceTest, PlayPauseResumeAndStopFollowTheClock) {
    auto& s = source(wavClip(2.0));
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    seconds(1.0);
    EXPECT_NEAR(s.time(), 1.0, 1e-9);

    s.pause();
    seconds(0.5);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    EXPECT_NEAR(s.time(), 1.0, 1e-9) << "a paused source keeps its place";

    s.resume();
    seconds(0.5);
    EXPECT_NEAR(s.time(), 1.5, 1e-9) << "resume goes on from where it was";
    s.pause();
    // No frame runs between pause and play, so the time must still be exactly where the pause left
    // it.
    s.play();
    EXPECT_NEAR(s.time(), 1.5, 1e-9) << "play after pause continues too";

    // 1.5 s plus 0.5 s reaches the 2 s length: the source stops by itself and its time goes back
    // to zero, as after stop().
    seconds(0.5);
    EXPECT_FALSE(s.isPlaying()) << "stops at its end";
    EXPECT_EQ(s.time(), 0.0);

    s.play();
    seconds(0.25);
    // Unlike play on a paused source, play on a running one drops the 0.25 s already played.
    s.play();
    EXPECT_EQ(s.time(), 0.0) << "play while playing starts again";
    seconds(0.25);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0);
}

TEST_F(AudioSourceTest, ClipEndsOnTheFrameItsLengthIsReached) {
    auto& s = source(wavClip(0.5));
    s.play();
    // 29 of the clip's 30 frames: still playing. The next frame brings the time to 0.5 s and must
    // end it, neither sooner nor later.
    seconds(0.5 - 1.0 / 60);
    EXPECT_TRUE(s.isPlaying());
    seconds(1.0 / 60);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, LoopingSourceWrapsUntilLoopingIsTurnedOff) {
    auto& s = source(wavClip(2.0));
    s.setLoop(true);
    s.play();
    // 2.5 s into a 2 s loop is 0.5 s into the second turn; the 4 s that follow are two whole turns
    // and land on the same place.
    seconds(2.5);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5, 1e-6);
    seconds(4.0);
    EXPECT_NEAR(s.time(), 0.5, 1e-6);
    // Turning the loop off lets the current turn finish: from 0.5 s it runs to 1.5 s, then ends at
    // 2.0 s.
    s.setLoop(false);
    seconds(1.0);
    EXPECT_NEAR(s.time(), 1.5, 1e-6);
    seconds(0.5);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, SeekingMovesTheTimeAndIsClampedToTheClip) {
    auto& s = source(wavClip(2.0));
    s.setTime(0.5);
    s.play();
    EXPECT_NEAR(s.time(), 0.5, 1e-9) << "a stopped source starts where it was sought to";
    s.setTime(1.5);
    seconds(0.25);
    EXPECT_NEAR(s.time(), 1.75, 1e-9);
    // No frame runs after these seeks, so the clamped values can be read before the clock moves
    // them or ends the clip.
    s.setTime(99);
    EXPECT_EQ(s.time(), 2.0);
    s.setTime(-1);
    EXPECT_EQ(s.time(), 0.0);
}

TEST_F(AudioSourceTest, SilentClipRunsOnTheClockWithoutSound) {
    // isPlaying follows the clock and isAudible the mixer, so a clip with a length but no sound
    // has the first without the second.
    auto& s = source(rt::AudioClip::silent("gap", 0.5));
    EXPECT_EQ(s.clipName(), "gap");
    s.play();
    seconds(0.25);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25, 1e-9);
    EXPECT_FALSE(s.isAudible());
    seconds(0.25);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, DisabledOrInactiveSourceStopsAndStaysSilent) {
    auto& s = source(wavClip(2.0));
    s.play();
    // Disabling takes effect at once, without a frame. Enabling again does not restart the source;
    // it needs another play().
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_FALSE(s.isPlaying()) << "a disabled source does not start";
    s.setEnabled(true);
    s.play();
    s.node().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(s.isAudible());

    auto& other = source(nullptr, "Empty");
    other.play();
    EXPECT_FALSE(other.isPlaying()) << "nothing to play without a clip";
}

TEST_F(AudioSourceTest, MixerSoundsEffectsAndStreamedMusicOnTheDummyDevice) {
    auto& click = source(wavClip(1.0));
    auto& word = source(wavClip(1.0, "sounds/word.wav"), "Word");
    auto musicClip = wavClip(rt::AudioClip::kStreamFromSeconds + 5, "music/theme.wav");
    ASSERT_TRUE(musicClip->streamed());
    auto& music = source(musicClip, "Music");

    click.play();
    word.play();
    music.play();
    // Checked after the plays, because it is a sound starting that opens the device.
    ASSERT_TRUE(rt::AudioSystem::instance().isOpen());
    EXPECT_EQ(rt::AudioSystem::instance().driverName(), "dummy");
    int hz = rt::AudioSystem::instance().frequency();
    EXPECT_TRUE(hz == 44100 || hz == 48000) << hz;
    EXPECT_TRUE(click.isAudible());
    EXPECT_TRUE(word.isAudible()) << "effects mix on their own channels";
    EXPECT_TRUE(music.isAudible());

    click.pause();
    EXPECT_FALSE(click.isAudible());
    click.resume();
    EXPECT_TRUE(click.isAudible());
    // The same seek is tried on both kinds of clip, streamed here and decoded below, and neither
    // may drop out of the mixer.
    music.setTime(10.0);
    EXPECT_TRUE(music.isAudible()) << "seeking a stream keeps it sounding";
    click.setTime(0.5);
    EXPECT_TRUE(click.isAudible()) << "a decoded clip plays on from the middle";
    // Stopping two of the three sources must leave the third sounding.
    click.stop();
    music.stop();
    EXPECT_FALSE(click.isAudible());
    EXPECT_FALSE(music.isAudible());
    EXPECT_TRUE(word.isAudible());

    auto ogg = rt::AudioClip::decode(test::makeOggVorbis(1.0, 44100, 2), "sounds/fx_ding.ogg");
    ASSERT_TRUE(ogg);
    auto& ding = source(*ogg, "Ding");
    ding.play();
    EXPECT_TRUE(ding.isAudible()) << "the mixer decodes Ogg Vorbis";
}

TEST_F(AudioSourceTest, WithoutAnAudioDeviceEverythingRunsSilentlyAndSaysSoOnce) {
    // An earlier test may have left the shared device open, and SDL looks at the driver variable
    // only when audio is opened, so it is closed before the name changes.
    rt::AudioSystem::instance().close();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Must exist before the first play(), which is when the failed opening is logged.
    rt::LogCapture log;
    auto& a = source(wavClip(1.0));
    auto& b = source(wavClip(1.0), "Other");
    a.play();
    b.play();
    seconds(0.5);
    EXPECT_NEAR(a.time(), 0.5, 1e-9);
    EXPECT_TRUE(b.isPlaying());
    EXPECT_FALSE(a.isAudible());
    EXPECT_FALSE(rt::AudioSystem::instance().isOpen());
    // Two sources fail to find a device, yet the prefix may occur once only; the second search
    // starts just past the first hit.
    size_t first = log.text().find("audio:");
    ASSERT_NE(first, std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("audio:", first + 1), std::string::npos) << "said once:\n" << log.text();

    // Closing again and restoring the driver lets the next play() try a fresh opening, and leaves
    // the process as the other tests need it.
    rt::AudioSystem::instance().close();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    a.play();
    EXPECT_TRUE(a.isAudible()) << "a later sound opens the device again";
}

// The fields a scene document gives a source, with its clip from an asset source.
class ClipShelf : public rt::AssetSource {
public:
    // Keyed by the exact path written in the document's clip field.
    std::map<std::string, rt::AudioClipPtr> clips;
    // Ignores the requested type, since clips are all it holds. The returned pointer shares
    // ownership with the map, and an unknown path gives null with the error filled in.
    std::shared_ptr<void> load(std::type_index, const std::string& path, std::string& error) override {
        auto it = clips.find(path);
        if (it == clips.end()) return error = "none", nullptr;
        return it->second;
    }
};

TEST_F(AudioSourceTest, SourceFromASceneDocumentPlaysOnAwake) {
    // Comes before the document is read, so that the type name AudioSource in it can be resolved.
    rt::registerAudioComponents();
    ClipShelf shelf;
    shelf.clips["music/theme.wav"] = wavClip(3.0, "music/theme.wav");
    auto doc = rt::readSceneText(R"({"name": "Menu", "roots": [{"name": "Music", "components": [
        {"type": "AudioSource", "fields": {"clip": "music/theme.wav", "volume": 0.25, "loop": true,
                                           "playOnAwake": true}}]}]})",
                                 "menu", &shelf);
    ASSERT_TRUE(doc) << doc.error();
    auto op = h.runtime.loadScene(std::move(*doc), rt::LoadMode::Add);
    // One frame is enough for the added scene to load and its source to wake and start.
    h.runtime.runFrames(1);
    auto* s = op->scene()->findComponent<rt::AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clipName(), "theme");
    EXPECT_FLOAT_EQ(s->volume(), 0.25f);
    EXPECT_TRUE(s->loop());
    EXPECT_TRUE(s->isPlaying());
    // Volume has a ceiling of 1, so 1.5 is stored as 1.
    s->setVolume(1.5f);
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
}

} // namespace
