#pragma once
// Application services the platform provides: version, folders, platform kind, quit, frame pacing,
// screen size and sleep. The shell fills these in; tests set what they need.

#include <functional>
#include <string>

namespace rt {

struct Platform {
    std::string version = "0.0.0";
    /// "Linux", "Windows", "macOS", "Android", "iOS".
    std::string kind = "Linux";
    /// The per-application persistent data folder.
    std::string persistentDataPath;
    /// The read-only packaged-content folder installed with the application.
    std::string packagedContentPath;
    int screenWidth = 1920;
    int screenHeight = 1080;
    /// Names under which the window remembers its mode and size in the preference store.
    std::string fullscreenKey = "window.fullscreen";
    std::string heightKey = "window.height";
    std::string widthKey = "window.width";

    std::function<void()> quit;
    std::function<void(int fps)> setTargetFrameRate;
    std::function<void(bool on)> setVSync;
    std::function<void(bool keepAwake)> setKeepScreenOn;
};

Platform& platform();

} // namespace rt
