/*
 * Writes log lines to standard error, to an optional capped file and to the live captures. One
 * process-wide state, guarded by its mutex, holds the settings, the open file and the chain of
 * captures, so one thread may log while another changes a setting. A line is first filtered by
 * level, then prefixed and handed to the sinks in turn; the file is turned over just before a line
 * that would pass the cap.
 */
#include "runtime/base/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace rt {

namespace {
struct LogState {
    std::mutex mutex; // platform threads (audio, video) may log
    std::ofstream file;
    std::string path;
    size_t cap = kLogFileCap;
    size_t written = 0; // bytes in the file as this process knows it
    LogLevel level = LogLevel::Info;
    bool toStderr = true;
    // Newest live capture, linked to the older ones through m_previous; not owned here.
    LogCapture* capture = nullptr;
};

LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug: ";
    case LogLevel::Info:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}

/// "2026-01-31T09:15:02.250Z ": UTC, so lines of the window and of a sync run sort together.
std::string timeStamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Whole milliseconds modulo 1000 leave the fraction of the current second: 1234567 gives 567.
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ ", int(millis));
    return text;
}

void openFile(LogState& s) {
    s.file.open(s.path, std::ios::app);
    std::error_code ec;
    // The file is opened for appending, so lines left by earlier runs count towards the cap.
    auto size = std::filesystem::file_size(s.path, ec);
    s.written = ec ? 0 : size_t(size);
}

// Called with the lock held, before a line of `bytes` goes to the file.
void rotateIfFull(LogState& s, size_t bytes) {
    // An empty file is not turned over, so a line longer than the cap is still written. With cap
    // 100 and 90 written, a 30-byte line turns the file over; a 10-byte one still fits.
    if (s.written + bytes <= s.cap || s.written == 0) return;
    s.file.close();
    // Another process writing the same log may have turned it over already: then only reopen.
    std::error_code ec;
    auto size = std::filesystem::file_size(s.path, ec);
    if (!ec && size_t(size) + bytes > s.cap) std::filesystem::rename(s.path, s.path + ".1", ec);
    openFile(s);
}
} // namespace

void logLine(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (level < s.level) return;
    const char* p = prefix(level);
    // The length is passed along because a string_view need not end in a null.
    if (s.toStderr) std::fprintf(stderr, "%s%.*s\n", p, int(text.size()), text.data());
    if (s.file.is_open()) {
        std::string line = timeStamp();
        line.append(p).append(text).append(1, '\n');
        rotateIfFull(s, line.size());
        s.file << line;
        s.file.flush();
        s.written += line.size();
    }
    for (LogCapture* c = s.capture; c; c = c->m_previous) {
        c->m_text += p;
        c->m_text += text;
        c->m_text += '\n';
    }
}

void setLogFile(const std::string& path, size_t capBytes) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    s.path = path;
    s.cap = capBytes;
    if (!path.empty()) openFile(s);
}

void setLogLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().level = level;
}

void setLogToStderr(bool on) {
    std::lock_guard lock(state().mutex);
    state().toStderr = on;
}

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    m_previous = state().capture;
    state().capture = this;
}

// Captures must end in the reverse order of their creation, as nested scopes do, because this puts
// back the head saved at construction.
LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    state().capture = m_previous;
}

} // namespace rt
