// The media player on real files made by ffmpeg, on the virtual clock: the frame on screen is read
// back from the picture's luma (16 + 4 per frame, 10 frames a second).

#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/audio/AudioSystem.h"
#include "runtime/base/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/video/MediaPlayer.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"
#include "tests/support/VideoFixtures.h"

namespace {

const bool kDummyDriver = [] { return setenv("SDL_AUDIODRIVER", "dummy", 1) == 0; }();

// One clip for the whole binary: 6 s, a key frame every 2 s.
const std::filesystem::path& clip() {
    static test::TempDir dir;
    static std::filesystem::path path = [] {
        auto p = dir / "clip.mp4";
        EXPECT_TRUE(test::makeClip(p));
        return p;
    }();
    return path;
}

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kDummyDriver);
        rt::setLogToStderr(false);
        ASSERT_TRUE(std::filesystem::exists(clip()));
        player = &scene.addRoot("Video").add<rt::MediaPlayer>();
        player->onEndReached.add([this] { ++ends; });
    }
    void seconds(double s) { h.runtime.runFrames(int(std::lround(s * 60))); }
    /// The frame number on screen, from the first luma sample of the picture.
    int shownFrame() const {
        auto& tex = player->texture();
        return tex ? test::frameOfLuma(tex->pixels()[0]) : -1;
    }

    test::SceneHarness h;
    rt::Scene& scene = h.addScene("Videos");
    rt::MediaPlayer* player = nullptr;
    int ends = 0;
};

TEST_F(MediaPlayerTest, PlayingToTheEndReportsTheEndOnceAndStops) {
    player->setPath(clip().string());
    player->play();
    EXPECT_TRUE(player->isReady());
    EXPECT_EQ(player->lengthMs(), 6000);
    seconds(3);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(shownFrame(), 30, 1);
    seconds(4);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(shownFrame(), 59);
    EXPECT_EQ(player->timeMs(), 6000);
    seconds(1);
    EXPECT_EQ(ends, 1);
    // Play after the end starts again from the beginning.
    player->play();
    seconds(0.5);
    EXPECT_NEAR(shownFrame(), 5, 1);
}

TEST_F(MediaPlayerTest, PauseThenPlayResumesWhereItStopped) {
    player->setPath(clip().string());
    player->play();
    seconds(2.05);
    player->pause();
    std::int64_t at = player->timeMs();
    int frame = shownFrame();
    seconds(1);
    EXPECT_EQ(player->timeMs(), at);
    EXPECT_EQ(shownFrame(), frame);
    EXPECT_FALSE(player->isPlaying());
    player->play();
    seconds(0.5);
    EXPECT_NEAR(player->timeMs(), at + 500, 20);
    EXPECT_EQ(shownFrame(), frame + 5);
}

TEST_F(MediaPlayerTest, SeekingShowsTheFrameOfThatTimeForwardAndBack) {
    player->setPath(clip().string());
    player->play();
    seconds(0.5);
    struct Case {
        std::int64_t ms;
        int frame;
    };
    // Key frames sit at 0, 2 and 4 s; the others are decoded forward from the one before.
    for (Case c :
         {Case{4250, 42}, Case{1000, 10}, Case{3950, 39}, Case{2000, 20}, Case{120, 1}, Case{5990, 59}}) {
        player->setTimeMs(c.ms);
        h.runtime.frame();
        EXPECT_EQ(shownFrame(), c.frame) << c.ms;
        EXPECT_GE(player->timeMs(), c.ms) << c.ms;
    }
    // A seek while paused shows its frame too, and the time stays there.
    player->pause();
    player->setPosition(0.5f);
    seconds(0.5);
    EXPECT_EQ(shownFrame(), 30);
    EXPECT_EQ(player->timeMs(), 3000);
}

TEST_F(MediaPlayerTest, StopClearsThePictureAndPlayStartsAgain) {
    player->setPath(clip().string());
    player->play();
    seconds(1.5);
    player->stop();
    h.runtime.frame();
    EXPECT_EQ(player->texture()->pixels()[0], 16); // black
    EXPECT_EQ(player->timeMs(), 0);
    EXPECT_FALSE(player->isPlaying());
    player->play();
    seconds(0.3);
    EXPECT_EQ(shownFrame(), 3);
}

TEST_F(MediaPlayerTest, SwitchingFilesAtATimeResumesThereInTheOther) {
    test::TempDir dir;
    auto other = dir / "other.mp4";
    ASSERT_TRUE(test::makeClip(other, {.seconds = 6, .fps = 10, .keyEvery = 30, .sound = false}));
    player->setPath(clip().string());
    player->play();
    seconds(4.23);
    std::int64_t at = player->timeMs();
    player->pause();
    player->setPath(other.string());
    ASSERT_TRUE(player->isReady());
    player->play();
    player->setTimeMs(at);
    h.runtime.frame();
    EXPECT_EQ(player->shownFrameMs(), at / 100 * 100);
    EXPECT_EQ(shownFrame(), int(at / 100));
}

TEST_F(MediaPlayerTest, BrokenFilesNeverBecomeReadyAndSayWhy) {
    test::TempDir dir;
    auto truncated = dir / "truncated.mp4";
    {
        std::ifstream in(clip(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        test::writeFile(truncated, bytes.substr(0, bytes.size() / 2));
    }
    {
        // With its index in front the cut file opens; the index reaches past its end.
        ASSERT_TRUE(test::runFfmpeg("-i '" + clip().string() + "' -c copy -movflags +faststart '" +
                                    (dir / "front.mp4").string() + "'"));
        std::ifstream in(dir / "front.mp4", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        test::writeFile(dir / "cut.mp4", bytes.substr(0, bytes.size() * 2 / 3));
    }
    test::writeFile(dir / "notes.mp4", "these are not the pictures you are looking for\n");
    ASSERT_TRUE(test::runFfmpeg("-f lavfi -i sine=d=1 '" + (dir / "sound.wav").string() + "'"));
    std::string odd;
    {
        // A codec no decoder knows: the clip with its sample entry renamed.
        std::ifstream in(clip(), std::ios::binary);
        odd.assign((std::istreambuf_iterator<char>(in)), {});
        ASSERT_NE(odd.find("avc1"), std::string::npos);
        for (auto at = odd.find("avc1"); at != std::string::npos; at = odd.find("avc1", at))
            odd.replace(at, 4, "xqzw");
        test::writeFile(dir / "odd.mp4", odd);
    }
    struct Case {
        std::string file, reason;
    };
    for (const Case& c : {Case{"missing.mp4", "no such file"}, Case{"truncated.mp4", "not a media file"},
                          Case{"cut.mp4", "truncated"}, Case{"notes.mp4", "not a media file"},
                          Case{"sound.wav", "no video stream"}, Case{"odd.mp4", "is not available"}}) {
        rt::LogCapture log;
        player->setPath((dir / c.file).string());
        player->play();
        seconds(0.5);
        EXPECT_FALSE(player->isReady()) << c.file;
        EXPECT_FALSE(player->isPlaying()) << c.file;
        EXPECT_EQ(player->lengthMs(), 0) << c.file;
        EXPECT_TRUE(log.contains(c.file + ": ") && log.contains(c.reason)) << c.file << ": " << log.text();
        seconds(0.5);
        auto lines = std::count(log.text().begin(), log.text().end(), '\n');
        EXPECT_EQ(lines, 1) << log.text();
    }
    // The player is still usable afterwards.
    player->setPath(clip().string());
    player->play();
    seconds(1);
    EXPECT_NEAR(shownFrame(), 10, 1);
}

TEST_F(MediaPlayerTest, ClosingMidPlaybackStopsTheWorker) {
    player->setPath(clip().string());
    player->play();
    seconds(1);
    // Destroyed with a full queue and a worker waiting on it: the join must not hang.
    player->destroy();
    h.runtime.frame();
    SUCCEED();
}

/// Frames on the real clock, as in a window, until `done` holds or `wallSeconds` of real time pass.
bool runReal(rt::Runtime& runtime, const std::function<bool()>& done, double wallSeconds,
             const std::function<void()>& afterFrame = {}) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        runtime.frame();
        if (afterFrame) afterFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return true;
}

TEST(MediaPlayerRealClock, PlaysWithItsSoundSeeksWithoutAStalePictureAndEndsOnce) {
    ASSERT_TRUE(kDummyDriver);
    rt::setLogToStderr(false);
    ASSERT_TRUE(std::filesystem::exists(clip()));
    rt::Runtime runtime(rt::ClockMode::Real);
    auto op = runtime.loadScene(std::make_unique<rt::Scene>("Videos"), rt::LoadMode::Add);
    auto& player = op->scene()->addRoot("Video").add<rt::MediaPlayer>();
    int ends = 0;
    player.onEndReached.add([&] { ++ends; });
    player.setPath(clip().string());
    player.play();
    ASSERT_TRUE(runReal(
        runtime, [&] { return player.shownFrameMs() >= 500; }, 20));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.texture()->pixels()[0], 16 + 4 * (player.shownFrameMs() / 100));

    // Paused, the time and the picture stand still; playing goes on from there.
    player.pause();
    std::int64_t pausedAt = player.timeMs(), pausedFrame = player.shownFrameMs();
    runReal(
        runtime, [] { return false; }, 0.3);
    EXPECT_EQ(player.timeMs(), pausedAt);
    EXPECT_EQ(player.shownFrameMs(), pausedFrame);
    player.play();
    ASSERT_TRUE(runReal(
        runtime, [&] { return player.shownFrameMs() > pausedFrame; }, 20));
    EXPECT_GE(player.timeMs(), pausedAt);

    // From here every picture shown is the old one or one at the target or after it, never between.
    std::int64_t before = player.shownFrameMs();
    player.setTimeMs(4250);
    bool stale = false;
    ASSERT_TRUE(runReal(
        runtime, [&] { return player.shownFrameMs() >= 4200; }, 20,
        [&] { stale = stale || (player.shownFrameMs() != before && player.shownFrameMs() < 4200); }));
    EXPECT_FALSE(stale);
    EXPECT_GE(player.timeMs(), 4200);

    ASSERT_TRUE(runReal(
        runtime, [&] { return ends > 0; }, 30));
    EXPECT_EQ(player.shownFrameMs(), 5900) << "the last picture stays";
    EXPECT_FALSE(player.isPlaying());
    runReal(
        runtime, [] { return false; }, 0.2);
    EXPECT_EQ(ends, 1);
    runtime.shutdown();
}

TEST_F(MediaPlayerTest, ThePictureDrawsThroughTheRenderer) {
    player->setPath(clip().string());
    player->play();
    seconds(2.5);
    auto renderer = rt::Renderer::createOffscreen(64, 64);
    ASSERT_TRUE(renderer) << renderer.error();
    auto& r = *renderer.value();
    r.beginFrame(rt::Color::black());
    r.drawQuad(rt::Mat4::identity(), rt::RectF{0, 0, 64, 64}, rt::Color::white(), player->texture().get());
    r.endFrame();
    auto pixels = r.readPixels();
    // Frame 25: luma 116 is a grey of about (116 - 16) * 255 / 219 in RGB.
    int grey = pixels.at(32, 32)[0];
    EXPECT_NEAR(grey, (116 - 16) * 255 / 219, 6);
}

} // namespace
