// The video screens on the virtual clock with real clips (made by ffmpeg, 10 frames a second, the
// frame number in the picture) in a data folder of their own.

#include <cstdlib>

#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "settings/main/MainSettings.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"
#include "tests/support/VideoFixtures.h"
#include "video/Subtitles.h"
#include "video/VideoComponents.h"
#include "video/VideoLibrary.h"
#include "video/VideoPaths.h"

namespace fs = std::filesystem;

namespace {

// Initialised before main runs, so the dummy audio driver is in the environment before a test can
// open a sound device. The fixtures assert the result, since setenv can fail.
const bool kDummyDriver = [] { return setenv("SDL_AUDIODRIVER", "dummy", 1) == 0; }();

// Clips shared by every test: two seconds each, and a stereoscopic version of the first.
const fs::path& clips() {
    // Both statics are set up on the first call, so ffmpeg runs once per process and later calls
    // reuse the folder. The check on made is repeated on each call, so a failed clip shows up in
    // each test that needs one.
    static test::TempDir dir;
    static bool made = [] {
        // Two seconds at 10 frames a second give 20 frames, one for each 100 ms, which is what
        // shownFrame() relies on. There is no L2 folder and no SVideo3.mp4: the library tests need
        // a lesson that is not installed and one without a stereoscopic file.
        test::ClipSpec two{.seconds = 2, .fps = 10, .keyEvery = 10, .sound = false};
        fs::create_directories(dir / "L1");
        fs::create_directories(dir / "L3");
        return test::makeClip(dir / "L1/Video1.mp4", two) && test::makeClip(dir / "L1/SVideo1.mp4", two) &&
               test::makeClip(dir / "L3/Video3.mp4", two);
    }();
    EXPECT_TRUE(made);
    return dir.path();
}

TEST(VideoPaths, ThumbnailNamesLeadToTheFilesAndTimesReadAsMinutesAndSeconds) {
    EXPECT_EQ(video::libraryFile("D", "Lesson-4", "Video"), "D/Lesson4/Video4.mp4");
    EXPECT_EQ(video::libraryStereoFile("D", "Lesson-4", "Video"), "D/Lesson4/SVideo4.mp4");
    // The folder is the name without its hyphens and the number is the part after the first one:
    // "L-12-b" gives L12b and 12.
    EXPECT_EQ(video::libraryFile("D", "L-12-b", "GVideo"), "D/L12b/GVideo12.mp4");
    EXPECT_EQ(video::defaultLessonVideo("4"), "Lesson4/Video4.mp4");
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    // Seconds are cut off, not rounded: 9500 ms reads 00:09 and 59999 ms reads 00:59. Minutes run
    // on past the hour, so 3600000 ms is 60:00.
    for (Case c : {Case{75000, "01:15"}, Case{9500, "00:09"}, Case{0, "00:00"}, Case{59999, "00:59"},
                   Case{3600000, "60:00"}})
        EXPECT_EQ(video::minutesSeconds(c.ms), c.text) << c.ms;
    EXPECT_EQ(video::timeLabel(9500, 75000), "<color=#ffffffff>00:09 / </color>01:15");
    EXPECT_EQ(video::endedLabel(75000), "<color=#ffffffff>00:00 / </color>01:15");
}

TEST(PlatformHandleVisible, DesktopObjectsShowUnlessBothTheyAndTheBookAreEmbedded) {
    struct Case {
        bool windows, macOS, iOS, android, embeddedObject, embeddedBook, shown;
    };
    // The first three cases vary the platform flags: windows or macOS alone is enough to show the
    // object, and the two mobile flags are not. The last three vary embedding: the object is
    // hidden when both it and the book are embedded, and stays when one of them is.
    for (Case c : {Case{true, false, false, false, false, false, true},
                   Case{false, true, false, false, false, false, true},
                   Case{false, false, true, true, false, false, false},
                   Case{true, true, false, false, true, true, false},
                   Case{true, false, false, false, true, false, true},
                   Case{true, false, false, false, false, true, true}}) {
        test::SceneHarness h;
        // The settings exist before the frame below, in which the component decides whether its
        // node stays active.
        auto& settings = h.root().addRoot("Managers").add<MainSettings>();
        settings.EMBEDDED_ASSETS = c.embeddedBook;
        rt::Node& n = h.addScene("Menu").addRoot("DesktopOnly");
        auto& p = n.add<PlatformHandleVisible>();
        p.windows = c.windows;
        p.macOS = c.macOS;
        p.iOS = c.iOS;
        p.android = c.android;
        p.EMBEDDED_ASSETS = c.embeddedObject;
        h.runtime.frame();
        EXPECT_EQ(n.activeSelf(), c.shown)
            << c.windows << c.macOS << c.iOS << c.android << c.embeddedObject << c.embeddedBook;
    }
}

/// The library screen as the book has it, built by code: thumbnails A (L-1), B (L-2, not installed)
/// and C (L-3), the player, the controls and the subtitle line.
class LibraryTest : public ::testing::Test {
protected:
    // Leaves the screen itself to open(), so that a test can change the settings first, as the one
    // with broken files does.
    void SetUp() override {
        ASSERT_TRUE(kDummyDriver);
        rt::setLogToStderr(false);
        // The thumbnails are copies of a template: copying needs the component types registered.
        rt::registerUiComponents();
        registerVideoScreenComponents();
        auto& settings = h.root().addRoot("Managers").add<MainSettings>();
        settings.DEFAULT_PATH = clips().string();
        // A static that keeps its value between tests, so it is set each time. It is the first
        // part of the clip names, as in Video1.mp4.
        VideoControllersScript::videoCategory = "Video";
    }

    rt::Button& button(rt::Node& parent, const std::string& name) {
        rt::Node& n = parent.addChild(name);
        n.add<rt::Image>();
        return n.add<rt::Button>();
    }

    // Builds the node tree, wires the components to each other and then lets them start. The
    // wiring has to be complete before the first frame, and the tests expect the thumbnails, the
    // first clip and the button states to be ready on return.
    void open(bool autoPlayNext = true) {
        rt::Node& canvas = scene.addRoot("Canvas");
        rt::Node& projectorNode = canvas.addChild("Projector");
        projector = &projectorNode.add<rt::Image>();
        rt::Node& playerNode = canvas.addChild("VideoPlayer");
        player = &playerNode.add<rt::MediaPlayer>();
        player->projector = projector;
        rt::Node& subsPanel = canvas.addChild("SubsPanel");
        subs = &subsPanel.addChild("SubsText").add<rt::Text>();
        rt::Node& content = canvas.addChild("Strip").addChild("Viewport").addChild("Content");

        // The thumbnail is registered as a template and not as a child of Content; the nodes that
        // thumbNode() finds there are copies of it.
        rt::Node& thumb = scene.addTemplate(std::make_unique<rt::Node>("Thumb"));
        auto& tc = thumb.add<thumbContainer>();
        tc.thumbBack = &thumb.add<rt::Image>();
        thumb.add<rt::Button>();
        tc.videoThumb = &thumb.addChild("Picture").add<rt::Image>();

        rt::Node& logic = scene.addRoot("Library");
        auto& thumbs = logic.add<SetThumbs>();
        thumbs.thumbContainer = &thumb;
        // The names decide the paths: "L-1" leads to L1/Video1.mp4 under DEFAULT_PATH. Nothing is
        // there for "L-2", which makes it the missing one.
        for (const char* name : {"L-1", "L-2", "L-3"}) {
            auto sprite = std::make_shared<rt::Sprite>();
            sprite->name = name;
            thumbs.VideoThumbs.push_back({name, sprite});
        }
        controls = &logic.add<VideoControllersScript>();
        rt::Button& play = button(canvas, "Play");
        rt::Button& pause = button(canvas, "Pause");
        // The controls hold each of these two buttons twice: as a node, which is shown or hidden,
        // and as a component, which is clicked.
        controls->playButton = &play.node();
        controls->pauseButton = &pause.node();
        controls->playBtn = &play;
        controls->pauseBtn = &pause;
        controls->previousVideoBtn = &button(canvas, "Previous");
        controls->nextVideoBtn = &button(canvas, "Next");
        controls->StereoscopicBtn = &button(canvas, "Stereo");
        controls->contentGameObject = &content;
        controls->myVideoPlayer = &playerNode;
        controls->myVideoPlayerProjector = projector;
        controls->timeProgress = &canvas.addChild("Time").add<rt::Text>();
        controls->subsPanel = &subsPanel;
        controls->autoPlayNext = autoPlayNext;
        auto& displayer = logic.add<SubtitleDisplayer>();
        displayer.subsText = subs;
        displayer.myVideoPlayerPlugin = &playerNode;
        h.runtime.frame();
        h.runtime.frame();
    }

    // Runs the virtual clock at 60 frames a second, rounded to whole frames: 1.05 s is 63 frames
    // and 1.23 s is 74, so the time can be off by half a frame.
    void seconds(double s) { h.runtime.runFrames(int(std::lround(s * 60))); }
    std::string label() const { return controls->timeProgress->text; }
    // The number of the picture on screen, at 100 ms a frame: a picture from 1200 ms is frame 12.
    // A negative time means that no picture is shown and gives -1.
    int shownFrame() const { return player->shownFrameMs() < 0 ? -1 : int(player->shownFrameMs() / 100); }
    rt::Node* thumbNode(const char* name) { return controls->contentGameObject->child(name); }

    test::IsolatedHome home;
    test::SceneHarness h;
    // Made from h, so it has to be declared after it.
    rt::Scene& scene = h.addScene("VideoLibrary");
    rt::Image* projector = nullptr;
    rt::Text* subs = nullptr;
    rt::MediaPlayer* player = nullptr;
    VideoControllersScript* controls = nullptr;
};

TEST_F(LibraryTest, AMissingVideoIsFadedAndTheFirstInstalledPlaysAtOnce) {
    open();
    auto* thumbs = SetThumbs::Instance();
    ASSERT_TRUE(thumbs);
    EXPECT_EQ(thumbs->downloadedVideos, (std::vector<std::string>{"L-1", "L-3"}));
    rt::Node* b = thumbNode("L-2");
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->get<rt::Button>()->interactable);
    EXPECT_NEAR(b->get<thumbContainer>()->videoThumb->color.a, 150 / 255.0f, 0.01f);
    EXPECT_TRUE(thumbNode("L-1")->get<rt::Button>()->interactable);
    EXPECT_EQ(player->path(), (clips() / "L1/Video1.mp4").string());
    EXPECT_TRUE(player->isPlaying());
    // A is the first installed video, so there is nothing before it.
    EXPECT_FALSE(controls->previousVideoBtn->interactable);
    EXPECT_TRUE(controls->nextVideoBtn->interactable);
    EXPECT_TRUE(controls->StereoscopicBtn->node().activeSelf()) << "A has a stereoscopic file";
    // Just past the full second, so the label has surely moved on to 00:01.
    seconds(1.05);
    EXPECT_EQ(label(), "<color=#ffffffff>00:01 / </color>00:02");
    // The frame of the playing thumbnail blinks.
    rt::Image* frame = thumbNode("L-1")->get<thumbContainer>()->thumbBack.get();
    float alpha = frame->color.a;
    seconds(1);
    EXPECT_NE(frame->color.a, alpha);
}

TEST_F(LibraryTest, NextGoesToCAndTheEndOfTheLastBringsBackPlay) {
    open(false);
    // The next video is C and not B, because a video that is not installed is passed over.
    controls->nextVideoBtn->click();
    h.runtime.frame();
    EXPECT_EQ(player->path(), (clips() / "L3/Video3.mp4").string());
    EXPECT_FALSE(controls->nextVideoBtn->interactable);
    EXPECT_FALSE(controls->StereoscopicBtn->node().activeSelf()) << "C has none";
    // Half a second longer than the clip, so its end has been handled. The label then shows the
    // elapsed time as 00:00, as endedLabel() gives it.
    seconds(2.5);
    EXPECT_EQ(label(), "<color=#ffffffff>00:00 / </color>00:02");
    EXPECT_TRUE(controls->playButton->activeSelf());
    EXPECT_FALSE(controls->pauseButton->activeSelf());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(LibraryTest, WithAutoPlayNextTheEndOfAStartsC) {
    open(true);
    // A lasts two seconds, so C has played for about half a second by now and is not yet at its
    // own end.
    seconds(2.5);
    EXPECT_EQ(player->path(), (clips() / "L3/Video3.mp4").string());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(controls->previousVideoBtn->interactable);
}

TEST_F(LibraryTest, PauseThenPlayResumesWhereItWas) {
    open();
    seconds(0.8);
    controls->pauseBtn->click();
    seconds(0.5);
    EXPECT_TRUE(controls->playButton->activeSelf());
    // Taken after half a second of pause, so a player that went on running meanwhile would already
    // be at a later picture.
    int frame = shownFrame();
    controls->playBtn->click();
    seconds(0.3);
    // 0.3 s at 10 frames a second is three pictures on from the one the pause held.
    EXPECT_EQ(shownFrame(), frame + 3);
}

TEST_F(LibraryTest, TheStereoscopicSwitchKeepsTheTimeAndIsBlackForHalfASecond) {
    open();
    seconds(1.23);
    std::int64_t at = player->timeMs();
    controls->StereoscopicClick();
    h.runtime.frame();
    h.runtime.frame();
    EXPECT_EQ(player->path(), (clips() / "L1/SVideo1.mp4").string());
    EXPECT_EQ(projector->color, rt::Color::black());
    EXPECT_FALSE(controls->StereoscopicBtn->interactable);
    // The two frames since the click are about 33 ms of playing, so 40 ms allows for them and for
    // little else.
    EXPECT_NEAR(double(player->timeMs()), double(at), 40);
    // The picture must belong to the new time too: a seek that stopped at an earlier key frame
    // would show a lower number.
    EXPECT_EQ(shownFrame(), int(player->timeMs() / 100));
    seconds(0.5);
    EXPECT_EQ(projector->color, rt::Color::white());
    EXPECT_TRUE(controls->StereoscopicBtn->interactable);
    // And back: the normal file at the new position.
    std::int64_t later = player->timeMs();
    controls->StereoscopicClick();
    seconds(0.1);
    EXPECT_EQ(player->path(), (clips() / "L1/Video1.mp4").string());
    // The 0.1 s run after the click is played time, so the position may be about 100 ms past
    // later.
    EXPECT_NEAR(double(player->timeMs()), double(later), 120);
}

TEST_F(LibraryTest, BrokenFilesLeaveTheScreenUsable) {
    // A plays, its stereoscopic file is not a video, and C is installed but cut to nothing useful.
    test::TempDir data;
    fs::create_directories(data / "L1");
    fs::create_directories(data / "L3");
    fs::copy_file(clips() / "L1/Video1.mp4", data / "L1/Video1.mp4");
    test::writeFile(data / "L1/SVideo1.mp4", "not a video\n");
    // The first 300 bytes are enough for the file to exist and count as installed, but not for it
    // to open.
    test::writeFile(data / "L3/Video3.mp4", test::readFile(clips() / "L3/Video3.mp4").substr(0, 300));
    // Replaces the folder that SetUp() chose. This has to happen before open(), which looks for
    // the videos.
    MainSettings::Instance()->DEFAULT_PATH = data.path().string();
    rt::LogCapture log;
    open(false);
    seconds(0.8);
    std::int64_t at = player->timeMs();
    controls->StereoscopicClick();
    seconds(0.1);
    EXPECT_TRUE(log.contains("SVideo1.mp4: not a media file")) << log.text();
    EXPECT_EQ(player->path(), (data / "L1/Video1.mp4").string()) << "back on the file that plays";
    EXPECT_TRUE(player->isPlaying());
    // The position from before the click plus the 0.1 s since: the failed switch neither restarts
    // the clip nor holds it up.
    EXPECT_NEAR(double(player->timeMs()), double(at + 100), 40);
    seconds(0.5);
    EXPECT_TRUE(controls->StereoscopicBtn->interactable);
    EXPECT_EQ(projector->color, rt::Color::white());

    // C never opens: nothing plays, the label keeps what it had, and previous still leads back to A.
    std::string before = label();
    controls->nextVideoBtn->click();
    seconds(1);
    EXPECT_FALSE(player->isReady());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(label(), before);
    // Counts how often a text occurs in the log. Each search starts one character after the last
    // hit and ends at npos.
    auto lines = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.text().find(what); at != std::string::npos; at = log.text().find(what, at + 1))
            ++n;
        return n;
    };
    // A second is 60 frames, so a count of one shows that the failure is reported once and not
    // again on each frame.
    EXPECT_EQ(lines("Video3.mp4: "), 1u) << log.text();
    ASSERT_TRUE(controls->previousVideoBtn->interactable);
    controls->previousVideoBtn->click();
    seconds(0.5);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->path(), (data / "L1/Video1.mp4").string());
}

TEST_F(LibraryTest, BarsHideAfterTheirTimeAndATapBringsThemBack) {
    open();
    rt::Node& top = scene.addRoot("TopBar");
    top.setLocalPosition({0, 467.5f, 0});
    // The controller sits on the projector, the picture itself, and the bar it moves is a separate
    // root.
    auto& bars = scene.root("Canvas")->child("Projector")->add<BarController>();
    bars.topBar = &top;
    bars.timeToHide = 3;
    h.runtime.frame();
    // Still inside the 3 s, so the bar has not moved.
    seconds(2.5);
    EXPECT_FLOAT_EQ(top.localPosition().y, 467.5f);
    seconds(2.2); // 3 s, then the 1.5 s move
    EXPECT_FLOAT_EQ(top.localPosition().y, 640);
    EXPECT_FALSE(bars.isVisible);
    rt::PointerEventData tap;
    bars.onPointerClick(tap);
    // Slightly longer than the 1.5 s move, so the bar has arrived.
    seconds(1.6);
    EXPECT_FLOAT_EQ(top.localPosition().y, 467.5f);
    // A second tap hides them, a third shows them; they hide timeToHide after the last one.
    bars.onPointerClick(tap);
    // The hiding move takes 1.5 s, so the third tap comes while the bar is still on its way out
    // and has to turn it round.
    seconds(1);
    bars.onPointerClick(tap);
    // The first tap came 2.6 s before the third, so a 3 s wait left over from it would end 0.4 s
    // after the third and the bar would be gone by now.
    seconds(2.5);
    EXPECT_TRUE(bars.isVisible);
    EXPECT_FLOAT_EQ(top.localPosition().y, 467.5f);
    // 4.7 s after the last tap, past the 3 s wait and the 1.5 s move.
    seconds(2.2);
    EXPECT_FALSE(bars.isVisible);
    EXPECT_FLOAT_EQ(top.localPosition().y, 640);
}

/// The subtitle displayer with a SubRip text of its own (the lesson activity's way).
class SubtitlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kDummyDriver);
        rt::setLogToStderr(false);
        // Eight seconds, so that the clip is still playing when the last subtitle block ends at 7
        // s.
        ASSERT_TRUE(
            test::makeClip(dir / "clip.mp4", {.seconds = 8, .fps = 10, .keyEvery = 20, .sound = false}));
        rt::Node& playerNode = scene.addRoot("VideoPlayer");
        player = &playerNode.add<rt::MediaPlayer>();
        rt::Node& logic = scene.addRoot("Video");
        subs = &logic.addChild("SubsText").add<rt::Text>();
        displayer = &logic.add<SubtitleDisplayer>();
        displayer->subsText = subs;
        displayer->myVideoPlayerPlugin = &playerNode;
    }
    // Hands the text over in memory; no subs/clip.srt exists on the disk. The player is started
    // before StartSubs(), since the lines follow its time.
    void start(const std::string& srt) {
        displayer->Subtitle = {"subs/clip.srt", std::make_shared<std::string>(srt)};
        player->setPath((dir / "clip.mp4").string());
        player->play();
        displayer->StartSubs();
        h.runtime.frame();
    }
    void seconds(double s) { h.runtime.runFrames(int(std::lround(s * 60))); }

    test::TempDir dir;
    test::SceneHarness h;
    rt::Scene& scene = h.addScene("Video");
    rt::MediaPlayer* player = nullptr;
    rt::Text* subs = nullptr;
    SubtitleDisplayer* displayer = nullptr;
};

TEST_F(SubtitlesTest, TheLineFollowsTheClockThroughGapsSeeksAndPauses) {
    // The blocks differ on purpose: a comma or a dot before the milliseconds, a tag that must not
    // be shown, and a text of two lines. The line ends are CRLF, yet the shown text joins its
    // lines with a plain newline.
    start("1\r\n00:00:02,000 --> 00:00:03,000\r\nfirst\r\n\r\n"
          "2\r\n00:00:04.000 --> 00:00:05.500\r\n<i>second</i>\r\nline\r\n\r\n"
          "3\r\n00:00:06,000 --> 00:00:07,000\r\nthird\r\n");
    struct Step {
        double wait;
        const char* text;
    };
    // Empty until 2 s, the first block, the gap between blocks, the second.
    for (Step s : {Step{1.5, ""}, Step{1, "first"}, Step{0.7, ""}, Step{1.0, "second\nline"}}) {
        // The waits add up: the checks fall at about 1.5 s, 2.5 s, 3.2 s and 4.2 s. The blocks run
        // from 2 to 3 s and from 4 to 5.5 s.
        seconds(s.wait);
        EXPECT_EQ(subs->text, s.text) << player->timeMs();
    }
    // A seek back restarts the line from the new time at once.
    player->setTimeMs(2500);
    // The line is started afresh after the seek, as it is after each jump or resume in this test.
    displayer->StartSubs();
    seconds(0.05);
    EXPECT_EQ(subs->text, "first");
    // Pausing keeps the text; playing again empties it and then shows the block of the time.
    player->pause();
    seconds(1);
    EXPECT_EQ(subs->text, "first");
    player->play();
    displayer->StartSubs();
    // No frame has run since StartSubs(), so the call itself empties the line.
    EXPECT_EQ(subs->text, "");
    seconds(0.05);
    EXPECT_EQ(subs->text, "first");
    // After the last block the line empties and the routine says so.
    rt::LogCapture log;
    player->setTimeMs(6500);
    displayer->StartSubs();
    seconds(0.1);
    EXPECT_EQ(subs->text, "third");
    // From about 6.6 s this leads to 7.4 s, past the end of the third block at 7 s.
    seconds(0.8);
    EXPECT_EQ(subs->text, "");
    EXPECT_TRUE(log.contains("Subtitles ended"));
}

TEST_F(SubtitlesTest, ABrokenBlockIsReportedWithItsLineAndTheRestStillShows) {
    rt::LogCapture log;
    start("1\n00:00:00,500 --> 00:00:01,500\nfine\n\n2\n00:00:0x,000 --> nonsense\nbroken\n\n"
          "3\n00:00:02,000 --> 00:00:03,000\nstill here\n");
    seconds(1);
    EXPECT_EQ(subs->text, "fine");
    // About 2.5 s in, within the third block, so reading went on after the broken one.
    seconds(1.5);
    EXPECT_EQ(subs->text, "still here");
    EXPECT_TRUE(log.contains("subtitles: line 5")) << log.text();
}

TEST_F(SubtitlesTest, TheSwitchShowsAndHidesTheLineAndItsBackground) {
    rt::Node& back = scene.addRoot("SubsBack");
    rt::Node& switchNode = scene.addRoot("SubsSwitch");
    switchNode.add<rt::Image>();
    auto& button = switchNode.add<rt::Button>();
    auto& sw = switchNode.add<SubsSwitch>();
    sw.subsText = subs;
    sw.subsBack = &back;
    subs->setEnabled(false); // as the scene has it: the switch inverts it, so the line starts shown
    h.runtime.frame();
    h.runtime.frame();
    EXPECT_TRUE(subs->enabled());
    EXPECT_TRUE(back.activeSelf());
    // Called directly and not through the button, so the button's own state plays no part in
    // whether the switch reacts.
    sw.OnClick();
    EXPECT_FALSE(subs->enabled());
    EXPECT_FALSE(back.activeSelf());
    // The button's state is the reverse of the line's: it can be pressed while the subtitles are
    // hidden.
    EXPECT_TRUE(button.interactable);
    sw.OnClick();
    EXPECT_TRUE(subs->enabled());
    EXPECT_TRUE(back.activeSelf());
    EXPECT_FALSE(button.interactable) << "dimmed while the subtitles show";
}

} // namespace
