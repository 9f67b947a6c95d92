/*
 * Runs scenario scripts against a headless shell that shows a small menu, and checks the result,
 * the screenshot file, the virtual clock and the wording of failures. Menu builds the shell and
 * the scene in code, and its run method passes the script on under the name menu.scenario, which
 * error messages repeat together with the line number. Script clicks reach the Open button's
 * callback, which shows the panel and writes the log line the script looks for. The last test
 * leaves scripts aside and starts a shell without a display.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/shell/Scenario.h"
#include "runtime/shell/Shell.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/TempDir.h"

using namespace rt;

namespace {

// A menu with a button that shows a panel; the panel has a label and a name field, and hides itself
// again two seconds after it was shown.
class HideLater : public Component {
protected:
    void onActivated() override { invoke("hide", 2); }

public:
    void hide() { node().setActive(false); }
    template <class V>
    void fields(V&) {}
    // Ties the string given to invoke above to the method, so the two names have to agree.
    static void methods(MethodList<HideLater>& m) { m("hide", &HideLater::hide); }
};

// Owns the shell and the output folder for one scenario, so screenshots are gone when the Menu is.
struct Menu {
    std::unique_ptr<Shell> shell;
    test::TempDir out;
    Node* panel = nullptr;
    explicit Menu(bool drawOnlyForScreenshots = false) {
        setLogToStderr(false);
        ShellOptions o;
        o.mode = ShellOptions::Mode::Headless;
        o.drawOnlyForScreenshots = drawOnlyForScreenshots;
        o.width = 640;
        o.height = 360;
        auto made = Shell::create(o);
        EXPECT_TRUE(made) << (made ? "" : made.error());
        shell = std::move(made.value());
        registerUiComponents();
        registerComponent<HideLater>("TestHideLater");
        auto scene = std::make_unique<Scene>("Menu");
        Node& canvas = scene->addRoot("Canvas");
        canvas.add<Canvas>();
        canvas.add<InputDispatcher>();
        Node& open = canvas.addChild("Open");
        open.setSizeDelta({200, 60});
        open.setAnchoredPosition({0, 100});
        open.add<Image>();
        Node& p = canvas.addChild("Panel");
        p.setSizeDelta({400, 160});
        p.add<Image>().color = Color::bytes(230, 230, 240);
        p.add<HideLater>();
        Node& label = p.addChild("Label");
        label.setSizeDelta({380, 40});
        label.setAnchoredPosition({0, 50});
        label.add<Text>().text = "Hello";
        Node& name = p.addChild("Name");
        name.setSizeDelta({380, 50});
        name.add<Image>();
        Node& nameText = name.addChild("Text");
        // Anchors from corner to corner stretch the text over the whole field.
        nameText.setAnchors({0, 0}, {1, 1});
        auto& t = nameText.add<Text>();
        auto& field = name.add<InputField>();
        // The field shows what is typed through this Text, which is where the script's expect-text
        // on Name finds it.
        field.textComponent = &t;
        // Switched off before the scene is loaded, so the two seconds of HideLater start when the
        // button shows the panel and not at loading.
        p.setActive(false);
        panel = &p;
        // The callback captures this, so a Menu must stay where it was built for as long as its
        // shell can deliver clicks.
        open.add<Button>().onClick.add([this] {
            panel->setActive(true);
            logInfo("panel shown");
        });
        // The runtime owns the scene from here on; panel is a plain pointer into it and stays
        // valid because the panel is only hidden, never destroyed.
        shell->runtime().loadScene(std::move(scene), LoadMode::Add);
    }
    Result<void> run(const std::string& text) {
        return runScenarioText(*shell, text, "menu.scenario", out.path().string());
    }
};

} // namespace

TEST(Scenario, DrivesAScreenByPathsAndWritesScreenshots) {
    for (bool drawOnlyForScreenshots : {false, true}) {
        SCOPED_TRACE(drawOnlyForScreenshots ? "drawing only for screenshots" : "drawing every changed frame");
        Menu m(drawOnlyForScreenshots);
        // The first check passes although a // path finds only active nodes: a panel that is not
        // found counts as inactive. The Greek name sends text beyond ASCII through typing, and
        // Backspace then removes the full stop. The limit of 3 s in wait-until leaves room for the
        // panel to hide itself after 2 s.
        auto r = m.run(R"(
# open the panel and fill in a name
seed 42
expect-inactive //Panel
click Menu/Canvas/Open
expect-active Canvas/Panel
expect-log "panel shown"
expect-text //Label "Hello"
click //Name
type "Ελένη K."
key Backspace
expect-text //Name "Ελένη K"
screenshot panel
wait-until //Panel inactive 3
quit
click //Open
)");
        EXPECT_TRUE(r) << r.error();
        EXPECT_TRUE(std::filesystem::exists(m.out / "panel.png"));
        EXPECT_FALSE(m.panel->activeSelf()) << "quit ends the scenario before its last line";
        if (drawOnlyForScreenshots)
            EXPECT_EQ(m.shell->ui().drawnFrames(), 1u) << "the screenshot alone";
        else
            EXPECT_GT(m.shell->ui().drawnFrames(), 1u);
    }
}

TEST(Scenario, AFailedLineNamesItselfWithWhatWasExpectedAndFound) {
    struct Case {
        const char* line;
        const char* expected;
        const char* found;
    };
    // Each row is one failing command with the fragments its error must contain. The panel is
    // never opened here, so its full path finds it inactive. A screenshot name that leads out of
    // the output folder is refused.
    const Case cases[] = {
        {"expect-text //Open \"Hi\"", "expected: a text at //Open", "found: a node without text"},
        {"click Canvas/Missing", "expected: a node at Canvas/Missing", "found: none"},
        {"click //Panel", "expected: a node at //Panel", "found: none"}, // "//" finds only active nodes
        {"click Canvas/Panel", "expected: Canvas/Panel active", "found: inactive"},
        {"expect-active Canvas/Panel", "expected: Canvas/Panel active", "found: inactive"},
        {"key Hyper", "expected: a key name", "found: Hyper"},
        {"wait soon", "expected: a number of seconds", "found: soon"},
        {"seed many", "expected: a whole number", "found: many"},
        {"wait-until Canvas/Panel active 0.5", "within 0.5 s", "found: inactive"},
        {"expect-log \"never said\"", "a log line containing \"never said\"", "found: none"},
        {"screenshot ../outside", "expected: a plain file name", "found: ../outside"},
        {"expect-text //Label \"open", "expected: a closing quote", "found: an open quote"},
        {"dance //Open", "expected: a command", "found: dance"},
        {"drag //Open", "expected: drag PATH PATH [steps]", "found: //Open"},
    };
    for (const Case& c : cases) {
        // A new Menu for each row, so that clock, log and panel state do not leak from one failure
        // into the next.
        Menu m;
        auto r = m.run(std::string("# first line\n") + c.line + "\n");
        ASSERT_FALSE(r) << c.line;
        EXPECT_NE(r.error().find(std::string("menu.scenario:2: ") + c.line), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(c.expected), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(c.found), std::string::npos) << r.error();
    }
}

TEST(Scenario, WaitRunsOnTheVirtualClockAndAMissingFileIsAnError) {
    Menu m;
    double before = m.shell->runtime().clock().time();
    // The panel hides 2 s after the click, so it is still up after 1.5 s and gone after 2.5 s.
    auto r = m.run("click //Open\nwait 1.5\nexpect-active //Panel\nwait 1\nexpect-inactive Canvas/Panel\n");
    EXPECT_TRUE(r) << r.error();
    // The waits add up to 2.5 s; the margin leaves room for frames spent on the other commands.
    EXPECT_NEAR(m.shell->runtime().clock().time() - before, 2.5, 0.2);
    auto missing = runScenario(*m.shell, (m.out / "none.scenario").string(), m.out.path().string());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot read scenario"), std::string::npos);
}

TEST(Shell, RunsHeadlessWhenThereIsNoDisplay) {
    const char* saved[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    // Values are copied before the variables are cleared. Only those that were set are kept, so
    // the loop at the end leaves the others unset as before.
    std::vector<std::pair<std::string, std::string>> keep;
    for (const char* k : saved)
        if (const char* v = std::getenv(k)) keep.emplace_back(k, v);
    for (const char* k : saved)
        unsetenv(k);
    EXPECT_FALSE(Shell::displayAvailable());
    // The mode is left at its default, so going headless is the decision of Shell::create.
    ShellOptions o;
    o.width = 320;
    o.height = 200;
    auto s = Shell::create(o);
    ASSERT_TRUE(s) << s.error();
    EXPECT_TRUE(s.value()->isHeadless());
    EXPECT_EQ(s.value()->runtime().clock().mode(), ClockMode::Virtual);
    EXPECT_EQ(s.value()->renderer().outputSize(), (OutputSize{320, 200}));
    s.value()->run(0.5);
    // The margin is a little more than one frame at 60 Hz, which lasts 0.0167 s.
    EXPECT_NEAR(s.value()->runtime().clock().time(), 0.5, 0.02);
    for (auto& [k, v] : keep)
        setenv(k.c_str(), v.c_str(), 1);
}
