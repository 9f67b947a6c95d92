#pragma once
// The key-value preference store: one SQLite database file, text keys and text values.
// Every write is its own committed transaction, so a value whose write returned survives the process
// being killed, and (with the synchronous setting below) the machine losing power.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

class PreferenceStore {
    struct Key {
        explicit Key() = default;
    };

public:
    /// Opens or creates the database, creating missing folders. A file that is not a readable
    /// preference database is an error naming the file; it is left as it is.
    static Result<std::unique_ptr<PreferenceStore>> open(const std::filesystem::path& file);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The value under `key`, or nullopt when there is none.
    Result<std::optional<std::string>> get(std::string_view key);
    Result<bool> has(std::string_view key);
    Result<std::vector<std::string>> keys();

    /// Each of these is one committed transaction.
    Result<void> set(std::string_view key, std::string_view value);
    Result<void> setMany(const std::vector<std::pair<std::string, std::string>>& entries);
    Result<void> remove(std::string_view key);
    Result<void> clear();

    const std::filesystem::path& path() const { return m_path; }

    /// Only open() can make one; the key keeps the constructor private while make_unique can reach it.
    PreferenceStore(Key, std::filesystem::path path, sqlite3* db) : m_path(std::move(path)), m_db(db) {}

private:
    Result<void> prepareStatements();
    Result<void> runWrite(sqlite3_stmt* statement, std::string_view key, std::string_view value);
    Error error(std::string_view what) const;

    std::filesystem::path m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_get = nullptr;
    sqlite3_stmt* m_has = nullptr;
    sqlite3_stmt* m_keys = nullptr;
    sqlite3_stmt* m_set = nullptr;
    sqlite3_stmt* m_remove = nullptr;
    sqlite3_stmt* m_clear = nullptr;
};

} // namespace rt
