// Done marks on the lesson menu and the results screen, read from the stored lesson record.

#include <gtest/gtest.h>

#include "core/storage/StorageRecords.h"
#include "tests/lessons/LessonWorld.h"

using namespace lessontest;

namespace {

// Writes lesson records by hand, opens the screens that read them, and compares the text and marks
// that appear. act and part make the entries, row makes the row templates, and openResults stores
// the record, names the lesson and loads a results scene wired to those templates. The record and
// the lesson id have to be in place before that scene's first frame, because no menu runs here to
// provide them. The rounding and title colour checks call their code directly.
ActivityData act(std::string id, int score, int total, int attempts, bool checked) {
    ActivityData a;
    a.sceneID = id, a.name = id, a.score = score, a.totalScore = total, a.attempts = attempts;
    a.isChecked = checked, a.isCompleted = score == total, a.isActivity = true, a.showOnScore = true;
    return a;
}

// Leaves the score, the total and isActivity at their defaults and keeps the number of visits in
// attempts. Passing false for listed makes an entry that must not appear on the screen.
ActivityData part(std::string id, int times, bool completed, bool listed = true) {
    ActivityData a;
    a.sceneID = id, a.name = id, a.attempts = times, a.isCompleted = completed, a.showOnScore = listed;
    return a;
}

// Builds one row template, either for an activity or for a part. The helper adds a named child
// with a text and returns a reference to it, so a test can later read each text by its child's
// name.
std::unique_ptr<rt::Node> row(bool scored) {
    auto n = std::make_unique<rt::Node>(scored ? "ActRow" : "PartRow");
    auto text = [&](const char* name) { return rt::Ref<rt::Text>(&n->addChild(name).add<rt::Text>()); };
    if (scored) {
        auto& r = n->add<ResultAct>();
        r.actName = text("Name"), r.times = text("Times"), r.score = text("Score"),
        r.percentage = text("Pct");
        r.ok = &n->addChild("Ok"), r.notDone = &n->addChild("Not");
    } else {
        auto& r = n->add<ResultPart>();
        r.actName = text("Name"), r.times = text("Times");
        r.ok = &n->addChild("Ok"), r.notDone = &n->addChild("Not");
    }
    return n;
}

/// Opens a results screen for lesson L1 whose record is `data`.
LoadResults& openResults(LessonWorld& w, const std::vector<ActivityData>& data, bool store = true) {
    // Stands in for the menu, which would otherwise name the current lesson.
    w.saves->lessonID = "L1";
    if (store) Storage::Instance().SaveData(lessonInfoKey("L1"), LessonData{data});
    auto scene = std::make_unique<rt::Scene>("Score");
    rt::Node& root = scene->addRoot("Results");
    auto& results = root.add<LoadResults>();
    results.actPrefab = &scene->addTemplate(row(true));
    results.partPrefab = &scene->addTemplate(row(false));
    // Separate containers for the two kinds let the tests count activity rows and part rows
    // independently.
    results.actContainer = &root.addChild("Acts");
    results.partContainer = &root.addChild("Parts");
    results.totalScore = &root.addChild("Total").add<rt::Text>();
    w.h.runtime.loadScene(std::move(scene), rt::LoadMode::Replace);
    w.h.runtime.frame();
    return *w.h.runtime.findComponent<LoadResults>();
}

// The row must have a child of that name carrying a text, as nothing is checked here.
std::string text(rt::Node* rowNode, const char* child) {
    return rowNode->child(child)->get<rt::Text>()->getText();
}

} // namespace

TEST(LoadResults, RowsAndTheOverallPercentage) {
    LessonWorld w;
    LoadResults& r =
        openResults(w, {act("Act1", 3, 5, 1, true), part("Vocabulary", 2, true), act("Act2", 8, 8, 0, false),
                        part("Video", 1, false), part("Hidden", 0, false, false)});
    // The overall figure divides summed scores by summed totals: (3 + 8) / (5 + 8) is 84.6, shown
    // as 85. Averaging the two row percentages, 60 and 100, would give 80. Parts add nothing.
    EXPECT_EQ(r.totalScore->getText(), "85<size=65>%</size>");
    rt::Node* acts = r.actContainer.get();
    ASSERT_EQ(acts->childCount(), 2);
    EXPECT_EQ(text(acts->child(0), "Name"), "Act1");
    EXPECT_EQ(text(acts->child(0), "Times"), "1 attempt");
    EXPECT_EQ(text(acts->child(0), "Score"), "3/5");
    EXPECT_EQ(text(acts->child(0), "Pct"), "60%");
    // Act1 has only 3 of 5 but was checked, so it shows "Ok". The mark of an activity row follows
    // isChecked and not a full score, as the next row shows from the other side with 8 of 8.
    EXPECT_TRUE(acts->child(0)->child("Ok")->activeSelf());
    EXPECT_EQ(text(acts->child(1), "Times"), "0 attempts");
    EXPECT_EQ(text(acts->child(1), "Pct"), "100%");
    // Not checked since its last restart: the "not" indicator.
    EXPECT_FALSE(acts->child(1)->child("Ok")->activeSelf());
    EXPECT_TRUE(acts->child(1)->child("Not")->activeSelf());

    rt::Node* parts = r.partContainer.get();
    // Three parts are in the record, but Hidden is not listed, so two rows remain.
    ASSERT_EQ(parts->childCount(), 2);
    EXPECT_EQ(text(parts->child(0), "Times"), "2 times");
    // Parts have no check, so their mark follows isCompleted: Vocabulary is complete and Video is
    // not.
    EXPECT_TRUE(parts->child(0)->child("Ok")->activeSelf());
    EXPECT_EQ(text(parts->child(1), "Times"), "1 time");
    EXPECT_TRUE(parts->child(1)->child("Not")->activeSelf());
}

// With no activity the totals sum to zero, so there is no percentage to form and the text stays
// empty instead of showing 0%.
TEST(LoadResults, OnlyPartsLeaveTheOverallTextEmpty) {
    LessonWorld w;
    EXPECT_EQ(openResults(w, {part("Vocabulary", 1, true)}).totalScore->getText(), "");
}

TEST(LoadResults, AMissingRecordStopsWithAClearLine) {
    LessonWorld w;
    // The capture has to start before the screen opens, because the message is written while the
    // scene loads.
    rt::LogCapture log;
    LoadResults& r = openResults(w, {}, false);
    EXPECT_TRUE(log.contains("L1.Info NOT exists !!"));
    EXPECT_EQ(r.actContainer->childCount(), 0);
}

TEST(Results, PercentagesRoundHalvesAwayFromZeroInSinglePrecision) {
    struct Case {
        float value;
        int rounded;
    };
    // The halves are the telling cases: rounding to the nearest even number would turn 12.5 into
    // 12, 0.5 into 0 and 2.5 into 2. 2.4999 guards against rounding up too early, and -0.5 shows
    // the direction below zero.
    for (Case c : {Case{84.615f, 85}, {12.5f, 13}, {0.5f, 1}, {2.5f, 3}, {2.4999f, 2}, {-0.5f, -1}})
        EXPECT_EQ(roundedPercent(c.value), c.rounded) << c.value;
    // 1 of 8 is exactly 12.5 in single precision and shows as 13.
    LessonWorld w;
    LoadResults& r = openResults(w, {act("Act1", 1, 8, 1, true)});
    EXPECT_EQ(text(r.actContainer->child(0), "Pct"), "13%");
    EXPECT_EQ(r.totalScore->getText(), "13<size=65>%</size>");
}

TEST(CheckActivityState, DoneMarksFollowTheRecord) {
    LessonWorld w;
    auto objects = sampleLesson();
    auto done = std::make_shared<rt::Sprite>();
    // The record as an earlier visit left it: Act1 complete, the vocabulary complete, Act2 not.
    Storage::Instance().SaveData(
        lessonInfoKey("L1"),
        LessonData{{act("Act1", 5, 5, 1, true), part("Vocabulary", 1, true), act("Act2", 3, 8, 1, true)}});
    w.h.runtime.loadScene(menuScene("L1", objects, done), rt::LoadMode::Replace);
    w.h.runtime.runFrames(2);
    // Returns the picture itself, so the comparisons below are by identity with the shared sprite,
    // and null means that no mark was set.
    auto sprite = [&](const char* name) {
        return w.h.runtime.findPath(std::string("Buttons/") + name)->get<rt::Image>()->sprite.value;
    };
    EXPECT_EQ(sprite("Act1"), done);
    EXPECT_EQ(sprite("Vocabulary"), done);
    // Act2 was checked but has 3 of 8, so it is not completed. Unlike on the results screen,
    // having been judged does not earn the mark here.
    EXPECT_EQ(sprite("Act2"), nullptr);
}

TEST(ActNameColorizer, ColoursByTheFirstKindFound) {
    rt::Color voc = rt::Color::bytes(1, 0, 0), read = rt::Color::bytes(0, 1, 0),
              vid = rt::Color::bytes(0, 0, 1), song = rt::Color::bytes(1, 1, 0),
              plain = rt::Color::bytes(9, 9, 9);
    struct Case {
        const char* title;
        rt::Color expected;
    };
    // The first title names two kinds and must take the vocabulary colour. "A song" and "A Song"
    // differ only in case, and only the lower-case word counts. Titles of no kind keep the colour
    // they had.
    for (Case c : {Case{"Vocabulary Video", voc},
                   {"Reading time", read},
                   {"Video: the zoo", vid},
                   {"A song", song},
                   {"A Song", plain},
                   {"Act 1", plain}}) {
        rt::Node n("Title");
        n.add<rt::Text>().setText(c.title);
        // Sets a colour that belongs to no kind, so a title left alone can be told from one that
        // was coloured.
        n.get<rt::Text>()->setColor(plain);
        auto& colorizer = n.add<ActNameColorizer>();
        colorizer.colorVoc = voc, colorizer.colorRead = read, colorizer.colorVid = vid,
        colorizer.colorSong = song;
        colorizer.Colorize();
        EXPECT_EQ(n.get<rt::Text>()->color, c.expected) << c.title;
    }
}
