/*
 * Follows the boot from start() to an open book menu or to a question popup, with content that is
 * installed, absent, unreachable, failing, embedded or damaged. Each test arranges its folders and
 * configuration first, runs frames until a scene or popup appears, and then compares popup texts,
 * files, the downloader's halted text and the server's log. Waits on transfers are limited in real
 * time, while popup delays are run on the virtual clock.
 */
#include <gtest/gtest.h>

#include "content/boot/BootDownloader.h"
#include "core/storage/StorageRecords.h"
#include "tests/boot/BootWorld.h"

using boottest::BootWorld;

namespace {
// Presence is enough here: the scene need not be the active one.
bool bookMenuOpen(BootWorld& w) {
    return w.runtime.findScene("BookMenu") != nullptr;
}
} // namespace

TEST(Boot, EverythingInstalledOpensTheBookMenuWithoutARequest) {
    BootWorld w;
    w.preinstall("Assets");
    w.preinstall("Music");
    // Left by an unpack whose process was killed.
    std::filesystem::create_directories(w.data() / ".unpack-L1-0123456789abcdef" / "new" / "L1");
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return bookMenuOpen(w); }));
    EXPECT_FALSE(std::filesystem::exists(w.data() / ".unpack-L1-0123456789abcdef")) << "swept at start";
    // The root scene stays loaded beside the menu, hence two.
    EXPECT_EQ(w.runtime.sceneCount(), 2);
    EXPECT_EQ(w.runtime.activeScene()->name(), "BookMenu");
    // Gives a delayed popup time to appear, so that its absence below means something.
    w.runFor(1.5);
    EXPECT_EQ(w.popup("BootPopup"), nullptr);
    EXPECT_TRUE(w.nginx->accessLog().empty()) << "no probe, no lookup, no package";
}

TEST(Boot, OnlyTheMissingCorePackageIsFetchedThenTheMenuOpens) {
    BootWorld w;
    w.preinstall("Assets");
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return bookMenuOpen(w); }));
    EXPECT_TRUE(std::filesystem::exists(w.data() / "Music" / "readme.txt"));
    // nginx logs a request after answering it, so the menu can open before the entries are
    // written. Counting without this wait could come out too low.
    w.nginx->waitForLogEntries(3);
    EXPECT_GE(w.requestsFor("Music.zip"), 2) << "HEAD and GET";
    EXPECT_EQ(w.requestsFor("Assets.zip"), 0);
}

TEST(Boot, AFreshInstallShowsProgressAndFetchesBoth) {
    BootWorld w;
    w.start();
    bool sawPopup = false;
    ASSERT_TRUE(w.runUntil([&] {
        // Looked for on every check and remembered, because the popup may come and go before the
        // menu opens.
        sawPopup |= w.popup("BootPopup") != nullptr;
        return bookMenuOpen(w);
    }));
    EXPECT_TRUE(sawPopup);
    EXPECT_TRUE(std::filesystem::exists(w.data() / "Assets" / "bookmenu"));
    w.runFor(1.5);
    EXPECT_EQ(w.popup("BootPopup"), nullptr) << "closed once everything is in";
}

// Without a reachable probe the boot asks before fetching anything; both buttons are tried, Retry
// first and Exit on the question that follows.
TEST(Boot, OfflineOffersExitAndRetryAndRetryWaitsTwoSecondsThenAsksAgain) {
    BootWorld w(/*probeReachable=*/false);
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.popup("actionPopup2") != nullptr; }));
    PopupWindow* question = w.popup("actionPopup2");
    EXPECT_EQ(question->title->getText(), "No internet connection found!");
    EXPECT_EQ(question->message->getText(), "Probably a network error has occurred. Do you want to retry?");
    EXPECT_EQ(BootWorld::label(question->no.get()), "Exit");
    EXPECT_EQ(BootWorld::label(question->yes.get()), "Retry");

    question->yes->click();
    // One frame is enough for the question to close and the waiting popup to take its place.
    w.runtime.frame();
    EXPECT_EQ(w.popup("actionPopup2"), nullptr);
    EXPECT_NE(w.popup("InfoPopup"), nullptr) << "the waiting popup during the retry";
    // Together with the frame above this stays just short of two seconds, so the question must
    // still be absent; the wait after it sees it return.
    w.runFor(1.9);
    EXPECT_EQ(w.popup("actionPopup2"), nullptr);
    ASSERT_TRUE(w.runUntil([&] { return w.popup("actionPopup2") != nullptr; }));
    EXPECT_EQ(w.popup("InfoPopup"), nullptr);

    // The question is a new popup by now, so it is looked up again and the earlier pointer is not
    // used.
    w.popup("actionPopup2")->no->click();
    EXPECT_TRUE(w.runtime.quitRequested());
    EXPECT_FALSE(bookMenuOpen(w));
}

TEST(Boot, ACorePackageThatFailsIsToldWithItsCauseNotAsALostConnection) {
    BootWorld w;
    // The probe file is still served, so the connection counts as present and only this package's
    // request ends in a 404.
    std::filesystem::remove(w.served() / "Android" / "book" / "Music.zip");
    // The settings are shared by the whole process, so they are copied here and put back at the
    // end for later tests.
    const DownloadSettings before = downloadSettings();
    downloadSettings().retryDelaySeconds = 0.05; // real seconds: short, so the retries do not slow the test
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.popup("actionPopup2") != nullptr; }));
    PopupWindow* question = w.popup("actionPopup2");
    EXPECT_EQ(question->title->getText(), "Download failed");
    const std::string told = "The book's content could not be installed: the server answered 404.";
    EXPECT_EQ(question->message->getText(), told + " Do you want to retry?");
    auto* boot = w.runtime.findComponent<BootDownloader>(rt::Inactive::Include);
    ASSERT_NE(boot, nullptr);
    // The same cause in two forms: here after the package's name, in the popup inside a full
    // sentence.
    EXPECT_EQ(boot->halted, "Music: the server answered 404") << "a run without a learner ends on the cause";
    EXPECT_TRUE(std::filesystem::exists(w.data() / "Assets" / "bookmenu")) << "the other package installed";

    // Retry while the package is still missing: the same cause again.
    question->yes->click();
    // Wait for the old question to go first; otherwise the next wait would be met by it at once
    // and would prove nothing about the second attempt.
    ASSERT_TRUE(w.runUntil([&] { return w.popup("actionPopup2") == nullptr; }));
    ASSERT_TRUE(w.runUntil([&] { return w.popup("actionPopup2") != nullptr; }));
    EXPECT_EQ(w.popup("actionPopup2")->title->getText(), "Download failed");
    EXPECT_EQ(w.popup("actionPopup2")->message->getText(), told + " Do you want to retry?");
    downloadSettings() = before;
}

TEST(Boot, EmbeddedContentIsReadyFromItsFoldersAndAMissingFolderLeavesTheBootScreen) {
    for (bool complete : {true, false}) {
        BootWorld w;
        w.config.EMBEDDED_ASSETS = true;
        test::writeFile(w.packaged() / "Assets" / "bookmenu", w.menu);
        // An empty Music folder is enough for the book to count as complete; its contents play no
        // part.
        if (complete) std::filesystem::create_directories(w.packaged() / "Music");
        w.start();
        // The incomplete book is expected to use up its wait, so that is kept to half a second and
        // the result is judged below, after another second of frames.
        w.runUntil([&] { return bookMenuOpen(w); }, complete ? 30 : 0.5);
        w.runFor(1);
        EXPECT_EQ(bookMenuOpen(w), complete);
        EXPECT_TRUE(w.nginx->accessLog().empty()) << "embedded content never touches the network";
    }
}

TEST(Boot, ADamagedBookMenuIsOfferedForDownloadAgainAndThenOpens) {
    BootWorld w;
    w.preinstall("Assets");
    w.preinstall("Music");
    // The stored record still says installed, so the package is not fetched at start and the
    // damage shows only when the menu is opened.
    test::writeFile(w.data() / "Assets" / "bookmenu", std::string(4096, '\x5a'));
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.popup("actionPopup2") != nullptr; }));
    PopupWindow* question = w.popup("actionPopup2");
    EXPECT_EQ(question->title->getText(), "The book menu is damaged");
    EXPECT_EQ(BootWorld::label(question->yes.get()), "Download");
    EXPECT_EQ(BootWorld::label(question->no.get()), "Exit");
    EXPECT_FALSE(w.runtime.findComponent<BootDownloader>()->halted.empty());

    question->yes->click();
    ASSERT_TRUE(w.runUntil([&] { return bookMenuOpen(w); }));
    // Comparing the bytes shows that the damaged file was really replaced by the served one.
    EXPECT_EQ(test::readFile(w.data() / "Assets" / "bookmenu"), w.menu);
    EXPECT_EQ(w.requestsFor("Music.zip"), 0) << "only the damaged package is fetched";
    // The halted text is set while the boot is stuck and empty again once it has gone through.
    EXPECT_TRUE(w.runtime.findComponent<BootDownloader>()->halted.empty());
}

TEST(Boot, ADamagedEmbeddedBookMenuIsNamedAndOnlyOffersExit) {
    BootWorld w;
    w.config.EMBEDDED_ASSETS = true;
    test::writeFile(w.packaged() / "Assets" / "bookmenu", std::string(4096, '\x5a'));
    std::filesystem::create_directories(w.packaged() / "Music");
    w.start();
    ASSERT_TRUE(w.runUntil([&] { return w.popup("actionPopup2") != nullptr; }));
    PopupWindow* notice = w.popup("actionPopup2");
    EXPECT_EQ(notice->title->getText(), "The book is damaged");
    // Embedded content cannot be downloaded again, so one button is hidden and the remaining yes
    // button is the one that quits.
    EXPECT_FALSE(notice->no->node().activeSelf());
    notice->yes->click();
    EXPECT_TRUE(w.runtime.quitRequested());
    EXPECT_TRUE(w.nginx->accessLog().empty());
}
