/*
 * Pushes SDL events into the queue of a shell window and checks that one step of the loop turns
 * them into pointer, click, key and text input, and that a quit event ends the loop. The events
 * are queued between two calls of step, so the second call has to handle them all in a single
 * frame.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "runtime/base/Log.h"
#include "runtime/shell/Shell.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiComponents.h"

using namespace rt;

namespace {
// Finds the window by trying small ids and takes the lowest that exists, which assumes the shell's
// window is the only one. SDL ids are not zero, so 0 means none was found.
Uint32 windowId() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_GetWindowFromID(id)) return id;
    return 0;
}
// SDL copies the event into its queue, so the caller may reuse the same variable. A result other
// than 1 means it was filtered out or failed.
void push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
} // namespace

// SDL's dummy video driver gives a real window and event queue without a display.
TEST(ShellWindow, WindowEventsReachTheInputModuleWithYUpAndQuitEndsTheLoop) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setLogToStderr(false);
    ShellOptions o;
    o.mode = ShellOptions::Mode::Window;
    o.width = 640;
    o.height = 360;
    auto made = Shell::create(o);
    ASSERT_TRUE(made) << made.error();
    Shell& shell = *made.value();
    ASSERT_FALSE(shell.isHeadless());
    registerUiComponents();
    auto scene = std::make_unique<Scene>("Menu");
    Node& canvas = scene->addRoot("Canvas");
    canvas.add<Canvas>();
    canvas.add<InputDispatcher>();
    Node& low = canvas.addChild("Low"); // near the bottom of the window: y up from the bottom edge
    low.setAnchors({0, 0}, {0, 0});
    low.setPivot({0, 0});
    low.setSizeDelta({200, 80});
    low.setAnchoredPosition({20, 20});
    low.add<Image>();
    int clicks = 0;
    low.add<Button>().onClick.add([&] { ++clicks; });
    shell.runtime().loadScene(std::move(scene), LoadMode::Add);
    shell.step();

    Uint32 id = windowId();
    ASSERT_NE(id, 0u);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    // Anchored and pivoted at the bottom left corner, the button covers x 20 to 220 and y 20 to
    // 100. Row 300 of 360 is y 60 and hits it; without the flip, y 300 would miss.
    e.motion.x = 100;
    e.motion.y = 300; // window rows run down: 60 pixels above the bottom edge
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 300;
    push(e);
    // Reuses the press event, so the release has the same window, button and position. Both fall
    // into one frame and must still make one click.
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "γ", sizeof e.text.text);
    push(e);
    shell.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(shell.input().pointerPosition().y, 60, 0.5f);
    EXPECT_TRUE(input().keyDown(Key::Escape));
    // Key presses and typed text share one list in order of arrival, so the text is the second
    // entry.
    ASSERT_EQ(input().keyboardThisFrame().size(), 2u);
    EXPECT_EQ(input().keyboardThisFrame()[1].text, "γ");

    e = {};
    e.type = SDL_QUIT;
    push(e);
    shell.run(5);
    EXPECT_TRUE(shell.runtime().quitRequested());
    EXPECT_LT(shell.runtime().clock().time(), 1.0) << "closing the window ends the loop at once";
}
