/*
 * Keeps text values under string keys in an on-disk preference store, with a map in memory that
 * takes over where the disk fails. Loads, saves, lookups and deletes first run ensureOpen(), so
 * the database opens on first use and setDatabasePath() only has to reset the state. Reads look in
 * m_memory before the store, because an entry there is newer than what the disk holds. The first
 * failure stays in m_problem, which is what keepsData() tests.
 */
#include "core/storage/Storage.h"

#include <new>

#include "runtime/base/Log.h"
#include "runtime/base/Paths.h"
#include "runtime/prefs/PreferenceStore.h"

namespace {
// The line every save writes, built without a string stream: a save should cost little more than its
// database write.
void logKeyLine(std::string_view key, std::string_view what) {
    std::string line;
    line.reserve(key.size() + what.size());
    line.append(key).append(what);
    rt::logLine(rt::LogLevel::Info, line);
}
} // namespace

Storage& Storage::Instance() {
    // Never destroyed: components that save while the process exits still find it.
    alignas(Storage) static unsigned char place[sizeof(Storage)];
    // The object lives in raw bytes behind a pointer, so no destructor is registered for process
    // exit.
    static Storage* instance = ::new (place) Storage();
    return *instance;
}

Storage::Storage() : m_path(rt::paths::userConfigDir("tetradio") / "preferences.sqlite") {}

Storage::~Storage() = default;

void Storage::setDatabasePath(const std::filesystem::path& path) {
    Storage& s = Instance();
    s.m_path = path;
    s.m_store.reset();
    // Values held only in memory are dropped here, not carried over to the new file.
    s.m_memory.clear();
    s.m_problem.clear();
    s.m_opened = false; // opened again on next use
}

void Storage::ensureOpen() {
    if (m_opened) return;
    // Set before the attempt, so a failed open is not tried again on every call; only
    // setDatabasePath() allows another try.
    m_opened = true;
    auto store = rt::PreferenceStore::open(m_path);
    if (store) {
        m_store = std::move(*store);
        return;
    }
    // The learner keeps working: records live in memory for this session and the file is left alone
    // (it may be someone's progress that a later version or a repair can still read).
    rt::logError("Storage: ", store.error(), "; keeping this session's data in memory only");
    m_problem = store.error();
}

bool Storage::saveText(std::string_view key, const std::string& text, LogSave log) {
    ensureOpen();
    if (m_store) {
        if (auto written = m_store->set(key, text); written) {
            // The disk now has the newer value; an entry left by an earlier failed save would hide
            // it from loadText().
            if (auto it = m_memory.find(key); it != m_memory.end()) m_memory.erase(it);
            if (log == LogSave::Yes) logKeyLine(key, " is saved!");
            return true;
        } else {
            rt::logError("Storage: ", key, " was not saved (kept for this session only): ", written.error());
            if (m_problem.empty()) m_problem = written.error();
        }
    } else {
        logKeyLine(key, " is kept for this session only");
    }
    m_memory.insert_or_assign(std::string(key), text);
    return false;
}

std::optional<std::string> Storage::loadText(std::string_view key) {
    ensureOpen();
    if (auto it = m_memory.find(key); it != m_memory.end()) return it->second;
    if (!m_store) return std::nullopt;
    auto text = m_store->get(key);
    // A failed read throws instead of returning nullopt, which LoadData() takes as an absent key.
    if (!text) {
        rt::logError("Storage: ", key, " could not be read: ", text.error());
        throw StorageError(text.error());
    }
    return std::move(*text);
}

void Storage::badValue(std::string_view key, const std::string& why) {
    std::string message = rt::concat("Storage: ", key, " holds a value that does not fit its record: ", why);
    rt::logError(message);
    throw StorageError(message);
}

void Storage::loaded(std::string_view key) {
    logKeyLine(key, " is loaded!");
}

void Storage::DeleteData(std::string_view saveName) {
    ensureOpen();
    // Both copies have to go: loadText() would still find an entry left in m_memory.
    if (auto it = m_memory.find(saveName); it != m_memory.end()) m_memory.erase(it);
    if (!m_store) return;
    if (auto removed = m_store->remove(saveName); !removed)
        rt::logError("Storage: ", saveName, " was not deleted: ", removed.error());
}

bool Storage::DataSaveExists(std::string_view saveName) {
    ensureOpen();
    if (m_memory.find(saveName) != m_memory.end()) return true;
    if (!m_store) return false;
    auto found = m_store->has(saveName);
    if (!found) {
        rt::logError("Storage: ", saveName, " could not be looked up: ", found.error());
        return false;
    }
    return *found;
}

void Storage::DeleteAll() {
    ensureOpen();
    m_memory.clear();
    if (!m_store) return;
    if (auto cleared = m_store->clear(); !cleared)
        rt::logError("Storage: not every key was deleted: ", cleared.error());
}

std::optional<std::string> Storage::GetString(std::string_view key) {
    return loadText(key);
}

bool Storage::SetString(std::string_view key, std::string_view value) {
    // LogSave::No only drops the line for a successful save; failures are still logged.
    return saveText(key, std::string(value), LogSave::No);
}
