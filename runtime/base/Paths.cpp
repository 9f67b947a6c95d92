/*
 * Finds the folders an application uses, judges names and folders, and reads whole files within a
 * size limit. Per-user folders come from the environment, the application's own files from the
 * place of the running executable. Nothing here creates a folder or remembers an earlier answer,
 * so results follow the environment and the file system at the time of the call. Failed reads come
 * back as a Result whose message names the file.
 */
#include "runtime/base/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "runtime/base/Log.h"

namespace rt::paths {

namespace {
std::filesystem::path xdg(const char* var, const char* fallback, const std::string& app) {
    const char* v = std::getenv(var);
    std::filesystem::path base;
    // An empty or relative value counts as unset, as the XDG rules ask; a relative one would
    // depend on the working directory.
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

std::filesystem::path installedResourceDir(const std::string& app) {
    // The ".." is removed textually: /opt/x/bin leads to /opt/x/share/app for an application named
    // app.
    return (executableDir() / ".." / "share" / app).lexically_normal();
}

std::filesystem::path resourceDir(const std::string& app) {
    std::filesystem::path installed = installedResourceDir(app);
    std::error_code ec;
    return std::filesystem::is_directory(installed, ec) ? installed : executableDir();
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The backslash is refused too, although Linux allows it in a name.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
    return true;
}

bool isRootOrHomeFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(folder, ec);
    // A folder that cannot be resolved counts as forbidden, so an error leads to refusal.
    if (ec || canonical.empty() || canonical == canonical.root_path()) return true;
    if (const char* home = std::getenv("HOME"); home && *home) {
        fs::path h = fs::weakly_canonical(home, ec);
        // The home folder itself or one of its ancestors ("a/b" is one of "a/b/c" when all of it matches).
        if (!ec &&
            std::mismatch(canonical.begin(), canonical.end(), h.begin(), h.end()).first == canonical.end())
            return true;
    }
    return false;
}

Result<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) return fail(concat(file.string(), ": no such file"));
    if (fs::is_directory(status)) return fail(concat(file.string(), ": is a folder, not a file"));
    // Tested before opening, since opening a pipe can block until a writer appears.
    if (!fs::is_regular_file(status)) return fail(concat(file.string(), ": not a regular file"));
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return fail(concat(file.string(), ": cannot be read: ", ec.message()));
    if (size > maxBytes)
        return fail(concat(file.string(), ": too large (", size, " bytes; at most ", maxBytes, ")"));
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(concat(file.string(), ": cannot be read"));
    // One byte past the size taken: a file that grows while it is read is refused, not read on.
    std::string text(size_t(size) + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // Reaching the end sets eof and fail but not bad, and is the normal case: for a 10-byte file
    // 11 are asked for and 10 arrive. If the file shrank meanwhile, the shorter text is returned.
    if (in.bad()) return fail(concat(file.string(), ": cannot be read"));
    if (size_t(in.gcount()) > size) return fail(concat(file.string(), ": changed while it was read"));
    text.resize(size_t(in.gcount()));
    return text;
}

} // namespace rt::paths
