/*
 * Plays a learner's clicks through a headless shell, from a menu button to the answer of the
 * question it raises. The popup manager goes into the shell's root scene and the menu into a scene
 * added beside it, so the button's callback can keep a reference to the manager. A text script
 * then clicks, waits for the popup to come and go, and checks its labels and the log line written
 * by the action.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/popups/PopupManager.h"
#include "core/popups/PopupTemplates.h"
#include "runtime/base/Log.h"
#include "runtime/shell/Scenario.h"
#include "runtime/shell/Shell.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiComponents.h"
#include "tests/popups/PopupHarness.h"
#include "tests/support/TempDir.h"

using namespace rt;

// The whole path a learner takes: a button raises a question, the learner answers it, the action runs.
TEST(PopupScenario, AQuestionIsOpenedAndAnsweredFromAScenario) {
    setLogToStderr(false);
    ShellOptions o;
    o.mode = ShellOptions::Mode::Headless;
    o.width = 1280;
    o.height = 720;
    auto made = Shell::create(o);
    ASSERT_TRUE(made) << made.error();
    Shell& shell = *made.value();
    registerUiComponents();
    PopupManager& popups = test::addPopupManager(shell.runtime().rootScene());

    auto menu = std::make_unique<Scene>("BookMenu");
    Node& canvas = menu->addRoot("Canvas");
    canvas.add<Canvas>();
    canvas.add<CanvasScaler>();
    canvas.add<InputDispatcher>();
    Node& lesson = canvas.addChild("Lesson1");
    lesson.setSizeDelta({400, 120});
    lesson.add<Image>().color = Color::bytes(60, 140, 90);
    lesson.add<Button>().onClick.add([&popups] {
        PopupWindow* w = popups.popUp(
            "ActionPopup", "Download Lesson 1", "Do you want to download Lesson 1?",
            [] { logInfo("downloading Lesson 1"); }, true);
        // popUp returns null when it can make no popup, and the relabelling below needs a real
        // one.
        if (!w) return;
        PopupWindow::labelOf(w->cancel.get())->setText("No");
        PopupWindow::labelOf(w->yes.get())->setText("Yes");
    });
    shell.runtime().loadScene(std::move(menu), LoadMode::Add);

    test::TempDir out;
    // The question is raised twice: Yes must write the log line, while the button relabelled "No"
    // is still found by its node name, Cancel.
    auto r = runScenarioText(shell, R"(
expect-inactive //ActionPopup
click BookMenu/Canvas/Lesson1
wait-until //ActionPopup active 1
expect-text //Title "Download Lesson 1"
expect-text //Message "Do you want to download Lesson 1?"
expect-text //Cancel "No"
screenshot question
click //Yes
expect-log "downloading Lesson 1"
wait-until //ActionPopup inactive 1
# a second question, answered No this time
click //Lesson1
click //Cancel
wait-until //ActionPopup inactive 1
)",
                             "question.scenario", out.path().string());
    EXPECT_TRUE(r) << r.error();
    // The script's "screenshot question" names this file, written to the output folder passed
    // above.
    EXPECT_TRUE(std::filesystem::exists(out / "question.png"));
}
