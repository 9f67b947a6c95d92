#pragma once
// What the score pictures need from the system: an offscreen capture of the screens at a given size,
// the desktop folder, a safe and free file name there, and handing a picture to the default printer.

#include <string>
#include <sys/types.h>

#include "runtime/base/Result.h"

/// Draws every canvas of the live UI offscreen at width x height and writes a PNG to `path` (through a
/// temporary file, so the file appears whole). The window keeps its size.
rt::Result<void> captureScreens(int width, int height, const std::string& path);

/// The user's desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs, else ~/Desktop, else the home
/// folder; created when missing.
rt::Result<std::string> desktopFolder();

/// A lesson title as a file name: the text before the first " -" (the whole title without one), with
/// no path separators or control characters, at most 100 characters; "Score" when nothing is left.
std::string screenshotNameFor(const std::string& lessonTitle);

/// `folder`/`name`.png, or the first of `name` (2).png, `name` (3).png, ... that does not exist yet.
std::string freePngPath(const std::string& folder, const std::string& name);

/// A started `lp FILE` (no shell); pid -1 when it could not start.
struct PrintJob {
    pid_t pid = -1;
    std::string error;
};
PrintJob startPrintJob(const std::string& file);
/// Non-blocking: -1 while running, else the exit status (127 and above: lp missing or killed).
int printJobStatus(PrintJob& job);
/// Ends a job that takes too long.
void cancelPrintJob(PrintJob& job);
