#include "runtime/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include "runtime/base/Log.h"

namespace rt {

namespace {
namespace fs = std::filesystem;

// Durability: WAL with synchronous=FULL. A commit appends the new pages to the write-ahead log and
// syncs that one file, so every set() that returned is on disk even if the machine loses power right
// after; a commit cut short leaves the previous value intact. It also costs one sync per commit where
// the rollback journal needs two or more, which is what keeps a save cheap. Where WAL is unavailable
// (no shared memory on the file system) SQLite stays in rollback-journal mode, equally safe, slower.
constexpr const char* kPragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
constexpr int kBusyTimeoutMs = 1000; // another process holding the file (a second copy of the app)

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID";

// Resets a statement and drops its bindings when the call using it ends, whatever the outcome.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_statement;
};

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL instead of "".
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}
} // namespace

Result<std::unique_ptr<PreferenceStore>> PreferenceStore::open(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec)
        return fail(
            concat("preferences database ", file.string(), ": cannot create its folder: ", ec.message()));

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The store owns the handle from here on, so every early return below closes it.
    auto store = std::make_unique<PreferenceStore>(Key{}, file, db);
    if (rc != SQLITE_OK) return store->error("cannot open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Only reads until the file is known to be a sound database we may write: a file refused here is left
    // exactly as it was (switching the journal mode first would rewrite its header).
    // A damaged page would otherwise surface only when its key is read; the file is small, so look now.
    // The check is the first statement, so it also reads the header: a file that is not a database fails.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return store->error("cannot check");
    rc = sqlite3_step(check);
    std::string verdict =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return store->error("cannot check");
    if (verdict != "ok") return fail(concat("preferences database ", file.string(), ": damaged: ", verdict));
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(concat("preferences database ", file.string(), ": read-only"));

    if (sqlite3_exec(db, kPragmas, nullptr, nullptr, nullptr) != SQLITE_OK)
        return store->error("cannot open");

    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return store->error("cannot create table");
    if (auto prepared = store->prepareStatements(); !prepared) return fail(prepared.error());
    return store;
}

PreferenceStore::~PreferenceStore() {
    for (sqlite3_stmt* s : {m_get, m_has, m_keys, m_set, m_remove, m_clear})
        sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
}

Result<void> PreferenceStore::prepareStatements() {
    // Kept prepared for the store's life: a save is then bind, step, reset.
    struct Item {
        sqlite3_stmt** statement;
        const char* sql;
    };
    const Item items[] = {
        {&m_get, "SELECT value FROM prefs WHERE key = ?1"},
        {&m_has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&m_keys, "SELECT key FROM prefs ORDER BY key"},
        {&m_set, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
                 "excluded.value"},
        {&m_remove, "DELETE FROM prefs WHERE key = ?1"},
        {&m_clear, "DELETE FROM prefs"},
    };
    for (const Item& item : items) {
        if (sqlite3_prepare_v3(m_db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.statement, nullptr) !=
            SQLITE_OK)
            return error("cannot prepare statements");
    }
    return {};
}

Error PreferenceStore::error(std::string_view what) const {
    const char* why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    return fail(concat("preferences database ", m_path.string(), ": ", what, ": ", why));
}

Result<std::optional<std::string>> PreferenceStore::get(std::string_view key) {
    StatementUse use(m_get);
    bindText(m_get, 1, key);
    int rc = sqlite3_step(m_get);
    if (rc == SQLITE_DONE) return std::optional<std::string>();
    if (rc != SQLITE_ROW) return error(concat("cannot read ", key));
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_get, 0));
    int size = sqlite3_column_bytes(m_get, 0);
    return std::optional<std::string>(std::string(text ? text : "", size_t(size)));
}

Result<bool> PreferenceStore::has(std::string_view key) {
    StatementUse use(m_has);
    bindText(m_has, 1, key);
    int rc = sqlite3_step(m_has);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return error(concat("cannot read ", key));
}

Result<std::vector<std::string>> PreferenceStore::keys() {
    StatementUse use(m_keys);
    std::vector<std::string> result;
    int rc;
    while ((rc = sqlite3_step(m_keys)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_keys, 0));
        result.emplace_back(text ? text : "", size_t(sqlite3_column_bytes(m_keys, 0)));
    }
    if (rc != SQLITE_DONE) return error("cannot list keys");
    return result;
}

Result<void> PreferenceStore::runWrite(sqlite3_stmt* statement, std::string_view key,
                                       std::string_view value) {
    StatementUse use(statement);
    if (bindText(statement, 1, key) != SQLITE_OK) return error(concat("cannot write ", key));
    if (sqlite3_bind_parameter_count(statement) >= 2 && bindText(statement, 2, value) != SQLITE_OK)
        return error(concat("cannot write ", key));
    if (sqlite3_step(statement) != SQLITE_DONE) return error(concat("cannot write ", key));
    return {};
}

Result<void> PreferenceStore::set(std::string_view key, std::string_view value) {
    // Outside BEGIN/COMMIT one statement is one transaction: committed when step returns.
    return runWrite(m_set, key, value);
}

Result<void> PreferenceStore::setMany(const std::vector<std::pair<std::string, std::string>>& entries) {
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return error("cannot begin");
    for (const auto& [key, value] : entries) {
        if (auto written = runWrite(m_set, key, value); !written) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return written;
        }
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Error why = error("cannot commit");
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return why;
    }
    return {};
}

Result<void> PreferenceStore::remove(std::string_view key) {
    return runWrite(m_remove, key, {});
}

Result<void> PreferenceStore::clear() {
    StatementUse use(m_clear);
    if (sqlite3_step(m_clear) != SQLITE_DONE) return error("cannot clear");
    return {};
}

} // namespace rt
