#pragma once
// Scenarios: a screen driven from a text file, one command a line, "#" starts a comment.
//
//   click PATH                    press and release at the centre of the node
//   press PATH / release PATH
//   drag PATH PATH [steps]        press on the first, move in steps (default 10), release on the second
//   type TEXT                     text to the selected input field (quotes optional)
//   key NAME                      Escape, Backspace, Delete, Left, Right, Up, Down, Enter, Tab, Space ...;
//                                 "Shift+Tab", "Ctrl+A" hold the first keys while the last is pressed
//   seed NUMBER                   seed the shared random generator (the same shuffles every run)
//   wait SECONDS                  run frames for that long
//   wait-until PATH active|inactive [timeout]   (default timeout 10 seconds)
//   expect-text PATH "TEXT"       the node's input field or text (its own, else the first below it)
//   expect-active PATH / expect-inactive PATH   (a missing node counts as inactive)
//   expect-focus PATH             the keyboard focus is on that node
//   expect-quit                   the application has asked to quit (the lines after it run no frames)
//   expect-log "TEXT"             a log line since the scenario began contains TEXT
//   screenshot NAME               OUT/NAME.png
//   quit
//
// PATH names a node by names from a scene's root ("BookMenu/Canvas/Group1", the scene name optional)
// or "//Name" for the first active node of that name anywhere. A failed line prints the file and line,
// the line itself, what was expected and what was found, and ends the run with an error.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/base/Result.h"

namespace rt {

class Shell;

/// A scenario is a page or two of commands; a file far larger (or not a regular file) is refused.
inline constexpr std::uintmax_t kMaxScenarioBytes = 1 << 20;

Result<void> runScenario(Shell& shell, const std::string& path, const std::string& outDir);
/// The same from text in memory; `name` stands for the file in messages.
Result<void> runScenarioText(Shell& shell, std::string_view text, std::string_view name,
                             const std::string& outDir);

} // namespace rt
