#include "runtime/base/Paths.h"

#include <cstdlib>
#include <unistd.h>

namespace rt::paths {

namespace {
std::filesystem::path xdg(const char* var, const char* fallback, const std::string& app) {
    const char* v = std::getenv(var);
    std::filesystem::path base;
    if (v && *v && std::filesystem::path(v).is_absolute()) {
        base = v;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/tmp") / fallback;
    }
    return base / app;
}
} // namespace

std::filesystem::path userConfigDir(const std::string& app) {
    return xdg("XDG_CONFIG_HOME", ".config", app);
}
std::filesystem::path userDataDir(const std::string& app) {
    return xdg("XDG_DATA_HOME", ".local/share", app);
}
std::filesystem::path userStateDir(const std::string& app) {
    return xdg("XDG_STATE_HOME", ".local/state", app);
}

std::filesystem::path executableDir() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return self.parent_path();
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
    return true;
}

} // namespace rt::paths
