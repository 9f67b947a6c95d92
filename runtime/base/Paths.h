#pragma once
// Per-user folders (XDG base directories) and the folder of the running executable.

#include <cstdint>
#include <filesystem>
#include <string>

#include "runtime/base/Result.h"

namespace rt::paths {

/// $XDG_CONFIG_HOME/<app> or ~/.config/<app>: preferences live here.
std::filesystem::path userConfigDir(const std::string& app);
/// $XDG_DATA_HOME/<app> or ~/.local/share/<app>: downloaded content lives here.
std::filesystem::path userDataDir(const std::string& app);
/// $XDG_STATE_HOME/<app> or ~/.local/state/<app>: the log file lives here.
std::filesystem::path userStateDir(const std::string& app);
/// Folder holding the running executable.
std::filesystem::path executableDir();
/// Where the application's own read-only files are: <exe>/../share/<app> in an installed tree (found from
/// the executable, so the tree may be moved), else the executable's folder, as in a build folder, where
/// the build puts them beside it.
std::filesystem::path resourceDir(const std::string& app);
/// <exe>/../share/<app>, whether or not it is there: where an installed application's files belong.
std::filesystem::path installedResourceDir(const std::string& app);

/// True when `name` is a plain file name: not empty, no separator, not "." or "..", not absolute.
bool isPlainFileName(const std::string& name);

/// True for the file-system root, the home folder and each of its ancestors: folders no application may
/// fill or empty, whatever a configuration says. Links and relative spellings are resolved first.
bool isRootOrHomeFolder(const std::filesystem::path& folder);
/// Why such a folder is refused, for messages.
inline constexpr const char* kRootOrHomeFolder = "it is the file-system root, the home folder or one of its "
                                                 "ancestors";

/// The whole content of a regular file of at most `maxBytes`. A folder, a device, a pipe or a larger file
/// is an error naming it: a command-line argument must not make the program read without end.
Result<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes);

} // namespace rt::paths
