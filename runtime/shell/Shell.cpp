// Shell: window or offscreen, the frame loop with idle sleeping, and SDL events into the input module.
//
// Sections: creation, the loop, events.

#include "runtime/shell/Shell.h"

#include "runtime/net/DefaultClient.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "runtime/base/Log.h"
#include "runtime/render/PictureDecoding.h"

namespace rt {

// --- creation ---

bool Shell::displayAvailable() {
    // A variable that is set but empty counts as not set.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // Looks only at the environment and opens nothing, so a window may still fail to open;
    // create() handles that case.
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Picks the mode, then tries a window, then falls back to an offscreen surface. Even Mode::Window
// can therefore end up headless, which isHeadless() tells. Only a failed offscreen surface makes
// the result an error.
Result<std::unique_ptr<Shell>> Shell::create(const ShellOptions& options) {
    initPictureDecoders(); // before bundle openings decode pictures on threads of their own
    bool headless = options.mode == ShellOptions::Mode::Headless;
    if (options.mode == ShellOptions::Mode::Auto && !displayAvailable()) {
        logInfo("shell: no display; running headless at ", options.width, "x", options.height);
        headless = true;
    }
    std::unique_ptr<Renderer> renderer;
    if (!headless) {
        WindowFlags flags;
        flags.resizable = options.resizable;
        flags.fullscreen = options.fullscreen;
        flags.vsync = options.vsync;
        flags.highDpi = true;
        auto window = Renderer::createWindow(options.title, options.width, options.height, flags);
        if (window) {
            renderer = std::move(window.value());
        } else {
            logWarning("shell: ", window.error(), "; running headless");
            headless = true;
        }
    }
    if (headless) {
        auto offscreen = Renderer::createOffscreen(options.width, options.height);
        if (!offscreen) return fail(offscreen.error());
        renderer = std::move(offscreen.value());
    }
    // make_unique needs a public constructor; the private Token type keeps other code from naming
    // what it takes to call it.
    return std::make_unique<Shell>(Token{}, options, std::move(renderer), headless);
}

// The event system and the UI are given the runtime, and the UI also a plain pointer to the
// renderer, so both are created after these.
Shell::Shell(Token, const ShellOptions& options, std::unique_ptr<Renderer> renderer, bool headless)
    : m_options(options), m_headless(headless), m_renderer(std::move(renderer)) {
    m_runtime = std::make_unique<Runtime>(headless ? ClockMode::Virtual : ClockMode::Real);
    // At least 1, because the frame period is one divided by this rate.
    m_runtime->clock().setTargetFrameRate(std::max(1, options.targetFrameRate));
    m_events = std::make_unique<EventSystem>(*m_runtime);
    m_ui = std::make_unique<UiSystem>(*m_runtime, m_renderer.get());
    if (headless && options.drawOnlyForScreenshots) m_ui->setDrawOnRequestOnly(true);
    // Without a window, input comes only through input(), as scenarios do it, and SDL's queue is
    // not read.
    m_sdlEvents = !headless;
    // SDL sends the SDL_TEXTINPUT events that handle() passes on only while text input is started.
    if (m_sdlEvents) SDL_StartTextInput();
}

Shell::~Shell() {
    // Destroyed moments run while the event system, the UI and the renderer still exist.
    m_runtime->shutdown();
    // The reverse of the order of creation, so that each object goes before the ones it was given.
    m_ui.reset();
    m_events.reset();
    m_runtime.reset();
    m_renderer.reset();
}

void Shell::setWindowSize(int width, int height) {
    m_renderer->setSize(width, height);
    // Nothing in the scene has changed, so without the request no frame would be drawn at the new
    // size.
    m_ui->requestRedraw();
}

Result<void> Shell::screenshot(const std::string& path) {
    // Lays out and draws at once, outside the frame loop, so the picture shows the present state
    // even when ordinary frames are not drawn.
    m_ui->updateCanvases();
    m_ui->draw();
    // Written before presenting, since a back buffer's content cannot be relied on afterwards. A
    // failed write still presents, and its error is returned.
    auto written = m_renderer->writePng(path);
    if (!m_headless) m_renderer->present();
    return written;
}

// --- the loop ---

namespace {
// A steady clock, so a change of the system time does not disturb the pacing. Only differences
// between two calls mean anything.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void Shell::step() {
    // Events come first, so the frame in the same step already answers them.
    pumpEvents();
    m_runtime->frame();
    ++m_frames;
    if (m_ui->lastFrameDrawn() && !m_headless) m_renderer->present();
}

void Shell::run(double maxSeconds) {
    // Measured on the runtime's clock. Headless there is no waiting, so frames follow each other
    // as fast as they can be computed.
    double end = m_runtime->clock().time() + maxSeconds;
    // Set afresh, so time spent before the loop does not count as a delay.
    m_nextFrame = nowSeconds();
    while (!m_runtime->quitRequested() && m_runtime->clock().time() < end) {
        step();
        if (!m_headless) waitForNextFrame();
    }
}

void Shell::waitForNextFrame() {
    double period = 1.0 / std::max(1, m_runtime->clock().targetFrameRate());
    // Counts from the last due time, not from now, so small delays do not add up. At 60 frames a
    // second, a frame that took 5 ms is followed by a wait of about 11.7 ms.
    m_nextFrame += period;
    double now = nowSeconds();
    // With a period of 16.7 ms, being 8 ms late keeps the schedule and the next frame starts at
    // once; being 80 ms late starts a new schedule from now.
    if (now > m_nextFrame + period) m_nextFrame = now; // after a stall, do not hurry to catch up
    // Sleep until the frame is due, waking for events as they come; an idle screen costs almost nothing.
    // A download under way is served meanwhile, so it runs at the network's pace, not the frames'.
    while (!m_runtime->quitRequested()) {
        double remaining = m_nextFrame - nowSeconds();
        if (remaining <= 0) break;
        SDL_Event e;
        // Rounded up and at least 1: a remaining 0.4 ms cut down to 0 would make the wait return
        // at once and the loop spin.
        int ms = std::max(1, int(std::ceil(remaining * 1000)));
        // The limit of 2 ms keeps window events from waiting long behind a download; they are
        // polled here because this branch skips the wait below.
        if (net::serviceDefaultClient(std::min(ms, 2))) {
            while (SDL_PollEvent(&e))
                handle(&e);
            continue;
        }
        if (SDL_WaitEventTimeout(&e, ms)) handle(&e);
    }
}

// --- events ---

namespace {

// Letters are mapped by their distance from A, so Key::A to Key::Z must stay consecutive and in
// order. SDL's code for a letter is the same with or without Shift.
Key keyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // the back button of phones and tablets
        return Key::Escape;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return Key::Control;
    case SDLK_LALT:
    case SDLK_RALT:
        return Key::Alt;
    default:
        // Such keys still reach the input module, as Unknown; the characters they type arrive
        // separately as text events.
        return Key::Unknown;
    }
}

int buttonOf(Uint8 b) {
    // Left is 0, right is 1, and the middle and any further buttons share 2.
    return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2;
}

} // namespace

void Shell::pumpEvents() {
    if (!m_sdlEvents) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(&e);
}

// The pointer must be to an SDL_Event; the header declares it as void and so does not need SDL.
void Shell::handle(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    Input& in = m_events->input();
    // Window points to output pixels, y up.
    auto toScreen = [&](Uint32 windowId, int x, int y) {
        // High-density screens have more pixels than window points.
        SDL_Window* w = SDL_GetWindowFromID(windowId);
        // Sizes stay 0 when the window is not found, and the scale is then 1.
        int ww = 0, wh = 0;
        if (w) SDL_GetWindowSize(w, &ww, &wh);
        OutputSize out = m_renderer->outputSize();
        // With a window of 640x360 points and an output of 1280x720, both scales are 2, so a click
        // at (100, 50) becomes (200, 620).
        float sx = ww > 0 ? float(out.width) / float(ww) : 1, sy = wh > 0 ? float(out.height) / float(wh) : 1;
        return Vec2{float(x) * sx, float(out.height) - float(y) * sy};
    };
    switch (e.type) {
    case SDL_QUIT:
        m_runtime->quit();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The window's content may be lost or of the wrong size although nothing in the scene
            // changed, so a redraw has to be asked for.
            m_ui->requestRedraw();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Releases that happen while another window has the focus are not reported here, so
            // held keys and buttons would otherwise stay down.
            in.releaseAll();
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        m_ui->requestRedraw();
        break;
    case SDL_MOUSEMOTION:
        in.movePointer(toScreen(e.motion.windowID, e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        in.pressPointer(toScreen(e.button.windowID, e.button.x, e.button.y), buttonOf(e.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        in.releasePointer(toScreen(e.button.windowID, e.button.x, e.button.y), buttonOf(e.button.button));
        break;
    case SDL_MOUSEWHEEL: {
        // With flipped (natural) scrolling SDL reports the opposite sign; this turns it back to
        // the usual direction.
        float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        in.scroll({float(e.wheel.x) * dir, float(e.wheel.y) * dir});
        break;
    }
    case SDL_KEYDOWN:
        in.pressKey(keyOf(e.key.keysym.sym), e.key.repeat != 0);
        break;
    case SDL_KEYUP:
        in.releaseKey(keyOf(e.key.keysym.sym));
        break;
    case SDL_TEXTINPUT:
        in.enterText(e.text.text);
        break;
    default:
        break;
    }
}

} // namespace rt
