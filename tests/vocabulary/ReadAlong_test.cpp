// The read-along on a headless scene: two pages of text blocks, a SubRip timing and a silent recording
// that plays through the runtime clock.

#include <gtest/gtest.h>

#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"
#include "vocabulary/VocabularyComponents.h"
#include "vocabulary/readalong/ReadAlong.h"

namespace {

// Page 1: "One two. Three." and "Four five."; page 2: "Six."
const char* kTiming = "\xEF\xBB\xBF"
                      "1\r\n00:00:00,500 --> 00:00:01,000\r\nOne two.\r\n\r\n"
                      "2\r\n00:00:01,500 --> 00:00:02,000\r\nThree.\r\n\r\n"
                      "3\n00:00:03.000 --> 00:00:03.500\nFour five.\n\n"
                      "5\n00:00:04,000 --> 00:00:04,500\nSix.";

// Builds a two-page reading scene and plays it without files. The displayer and the play, pause
// and stop handler share one audio source, so what the handler does to playback decides which
// phrase is highlighted. Construction ends with the timing read and nothing playing.
class Reader {
public:
    Reader() {
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerVocabularyComponents();
        auto scene = std::make_unique<rt::Scene>("Reading");
        rt::Node& root = scene->addRoot("Canvas");
        rt::Node& context = root.addChild("Context");
        sd = &context.add<SceneData>();
        sd->templateName.clear();
        source = &root.addChild("Player").add<rt::AudioSource>();
        // Five seconds, half a second longer than the last phrase, so the end of the recording is
        // distinct from the end of the text.
        source->setClip(rt::AudioClip::silent("reading", 5.0));
        rt::Node& page1 = root.addChild("Page1");
        page1.addChild("Text1_1").add<rt::Text>().text = "One two. Three.";
        page1.addChild("Text1_2").add<rt::Text>().text = "Four five.";
        rt::Node& page2 = root.addChild("Page2");
        page2.addChild("Text2_1").add<rt::Text>().text = "Six.";
        // Page 2 starts hidden, so a test can see the page turn.
        page2.setActive(false);
        displayer = &context.add<HighlightDisplayer>();
        displayer->myAudioSource = source;
        // The order of this list is the order of reading; the phrases of the timing run on from
        // one page to the next.
        displayer->frameList = {&page1, &page2};
        displayer->highlightColor = rt::Color::bytes(255, 0, 0);
        handle = &context.add<HandleAudioScript>();
        handle->myAudioSource = source;
        handle->playButton = &root.addChild("Play").add<rt::Button>();
        handle->pauseButton = &root.addChild("Pause").add<rt::Button>();
        handle->stopButton = &root.addChild("Stop").add<rt::Button>();
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        // Set after the scene is loaded but before its first frame. The test keeps its own shared
        // pointer, through which it reads the completion and the attempts.
        sd->activityData = activity;
        h.runtime.frame();
        h.runtime.frame();
        // The text is passed in directly once the components have had two frames.
        displayer->readTiming(kTiming);
    }
    ~Reader() { h.runtime.shutdown(); }
    // Also finds text on a hidden page, which the tests need to check page 2 before it is shown.
    std::string text(const char* name) const {
        return h.runtime.findPath(std::string("Canvas/") + name)->get<rt::Text>()->text;
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not
        // lose one: 0.7 s is 42 frames.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i)
            h.runtime.frame();
    }

    test::SceneHarness h;
    std::shared_ptr<ActivityData> activity = std::make_shared<ActivityData>();
    SceneData* sd = nullptr;
    rt::AudioSource* source = nullptr;
    HighlightDisplayer* displayer = nullptr;
    HandleAudioScript* handle = nullptr;
};

// The opening tag spells out the highlightColor set in Reader, red with full alpha, so the two
// must change together.
const std::string kOn = "<color=#FF0000FF>", kOff = "</color>";

} // namespace

// The input mixes a byte order mark, both line endings, commas and dots in the times, a jump from
// 3 to 5 in the numbering and no final blank line. None of these may disturb the result.
TEST(ReadAlong, ReadsTheTimingWithTheReadersOwnRules) {
    Reader r;
    // A closing empty phrase follows the four real ones; its time, 5.0, equals the length of the
    // recording.
    EXPECT_EQ(r.displayer->subs, (std::vector<std::string>{"One two.", "Three.", "Four five.", "Six.", ""}));
    // Offsets into the joined text, where each phrase takes its length plus one separator: "One
    // two." is 8 characters, so "Three." starts at 9, then 9 + 6 + 1 = 16, 16 + 10 + 1 = 27 and 27
    // + 4 + 1 = 32. The empty phrase adds nothing, hence 32 twice.
    EXPECT_EQ(r.displayer->spaces, (std::vector<int>{0, 9, 16, 27, 32, 32}));
    EXPECT_EQ(r.displayer->timeForSubtitleToAppear, (std::vector<double>{0.5, 1.5, 3.0, 4.0, 5.0}));
}

TEST(ReadAlong, TheHighlightFollowsTheTimingAcrossBlocksAndPages) {
    Reader r;
    r.handle->OnPlayClick();
    r.run(0.7);
    EXPECT_EQ(r.text("Page1/Text1_1"), kOn + "One two." + kOff + " Three.");
    // Now at 1.7 s, inside the second phrase. The tags move within the same block and the first
    // phrase is plain again.
    r.run(1.0);
    EXPECT_EQ(r.text("Page1/Text1_1"), "One two. " + kOn + "Three." + kOff);
    r.run(1.5); // 3.2 s
    EXPECT_EQ(r.text("Page1/Text1_1"), "One two. Three.");
    EXPECT_EQ(r.text("Page1/Text1_2"), kOn + "Four five." + kOff);
    r.handle->OnPauseClick();
    // The tolerance of 0.02 s is slightly more than one frame, about 0.017 s.
    EXPECT_NEAR(r.handle->timeElapsedBeforePause, 3.2, 0.02);
    // If the pause did not hold, these three seconds would carry playback past 4.0 s and light
    // "Six.".
    r.run(3);
    EXPECT_EQ(r.text("Page2/Text2_1"), "Six."); // nothing moves while paused
    r.handle->OnPlayClick();
    // 3.2 + 0.7 = 3.9 s, just short of the phrase at 4.0 s. The next 0.2 s crosses it and turns
    // the page.
    r.run(0.7); // resumes and waits only the 0.8 s left to the next phrase
    EXPECT_EQ(r.text("Page2/Text2_1"), "Six.");
    r.run(0.2);
    EXPECT_EQ(r.text("Page2/Text2_1"), kOn + "Six." + kOff);
    EXPECT_FALSE(r.h.runtime.findPath("Canvas/Page1")->activeSelf());
    EXPECT_TRUE(r.h.runtime.findPath("Canvas/Page2")->activeSelf());
    r.run(1.2); // the end of the recording completes the activity and goes back to page 1
    EXPECT_TRUE(r.activity->isCompleted);
    EXPECT_EQ(r.activity->attempts, 1);
    EXPECT_TRUE(r.h.runtime.findPath("Canvas/Page1")->activeSelf());
}

TEST(ReadAlong, StopRemovesTheHighlightAndShowsTheFirstPage) {
    Reader r;
    r.handle->OnPlayClick();
    // Stops in the middle of "Four five.", so there is a highlight to remove.
    r.run(3.2);
    r.handle->OnStopClick();
    EXPECT_EQ(r.text("Page1/Text1_2"), "Four five.");
    EXPECT_TRUE(r.h.runtime.findPath("Canvas/Page1")->activeSelf());
    EXPECT_FALSE(r.handle->stopButton->isInteractable());
    // Playback left running would reach 6.2 s, past the end of the recording, and complete the
    // activity. A stopped reading must not count as completed.
    r.run(3);
    EXPECT_FALSE(r.activity->isCompleted);
}
