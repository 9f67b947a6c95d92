// Info bubbles and panels, the About tabs, the 16:9 picture and the random background animations, on
// the virtual clock.

#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "audio/Menus.h"
#include "runtime/anim/AnimatorController.h"
#include "runtime/base/Random.h"
#include "runtime/ui/Camera.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"
#include "tests/support/SceneHarness.h"

namespace {

/// A template load that ends when the test says so, as a slow disk would.
rt::Routine loadingUntil(const bool* done) {
    // The flag is read through the pointer at each check, so the caller's bool must outlive the
    // routine.
    co_await rt::until([done] { return *done; });
}

// Parses a controller written inline; a JSON mistake shows up as a test failure with the parser's
// message.
std::shared_ptr<rt::AnimatorController> controller(const std::string& json) {
    auto c = rt::AnimatorController::parse(json, "test.json");
    EXPECT_TRUE(c) << c.error();
    return *c;
}

// Builds the small scenes that the info buttons and panels expect, piece by piece. Call activity()
// before adding other roots: some tests fetch its node as root 0.
class MenusTest : public ::testing::Test {
protected:
    void seconds(double s) { h.runtime.runFrames(int(std::lround(s * 60))); }

    /// An activity scene with its context; `infoShow` as the lesson record has it.
    ActivityData& activity(bool infoShow) {
        auto& sd = scene.addRoot("SceneData").add<SceneData>();
        sd.activityData = std::make_shared<ActivityData>();
        sd.activityData->name = "Match the English and the Greek";
        sd.activityData->infoShow = infoShow;
        // Refers to the same record the component holds, so a test sees what a button writes into
        // it, such as infoShow turning true.
        return *sd.activityData;
    }
    // Builds the node tree an info button works on: the bubble is child 0 and its text is child 0
    // of the bubble. B goes on last, when the button and both children already exist.
    template <class B>
    B& infoButton() {
        rt::Node& n = scene.addRoot("Info");
        n.add<rt::Button>();
        n.addChild("Bubble").addChild("Text").add<rt::Text>();
        return n.add<B>();
    }
    // Relies on the bubble being the first child; InfoPanel has an icon there, so its test indexes
    // the children itself.
    rt::Node& bubble(rt::Component& c) { return *c.node().child(0); }

    test::SceneHarness h;
    rt::Scene& scene = h.addScene("Match1");
};

TEST_F(MenusTest, TheInstructionsOpenByThemselvesOnlyTheFirstTime) {
    // False means the instructions have not been shown yet. Opening them sets it to true, and that
    // is what keeps them closed on the next visit.
    ActivityData& a = activity(false);
    auto& info = infoButton<InfoButton>();
    h.runtime.frame();
    EXPECT_TRUE(bubble(info).activeSelf());
    EXPECT_EQ(bubble(info).child(0)->get<rt::Text>()->text, a.name);
    EXPECT_TRUE(a.infoShow);
    // 246 frames, a little over the 4 s a bubble stays open, so the check does not hang on the
    // exact closing frame.
    seconds(4.1);
    EXPECT_FALSE(bubble(info).activeSelf()) << "hidden again after 4 seconds";

    rt::Scene& again = h.addScene("Match1 again");
    scene.root(0)->destroy(); // the first visit's context
    auto& sd = again.addRoot("SceneData").add<SceneData>();
    // The second visit gets a copy of the record as the first one left it, with infoShow already
    // true.
    sd.activityData = std::make_shared<ActivityData>(a);
    rt::Node& n = again.addRoot("Info");
    auto& button = n.add<rt::Button>();
    n.addChild("Bubble").addChild("Text").add<rt::Text>();
    auto& second = n.add<InfoButton>();
    h.runtime.frame();
    EXPECT_FALSE(bubble(second).activeSelf()) << "only on demand now";
    button.click();
    EXPECT_TRUE(bubble(second).activeSelf());
}

TEST_F(MenusTest, TheInstructionsStayTheirSecondsOnceTheScreenIsShownHoweverLongItsTemplateTook) {
    activity(false);
    auto* sd = scene.root(0)->get<SceneData>();
    bool loaded = false;
    // Set before the first frame, so the button finds a load in progress when it starts.
    sd->templateLoad = sd->startRoutine(loadingUntil(&loaded));
    auto& info = infoButton<InfoButton>();
    h.runtime.frame();
    // More than twice the 4 s display time, yet the bubble stays, because the countdown waits for
    // the load to finish.
    seconds(10);
    EXPECT_TRUE(bubble(info).activeSelf()) << "the screen is still under its cover";
    loaded = true;
    // Counted from the end of the load: 3.5 s is inside the 4 s, and one more second makes 4.5 s
    // and passes it.
    seconds(3.5);
    EXPECT_TRUE(bubble(info).activeSelf());
    seconds(1);
    EXPECT_FALSE(bubble(info).activeSelf());
}

TEST_F(MenusTest, AClickOnAShownBubbleHidesItAndCancelsItsTimer) {
    activity(false);
    auto& info = infoButton<InfoButton>();
    auto& button = *info.get<rt::Button>();
    h.runtime.frame();
    seconds(3);
    // Closes the bubble 3 s after it opened, with 1 s left on its timer. The next click opens it
    // again at the same moment and starts a new 4 s.
    button.click();
    EXPECT_FALSE(bubble(info).activeSelf());
    button.click();
    // Now 6.5 s after the first opening but 3.5 s after the second. A timer left over from the
    // first would have fired at 4 s.
    seconds(3.5); // the first opening's timer would have closed it by now
    EXPECT_TRUE(bubble(info).activeSelf());
    // 4.1 s after the second opening, so its own timer has closed it.
    seconds(0.6);
    EXPECT_FALSE(bubble(info).activeSelf());
}

TEST_F(MenusTest, ThePlaylistBubbleOpensAtEveryStartWithoutTheName) {
    // With infoShow already true a plain InfoButton would stay closed; the playlist one must open
    // all the same.
    ActivityData& a = activity(true);
    auto& info = infoButton<InfoButtonPlaylist>();
    // Put in before the first frame, so the check afterwards shows that starting up did not
    // replace it with the activity's name.
    bubble(info).child(0)->get<rt::Text>()->text = "Listen and sing";
    h.runtime.frame();
    EXPECT_TRUE(bubble(info).activeSelf());
    EXPECT_EQ(bubble(info).child(0)->get<rt::Text>()->text, "Listen and sing");
    EXPECT_TRUE(a.infoShow);
}

TEST_F(MenusTest, TheInfoPanelOpensThroughItsAnimatorFlagAndClosesAfterItsTime) {
    ActivityData& a = activity(false);
    rt::Node& n = scene.addRoot("InfoPanel");
    auto& button = n.add<rt::Button>();
    auto& animator = n.add<rt::Animator>();
    // The flag has a name found only in this controller. The test does not give it to the panel,
    // which must take it from the animator's parameters.
    animator.setController(controller(R"({"parameters": [{"name": "reveal", "type": "bool"}],
        "defaultState": "Idle", "states": [{"name": "Idle"}], "transitions": [], "clips": []})"));
    // Takes child 0, so the bubble is child 1 here, unlike under the info buttons.
    n.addChild("Icon");
    n.addChild("Bubble").addChild("Text").add<rt::Text>();
    auto& panel = n.add<InfoPanel>();
    // Set before the first frame, because the panel opens on that frame and its countdown uses
    // this value.
    panel.autoHideTime = 3;
    h.runtime.frame();
    EXPECT_EQ(panel.paramName, "reveal");
    EXPECT_TRUE(panel.isOpen());
    EXPECT_EQ(n.child(1)->child(0)->get<rt::Text>()->text, a.name);
    seconds(3.1);
    EXPECT_FALSE(panel.isOpen());
    // A click toggles the panel, and isOpen() reflects it at once, with no frame in between.
    button.click();
    EXPECT_TRUE(panel.isOpen());
    button.click();
    EXPECT_FALSE(panel.isOpen());
}

TEST_F(MenusTest, AnAboutTabShowsItsPanelAtTheTopAndGreysItsButton) {
    rt::Node& about = scene.addRoot("About");
    rt::Ref<rt::Node> panels[3];
    rt::Ref<rt::Button> buttons[3];
    // All panels and buttons are made before any tab, because each tab refers to all three of
    // both, not only to its own pair.
    for (int i = 0; i < 3; ++i) {
        panels[i] = &about.addChild("Panel" + std::to_string(i));
        buttons[i] = &about.addChild("Tab" + std::to_string(i)).add<rt::Button>();
    }
    std::vector<AboutMenu*> tabs;
    for (int i = 0; i < 3; ++i) {
        auto& tab = buttons[i]->node().add<AboutMenu>();
        tab.panel1 = panels[0], tab.panel2 = panels[1], tab.panel3 = panels[2];
        tab.button1 = buttons[0], tab.button2 = buttons[1], tab.button3 = buttons[2];
        // What sets the three tabs apart: the button and panel each one treats as its own.
        tab.c_Button = buttons[i];
        tab.c_Panel = panels[i];
        tabs.push_back(&tab);
    }
    // Lets the tabs start before the first click reaches them.
    h.runtime.frame();
    // Each step picks a tab other than the last one, so each click has to close one panel and open
    // another.
    for (int shown : {1, 0, 2}) {
        buttons[shown]->click(); // its own button opens the tab
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panels[i]->activeSelf(), i == shown);
            // The open tab's button is the one that cannot be pressed, and the button of the tab
            // just left must become usable again.
            EXPECT_EQ(buttons[i]->interactable, i != shown);
        }
    }
}

// The expected values are fractions of the screen. 1024x768 fits a picture 1024 * 9 / 16 = 576
// high, 576 / 768 = 0.75, and the remaining 0.25 is split into 0.125 above and below. 2520x1080
// fits one 1920 wide, 1920 / 2520 = 16/21, leaving 5/42 on each side.
TEST(CameraAspect, KeepsSixteenByNineWithBandsOnEveryOtherShape) {
    struct Case {
        float w, h;
        rt::RectF expected;
    } cases[] = {
        {1280, 720, {0, 0, 1, 1}},
        {1024, 768, {0, 0.125f, 1, 0.75f}},                       // 4:3: bands above and below
        {2520, 1080, {5.0f / 42, 0, 16.0f / 21, 1}},              // 21:9: bands left and right
        {1080, 1920, {0, (1 - 0.31640625f) / 2, 1, 0.31640625f}}, // a phone held upright
    };
    for (auto& c : cases) {
        // Needs only the two sizes, so this test runs without a scene or a camera.
        rt::RectF v = CameraAspect::viewportFor(c.w, c.h);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(v.w, c.expected.w, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(v.h, c.expected.h, 1e-5) << c.w << "x" << c.h;
    }
}

TEST(CameraAspect, SetsTheViewportOfTheCameraBesideItEveryFrame) {
    test::SceneHarness h;
    // Holds the screen size that CameraAspect works from and the colour seen in the bands.
    rt::UiSystem ui(h.runtime);
    rt::Node& n = h.addScene("BookMenu").addRoot("Camera");
    auto& camera = n.add<rt::Camera>();
    n.add<CameraAspect>();
    struct Case {
        float w, h;
        rt::RectF expected;
    } cases[] = {
        {1280, 720, {0, 0, 1, 1}},
        {720, 1280, {0, (1 - 0.31640625f) / 2, 1, 0.31640625f}}, // tall: bands above and below
        {2560, 720, {0.25f, 0, 0.5f, 1}},                        // wide: bands left and right
    };
    for (auto& c : cases) {
        // The size changes while the scene is running, and one frame must be enough for the
        // viewport to follow. A viewport worked out only at the start would fail from the second
        // case on.
        ui.setScreenSize({c.w, c.h});
        h.runtime.frame();
        EXPECT_NEAR(camera.viewport.x, c.expected.x, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(camera.viewport.y, c.expected.y, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(camera.viewport.w, c.expected.w, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(camera.viewport.h, c.expected.h, 1e-5) << c.w << "x" << c.h;
        // Holds for the 16:9 screen too, where the picture leaves no bands.
        EXPECT_EQ(ui.clearColor, rt::Color::black()) << "the bands are black";
    }
}

// Four triggers, each starting a 1 s state that returns to idle.
const char* kFourTriggers = R"({"parameters": [{"name": "PlayAnim1", "type": "trigger"},
    {"name": "PlayAnim2", "type": "trigger"}, {"name": "PlayAnim3", "type": "trigger"},
    {"name": "PlayAnim4", "type": "trigger"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "A1", "clip": "a"}, {"name": "A2", "clip": "a"},
             {"name": "A3", "clip": "a"}, {"name": "A4", "clip": "a"}],
  "transitions": [{"from": "*", "to": "A1", "conditions": [{"param": "PlayAnim1"}]},
                  {"from": "*", "to": "A2", "conditions": [{"param": "PlayAnim2"}]},
                  {"from": "*", "to": "A3", "conditions": [{"param": "PlayAnim3"}]},
                  {"from": "*", "to": "A4", "conditions": [{"param": "PlayAnim4"}]},
                  {"from": "A1", "to": "Idle", "exitTime": 1}, {"from": "A2", "to": "Idle", "exitTime": 1},
                  {"from": "A3", "to": "Idle", "exitTime": 1}, {"from": "A4", "to": "Idle", "exitTime": 1}],
  "clips": [{"name": "idle", "length": 1, "loop": true, "tracks": []},
            {"name": "a", "length": 1, "loop": false, "tracks": []}]})";

// Runs one driver in a fresh scene and lists the states its animator entered, as name@second, for
// example A2@6. Seeding at the start of each call makes the picks repeatable, so two runs, or two
// driver types, can be compared entry by entry.
template <class Driver>
std::vector<std::string> statesEntered(double runSeconds, bool withAnimator = true) {
    ambience::seedForTests(7);
    test::SceneHarness h;
    rt::Node& n = h.addScene("BookMenu").addRoot("Cloud");
    rt::Animator* animator = nullptr;
    // Without an animator the list stays empty, and the run only shows that the driver copes with
    // none beside it.
    if (withAnimator) {
        animator = &n.add<rt::Animator>();
        animator->setController(controller(kFourTriggers));
    }
    auto& driver = n.add<Driver>();
    driver.initDelay = 2;
    driver.delay = 3;
    std::vector<std::string> entered;
    std::string last = "Idle";
    for (int f = 0; f < int(runSeconds * 60); ++f) {
        h.runtime.frame();
        // Records changes, not frames. Idle updates the last state without being listed, so the
        // same state in two successive rounds still counts twice.
        if (animator && animator->currentState() != last) {
            last = animator->currentState();
            // Rounds to the nearest second, which absorbs a frame or two of delay: frame 121 is
            // 2.02 s and is written as 2.
            if (last != "Idle") entered.push_back(last + "@" + std::to_string(int(f / 60.0 + 0.5)));
        }
    }
    return entered;
}

TEST(BackgroundAnimations, EachRoundFiresOneOfTheTriggersAfterTheStateAndTheDelay) {
    // First after 2 s, then every 1 s of state + 3 s of delay.
    auto entered = statesEntered<BGAnimatorController>(30);
    // Entries fall at 2, 6, 10, 14, 18, 22 and 26 s; an eighth would be due at 30 s, when the run
    // is over.
    ASSERT_EQ(entered.size(), 7u);
    std::set<std::string> kinds;
    for (size_t i = 0; i < entered.size(); ++i) {
        // The text after the @ is the second, and each round comes 4 s after the one before.
        EXPECT_EQ(entered[i].substr(entered[i].find('@') + 1), std::to_string(2 + 4 * i)) << entered[i];
        kinds.insert(entered[i].substr(0, 2));
    }
    EXPECT_GT(kinds.size(), 1u) << "the trigger is chosen at random";
    for (auto& k : kinds)
        EXPECT_TRUE(k == "A1" || k == "A2" || k == "A3" || k == "A4") << k;
    EXPECT_EQ(statesEntered<BGAnimatorController>(30), entered) << "seeded runs repeat";
    // The other driver type must match in picks as well as times, so both have to draw from the
    // seeded random numbers in the same way.
    EXPECT_EQ(statesEntered<BackgroundAnimatorControl>(30), entered);
}

TEST(BackgroundAnimations, WithoutAnAnimatorNothingFails) {
    EXPECT_TRUE(statesEntered<BGAnimatorController>(10, false).empty());
    EXPECT_TRUE(statesEntered<BackgroundAnimatorControl>(10, false).empty());
}

TEST(BackgroundAnimations, TheControllerPlaysAnimOnOneAnimatorAtRandomAndOnTheSecond) {
    registerMenuAmbienceComponents(); // PlayAnimations is called by name
    ambience::seedForTests(3);
    test::SceneHarness h;
    rt::Node& root = h.addScene("BookMenu").addRoot("Clouds");
    // Has no parameters, and no transition leads into Anim, so the driver has to play that state
    // by name. The way back to Idle is automatic after its 1 s.
    const char* doc = R"({"parameters": [], "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Anim", "clip": "a"}],
        "transitions": [{"from": "Anim", "to": "Idle", "exitTime": 1}],
        "clips": [{"name": "idle", "length": 1, "loop": true, "tracks": []},
                  {"name": "a", "length": 1, "loop": false, "tracks": []}]})";
    std::vector<rt::Animator*> clouds;
    for (int i = 0; i < 3; ++i) {
        auto& a = root.addChild("Cloud" + std::to_string(i)).add<rt::Animator>();
        a.setController(controller(doc));
        clouds.push_back(&a);
    }
    // Lives in another scene, outside the driver's node, so it is reached only through secAnimator
    // and does not count among the clouds.
    auto& sun = h.addScene("Sky").addRoot("Sun").add<rt::Animator>();
    sun.setController(controller(doc));
    auto& driver = root.add<BGAnimController>();
    driver.secAnimator = &sun;
    driver.delay = 5;
    // Cloud index to the number of rounds in which it was picked.
    std::map<int, int> picks;
    for (int round = 0; round < 12; ++round) {
        // The first round ends one frame past 2 s, just after the first pick, and the others
        // follow at 5 s steps. Each check thus falls early in the 1 s Anim state, long after the
        // previous round's has ended.
        h.runtime.runFrames(round == 0 ? 2 * 60 + 1 : 5 * 60);
        int playing = 0;
        for (int i = 0; i < 3; ++i)
            if (clouds[size_t(i)]->currentState() == "Anim") ++playing, ++picks[i];
        // One cloud per round, no more and no fewer, while the second animator plays in every
        // round.
        EXPECT_EQ(playing, 1) << "round " << round;
        EXPECT_EQ(sun.currentState(), "Anim");
    }
    // Twelve rounds on the same cloud would mean the pick is not random.
    EXPECT_GT(picks.size(), 1u);
}

} // namespace
