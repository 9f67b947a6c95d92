#include "runtime/base/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace rt {

namespace {
struct LogState {
    std::mutex mutex; // platform threads (audio, video) may log
    std::ofstream file;
    LogLevel level = LogLevel::Info;
    bool toStderr = true;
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
} // namespace

void logLine(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (level < s.level) return;
    const char* p = prefix(level);
    if (s.toStderr) std::fprintf(stderr, "%s%.*s\n", p, int(text.size()), text.data());
    if (s.file.is_open()) {
        s.file << p << text << '\n';
        s.file.flush();
    }
    for (LogCapture* c = s.capture; c; c = c->m_previous) {
        c->m_text += p;
        c->m_text += text;
        c->m_text += '\n';
    }
}

void setLogFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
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

LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    state().capture = m_previous;
}

} // namespace rt
