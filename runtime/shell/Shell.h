#pragma once
// Shell: runs a runtime on a screen. In a window (SDL, resizable or full screen) on the real clock at
// a target frame rate; or headless, offscreen at a given size on the virtual clock, when asked or when
// there is no display (SDL_VIDEODRIVER unset and neither DISPLAY nor WAYLAND_DISPLAY set, or no window
// could be opened).
//
// The window loop draws and presents only frames in which something changed, and between frames it
// sleeps until the next frame is due or an event arrives; the window is redrawn when the system asks
// (exposed, resized). Window events reach the input module; closing the window quits.

#include <memory>
#include <string>

#include "runtime/base/Result.h"
#include "runtime/input/EventSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/UiSystem.h"

namespace rt {

struct ShellOptions {
    enum class Mode { Auto, Window, Headless };
    std::string title = "Tetradio";
    Mode mode = Mode::Auto;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    int targetFrameRate = 60;
    /// Headless only: draw a frame only for a screenshot (scenario runs need the pictures, not the frames).
    bool drawOnlyForScreenshots = false;
};

class Shell {
    struct Token {};

public:
    static Result<std::unique_ptr<Shell>> create(const ShellOptions& options);
    Shell(Token, const ShellOptions& options, std::unique_ptr<Renderer> renderer, bool headless);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    /// Whether a window could be shown: a video driver is named, or an X11 or Wayland display is set.
    static bool displayAvailable();

    /// Offscreen on the virtual clock (asked for, or no display, or no window could be opened).
    bool isHeadless() const { return m_headless; }
    Runtime& runtime() { return *m_runtime; }
    EventSystem& events() { return *m_events; }
    Input& input() { return m_events->input(); }
    UiSystem& ui() { return *m_ui; }
    Renderer& renderer() { return *m_renderer; }

    /// Runs frames until the runtime is asked to quit (or, headless, `maxSeconds` of virtual time pass).
    void run(double maxSeconds = 1e30);
    /// One frame: window events, the runtime's frame, presenting if it drew.
    void step();
    /// Draws the current screen and writes it to a PNG file.
    Result<void> screenshot(const std::string& path);

    /// The window's size (or the offscreen surface's); full screen is chosen at creation.
    void setWindowSize(int width, int height);

    uint64_t framesRun() const { return m_frames; }

private:
    void pumpEvents();
    void waitForNextFrame();
    void handle(const void* sdlEvent);

    ShellOptions m_options;
    bool m_headless;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<Runtime> m_runtime;
    std::unique_ptr<EventSystem> m_events;
    std::unique_ptr<UiSystem> m_ui;
    bool m_sdlEvents = false;
    double m_nextFrame = 0;
    uint64_t m_frames = 0;
};

} // namespace rt
