/*
 * Runs the preference store against real files in temporary folders: text goes in and comes back
 * out, survives a reopen, survives a SIGKILL, and files that are no usable database are refused.
 * openOrFail and get turn the store's error results into recorded test failures, so the test
 * bodies can compare plain values. Each test makes its own TempDir, so the tests share no state
 * and can run in any order.
 */
#include "runtime/prefs/PreferenceStore.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

using rt::PreferenceStore;

// A failed open is recorded here and comes back as a null pointer, so a caller has to ASSERT the
// result before using it.
std::unique_ptr<PreferenceStore> openOrFail(const std::filesystem::path& file) {
    auto store = PreferenceStore::open(file);
    if (!store) ADD_FAILURE() << store.error();
    return store ? std::move(*store) : nullptr;
}

// The store answers in two layers: the outer one holds an error or a success, the inner optional
// says whether the key exists. After an error this returns nullopt, as for an absent key, but the
// test is already marked as failed.
std::optional<std::string> get(PreferenceStore& store, std::string_view key) {
    auto value = store.get(key);
    EXPECT_TRUE(value) << value.error();
    return value ? *value : std::nullopt;
}

TEST(PreferenceStore, KeysAndValuesAreTakenAsTextNeverAsSql) {
    test::TempDir dir;
    auto store = openOrFail(dir / "nested" / "folders" / "prefs.sqlite"); // folders are made
    ASSERT_TRUE(store);

    // The strings with a NUL inside pass their length (10 and 3), because building them from the
    // literal alone would stop at the NUL.
    const std::pair<std::string, std::string> entries[] = {
        {"AppVersion", "1.2.0"},
        {"", "empty key"},
        {"empty value", ""},
        {"'; DROP TABLE prefs; --", "x' OR '1'='1"},
        {"?1", "?2"},
        {"Λέξη", "{\"stringText\":\"Καλημέρα\"}"},
        {std::string("nul\0inside", 10), std::string("a\0b", 3)},
        {"big", std::string(1 << 20, 'z')},
    };
    // All entries are written before the first is read back, so a key that overwrote another one
    // would show.
    for (const auto& [key, value] : entries)
        ASSERT_TRUE(store->set(key, value)) << key;
    for (const auto& [key, value] : entries) {
        EXPECT_EQ(get(*store, key), value) << key;
        EXPECT_TRUE(*store->has(key)) << key;
    }
    EXPECT_EQ(get(*store, "absent"), std::nullopt);
    EXPECT_FALSE(*store->has("absent"));
    EXPECT_EQ(get(*store, "nul"), std::nullopt); // the whole key counts, not up to the NUL
    EXPECT_EQ(store->keys()->size(), std::size(entries));

    // Setting an existing key replaces its value: the count stays at 8.
    ASSERT_TRUE(store->set("AppVersion", "1.3.0"));
    EXPECT_EQ(get(*store, "AppVersion"), "1.3.0");
    EXPECT_EQ(store->keys()->size(), std::size(entries));

    ASSERT_TRUE(store->remove("AppVersion"));
    // Removing a key that is not there counts as success.
    ASSERT_TRUE(store->remove("never there"));
    EXPECT_FALSE(*store->has("AppVersion"));
    ASSERT_TRUE(store->clear());
    EXPECT_TRUE(store->keys()->empty());
}

TEST(PreferenceStore, AReopenedStoreKeepsItsData) {
    test::TempDir dir;
    {
        // The inner scope destroys the first store before the file is opened again.
        auto store = openOrFail(dir / "prefs.sqlite");
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->set("studentName", "Ελένη"));
        ASSERT_TRUE(store->setMany({{"a", "1"}, {"b", "2"}}));
        ASSERT_TRUE(store->remove("a"));
    }
    auto store = openOrFail(dir / "prefs.sqlite");
    ASSERT_TRUE(store);
    EXPECT_EQ(get(*store, "studentName"), "Ελένη");
    EXPECT_EQ(get(*store, "b"), "2");
    // The order is part of the check: "b" was saved after "studentName" but is listed first.
    EXPECT_EQ(*store->keys(), (std::vector<std::string>{"b", "studentName"}));
}

// A child saves keys one by one and reports each save that returned; the parent kills it mid-stream.
// Every reported save must be in the file afterwards.
TEST(PreferenceStore, EverySaveThatReturnedSurvivesTheProcessBeingKilled) {
    test::TempDir dir;
    auto file = dir / "prefs.sqlite";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto store = PreferenceStore::open(file);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // runner.
        if (!store) _exit(2);
        for (int i = 0; i < 100000; ++i) {
            // The index goes into the pipe only after set has returned, so a number read by the
            // parent stands for a finished save.
            if (!(*store)->set("key" + std::to_string(i), std::string(200, char('a' + i % 26)))) _exit(3);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        _exit(0);
    }
    // The parent must drop its own copy of the write end, or the draining loop below would never
    // see end of file.
    close(fds[1]);

    int lastAcknowledged = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The one-second poll lets the deadline be checked again even when the child writes nothing.
    while (lastAcknowledged < 150 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        int i;
        if (read(fds[0], &i, sizeof i) != sizeof i) break;
        lastAcknowledged = i;
    }
    kill(child, SIGKILL);
    // Saves acknowledged while the kill was on its way count too.
    int i;
    while (read(fds[0], &i, sizeof i) == sizeof i)
        lastAcknowledged = i;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that hit an error or finished all 100000 saves exits normally, and then no save was
    // interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
    ASSERT_GE(lastAcknowledged, 150);

    auto store = openOrFail(file);
    ASSERT_TRUE(store);
    // Keys above lastAcknowledged are not checked: one may have been saved without being reported
    // before the kill.
    for (int k = 0; k <= lastAcknowledged; ++k)
        ASSERT_EQ(get(*store, "key" + std::to_string(k)), std::string(200, char('a' + k % 26))) << k;
}

TEST(PreferenceStore, AFileThatIsNotAReadableDatabaseIsAnErrorNamingIt) {
    test::TempDir dir;
    // A real database whose table pages are then overwritten.
    auto damaged = dir / "damaged.sqlite";
    {
        auto store = openOrFail(damaged);
        ASSERT_TRUE(store);
        std::vector<std::pair<std::string, std::string>> many;
        for (int i = 0; i < 2000; ++i)
            many.emplace_back("key" + std::to_string(i), std::string(100, 'v'));
        ASSERT_TRUE(store->setMany(many));
    }
    std::string bytes = test::readFile(damaged);
    ASSERT_GT(bytes.size(), 40000u);
    // The first 8192 bytes are spared, so the SQLite header stays intact and the damage is met
    // only further in.
    for (size_t i = 8192; i < bytes.size() - 4096; i += 3)
        bytes[i] = char(0xA5);
    // In rollback-journal mode, as another program may have left it: refusing it must not switch it.
    bytes[18] = bytes[19] = 1;
    test::writeFile(damaged, bytes);

    test::writeFile(dir / "garbage.sqlite",
                    "this is not a database, just some words to fill the header page");
    std::filesystem::create_directories(dir / "folder.sqlite");

    for (const char* name : {"damaged.sqlite", "garbage.sqlite", "folder.sqlite"}) {
        auto store = PreferenceStore::open(dir / name);
        ASSERT_FALSE(store) << name;
        EXPECT_NE(store.error().find((dir / name).string()), std::string::npos) << store.error();
    }
    // Refusing the file leaves it as it was, with nothing beside it.
    EXPECT_EQ(test::readFile(dir / "garbage.sqlite"),
              "this is not a database, just some words to fill the header page");
    // A switch to write-ahead logging would set header bytes 18 and 19 to 2 and fail this
    // comparison.
    EXPECT_TRUE(test::readFile(damaged) == bytes) << "the damaged database is byte for byte as it was";
    for (const char* extra : {"damaged.sqlite-wal", "garbage.sqlite-wal", "damaged.sqlite-journal"})
        EXPECT_FALSE(std::filesystem::exists(dir / extra)) << extra;
}

} // namespace
