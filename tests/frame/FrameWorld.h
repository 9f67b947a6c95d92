/*
 * Builds a small activity in one headless runtime, so that tests can press the real buttons and
 * read what the learner would see. A click on the strip reaches the engine as a check or restart;
 * the engine writes a scripted score to the shared activityData and marks pages, and the strip and
 * pager show the outcome. The activity scene is loaded before the templates, and frames are run
 * before a test begins. Recorder listens on the event bus beside them and counts what is
 * published.
 */
#pragma once
// An activity scene with a tiny engine and, loaded after it as in the application, a template scene with
// the check strip and the pager, all built in code on a headless runtime.

#include <gtest/gtest.h>

#include "core/events/EventManager.h"
#include "core/frame/ControlPanel.h"
#include "core/frame/CorrectKnob.h"
#include "core/frame/FrameComponents.h"
#include "core/frame/MainManager.h"
#include "core/frame/SwitchPanel.h"
#include "runtime/base/Log.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"

namespace frametest {

/// Judges by a script: the score of the next check and the pages to mark correct.
class TestEngine : public MainManager {
public:
    int nextScore = 0;
    std::vector<int> correctPages;
    int restarts = 0;
    int pages = 1;
    bool moving = false; // the board is on its way: checks and restarts wait

    // While this is true the frame holds checks and restarts back; a test clears the flag and runs
    // frames to let them through.
    bool isMoving() const override { return moving; }

protected:
    // The pager is looked up in the loaded scenes and gets the pages here, from which it makes its
    // knobs. The lookup may give null, and then there is nothing to fill.
    void setUp() override {
        MainManager::setUp();
        if (SwitchPanel* pager = switchPanel()) pager->Init(ActivityObjects);
    }
    // The page numbers count from 0 and must lie inside ActivityObjects, since the index is not
    // checked. The CorrectKnob added here is a message to the pager, which removes it once read.
    void OnCheck(CheckEvent&) override {
        activityData->score = nextScore;
        for (int i : correctPages)
            ActivityObjects[size_t(i)]->add<CorrectKnob>();
    }
    // Only counts. The score and the flags are cleared by the frame around it, which the restart
    // test depends on.
    void OnRestart(RestartEvent&) override { ++restarts; }
};

/// Counts what the frame publishes.
struct Recorder {
    int sounds = 0, switches = 0;
    // One entry for each event, in order, so a test can tell a single event from a repeated one.
    std::vector<bool> nextEnabled;
    // Counting starts here, so a recorder made after the FrameWorld leaves out the events of its
    // setup.
    Recorder() {
        auto& bus = EventManager::Instance();
        bus.AddListener<SoundClipEvent, Recorder>(this, &Recorder::onSound);
        bus.AddListener<SwitchEvent, Recorder>(this, &Recorder::onSwitch);
        bus.AddListener<NextActivityEvent, Recorder>(this, &Recorder::onNext);
    }
    // The bus outlives the recorder and holds its address, so each listener added above is removed
    // here.
    ~Recorder() {
        auto& bus = EventManager::Instance();
        bus.RemoveListener<SoundClipEvent, Recorder>(this, &Recorder::onSound);
        bus.RemoveListener<SwitchEvent, Recorder>(this, &Recorder::onSwitch);
        bus.RemoveListener<NextActivityEvent, Recorder>(this, &Recorder::onNext);
    }
    void onSound(SoundClipEvent&) { ++sounds; }
    void onSwitch(SwitchEvent&) { ++switches; }
    void onNext(NextActivityEvent& e) { nextEnabled.push_back(e.isEnabled); }
};

// Used both for the knob template and as the pager's reset colour, so an untouched knob and a
// reset one compare equal.
inline const rt::Color kNeutral = rt::Color::bytes(143, 163, 184);

class FrameWorld {
public:
    // total becomes the activity's totalScore; 0 is allowed and serves the test of a missing
    // total. Moving the scene into the runtime moves only its owning pointer, so engine stays
    // valid.
    explicit FrameWorld(int pages, int total = 5) {
        rt::setLogToStderr(false);
        rt::registerUiComponents(); // knob copies carry their button, image and text
        registerFrameComponents();
        auto activity = std::make_unique<rt::Scene>("Act1");
        rt::Node& root = activity->addRoot("Activity");
        engine = &root.add<TestEngine>();
        for (int i = 0; i < pages; ++i)
            engine->ActivityObjects.emplace_back(&root.addChild("Page" + std::to_string(i + 1)));
        // Set before the scene is loaded, because the engine needs its data when it is set up.
        engine->activityData = std::make_shared<ActivityData>();
        engine->activityData->sceneID = "Act1";
        engine->activityData->totalScore = total;
        h.runtime.loadScene(std::move(activity), rt::LoadMode::Add);
        h.runtime.loadScene(templates(), rt::LoadMode::Add);
        h.runtime.frame();
        h.runtime.frame();
    }
    // The body runs before the members are destroyed, so the scenes are taken down while the
    // harness is still whole.
    ~FrameWorld() { h.runtime.shutdown(); }

    // Every call points panel and pager at the scene it has just built. After a second call
    // check(), restart() and score() therefore work on the newer strip, not the first.
    std::unique_ptr<rt::Scene> templates() {
        auto scene = std::make_unique<rt::Scene>("Templates");
        rt::Node& canvas = scene->addRoot("Canvas");
        rt::Node& strip = canvas.addChild("ControlPanel");
        panel = &strip.add<ControlPanel>();
        panel->checkButton = &strip.addChild("CheckButton").add<rt::Button>();
        panel->restartButton = &strip.addChild("RestartButton").add<rt::Button>();
        panel->scoreText = &strip.addChild("Score").add<rt::Text>();
        // The text before anything is published; it stays when the total is 0.
        panel->scoreText->setText("0/0");

        rt::Node& pagerNode = canvas.addChild("SwitchPanel");
        pager = &pagerNode.add<SwitchPanel>();
        pager->previousButton = &pagerNode.addChild("PreviousButton").add<rt::Button>();
        pager->nextButton = &pagerNode.addChild("NextButton").add<rt::Button>();
        rt::Node& nav = pagerNode.addChild("NavPanel");
        nav.add<rt::HorizontalLayoutGroup>();
        pager->navPanel = &nav;
        // The order of the children counts: the highlight is child 0 and the button child 1, and
        // the helpers below reach them by these numbers.
        auto knob = std::make_unique<rt::Node>("Knob");
        knob->addChild("Highlight").add<rt::Image>();
        rt::Node& face = knob->addChild("KnobButton");
        face.add<rt::Image>().setColor(kNeutral);
        face.add<rt::Button>();
        face.addChild("Number").add<rt::Text>();
        // The scene takes over the knob and hands back a reference, so the pager's pointer lives
        // as long as the scene.
        pager->Knob = &scene->addTemplate(std::move(knob));
        pager->resetKnobColor = kNeutral;
        return scene;
    }

    // The script is laid down before the click, since the engine reads it while handling the
    // check. Leaving out correct clears the marks of an earlier call.
    void check(int score, std::vector<int> correct = {}) {
        engine->nextScore = score;
        engine->correctPages = std::move(correct);
        panel->checkButton->click();
    }
    void restart() { panel->restartButton->click(); }

    std::string score() const { return panel->scoreText->getText(); }
    rt::Color knobColour(int i) const { return pager->Knobs[size_t(i)]->child(1)->get<rt::Image>()->color; }
    float highlight(int i) const { return pager->Knobs[size_t(i)]->child(0)->get<rt::Image>()->color.a; }
    rt::Button* knobButton(int i) const { return pager->Knobs[size_t(i)]->child(1)->get<rt::Button>(); }
    // Gives the first page whose own active flag is set, counting from 0, or -1 if there is none,
    // as with no pages.
    int visiblePage() const {
        for (size_t i = 0; i < engine->ActivityObjects.size(); ++i)
            if (engine->ActivityObjects[i]->activeSelf()) return int(i);
        return -1;
    }

    test::SceneHarness h;
    // These three are not owned: they point into scenes held by the runtime in h.
    TestEngine* engine = nullptr;
    ControlPanel* panel = nullptr;
    SwitchPanel* pager = nullptr;
};

} // namespace frametest
