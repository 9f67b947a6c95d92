#pragma once
// Per-user folders (XDG base directories) and the folder of the running executable.

#include <filesystem>
#include <string>

namespace rt::paths {

/// $XDG_CONFIG_HOME/<app> or ~/.config/<app>: preferences live here.
std::filesystem::path userConfigDir(const std::string& app);
/// $XDG_DATA_HOME/<app> or ~/.local/share/<app>: downloaded content lives here.
std::filesystem::path userDataDir(const std::string& app);
/// $XDG_STATE_HOME/<app> or ~/.local/state/<app>: the log file lives here.
std::filesystem::path userStateDir(const std::string& app);
/// Folder holding the running executable.
std::filesystem::path executableDir();

/// True when `name` is a plain file name: not empty, no separator, not "." or "..", not absolute.
bool isPlainFileName(const std::string& name);

} // namespace rt::paths
