// Storage::SaveData of a ~500-byte record (serialise, upsert, commit) beside a raw SQLite upsert and
// commit of the same text with the same pragmas, each with 100, 1,000 and 10,000 keys already stored.
// Databases live in a fresh folder under the system temporary folder, on the same disk as the tests.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include "core/storage/Storage.h"
#include "runtime/prefs/PreferenceStore.h"

namespace {
namespace fs = std::filesystem;

struct SentenceSave {
    std::string stringText;
    bool isCorrect = false;
    template <class V>
    void fields(V& v) {
        v("stringText", stringText);
        v("isCorrect", isCorrect);
    }
};

struct UnscrambleSave {
    std::vector<SentenceSave> sentences;
    std::vector<int> order;
    bool isChecked = false;
    template <class V>
    void fields(V& v) {
        v("sentences", sentences);
        v("order", order);
        v("isChecked", isChecked);
    }
};

UnscrambleSave sampleRecord() {
    UnscrambleSave r;
    const char* texts[] = {"My name is Anna and I am eleven.",  "Το σκυλί μου είναι μεγάλο.",
                           "We go to school by bus every day.", "She has got two brothers.",
                           "There is a cat under the table.",   "Can you swim? Yes, I can.",
                           "They are playing football now.",    "I like apples but not pears."};
    for (int i = 0; i < 8; ++i)
        r.sentences.push_back({texts[i], i % 3 != 0});
    r.order = {3, 1, 4, 1, 5, 9, 2, 6};
    r.isChecked = true;
    return r;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tetradio-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

const TempFolder& folder() {
    static TempFolder f;
    return f;
}

std::vector<std::string> keyNames(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back("L" + std::to_string(i % 30) + "Act" + std::to_string(i));
    return keys;
}

void reportSize(benchmark::State& state, size_t bytes) {
    state.SetItemsProcessed(state.iterations());
    state.counters["record_bytes"] = double(bytes);
    state.counters["stored_keys"] = double(state.range(0));
}

void BM_StorageSaveData(benchmark::State& state) {
    const int stored = int(state.range(0));
    fs::path file = folder().path() / ("storage-" + std::to_string(stored) + ".sqlite");
    auto keys = keyNames(stored);
    const UnscrambleSave record = sampleRecord();
    {
        // Fill in one transaction; the store then sees a file with `stored` keys already in it.
        auto store = rt::PreferenceStore::open(file);
        if (!store) return state.SkipWithError(store.error().c_str());
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& k : keys)
            entries.emplace_back(k, rt::toJsonText(record));
        if (!(*store)->setMany(entries)) return state.SkipWithError("fill failed");
    }
    Storage::setDatabasePath(file);
    size_t i = 0;
    for (auto _ : state)
        Storage::Instance().SaveData(keys[i++ % keys.size()], record);
    reportSize(state, rt::toJsonText(record).size());
}
BENCHMARK(BM_StorageSaveData)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The peer: what the store's own statements cost by hand, the text already made.
void BM_RawSqliteUpsertCommit(benchmark::State& state) {
    const int stored = int(state.range(0));
    fs::path file = folder().path() / ("raw-" + std::to_string(stored) + ".sqlite");
    auto keys = keyNames(stored);
    const std::string text = rt::toJsonText(sampleRecord());
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return state.SkipWithError("open failed");
    sqlite3_exec(
        db,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
                       "excluded.value",
                       -1, &upsert, nullptr);
    auto put = [&](const std::string& key) {
        sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, text.data(), int(text.size()), SQLITE_STATIC);
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        return rc == SQLITE_DONE;
    };
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& k : keys)
        put(k);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    size_t i = 0;
    for (auto _ : state)
        if (!put(keys[i++ % keys.size()])) state.SkipWithError("upsert failed");
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    reportSize(state, text.size());
}
BENCHMARK(BM_RawSqliteUpsertCommit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
