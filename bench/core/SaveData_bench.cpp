// Storage::SaveData of a ~500-byte record (serialise, upsert, commit) beside a raw SQLite upsert and
// commit of the same text with the same pragmas, with 100, 1,000 and 10,000 keys already stored.
//
// A commit waits for the disk, and on a shared machine that wait swings widely from one second to the
// next. So the two run in the same loop, alternating which goes first, each on its own file, and every
// figure is of saves made side by side: SaveData_us, raw_us and their ratio.
// Databases live in a fresh folder under the system temporary folder, on the same disk as the tests.

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/prefs/PreferenceStore.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

// Every save changes the stored text: SQLite skips writing (and syncing) a value equal to the old one,
// which would measure nothing. With 7 variants a key's next visit always brings a new one at 100, 1,000
// and 10,000 keys.
constexpr size_t kVariants = 7;

// Google Benchmark runs a function several times while it sizes the loop and for each repetition;
// the keys are stored once per file.
bool firstUse(const fs::path& file) {
    static std::set<fs::path> filled;
    return filled.insert(file).second;
}

std::vector<std::string> keyNames(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back("L" + std::to_string(i % 30) + "Act" + std::to_string(i));
    return keys;
}

// What the store's own statements cost by hand, the text already made.
class RawStore {
public:
    explicit RawStore(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &m_db) != SQLITE_OK) throw std::runtime_error("open failed");
        sqlite3_exec(m_db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) "
                     "WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(
            m_db,
            "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
            "excluded.value",
            -1, &m_upsert, nullptr);
    }
    ~RawStore() {
        sqlite3_finalize(m_upsert);
        sqlite3_close(m_db);
    }
    bool put(const std::string& key, const std::string& text) {
        sqlite3_bind_text(m_upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_upsert, 2, text.data(), int(text.size()), SQLITE_STATIC);
        int rc = sqlite3_step(m_upsert);
        sqlite3_reset(m_upsert);
        return rc == SQLITE_DONE;
    }
    void fill(const std::vector<std::string>& keys, const std::string& text) {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& k : keys)
            put(k, text);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
};

void BM_SaveDataBesideRawSqlite(benchmark::State& state) {
    const int stored = int(state.range(0));
    const fs::path storageFile = folder().path() / ("storage-" + std::to_string(stored) + ".sqlite");
    const fs::path rawFile = folder().path() / ("raw-" + std::to_string(stored) + ".sqlite");
    const auto keys = keyNames(stored);

    UnscrambleSave record = sampleRecord();
    std::vector<std::string> texts;
    for (size_t v = 0; v < kVariants; ++v) {
        record.order[0] = int(v);
        texts.push_back(rt::toJsonText(record));
    }

    RawStore raw(rawFile);
    if (firstUse(rawFile)) raw.fill(keys, texts[0]);
    if (firstUse(storageFile)) {
        // Filled in one transaction; Storage then opens a file with `stored` keys already in it.
        auto store = rt::PreferenceStore::open(storageFile);
        if (!store) return state.SkipWithError(store.error().c_str());
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& k : keys)
            entries.emplace_back(k, texts[0]);
        if (!(*store)->setMany(entries)) return state.SkipWithError("fill failed");
    }
    Storage::setDatabasePath(storageFile);

    Clock::duration storageTime{}, rawTime{};
    // Carried over from the previous run on these files, so a key never gets the text it already has.
    static std::map<int, size_t> carried;
    size_t& i = carried[stored];
    for (auto _ : state) {
        const std::string& key = keys[i % keys.size()];
        record.order[0] = int(i % kVariants);
        auto saveData = [&] {
            auto t = Clock::now();
            Storage::Instance().SaveData(key, record);
            storageTime += Clock::now() - t;
        };
        auto saveRaw = [&] {
            auto t = Clock::now();
            if (!raw.put(key, texts[i % kVariants])) state.SkipWithError("upsert failed");
            rawTime += Clock::now() - t;
        };
        if (i % 2)
            saveData(), saveRaw();
        else
            saveRaw(), saveData();
        ++i;
    }

    double n = double(state.iterations());
    double storageUs = std::chrono::duration<double, std::micro>(storageTime).count() / n;
    double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / n;
    state.counters["SaveData_us"] = storageUs;
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = rawUs > 0 ? storageUs / rawUs : 0;
    state.counters["record_bytes"] = double(texts[0].size());
}
// Real time: the wait for the disk is what a save costs the learner, and it sizes the loop.
BENCHMARK(BM_SaveDataBesideRawSqlite)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
