#pragma once
// Plain log lines, to standard error and to a file in the user's state folder.
// Tests capture lines with LogCapture.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace rt {

enum class LogLevel { Debug, Info, Warning, Error };

void logLine(LogLevel level, std::string_view text);

template <class... Args>
std::string concat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

template <class... Args>
void logInfo(const Args&... args) {
    logLine(LogLevel::Info, concat(args...));
}
template <class... Args>
void logWarning(const Args&... args) {
    logLine(LogLevel::Warning, concat(args...));
}
template <class... Args>
void logError(const Args&... args) {
    logLine(LogLevel::Error, concat(args...));
}
template <class... Args>
void logDebug(const Args&... args) {
    logLine(LogLevel::Debug, concat(args...));
}

/// A log file is capped: past this size it becomes "<path>.1" (replacing the older one) and a new file
/// begins, so a long-running or much-repeated application never fills the disk with its log.
inline constexpr size_t kLogFileCap = 4u << 20;

/// Where log lines go besides the sinks below, each line after its UTC time stamp
/// ("2026-01-31T09:15:02.250Z "). Empty path: no file. Called once at start-up; tests pass a smaller cap.
void setLogFile(const std::string& path, size_t capBytes = kLogFileCap);
/// Lines below this level are dropped (Debug is off unless asked for).
void setLogLevel(LogLevel level);
/// Standard error can be silenced (tests keep their output short); the file and captures still get lines.
void setLogToStderr(bool on);

/// Receives every line while it lives; nests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return m_text; }
    bool contains(std::string_view needle) const { return m_text.find(needle) != std::string::npos; }
    void clear() { m_text.clear(); }

private:
    friend void logLine(LogLevel, std::string_view);
    std::string m_text;
    LogCapture* m_previous = nullptr;
};

} // namespace rt
