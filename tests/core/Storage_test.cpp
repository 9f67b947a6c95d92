/*
 * Checks that records and plain strings survive a trip through the key-value store, and that bad
 * text, an unreadable file and a full disk are reported while the session carries on. A record
 * lists its members in a fields() template that passes each name and reference to a visitor, so
 * one list serves both saving and loading. The store is a single shared instance, so the fixture
 * points it at a fresh database path before each test. Setting the same path again plays the part
 * of a new session. Captured log text is checked too, because it tells a saved record from one
 * that was only kept in memory.
 */
#include "core/storage/Storage.h"

#include <gtest/gtest.h>

#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

namespace {

struct SentenceSave {
    std::string stringText;
    bool isCorrect = false;
    template <class V>
    void fields(V& v) {
        // The name is the key in the stored JSON text. Renaming it makes values saved under the
        // old name count as missing on the next load.
        v("stringText", stringText);
        v("isCorrect", isCorrect);
    }
    bool operator==(const SentenceSave&) const = default;
};

// Has no operator== of its own, so a derived record cannot default its comparison and has to
// compare the sentences itself.
struct BaseActivitySave {
    std::vector<SentenceSave> sentences;
    template <class V>
    void fields(V& v) {
        v("sentences", sentences);
    }
};

struct ActivityData {
    std::string sceneId;
    // The defaults matter when a list element is loaded from partial text: an activity stored with
    // only its sceneId comes out with score 0 and isDone false.
    int score = 0;
    bool isDone = false;
    template <class V>
    void fields(V& v) {
        v("sceneId", sceneId);
        v("score", score);
        v("isDone", isDone);
    }
    bool operator==(const ActivityData&) const = default;
};

// A lesson-shaped record: nested lists of records under a derived record.
struct LessonSave : BaseActivitySave {
    // Defaults that differ from an empty string and zero, so an untouched record can be told from
    // one loaded with blank values.
    std::string lessonTitle = "untitled";
    int totalScore = -1;
    std::vector<ActivityData> activities;
    std::vector<std::vector<SentenceSave>> pages;
    template <class V>
    void fields(V& v) {
        // The base list has to be passed on by hand; without this call the sentences would be
        // neither saved nor loaded.
        BaseActivitySave::fields(v);
        v("lessonTitle", lessonTitle);
        v("totalScore", totalScore);
        v("activities", activities);
        v("pages", pages);
    }
    // A member added to the record must be added here as well, or the round-trip tests would pass
    // even if it were lost.
    bool operator==(const LessonSave& o) const {
        return sentences == o.sentences && lessonTitle == o.lessonTitle && totalScore == o.totalScore &&
               activities == o.activities && pages == o.pages;
    }
};

LessonSave sampleLesson() {
    LessonSave s;
    s.sentences = {{"I am a pupil.", true}, {"Είμαι μαθητής.", false}};
    s.lessonTitle = "Lesson 1: Hello!";
    s.totalScore = 17;
    s.activities = {{"Act1", 5, true}, {"Act2", 0, false}};
    // Pages of zero, one and two sentences, the last with an empty string, so that empty values at
    // each depth have to survive the trip.
    s.pages = {{}, {{"cat", true}}, {{"dog", false}, {"", true}}};
    return s;
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::setLogToStderr(false);
        Storage::setDatabasePath(m_dir / "config" / "preferences.sqlite");
    }
    void TearDown() override { rt::setLogToStderr(true); }

    Storage& storage() { return Storage::Instance(); }
    // Must name the same file as SetUp, or the tests that reopen would be looking at an empty
    // store.
    void reopen() { Storage::setDatabasePath(m_dir / "config" / "preferences.sqlite"); }

    // Constructed with the fixture, before SetUp takes the path from it. Each test gets its own
    // fixture object and so its own directory.
    test::TempDir m_dir;
    rt::LogCapture m_log;
};

TEST_F(StorageTest, SavedRecordLoadsBackIntoAFreshRecordAfterReopening) {
    storage().SaveData("L1.Info", sampleLesson());
    EXPECT_TRUE(m_log.contains("L1.Info is saved!\n"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "config" / "preferences.sqlite"));

    reopen(); // a new session on the same file
    // Starts from the defaults, so equality with the sample can only come from what was read.
    LessonSave loaded;
    storage().LoadData("L1.Info", loaded);
    EXPECT_EQ(loaded, sampleLesson());
    EXPECT_TRUE(m_log.contains("L1.Info is loaded!\n"));
}

TEST_F(StorageTest, LoadingAMissingKeyChangesNothingAndLogsNothing) {
    LessonSave record;
    storage().LoadData("L9Act3", record);
    EXPECT_EQ(record, LessonSave{});
    // The log is not cleared first, so choosing the path in SetUp has to be silent as well.
    EXPECT_EQ(m_log.text(), "");
}

TEST_F(StorageTest, LoadingOverwritesPresentMembersOnly) {
    // Text from another version: one member is missing, one the record no longer has.
    storage().SetString("L1Act2", R"({"sentences":[{"stringText":"new","isCorrect":true}],"retired":42,)"
                                  R"("activities":[{"sceneId":"Act7"}]})");
    LessonSave record = sampleLesson();
    // 99 is neither the default -1 nor the sample's 17, so finding it afterwards proves that the
    // load left the member alone.
    record.totalScore = 99;
    storage().LoadData("L1Act2", record);
    // A list that is present replaces the old one whole: the sample's two sentences become one,
    // and Act7 below does not inherit the 5 points of Act1.
    EXPECT_EQ(record.sentences, (std::vector<SentenceSave>{{"new", true}}));
    EXPECT_EQ(record.activities, (std::vector<ActivityData>{{"Act7", 0, false}}));
    EXPECT_EQ(record.totalScore, 99); // missing member: kept
    EXPECT_EQ(record.lessonTitle, sampleLesson().lessonTitle);
    EXPECT_EQ(record.pages, sampleLesson().pages);
}

TEST_F(StorageTest, StoredTextThatDoesNotFitTheRecordThrowsAndLeavesTheRecordAlone) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // A named local, because the table below keeps only the pointer from c_str(). The 100000 open
    // brackets must end in a reported depth limit rather than exhaust the stack.
    const std::string deep = "{\"sentences\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Paths in the messages count from zero, so the third sentence is sentences[2]. The totalScore
    // of 3 in that text would fit, yet the record must keep its 17: a load is all or nothing.
    const Case cases[] = {
        {deep.c_str(), "nested deeper than"},
        {R"({"totalScore":3,"sentences":[{},{},{"isCorrect":"yes"}]})",
         "sentences[2].isCorrect: expected bool"},
        {R"({"activities":[{"score":"five"}]})", "activities[0].score: expected integer"},
        {R"({"lessonTitle":"cut off)", "parse error"},
        {R"(["not", "an", "object"])", "expected object"},
        {"", "parse error"},
    };
    for (const Case& c : cases) {
        // Otherwise a message left by the previous case could satisfy this one.
        m_log.clear();
        storage().SetString("L2.Info", c.text);
        LessonSave record = sampleLesson();
        EXPECT_THROW(storage().LoadData("L2.Info", record), StorageError) << c.text;
        EXPECT_EQ(record, sampleLesson()) << c.text; // not even the members before the bad one
        EXPECT_TRUE(m_log.contains("L2.Info")) << m_log.text();
        EXPECT_TRUE(m_log.contains(c.logged)) << m_log.text();
        EXPECT_FALSE(m_log.contains("is loaded!")) << m_log.text();
    }
}

TEST_F(StorageTest, DeletedKeysAreGoneAndDeleteAllWipesEveryKey) {
    storage().SaveData("L1.Info", sampleLesson());
    storage().SaveData("L1Act1", sampleLesson());
    storage().SetString("AppVersion", "1.0.0");
    EXPECT_TRUE(storage().DataSaveExists("L1.Info"));

    storage().DeleteData("L1.Info");
    // Deleting a key that was never stored is allowed and must not disturb the others.
    storage().DeleteData("never saved");
    EXPECT_FALSE(storage().DataSaveExists("L1.Info"));
    LessonSave record;
    storage().LoadData("L1.Info", record);
    EXPECT_EQ(record, LessonSave{});
    EXPECT_TRUE(storage().DataSaveExists("L1Act1"));

    storage().DeleteAll();
    // Reopening shows that the wipe reached the file and not just the open session.
    reopen();
    EXPECT_FALSE(storage().DataSaveExists("L1Act1"));
    EXPECT_EQ(storage().GetString("AppVersion"), std::nullopt);
}

TEST_F(StorageTest, PlainStringsAreStoredAsTheyAre) {
    // Quotes and Greek letters would show up changed if the string were stored in escaped form or
    // in another encoding.
    storage().SetString("studentName", "Γιώργος \"Joe\"");
    reopen();
    EXPECT_EQ(storage().GetString("studentName"), "Γιώργος \"Joe\"");
    EXPECT_EQ(storage().GetString("teacherEmail"), std::nullopt);
    EXPECT_FALSE(m_log.contains("is saved!")); // the save and load lines are for records
}

TEST_F(StorageTest, AnUnreadableDatabaseIsLoggedAndTheSessionGoesOnInMemory) {
    auto file = m_dir / "broken.sqlite";
    test::writeFile(file, "not a database at all, but somebody's file all the same");
    Storage::setDatabasePath(file);

    // False means that the record did not reach the file; the load below still finds it for the
    // rest of the session.
    EXPECT_FALSE(storage().SaveData("L1.Info", sampleLesson())) << "kept in memory is not saved";
    EXPECT_FALSE(m_log.contains("is saved!"));
    EXPECT_FALSE(storage().keepsData());
    LessonSave loaded;
    storage().LoadData("L1.Info", loaded);
    EXPECT_EQ(loaded, sampleLesson());
    EXPECT_TRUE(storage().DataSaveExists("L1.Info"));
    storage().DeleteData("L1.Info");
    EXPECT_FALSE(storage().DataSaveExists("L1.Info"));

    EXPECT_TRUE(m_log.contains(file.string())) << m_log.text();
    EXPECT_TRUE(m_log.contains("in memory")) << m_log.text();
    // The file must stay byte for byte as it was, since it may hold something that its owner wants
    // back.
    EXPECT_EQ(test::readFile(file), "not a database at all, but somebody's file all the same");
}

TEST_F(StorageTest, OnAFullDiskSavesReportTheFailureAndTheSessionStillReadsWhatItSaved) {
    // The disk full before the store is first opened, and full only after some saves went in.
    for (bool fullFromTheStart : {true, false}) {
        test::SmallDisk disk;
        // Skips the whole test, not just this pass, where a small disk cannot be set up.
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        Storage::setDatabasePath(disk / "preferences.sqlite");
        if (fullFromTheStart)
            disk.fill();
        else
            ASSERT_TRUE(storage().SaveData("L1.Info", LessonSave{})) << m_log.text();
        if (!fullFromTheStart) disk.fill();
        // The short circuit keeps the first pass from asking the store anything here, so there the
        // big save is its first use on the full disk.
        EXPECT_TRUE(fullFromTheStart || storage().keepsData());
        m_log.clear();

        LessonSave big = sampleLesson();
        big.lessonTitle = std::string(200000, 'x'); // more than any free page left
        // In the second pass the key already holds a default record on disk, so the load below
        // must return the big one and not that older copy.
        EXPECT_FALSE(storage().SaveData("L1.Info", big)) << fullFromTheStart;
        EXPECT_FALSE(m_log.contains("L1.Info is saved!")) << m_log.text();
        EXPECT_FALSE(storage().keepsData());
        EXPECT_NE(storage().problem().find("full"), std::string::npos) << storage().problem();
        LessonSave loaded;
        storage().LoadData("L1.Info", loaded);
        EXPECT_EQ(loaded, big) << "the session goes on with what the learner did";
        // Has to come before the end of the pass, where disk is destroyed while the store would
        // still be using a file on it.
        Storage::setDatabasePath(m_dir / "elsewhere.sqlite"); // lets go of the small disk
    }
}

} // namespace
