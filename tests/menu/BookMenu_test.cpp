// The book menu's lesson buttons, group tabs and the download and delete controls, on the sample book's
// real BookMenu document, with real clicks, real packages from nginx and the records in SQLite.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "content/download/DataFolderLock.h"
#include "content/menu/DeletePackages.h"
#include "content/menu/DownloadAllLessons.h"
#include "content/menu/GroupDownloader.h"
#include "core/storage/StorageRecords.h"
#include "runtime/scene/Tween.h"
#include "tests/menu/MenuWorld.h"
#include "tests/support/MountedFolder.h"

namespace fs = std::filesystem;
using menutest::MenuWorld;

namespace {

// Both texts are compared in full with the popup's title and message, so a change of wording in
// the menu has to be made here too.
const std::string kNoConnection = "No internet connection found!";
const std::string kRetryMessage = "Probably a network error has occurred. Do you want to retry?";

// Builds the expected name from the sample book's own number and title, so the tests follow the
// book's data. The result goes into popup texts and, with its special characters escaped, into a
// regular expression.
std::string cardName(MenuWorld& w, const std::string& id) {
    return "Lesson " + std::to_string(w.lesson(id).number) + ": " + w.lesson(id).title;
}

// Group numbers start at 1 and the vector at 0, so groupName(1) reads groups.at(0). A number of 0
// would wrap to a huge index, which at() answers with an exception instead of reading outside the
// vector.
std::string groupName(int number) {
    const auto& g = menutest::sampleBook().groups.at(size_t(number - 1));
    return "Group " + std::to_string(number) + ": " + g.name;
}

/// Appends `state` unless it repeats the last one: what a learner would see change, frame by frame.
void note(std::vector<std::string>& seen, const std::string& state) {
    // The empty test has to come first, because back() on an empty vector is undefined. Frames
    // showing "[]", "[]", "[L1]" leave two entries, so a test can compare the whole sequence
    // without knowing how many frames each state lasted.
    if (seen.empty() || seen.back() != state) seen.push_back(state);
}

} // namespace

// Follows one lesson from the question through the transfer to its open scene, then returns to the
// menu to show that the installed lesson opens without the server. The proxy option is needed
// because the test slows the answer through w.proxy.
TEST(LessonDownloader, AMissingLessonIsDownloadedOnYesAndOpensWithoutASecondClick) {
    MenuWorld w({.proxy = true});
    // A pause in the answer lets frames pass mid-transfer, so the progress text shows however fast the
    // machine is.
    w.proxy->setFaults({.stallAfterBodyBytes = 256 * 1024, .stallMs = 200});
    // The 600 KiB asked for here is more than twice the 256 KiB after which the proxy stalls, so
    // the pause falls inside the transfer and not after it.
    w.serveLesson("L1", 600 * 1024);
    w.openBookMenu();
    EXPECT_EQ(w.clickableLessons(), "") << "nothing is installed: every lesson looks disabled";

    // A click on the disabled-looking button still asks.
    w.click(w.card("L1"));
    EXPECT_EQ(w.sounds, 1);
    PopupWindow* question = w.popup("ActionPopup");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title->text, "Download " + cardName(w, "L1"));
    EXPECT_EQ(question->message->text, "Do you want to download " + cardName(w, "L1") + "?");
    EXPECT_EQ(MenuWorld::label(question->cancel), "No");
    EXPECT_EQ(MenuWorld::label(question->yes), "Yes");

    // The hook fills this list by reference and is set before Yes is answered, so the first
    // progress text is not missed. Empty texts are skipped, since they would fail the format check
    // below.
    std::vector<std::string> progress;
    w.onFrame = [&] {
        if (PopupWindow* info = w.popup("InfoPopup"); info && !info->info->text.empty())
            note(progress, info->info->text);
    };
    w.answerYes();
    ASSERT_TRUE(w.popup("InfoPopup")) << "the waiting popup shows at once";
    ASSERT_TRUE(w.runUntil([&] { return w.h.runtime.findScene("LessonMenu") != nullptr; }));

    // Opened without a further click, in place of the book menu.
    EXPECT_EQ(w.menu(), nullptr);
    EXPECT_NE(w.h.runtime.findScene("LessonMenu")->root("Lesson L1"), nullptr);
    EXPECT_TRUE(w.storedRecord("L1").isDownloaded);
    EXPECT_TRUE(fs::exists(w.data() / w.lesson("L1").bundlePath()));
    ASSERT_FALSE(progress.empty());
    // The inner replace puts a backslash before each colon and dot of the card name, turning
    // "Lesson 1:" into "Lesson 1\:". Other characters special to a regular expression are not
    // escaped, so a title containing one needs it added to the bracket. The match covers the whole
    // text, with two spaces on each side of the dash.
    const std::regex format(std::regex_replace(cardName(w, "L1"), std::regex(R"([:.])"), R"(\$&)") +
                            "  -  (\\d+) %");
    std::smatch m;
    for (auto& text : progress)
        EXPECT_TRUE(std::regex_match(text, m, format)) << text;

    // Back in the book menu the lesson is clickable, and a click opens it with no question and no request.
    w.onFrame = nullptr;
    w.openBookMenu();
    EXPECT_EQ(w.clickableLessons(), "L1");
    // The count is taken after waiting for the log, because nginx writes an entry once a request
    // has finished. An entry of the download arriving late would otherwise look like a request
    // made by the click below.
    const size_t requests = w.nginx->waitForLogEntries(3).size();
    w.click(w.card("L1"));
    EXPECT_EQ(w.popupCount(), 0);
    ASSERT_TRUE(w.runUntil([&] { return w.h.runtime.findScene("LessonMenu") != nullptr; }, 5));
    EXPECT_EQ(w.nginx->accessLog().size(), requests);
}

// Records what the menu shows on each frame as a short string and compares the whole sequence, so
// an extra state, a missing one or a wrong order fails.
TEST(GroupDownloader, AGroupOfThreeBecomesClickableOneByOneAndTheWaitEndsAfterTheThird) {
    MenuWorld w;
    w.serveAllLessons();
    w.openBookMenu();

    w.click(w.node("Canvas/Actions/DownloadGroup"));
    PopupWindow* question = w.popup("ActionPopup");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title->text, "Download " + groupName(1));
    EXPECT_EQ(question->message->text, "Do you want to download " + groupName(1) + "?");
    EXPECT_EQ(MenuWorld::label(question->cancel), "No");
    EXPECT_EQ(MenuWorld::label(question->yes), "Yes");

    std::vector<std::string> seen;
    // Joins the clickable lessons and the waiting popup into one state, such as "[L1] waiting", so
    // that a change in either gives a new entry.
    w.onFrame = [&] {
        note(seen, "[" + w.clickableLessons() + "]" + (w.popup("InfoPopup") ? " waiting" : ""));
    };
    w.answerYes();
    ASSERT_TRUE(w.runUntil([&] { return w.clickableLessons() == "L1 L2 L3" && !w.popup("InfoPopup"); }));
    // No "[L1 L2 L3] waiting" is in the list: the third button must become clickable and the popup
    // must close within the same frame.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"[] waiting", "[L1] waiting", "[L1 L2] waiting", "[L1 L2 L3]"}));
    EXPECT_EQ(w.packageGets(6), (std::vector<std::string>{"L1", "L2", "L3"})) << "only the group shown";
    EXPECT_NE(w.menu(), nullptr) << "a group download stays in the book menu";
}

// Downloads all eight lessons, checks the order in which they were requested, then clicks again to
// show that a complete book causes neither a question nor a request.
TEST(DownloadAllLessons, FetchesTheWelcomeLessonFirstAndTheHolidayLastThenHasNothingToDo) {
    MenuWorld w;
    w.serveAllLessons();
    w.openBookMenu();

    w.click(w.node("Canvas/Actions/DownloadAll"));
    PopupWindow* question = w.popup("ActionPopup");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title->text, "Download all lessons");
    EXPECT_EQ(question->message->text, "Do you want to download all lessons?");
    EXPECT_EQ(MenuWorld::label(question->cancel), "No");
    EXPECT_EQ(MenuWorld::label(question->yes), "Yes");
    w.answerYes();
    ASSERT_TRUE(w.runUntil([&] { return w.popup("NotifyPopup") != nullptr; }));

    EXPECT_EQ(w.popup("NotifyPopup")->info->text, "All lessons downloaded!");
    EXPECT_EQ(w.popup("InfoPopup"), nullptr);
    // The vectors are compared element by element, so this checks the order of the requests as
    // well as their number: L0 first, L7 last.
    EXPECT_EQ(w.packageGets(17), (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"}));
    // L4, L5 and L6 are installed as well, but they belong to group 2 and their cards are not
    // active while group 1 is shown. L0 and L7 are outside the groups.
    EXPECT_EQ(w.clickableLessons(), "L0 L1 L2 L3 L7");
    w.h.runtime.runFor(3.1);
    EXPECT_EQ(w.popupCount(), 0) << "the notice closes after 3 seconds";

    // Everything installed: a click sounds and does nothing else.
    const size_t requests = w.nginx->accessLog().size();
    const int sounds = w.sounds;
    w.click(w.node("Canvas/Actions/DownloadAll"));
    w.h.runtime.runFor(1);
    EXPECT_EQ(w.sounds, sounds + 1);
    EXPECT_EQ(w.popupCount(), 0);
    // Waits for one entry more than were counted and expects the old number back. This gives a
    // late request time to reach the log, which a plain read straight after the click would not.
    EXPECT_EQ(w.nginx->waitForLogEntries(requests + 1, 300).size(), requests);
}

TEST(DownloadAllLessons, ALessonMissingOnTheServerIsNamedWithItsCauseAndTheOthersStillInstall) {
    MenuWorld w;
    w.serveAllLessons();
    // Removed after all lessons are served, so only L2 is answered with 404 and the other seven
    // packages can still be fetched.
    fs::remove(w.servedPackage("L2"));
    w.openBookMenu();

    w.click(w.node("Canvas/Actions/DownloadAll"));
    w.answerYes();
    ASSERT_TRUE(w.runUntil([&] { return w.popup("ActionPopup") != nullptr; }));
    PopupWindow* failure = w.popup("ActionPopup");
    EXPECT_EQ(failure->title->text, "Download failed");
    // When several lessons are downloaded the message has to say which one failed. A download from
    // a single card says "This lesson" instead, as the tests below expect.
    EXPECT_EQ(failure->message->text,
              cardName(w, "L2") + " could not be installed: the server answered 404. Do you want to retry?");
    EXPECT_EQ(w.popup("InfoPopup"), nullptr);
    EXPECT_EQ(w.clickableLessons(), "L0 L1 L3 L7") << "every other lesson was installed";
}

// Puts a small file system on the data folder so that the install runs out of space, then retries
// to check that the cause is still reported correctly the second time.
TEST(LessonDownloader, AFullDiskIsToldAsAFullDisk) {
    MenuWorld w;
    // 2 << 20 is 2097152 bytes, twice the 1 MiB of the disk mounted below, so the package cannot
    // fit.
    w.serveLesson("L3", 2 << 20);
    w.openBookMenu();
    // Declared after w and therefore destroyed before it, so the mount object is gone by the time
    // the world that owns the folder is taken down. Where mounting is impossible the test is
    // skipped and not failed.
    test::MountedFolder disk(w.data(), "1m", test::MountedFolder::Access::ReadWrite);
    if (!disk.mounted()) GTEST_SKIP() << "this machine cannot mount a small file system: " << disk.why();

    w.click(w.card("L3"));
    w.answerYes();
    ASSERT_TRUE(w.runUntil([&] { return w.popup("ActionPopup") != nullptr; }));
    PopupWindow* failure = w.popup("ActionPopup");
    EXPECT_EQ(failure->title->text, "Download failed");
    EXPECT_EQ(failure->message->text,
              "This lesson could not be installed: the disk is full. Do you want to retry?");
    EXPECT_NE(w.menu(), nullptr) << "still in the book menu";

    // Retry on a disk that is still full tells the same cause again, not a lost connection.
    w.answerYes();
    // Two waits are needed. The failure popup from the first attempt is still known by the same
    // name, so waiting only for a popup could be satisfied by the old one.
    ASSERT_TRUE(w.runUntil([&] { return w.popup("ActionPopup") == nullptr; }));
    ASSERT_TRUE(w.runUntil([&] { return w.popup("ActionPopup") != nullptr; }));
    failure = w.popup("ActionPopup");
    EXPECT_EQ(failure->title->text, "Download failed");
    EXPECT_EQ(failure->message->text,
              "This lesson could not be installed: the disk is full. Do you want to retry?");
}

// Offers a broken update over a working install, once through the lesson's card and once through
// the download of all lessons. Both must leave the installed files unchanged and the lesson marked
// as installed.
TEST(LessonDownloader, ALessonWhoseBundleLacksItsMenuIsNotInstalledAndTheInstallBeforeStays) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "download all" : "the lesson's card");
        MenuWorld w;
        w.preinstall({"L3"});
        // The order of the calls that serve packages matters. This one produces the working bundle
        // that is copied into the install, and the later one replaces the served package with a
        // broken one. Serving all lessons has to come before that replacement, or L3 would be
        // served intact again.
        w.serveLesson("L3"); // the lesson as it works now, in place
        const std::string bundle = w.lesson("L3").bundlePath();
        // copy_file without options throws if the target exists, so this relies on the
        // preinstalled lesson not having a file at the bundle's path yet.
        fs::copy_file(w.dir / "bundles" / bundle, w.data() / bundle);
        // Taken after the bundle is in place, so the comparison at the end covers the working
        // bundle too.
        const auto before = test::snapshot(w.data() / "L3");
        DLC stale = w.storedRecord("L3"); // an update is offered: the stored record says it is not installed
        stale.isDownloaded = false;
        Storage::Instance().SaveData("L3.zip", stale);
        if (all) w.serveAllLessons();
        w.serveLesson("L3", 0, "SomethingElse"); // its bundle opens, but not with the lesson menu
        w.openBookMenu();

        w.click(all ? w.node("Canvas/Actions/DownloadAll") : w.card("L3"));
        w.answerYes();
        ASSERT_TRUE(w.runUntil([&] { return w.popup("ActionPopup") != nullptr; }));
        EXPECT_EQ(w.popup("ActionPopup")->message->text,
                  (all ? stale.name : std::string("This lesson")) +
                      " could not be installed: the package is broken (it holds no usable content). Do you "
                      "want to retry?");
        EXPECT_EQ(test::snapshot(w.data() / "L3"), before) << "the lesson that opens stays as it was";
        // The test stored this flag as false before the click. Finding it true shows that the
        // failed update put the record back in line with the install that is still on disk.
        EXPECT_TRUE(w.storedRecord("L3").isDownloaded) << "and in use";
        EXPECT_NE(w.menu(), nullptr) << "still in the book menu";
    }
}

// One row of the delete test. The control names are nodes below Canvas/Actions, and deleted and
// kept together must name all eight lessons, since a lesson in neither list is not checked.
struct DeleteCase {
    const char* control;
    std::string title, message, notice;
    std::vector<std::string> deleted, kept;
    std::string clickableAfter;
    const char* downloadControl; // asks again afterwards: it reads the deletion from the records
};

// Runs the same steps for the group and for the whole book: install everything, save progress for
// each lesson, delete, then check folders, records, progress and buttons for the deleted lessons
// and for the kept ones.
TEST(DeletePackages, YesRemovesFoldersRecordsAndSavedProgressAndTheButtonsLookDisabledAgain) {
    const std::vector<DeleteCase> cases = {
        {"DeleteGroup",
         "Delete " + groupName(1),
         "Do you want to delete " + groupName(1) + "?",
         "Lessons deleted!",
         {"L1", "L2", "L3"},
         {"L0", "L4", "L5", "L6", "L7"},
         "L0 L7",
         "DownloadGroup"},
        {"DeleteAll",
         "Delete all lessons",
         "Do you want to delete all lessons?",
         "All lessons deleted!",
         {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"},
         {},
         "",
         "DownloadAll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        MenuWorld w;
        std::vector<std::string> all = {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"};
        w.preinstall(all);
        for (auto& id : all) { // saved while each lesson was open: its record and one activity
            w.saves->lessonID = id;
            w.saves->Save(id + ".Info", SavedLesson{id, {}});
            w.saves->Save(id + "Act1", SavedLesson{id, {}});
        }
        // The loop leaves the id of the last lesson, L7, behind. It is cleared so that the book
        // menu opens with no lesson marked as the current one.
        w.saves->lessonID.clear();
        w.openBookMenu();
        ASSERT_EQ(w.clickableLessons(), "L0 L1 L2 L3 L7");

        w.click(w.node(std::string("Canvas/Actions/") + c.control));
        PopupWindow* question = w.popup("ActionPopup");
        ASSERT_TRUE(question);
        EXPECT_EQ(question->title->text, c.title);
        EXPECT_EQ(question->message->text, c.message);
        EXPECT_EQ(MenuWorld::label(question->cancel), "No");
        EXPECT_EQ(MenuWorld::label(question->yes), "Yes");
        w.answerYes();
        // Only one frame is run before the checks, so the folders, the records and the notice must
        // all be settled by the end of it.
        w.h.runtime.frame();

        for (auto& id : c.deleted) {
            EXPECT_FALSE(fs::exists(w.data() / id)) << id;
            EXPECT_FALSE(Storage::Instance().DataSaveExists(id + ".zip")) << id;
            EXPECT_FALSE(Storage::Instance().DataSaveExists(id + ".Info")) << id;
            EXPECT_FALSE(Storage::Instance().DataSaveExists(id + "Act1")) << id;
            // The list of saved packages is kept apart from the records themselves, so it is
            // checked too. A count of 0 also rules out a duplicate entry left behind.
            EXPECT_EQ(std::count(w.saves->SavedDLC.begin(), w.saves->SavedDLC.end(), id + ".zip"), 0) << id;
        }
        for (auto& id : c.kept) {
            EXPECT_TRUE(fs::exists(w.data() / id)) << id;
            EXPECT_TRUE(w.storedRecord(id).isDownloaded) << id;
            EXPECT_TRUE(Storage::Instance().DataSaveExists(id + "Act1")) << id;
        }
        EXPECT_TRUE(fs::exists(w.data() / "Assets" / "bookmenu")) << "the book menu's own content stays";
        EXPECT_EQ(w.clickableLessons(), c.clickableAfter);
        PopupWindow* notice = w.popup("NotifyPopup");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->info->text, c.notice);
        w.h.runtime.runFor(3.1);
        EXPECT_EQ(w.popupCount(), 0);

        // A download control asks nothing when its lessons are all installed, so a question
        // appearing here means that it has noticed the deletion.
        w.click(w.node(std::string("Canvas/Actions/") + c.downloadControl));
        EXPECT_NE(w.popup("ActionPopup"), nullptr) << "the download control knows the lessons are gone";
    }
}

// Switches to group 2, checks how its cards appear, and opens the menu again without touching a
// tab. The group survives because activeGroup is a static member, not part of the menu that is
// replaced.
TEST(GroupButton, TheGroupShownLastStaysOpenWhenTheLearnerComesBack) {
    MenuWorld w;
    w.openBookMenu();
    // Lists the cards of both groups that are active, whether or not their lessons are installed.
    // L0 and L7 are left out because they belong to neither group.
    auto shown = [&] {
        std::string out;
        for (auto* id : {"L1", "L2", "L3", "L4", "L5", "L6"})
            if (w.card(id).activeSelf()) out += (out.empty() ? "" : " ") + std::string(id);
        return out;
    };
    EXPECT_EQ(GroupButton::activeGroup, 1);
    EXPECT_EQ(shown(), "L1 L2 L3");

    // The buttons grow in one after another.
    std::vector<std::pair<float, float>> scales;
    // Samples the first and the third card of group 2 together, so that each pair belongs to one
    // frame. It is set before the click to catch the animation from its start.
    w.onFrame = [&] { scales.push_back({w.card("L4").localScale().x, w.card("L6").localScale().x}); };
    w.click(w.node("Canvas/Tabs/Group2"));
    EXPECT_EQ(GroupButton::activeGroup, 2);
    EXPECT_EQ(shown(), "L4 L5 L6");
    w.runUntil([&] { return w.h.runtime.tweens().count() == 0; }, 5);
    ASSERT_FALSE(scales.empty());
    // One frame is enough, but both conditions must hold in it: L4 above half its size while L6 is
    // still exactly 0. If all cards grew together, no such frame would exist.
    EXPECT_TRUE(std::any_of(scales.begin(), scales.end(), [](auto s) {
        return s.first > 0.5f && s.second == 0;
    })) << "the first is well grown before the third begins";
    EXPECT_EQ(w.card("L6").localScale(), rt::Vec3::one());
    w.onFrame = nullptr;

    // The group controls follow the tab.
    w.click(w.node("Canvas/Actions/DownloadGroup"));
    ASSERT_TRUE(w.popup("ActionPopup"));
    EXPECT_EQ(w.popup("ActionPopup")->title->text, "Download " + groupName(2));

    // Leaving and coming back: group 2 is open, and the group controls know it from the start.
    w.openBookMenu();
    EXPECT_EQ(shown(), "L4 L5 L6");
    w.click(w.node("Canvas/Actions/DeleteGroup"));
    ASSERT_TRUE(w.popup("ActionPopup"));
    EXPECT_EQ(w.popup("ActionPopup")->title->text, "Delete " + groupName(2));
}

// Goes through the offer three ways: a retry that fails again, a cancel, and a retry after the
// connection is back.
TEST(MenuDownloader, WithoutAConnectionTheRetryOfferWaitsTwoSecondsAndTriesAgain) {
    MenuWorld w({.probeReachable = false});
    w.serveLesson("L2");
    w.openBookMenu();
    w.click(w.card("L2"));
    w.answerYes();
    w.h.runtime.frame();

    PopupWindow* offer = w.popup("ActionPopup");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title->text, kNoConnection);
    EXPECT_EQ(offer->message->text, kRetryMessage);
    EXPECT_EQ(MenuWorld::label(offer->yes), "Retry");
    EXPECT_EQ(MenuWorld::label(offer->cancel), "Cancel") << "the cancel button keeps its own label";
    EXPECT_EQ(w.popup("InfoPopup"), nullptr) << "the waiting popup closed";

    // Retry: two seconds of waiting, then the probe again, still failing.
    w.click(offer->yes->node());
    ASSERT_TRUE(w.popup("InfoPopup"));
    EXPECT_EQ(w.popup("ActionPopup"), nullptr);
    // The two runs enclose the two-second wait: after 1.8 s the waiting popup must still be there,
    // and after 1.8 + 0.4 = 2.2 s the second probe must have failed and brought the offer back.
    w.h.runtime.runFor(1.8);
    EXPECT_TRUE(w.popup("InfoPopup"));
    w.h.runtime.runFor(0.4);
    EXPECT_EQ(w.popup("InfoPopup"), nullptr);
    ASSERT_TRUE(w.popup("ActionPopup"));
    EXPECT_EQ(w.popup("ActionPopup")->title->text, kNoConnection);

    // Cancel only closes; a retry once the network is back downloads and opens the lesson.
    w.click(w.popup("ActionPopup")->cancel->node());
    // Three seconds is longer than the retry's wait, so an attempt still pending after Cancel
    // would have shown itself by now.
    w.h.runtime.runFor(3);
    EXPECT_EQ(w.popupCount(), 0);
    EXPECT_TRUE(w.packageGets().empty());
    w.click(w.card("L2"));
    w.answerYes();
    w.h.runtime.frame();
    // Changed only after the frame above, in which the first probe has already failed and put up
    // the offer. The retry is therefore the first attempt to see a reachable address.
    ConnectionHandler::probeURL = w.nginx->filesUrl() + "probe.txt";
    w.click(w.popup("ActionPopup")->yes->node());
    ASSERT_TRUE(w.runUntil([&] { return w.h.runtime.findScene("LessonMenu") != nullptr; }));
    EXPECT_TRUE(w.storedRecord("L2").isDownloaded);
}

// Serves a file that only begins like a zip archive. The install must fail with the right cause in
// both the popup and the log, and leave no folder and no installed record behind.
TEST(LessonDownloader, ABrokenPackageIsNamedAsBrokenInTheRetryOfferAndTheLessonStaysClosed) {
    MenuWorld w;
    fs::create_directories(w.servedPackage("L3").parent_path());
    // "PK\x03\x04" is the signature that opens a zip entry, so only reading further shows that the
    // rest is not an archive. The space after \x04 also ends the escape: a hex digit there would
    // be taken as part of it.
    test::writeFile(w.servedPackage("L3"), "PK\x03\x04 this is not a zip archive at all");
    w.openBookMenu();
    rt::LogCapture log;
    w.click(w.card("L3"));
    w.answerYes();
    // The question before the download is an ActionPopup too, so the title is checked to tell the
    // failure from it.
    ASSERT_TRUE(w.runUntil([&] {
        PopupWindow* p = w.popup("ActionPopup");
        return p && p->title->text == "Download failed";
    }));
    EXPECT_EQ(w.popup("ActionPopup")->message->text,
              "This lesson could not be installed: the package is broken. Do you want to retry?");
    EXPECT_TRUE(log.contains("cannot install L3.zip")) << log.text();
    EXPECT_EQ(w.popup("InfoPopup"), nullptr);
    EXPECT_NE(w.menu(), nullptr) << "still in the book menu";
    EXPECT_FALSE(fs::exists(w.data() / "L3"));
    EXPECT_FALSE(w.storedRecord("L3").isDownloaded);
    EXPECT_EQ(w.clickableLessons(), "");
}

// Creates only folders, with no stored records, before the menu opens. The records for these
// lessons must then exist, while L3, which has no folder, must have none.
TEST(DownloadAllLessons, WithEmbeddedContentTheLessonsWhoseFoldersExistAreReady) {
    MenuWorld w({.embedded = true});
    for (auto* id : {"L0", "L1", "L2", "L5", "L7"})
        fs::create_directories(w.data() / id);
    w.openBookMenu();
    // L5 has a folder as well but is in group 2, so it appears only after the tab is changed
    // below, where L4 and L6 stay out for lack of a folder.
    EXPECT_EQ(w.clickableLessons(), "L0 L1 L2 L7");
    for (auto* id : {"L0", "L1", "L5", "L7"})
        EXPECT_TRUE(w.storedRecord(id).isDownloaded) << id;
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L3.zip"));
    w.click(w.node("Canvas/Tabs/Group2"));
    EXPECT_EQ(w.clickableLessons(), "L0 L5 L7");
    EXPECT_TRUE(w.nginx->waitForLogEntries(1, 300).empty()) << "nothing asked of the server";
}

TEST(DeletePackages, NothingIsDeletedWhileAnotherDownloaderHoldsTheDataFolder) {
    MenuWorld w;
    w.preinstall({"L1", "L2", "L3"});
    w.openBookMenu();
    auto other = DataFolderLock::tryTake(w.data().string()); // as a `tetradio sync` would hold it
    // Without this check a lock that was never taken would make the rest of the test fail for a
    // misleading reason.
    ASSERT_EQ(other.outcome, DataFolderLock::Outcome::Taken);

    w.click(w.node("Canvas/Actions/DeleteGroup"));
    w.answerYes();
    w.h.runtime.frame();
    for (const char* id : {"L1", "L2", "L3"}) {
        EXPECT_TRUE(fs::exists(w.data() / id)) << id;
        EXPECT_TRUE(w.storedRecord(id).isDownloaded) << id;
    }
    PopupWindow* notice = w.popup("NotifyPopup");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->info->text, PackageDeleter::kBusyNotice);

    // Once it has finished, the same question deletes.
    other.lock.reset();
    w.h.runtime.runFor(3.1);
    w.click(w.node("Canvas/Actions/DeleteGroup"));
    w.answerYes();
    w.h.runtime.frame();
    EXPECT_FALSE(fs::exists(w.data() / "L1"));
}

// Checks the colours of both tabs after a change of group and again after a tap elsewhere, which
// must not alter which tab looks open.
TEST(GroupButton, TheOpenGroupsTabLooksOpenWhateverIsTappedAfterwards) {
    MenuWorld w;
    w.openBookMenu();
    // Each call checks two things: the tint must be plain white, so no pressed or selected look is
    // mixed in, and the result says whether the face has the tab's open colour. A wrong tint is
    // reported without ending the test.
    auto looksOpen = [&](const char* tab) {
        rt::Node& n = w.node(std::string("Canvas/Tabs/") + tab);
        auto* face = n.get<rt::Image>();
        const GroupButton* g = n.get<GroupButton>();
        EXPECT_EQ(face->tint, rt::Color::white()) << tab << " is tinted as if pressed or selected";
        return face->color == g->openColor;
    };
    EXPECT_TRUE(looksOpen("Group1"));
    EXPECT_FALSE(looksOpen("Group2"));
    w.click(w.node("Canvas/Tabs/Group2"));
    w.h.runtime.runFrames(2);
    EXPECT_TRUE(looksOpen("Group2"));
    EXPECT_FALSE(looksOpen("Group1"));
    w.click(w.node("Canvas/Hint")); // a tap anywhere else
    w.h.runtime.runFrames(2);
    EXPECT_TRUE(looksOpen("Group2"));
    EXPECT_FALSE(looksOpen("Group1"));
}

// With embedded content both delete controls must answer with a notice in place of a question, and
// leave lesson files, saved progress and buttons as they were.
TEST(DeletePackages, LessonsThatShipWithTheApplicationAreNeverDeletedAndTheMenuSaysSo) {
    for (const char* control : {"DeleteGroup", "DeleteAll"}) {
        SCOPED_TRACE(control);
        MenuWorld w({.embedded = true});
        for (auto* id : {"L0", "L1", "L2", "L3", "L7"})
            test::writeFile(w.data() / id / "Assets" / "lesson", "shipped");
        // Progress is saved for L1 so that the test can also tell whether a refused deletion still
        // removes saved work. The id is cleared again before the menu opens.
        w.saves->lessonID = "L1";
        w.saves->Save("L1Act1", SavedLesson{"L1", {}});
        w.saves->lessonID.clear();
        w.openBookMenu();
        ASSERT_EQ(w.clickableLessons(), "L0 L1 L2 L3 L7");

        w.click(w.node(std::string("Canvas/Actions/") + control));
        EXPECT_EQ(w.popup("ActionPopup"), nullptr) << "nothing to ask";
        PopupWindow* notice = w.popup("NotifyPopup");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->info->text, PackageDeleter::kEmbeddedNotice);
        for (auto* id : {"L0", "L1", "L2", "L3", "L7"})
            EXPECT_EQ(test::readFile(w.data() / id / "Assets" / "lesson"), "shipped") << id;
        EXPECT_TRUE(Storage::Instance().DataSaveExists("L1Act1")) << "progress stays too";
        EXPECT_EQ(w.clickableLessons(), "L0 L1 L2 L3 L7");
    }
}
