#pragma once
// Storage: records as the JSON text of their fields, under string keys in the preference store.
// Process-wide, made on first use, never destroyed. One thread uses it (the main thread).
// The record templates are defined in StorageRecords.h: include that where records are saved or loaded,
// so headers that only name Storage stay free of the JSON library.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace rt {
class PreferenceStore;
}

/// Stored text that does not fit the record it is loaded into, or a store that cannot be read.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Storage {
public:
    static Storage& Instance();
    /// Start-up calls this before first use; later calls switch to the new file (tests do that).
    /// Default: the per-user configuration folder, "preferences.sqlite".
    static void setDatabasePath(const std::filesystem::path& path);

    /// Stores the JSON of `data` under `saveName`, replacing what was there, committed before it returns.
    /// False when it could not be written to disk (a full disk, a store that cannot be opened): the value
    /// is then kept for this session only, and keepsData() turns false.
    template <class T>
    bool SaveData(std::string_view saveName, const T& data);

    /// Overwrites `data` in place from the JSON under `saveName`; a missing key changes nothing.
    /// Throws StorageError when the stored text does not fit the record; the record is then unchanged
    /// when T can be default-constructed (a trial read into a fresh T comes first).
    template <class T>
    void LoadData(std::string_view saveName, T& data);

    void DeleteData(std::string_view saveName);
    bool DataSaveExists(std::string_view saveName);
    /// Removes every key: the reset after a version change.
    void DeleteAll();

    /// Plain strings ("AppVersion", "studentName", ...): stored as they are, not as JSON.
    /// A store that cannot be read throws StorageError here too: "absent" would wrongly mean a first run.
    std::optional<std::string> GetString(std::string_view key);
    bool SetString(std::string_view key, std::string_view value);

    /// True while every save of this process reached the disk. Once one did not, what the learner does
    /// is kept for this session only, and problem() says why.
    bool keepsData() const { return m_problem.empty(); }
    const std::string& problem() const { return m_problem; }

    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

private:
    Storage();
    ~Storage();

    enum class LogSave { No, Yes };
    bool saveText(std::string_view key, const std::string& text, LogSave log);
    std::optional<std::string> loadText(std::string_view key);
    [[noreturn]] void badValue(std::string_view key, const std::string& why);
    void loaded(std::string_view key);
    void ensureOpen();

    std::filesystem::path m_path;
    bool m_opened = false;
    std::unique_ptr<rt::PreferenceStore> m_store;
    // Values that could not be written (the database cannot be opened, or a write failed): read before
    // the database, so the session keeps working on what the learner did; nothing of it outlives the run.
    std::map<std::string, std::string, std::less<>> m_memory;
    std::string m_problem; // why the first save that failed did
};
