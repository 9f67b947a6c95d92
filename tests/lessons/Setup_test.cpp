// Lesson set-up and the per-scene context on the real preference store.

#include <gtest/gtest.h>

#include "tests/lessons/LessonWorld.h"

using namespace lessontest;

// Follows a lesson's record through the store: opening the menu creates it or brings it up to
// date, an activity scene works on its own entry in memory, and closing that scene writes the
// entry back. Most tests therefore open the menu, open an activity, change its data, close the
// content and read the record again. The menu has to come first, since it declares the lesson that
// the activity looks itself up in. The remaining cases cover set-up that must stop and a record
// that cannot be read.
TEST(LessonSetup, FirstOpeningCreatesTheRecordAndDeclaresTheLesson) {
    LessonWorld w;
    w.openMenu(sampleLesson());
    LessonData d = w.stored();
    ASSERT_EQ(d.data.size(), 3u);
    std::vector<int> totals, scores;
    for (auto& a : d.data)
        totals.push_back(a.totalScore), scores.push_back(a.score);
    EXPECT_EQ(totals, (std::vector<int>{5, 0, 8}));
    EXPECT_EQ(scores, (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(d.data[1].isActivity);
    // Three entries, of which Vocabulary is a part, leave two activities.
    EXPECT_EQ(LessonSetup::numOfActs, 2);
    EXPECT_EQ(w.saves->lessonID, "L1");
    EXPECT_EQ(w.saves->lessonTitle, "Lesson 1");
    EXPECT_EQ(w.loader->LessonBundlePath, "book/L1/Assets/lesson");
}

TEST(LessonSetup, ReopeningKeepsProgressAndIgnoresLaterConfiguration) {
    LessonWorld w;
    w.openMenu(sampleLesson());
    SceneData& act = w.openActivity("Act1");
    ASSERT_TRUE(act.activityData);
    EXPECT_EQ(act.lessonID, "L1");
    EXPECT_EQ(act.sceneID, "Act1");
    // The change is made in memory only. It reaches the store when closeContent destroys the
    // scene, which is why the record is read after that.
    act.activityData->score = 3;
    act.activityData->isChecked = true;
    w.closeContent();

    auto changed = sampleLesson();
    // The book now says 9 where the record was made with 5. The stored 5 has to win, or the saved
    // 3 would be measured against a different total.
    changed[0].total = 9;
    w.openMenu(changed);
    LessonData d = w.stored();
    EXPECT_EQ(d.data[0].score, 3);
    EXPECT_TRUE(d.data[0].isChecked);
    EXPECT_EQ(d.data[0].totalScore, 5);
    // Coming back to the activity shows what was saved on leaving.
    SceneData& again = w.openActivity("Act1");
    ASSERT_TRUE(again.activityData);
    EXPECT_EQ(again.activityData->score, 3);
}

TEST(LessonSetup, AnEntryTheBookGainedJoinsTheStoredRecordBesideTheProgress) {
    LessonWorld w;
    w.openMenu(sampleLesson());
    w.openActivity("Act1").activityData->score = 3;
    w.closeContent();

    auto grown = sampleLesson();
    // The new entry goes to the end, so it is expected at index 3 and the earlier entries keep
    // their places.
    grown.push_back(entry("Reading", "Reading", 0, false));
    w.openMenu(grown);
    LessonData d = w.stored();
    ASSERT_EQ(d.data.size(), 4u);
    EXPECT_EQ(d.data[0].score, 3);
    EXPECT_EQ(d.data[3].sceneID, "Reading");
    SceneData& part = w.openActivity("Reading");
    EXPECT_TRUE(part.activityData) << "the new entry can be completed";
}

TEST(SceneData, WithSaveDisabledClosingChangesNothingOnDisk) {
    LessonWorld w;
    w.openMenu(sampleLesson());
    SceneData& act = w.openActivity("Act2", false);
    // A full score in memory makes the check meaningful: if closing did save, index 2 would read 8
    // and not 0.
    act.activityData->score = 8;
    w.closeContent();
    EXPECT_EQ(w.stored().data[2].score, 0);
}

TEST(SceneData, AnActivityThatIsNoEntryOfTheLessonGetsNoDataAndSaysSo) {
    LessonWorld w;
    w.openMenu(sampleLesson());
    rt::LogCapture log;
    SceneData& act = w.openActivity("Act7");
    EXPECT_FALSE(act.activityData);
    EXPECT_TRUE(log.contains("\"Act7\" is not an entry of lesson L1"));
    // Closing a scene that has no data must neither fail nor add an entry, so the record still has
    // its three.
    w.closeContent();
    EXPECT_EQ(w.stored().data.size(), 3u);
}

TEST(LessonSetup, MissingIdOrBundleStopsTheSetUp) {
    struct Case {
        std::string id, bundle, error;
    };
    for (const Case& c : {Case{"", "b", "Lesson ID NOT set !!"}, Case{"L4", "", "Bundle path NOT set !!"}}) {
        LessonWorld w;
        rt::LogCapture log;
        // Built by hand because openMenu derives the bundle path from the id and could not leave
        // out just one of them.
        auto scene = std::make_unique<rt::Scene>("LessonMenu");
        auto& setup = scene->addRoot("Lesson").add<LessonSetup>();
        setup.lessonID = c.id;
        setup.bundlePath = c.bundle;
        setup.lessonObjects = sampleLesson();
        w.h.runtime.loadScene(std::move(scene), rt::LoadMode::Replace);
        w.h.runtime.frame();
        EXPECT_TRUE(log.contains(c.error)) << c.error;
        EXPECT_FALSE(Storage::Instance().DataSaveExists(lessonInfoKey(c.id)));
    }
}

TEST(LessonSetup, AnUnreadableRecordIsReplacedByAFreshOneWithALogLine) {
    LessonWorld w;
    // The text breaks off in the middle and has a word where the score should be a number, so it
    // cannot be read as a record.
    Storage::Instance().SetString(lessonInfoKey("L1"), "{\"data\": [{\"score\": \"lots\"");
    rt::LogCapture log;
    w.openMenu(sampleLesson());
    EXPECT_TRUE(log.contains("the record of lesson L1 cannot be read")) << log.text();
    EXPECT_EQ(w.stored().data.size(), 3u);
}
