/*
 * Turns the live screens into a PNG, works out where such a file can go, and hands a finished one
 * to lp. The pieces are free functions joined by the path strings and the PrintJob that callers
 * carry between them; no state is kept here. captureScreens does its work within one call and
 * borrows the live UI meanwhile. A PrintJob goes from startPrintJob through repeated
 * printJobStatus calls until one returns 0 or more, or ends in cancelPrintJob; both ways set its
 * pid back to -1.
 */
#include "reporting/ScoreCapture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runtime/render/Renderer.h"
#include "runtime/ui/UiSystem.h"

extern char** environ;

namespace fs = std::filesystem;

rt::Result<void> captureScreens(int width, int height, const std::string& path) {
    rt::UiSystem* ui = rt::UiSystem::current();
    if (!ui) return rt::fail("there is no screen to capture");
    auto offscreen = rt::Renderer::createOffscreen(width, height);
    if (!offscreen) return rt::fail("no offscreen surface: " + offscreen.error());
    rt::Renderer* shown = ui->renderer();
    // From here the UI points at a renderer owned by this function, so the old one must be back
    // before any return. That is why the result of writePng is looked at only after the swap.
    ui->setRenderer(offscreen.value().get());
    ui->updateCanvases();
    ui->draw();
    const std::string partial = path + ".part";
    auto written = offscreen.value()->writePng(partial);
    // Back to the window's size and drawing before anything else can happen.
    ui->setRenderer(shown);
    ui->updateCanvases();
    ui->requestRedraw();
    std::error_code ec;
    if (!written) {
        fs::remove(partial, ec);
        return rt::fail(path + ": " + written.error());
    }
    fs::rename(partial, path, ec);
    if (ec) {
        fs::remove(partial, ec);
        return rt::fail(path + ": " + ec.message());
    }
    return {};
}

namespace {

std::string home() {
    const char* h = std::getenv("HOME");
    return h && *h ? std::string(h) : std::string();
}

/// XDG_DESKTOP_DIR="$HOME/Desktop" from the user-dirs file; empty when not set there.
std::string xdgDesktop(const std::string& homeDir) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path file = (config && *config ? fs::path(config) : fs::path(homeDir) / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME" is five characters: with home /home/u, "$HOME/Desktop" becomes /home/u +
        // /Desktop. No other variable is expanded, so such a value fails the test for a leading
        // slash and the search goes on.
        if (value.starts_with("$HOME")) value = homeDir + value.substr(5);
        // Only absolute folders count; a bare "$HOME/" means the home folder itself.
        if (!value.empty() && value.front() == '/') return value;
    }
    return "";
}

} // namespace

rt::Result<std::string> desktopFolder() {
    const std::string h = home();
    if (h.empty()) return rt::fail("HOME is not set");
    std::string folder = xdgDesktop(h);
    if (folder.empty()) folder = h + "/Desktop";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The outcome of create_directories is not looked at; what counts is whether a folder is there
    // now.
    if (fs::is_directory(folder, ec)) return folder;
    if (fs::is_directory(h, ec)) return h;
    return rt::fail("no desktop folder (" + folder + ") and no home folder");
}

std::string screenshotNameFor(const std::string& lessonTitle) {
    std::string title = lessonTitle;
    // "Unit 3: Food - Quiz" is cut to "Unit 3: Food" and, once the colon is dropped below, gives
    // "Unit 3 Food".
    if (size_t cut = title.find(" -"); cut != std::string::npos) title = title.substr(0, cut);
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < title.size() && characters < 100;) {
        const unsigned char c = static_cast<unsigned char>(title[i]);
        // The lead byte gives the length of a UTF-8 character, so the limit never splits one: for
        // "é" (C3 A9), 0xC3 >> 5 is 6, hence two bytes. Dropped characters do not count towards
        // the 100.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > title.size()) break;
        std::string ch = title.substr(i, len);
        i += len;
        if (len == 1 && (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                         c == '"' || c == '<' || c == '>' || c == '|'))
            continue;
        out += ch;
        ++characters;
    }
    // Blanks and dots at the ends make names that hide or vanish.
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    size_t start = 0;
    while (start < out.size() && (out[start] == ' ' || out[start] == '.'))
        ++start;
    out = out.substr(start);
    return out.empty() ? "Score" : out;
}

std::string freePngPath(const std::string& folder, const std::string& name) {
    std::error_code ec;
    std::string path = folder + "/" + name + ".png";
    for (int n = 2; fs::exists(path, ec); ++n)
        path = folder + "/" + name + " (" + std::to_string(n) + ").png";
    return path;
}

PrintJob startPrintJob(const std::string& file) {
    PrintJob job;
    std::string program = "lp";
    std::vector<char*> argv = {program.data(), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so strerror gets rc and not errno.
    int rc = posix_spawnp(&pid, "lp", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        job.error = std::string("lp: ") + std::strerror(rc);
        return job;
    }
    job.pid = pid;
    return job;
}

int printJobStatus(PrintJob& job) {
    if (job.pid <= 0) return 127;
    int raw = 0;
    pid_t r = waitpid(job.pid, &raw, WNOHANG);
    if (r == 0) return -1;
    // The child is reaped, and its pid may be reused by the system; forgetting it makes a later
    // call return 127 instead of waiting on a stranger.
    job.pid = -1;
    if (r < 0) return 127;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
}

void cancelPrintJob(PrintJob& job) {
    if (job.pid <= 0) return;
    kill(job.pid, SIGTERM);
    int raw = 0;
    // Blocks until the child has ended, so that it does not stay behind as a zombie.
    waitpid(job.pid, &raw, 0);
    job.pid = -1;
}
