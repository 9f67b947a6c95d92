// The download manager against a real nginx on 127.0.0.1, with the fault proxy where a test needs cut
// connections or wrong answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "content/download/PackageAddress.h"
#include "core/storage/StorageRecords.h"
#include "runtime/bundle/BundleWriter.h"
#include "tests/download/DownloadWorld.h"
#include "tests/support/MountedFolder.h"
#include "tests/support/SilentServer.h"
#include "tests/support/ZipFixtures.h"

namespace fs = std::filesystem;
using dltest::World;
using dltest::WorldOptions;

namespace {

/// A lesson-like package: a folder named like the file, with a bundle and a word list.
std::vector<test::ZipEntry> lessonEntries(const std::string& folder) {
    return {{folder + "/", "", test::ZipEntry::Kind::Folder},
            {folder + "/Assets/lesson", test::randomBytes(300 * 1024, 7)},
            {folder + "/vocabulary.xml", "<words><w>apple</w></words>"}};
}

// Asks nginx directly, so that a test can store the ETag an earlier run would have recorded. The
// loop is bounded, so a server that does not answer gives a failed expectation instead of a hang.
// This HEAD appears in the server's log too, and tests that count requests have to include it.
std::string serverETag(const std::string& url) {
    rt::net::HttpClient client;
    auto head = client.head(url);
    for (int i = 0; i < 500 && !head->isDone(); ++i) {
        client.waitForActivity(10);
        client.poll();
    }
    EXPECT_TRUE(head->isDone());
    return head->header("ETag");
}

void makeZipAt(const fs::path& path, const std::vector<test::ZipEntry>& entries) {
    fs::create_directories(path.parent_path());
    test::makeZip(path, entries);
}

// Reads the record back from storage, not from the downloader's list, so it shows what a later run
// would find.
DLC storedRecord(const std::string& name) {
    DLC d;
    Storage::Instance().LoadData(name, d);
    return d;
}

} // namespace

TEST(DownloadFileManager, InstallsAZipPackageAndReportsEveryStep) {
    World w;
    makeZipAt(w.servedPackage("L1.zip"), lessonEntries("L1"));
    w.downloader->files = {World::package("L1.zip")};
    EXPECT_FALSE(w.downloader->isReady());

    ASSERT_TRUE(w.download());

    EXPECT_EQ(w.downloader->journal, (std::vector<std::string>{"start L1.zip", "complete L1.zip"}));
    // Sorted means that the reported fraction never went back, though equal values may repeat.
    EXPECT_TRUE(std::is_sorted(w.downloader->progress.begin(), w.downloader->progress.end()));
    // Installed: the folder with its content and info file; the archive is gone.
    EXPECT_EQ(test::readFile(w.data() / "L1" / "vocabulary.xml"), "<words><w>apple</w></words>");
    EXPECT_TRUE(fs::exists(w.data() / "L1" / "L1.log"));
    EXPECT_FALSE(fs::exists(w.data() / "L1.zip"));
    // The record holds the real address, the server's size and ETag, and is listed as a package record.
    DLC stored = storedRecord("L1.zip");
    EXPECT_TRUE(stored.isDownloaded);
    // The record keeps the platform mark in its address, while the address last requested, checked
    // next, has the real folder in its place.
    EXPECT_EQ(stored.URL, w.nginx->filesUrl() + "platform_OSL1.zip");
    EXPECT_EQ(w.downloader->URL, w.nginx->filesUrl() + "Android/book/L1.zip");
    EXPECT_EQ(stored.remoteFileSize, int64_t(fs::file_size(w.servedPackage("L1.zip"))));
    EXPECT_FALSE(stored.remoteETag.empty());
    EXPECT_EQ(w.saves->SavedDLC, std::vector<std::string>{"L1.zip"});
    EXPECT_TRUE(w.downloader->isReady());

    // Everything installed: a second start asks nothing of the server and raises nothing.
    size_t logged = w.nginx->waitForLogEntries(4).size();
    // The four entries awaited above are the probe, the lookup, the HEAD and the GET. Waiting for
    // them first keeps a late log line from being counted against the second start.
    w.downloader->journal.clear();
    w.downloader->startDownload();
    w.h.runtime.runFrames(5);
    EXPECT_TRUE(w.downloader->journal.empty());
    EXPECT_EQ(w.requestsFor("L1.zip", 2).size(), 2u) << "one HEAD and one GET, from the first run only";
    EXPECT_EQ(w.nginx->waitForLogEntries(logged + 1).size(), logged + 1) << "only the probe";
}

TEST(DownloadFileManager, PlainFilesAreCompleteWhenWholeAndInstalledPackagesAreSkipped) {
    World w;
    makeZipAt(w.servedPackage("L1.zip"), lessonEntries("L1"));
    const std::string video = test::randomBytes(700 * 1024, 3);
    test::writeFile(w.servedPackage("intro.mp4"), video);
    w.downloader->files = {World::package("L1.zip")};
    ASSERT_TRUE(w.download());

    // The first package is installed, the second missing: only the second is asked for.
    w.downloader->files = {World::package("L1.zip"), World::package("intro.mp4", "L0")};
    // Cleared so that the journal holds the events of the second run alone.
    w.downloader->journal.clear();
    ASSERT_TRUE(w.download());
    EXPECT_EQ(w.downloader->journal, (std::vector<std::string>{"start intro.mp4", "complete intro.mp4"}));
    EXPECT_EQ(test::readFile(w.data() / "intro.mp4"), video);
    EXPECT_FALSE(fs::exists(w.data() / "intro")) << "no folder and no info file for a plain file";
    EXPECT_TRUE(storedRecord("intro.mp4").isDownloaded);
    EXPECT_EQ(w.requestsFor("L1.zip", 2).size(), 2u) << "the installed package was passed by without a HEAD";
}

TEST(DownloadFileManager, ResumesAHalfPresentFileFromItsLength) {
    World w({.proxy = true});
    // A pause in the answer lets frames pass mid-transfer, so progress is seen however fast the machine.
    w.proxy->setFaults({.stallAfterBodyBytes = 256 * 1024, .stallMs = 200});
    const std::string content = test::randomBytes(4 << 20, 11);
    test::writeFile(w.servedPackage("L2.bin"), content);
    const size_t half = content.size() / 2;
    // As an earlier run left it: the record stored after its HEAD, half the file on disk.
    test::writeFile(w.data() / "L2.bin", content.substr(0, half));
    DLC partial = World::package("L2.bin", "L2");
    // The ETag has to be the server's current one; with another the partial file would be dropped
    // and fetched from zero.
    partial.remoteETag = serverETag(w.nginx->filesUrl() + "Android/book/L2.bin");
    partial.remoteFileSize = int64_t(content.size());
    partial.localFileSize = int64_t(half);
    Storage::Instance().SaveData("L2.bin", partial);
    w.downloader->files = {World::package("L2.bin", "L2")};

    ASSERT_TRUE(w.download());
    EXPECT_EQ(w.downloader->journal, (std::vector<std::string>{"start L2.bin", "complete L2.bin"}));
    EXPECT_EQ(test::readFile(w.data() / "L2.bin"), content);
    // The test's own HEAD comes first in this list, which puts the manager's HEAD at index 1 and
    // the GET at index 2.
    auto gets = w.requestsFor("L2.bin", 3);
    ASSERT_EQ(gets.size(), 3u) << "the test's HEAD, the manager's HEAD and one GET";
    EXPECT_EQ(gets[1].method, "HEAD");
    // The end of the range is the file size itself, one past the last byte: bytes=2097152-4194304.
    // A server cuts such an end down to the last byte, so the body is still exactly 2097152 bytes.
    EXPECT_EQ(gets[2].range, "bytes=" + std::to_string(half) + "-" + std::to_string(content.size()));
    EXPECT_EQ(gets[2].bodyBytesSent, int64_t(content.size() - half)) << "only the missing bytes";
    ASSERT_FALSE(w.downloader->progress.empty());
    EXPECT_GE(w.downloader->progress.front(), 0.5f) << "progress starts at the fraction on disk";
}

TEST(DownloadFileManager, FiftyRandomCutsEndWithTheSameBytes) {
    World w({.proxy = true});
    const std::string content = test::randomBytes(32 << 20, 5);
    test::writeFile(w.servedPackage("big.bin"), content);
    // 50 cut points spread over the file; each GET is cut where the next point lies.
    std::mt19937 gen(2024);
    std::vector<int64_t> points;
    for (int i = 0; i < 50; ++i)
        points.push_back(std::uniform_int_distribution<int64_t>(1, int64_t(content.size()) - 1)(gen));
    std::sort(points.begin(), points.end());
    // Equal points would give a single cut, and the number of GETs expected at the end is taken
    // from the size of this list.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    size_t nextCut = 0;
    // Arms the proxy for the next GET. Points the file has already reached are skipped, and the
    // cut is counted from the resume position: with 1000000 bytes on disk and the next point at
    // 1500000, the connection ends after 500000 body bytes. Past the last point the faults are
    // cleared, so the final GET runs to its end.
    auto armNextCut = [&] {
        int64_t onDisk = int64_t(fs::exists(w.data() / "big.bin") ? fs::file_size(w.data() / "big.bin") : 0);
        while (nextCut < points.size() && points[nextCut] <= onDisk)
            ++nextCut;
        if (nextCut < points.size())
            w.proxy->setFaults({.cutAfterBodyBytes = points[nextCut] - onDisk});
        else
            w.proxy->clearFaults();
    };
    // Faults are read when a connection starts: armed between transfers, when the file on disk is final.
    armNextCut();
    w.onFrame = [&] {
        // A null request means that no transfer is running, so the length on disk is not changing
        // while the cut is computed from it.
        if (!w.downloader->request) armNextCut();
    };
    w.downloader->files = {World::package("big.bin", "L9")};

    ASSERT_TRUE(w.download(120));
    EXPECT_EQ(w.downloader->journal, (std::vector<std::string>{"start big.bin", "complete big.bin"}));
    ASSERT_EQ(fs::file_size(w.data() / "big.bin"), content.size());
    EXPECT_TRUE(test::readFile(w.data() / "big.bin") == content) << "byte-identical to the source";
    // The manager's HEAD is in this list as well, so one HEAD, a GET for each cut and the last GET
    // make points.size() + 2.
    auto gets = w.requestsFor("big.bin", points.size() + 2);
    EXPECT_GE(gets.size(), points.size() + 1) << "a GET per cut, and the last one whole";
    // Progress must not fall back at any of the resumes either.
    EXPECT_TRUE(std::is_sorted(w.downloader->progress.begin(), w.downloader->progress.end()));
}

TEST(DownloadFileManager, WholeAnswersToARangeRestartTheFileFromZero) {
    // The server ignores Range (200 with the whole file), and, separately, the file changed on the server
    // since the partial file was started (another ETag): neither may leave the old bytes in front.
    for (bool changedOnServer : {false, true}) {
        SCOPED_TRACE(changedOnServer ? "changed ETag" : "Range ignored");
        World w({.proxy = true});
        // Two different contents of the same length: a file made of old bytes in front and new
        // ones behind would have the right size, so only comparing the bytes can tell.
        const std::string oldContent = test::randomBytes(1 << 20, 1);
        const std::string content = test::randomBytes(1 << 20, 2);
        test::writeFile(w.servedPackage("L3.bin"), content);
        test::writeFile(w.data() / "L3.bin", oldContent.substr(0, 300000));
        DLC partial = World::package("L3.bin", "L3");
        partial.remoteETag =
            changedOnServer ? "\"0-old\"" : serverETag(w.nginx->filesUrl() + "Android/book/L3.bin");
        Storage::Instance().SaveData("L3.bin", partial);
        // In the other case the proxy passes everything through, and the stored ETag alone has to
        // cause the restart.
        if (!changedOnServer) {
            // The partial file holds other bytes than the server's file: only a restart can make it right.
            w.proxy->setFaults({.ignoreRange = true});
        }
        w.downloader->files = {World::package("L3.bin", "L3")};
        rt::LogCapture log;

        ASSERT_TRUE(w.download());
        EXPECT_TRUE(test::readFile(w.data() / "L3.bin") == content);
        EXPECT_EQ(w.downloader->count("complete L3.bin"), 1);
        EXPECT_TRUE(log.contains(changedOnServer ? "changed on the server" : "starting over from byte 0"))
            << log.text();
        // The number of requests differs between the two cases, because only one of them asks for
        // the ETag beforehand; the checks therefore look at the last request.
        auto gets = w.requestsFor("L3.bin", 2);
        ASSERT_GE(gets.size(), 2u);
        EXPECT_EQ(gets.back().method, "GET");
        // A full body shows that the file was fetched from byte 0 and not continued at 300000.
        EXPECT_EQ(gets.back().bodyBytesSent, int64_t(content.size()));
    }
}

TEST(DownloadFileManager, TheRangedGetCarriesTheStoredETagInIfRange) {
    World w({.proxy = true});
    const std::string content = test::randomBytes(600 * 1024, 4);
    test::writeFile(w.servedPackage("L4.bin"), content);
    w.downloader->files = {World::package("L4.bin", "L4")};
    ASSERT_TRUE(w.download());
    const std::string eTag = storedRecord("L4.bin").remoteETag;
    ASSERT_FALSE(eTag.empty());
    // If-Range asks the server for the range only if the file still has this ETag, and for the
    // whole file otherwise. It is sent even on a first download, whose range starts at 0.
    EXPECT_NE(w.proxy->lastRequest().find("If-Range: " + eTag + "\r\n"), std::string::npos)
        << w.proxy->lastRequest();
    EXPECT_NE(w.proxy->lastRequest().find("Range: bytes=0-" + std::to_string(content.size()) + "\r\n"),
              std::string::npos);
}

TEST(DownloadFileManager, AHeadAnswerWithoutASizeEndsTheRunAfterTheWait) {
    for (auto dropped :
         {std::vector<std::string>{"Content-Length"}, std::vector<std::string>{"Content-Length", "ETag"}}) {
        SCOPED_TRACE(dropped.size());
        World w({.proxy = true});
        // Set after World is built and before the run starts. With 2 s in all and 0.5 s between
        // attempts a handful of HEADs fit in, which the bounds of 2 and 6 below allow for.
        downloadSettings().headTimeoutSeconds = 2;
        downloadSettings().retryDelaySeconds = 0.5;
        test::writeFile(w.servedPackage("L5.bin"), test::randomBytes(64 * 1024, 5));
        w.proxy->setFaults({.dropResponseHeaders = dropped});
        w.downloader->files = {World::package("L5.bin", "L5")};
        rt::LogCapture log;
        // Measured on the steady clock because the frames run on virtual time, which says nothing
        // about how long the wait really took.
        const auto started = std::chrono::steady_clock::now();

        ASSERT_TRUE(w.download());
        // No "start" is raised, since the size was never learned and the transfer never began.
        EXPECT_EQ(w.downloader->journal, std::vector<std::string>{"failed"});
        EXPECT_TRUE(log.contains("without a Content-Length")) << log.text();
        EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.95)
            << "the set wait in real seconds, then the failure";
        auto requests = w.requestsFor("L5.bin", 2);
        EXPECT_GE(requests.size(), 2u);
        EXPECT_LE(requests.size(), 6u);
        for (auto& r : requests)
            EXPECT_EQ(r.method, "HEAD") << "no GET without a size";
        EXPECT_FALSE(fs::exists(w.data() / "L5.bin"));
    }
}

TEST(DownloadFileManager, ErrorStatusesAreRetriedThenReportedWithTheAddress) {
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        World w;
        DLC missing;
        // A complete address without the placeholder; its last part, the status number, is also
        // the file name that must not appear on disk.
        missing.URL = w.nginx->baseUrl() + "status/" + std::to_string(status);
        missing.name = "Missing";
        w.downloader->files = {missing};
        rt::LogCapture log;

        ASSERT_TRUE(w.download());
        EXPECT_EQ(w.downloader->journal, std::vector<std::string>{"failed"});
        EXPECT_TRUE(log.contains(missing.URL + " answered " + std::to_string(status))) << log.text();
        // The first attempt and each allowed retry make maxStatusRetries + 1 requests.
        EXPECT_EQ(w.requestsFor(std::to_string(status), downloadSettings().maxStatusRetries + 1).size(),
                  size_t(downloadSettings().maxStatusRetries + 1));
        EXPECT_FALSE(fs::exists(w.data() / std::to_string(status))) << "an error page is never written";
    }
}

TEST(DownloadFileManager, ABadPackageIsNeverInstalledAndIsFetchedOnceMore) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    // Each of these archives is a good lesson with one bad entry added at the end, so the refusal
    // can only come from that entry, and the good ones before it must not be left behind.
    auto entries = [](std::string name, std::string data = "x") {
        auto e = lessonEntries("L6");
        e.push_back({std::move(name), std::move(data)});
        return e;
    };
    const Case cases[] = {
        {"dot-dot entry", [&](const fs::path& p) { makeZipAt(p, entries("L6/../../escaped.txt")); }},
        {"absolute entry", [&](const fs::path& p) { makeZipAt(p, entries("/tmp/tetradio-absolute.txt")); }},
        {"entry beside the folder", [&](const fs::path& p) { makeZipAt(p, entries("Assets/bookmenu")); }},
        {"truncated",
         [&](const fs::path& p) {
             // A zip keeps its directory at the end, so cutting the file in half takes the
             // directory away.
             makeZipAt(p, lessonEntries("L6"));
             test::truncateFile(p, fs::file_size(p) / 2);
         }},
        {"bad CRC",
         [&](const fs::path& p) {
             auto e = lessonEntries("L6");
             e.push_back({"L6/page.txt", "the quick brown fox jumps over the lazy dog",
                          test::ZipEntry::Kind::File, true});
             makeZipAt(p, e);
             // The replacement has the same length, so the archive keeps its layout and only the
             // checksum no longer fits. The count of 1 proves that the text was found; without it
             // the case would test an intact archive.
             ASSERT_EQ(test::patchFile(p, "quick brown", "quick BROWN"), 1);
         }},
        {"ratio bomb",
         [&](const fs::path& p) { makeZipAt(p, entries("L6/zeros.bin", std::string(8 << 20, '\0'))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // Lowered to 1 MiB so that the 8 MiB of zeros exceed it and are judged by their ratio;
        // they compress to a few kilobytes.
        downloadSettings().unpackLimits.ratioGraceBytes = 1 << 20;
        c.make(w.servedPackage("L6.zip"));
        w.downloader->files = {World::package("L6.zip", "L6")};
        rt::LogCapture log;

        ASSERT_TRUE(w.download());
        ASSERT_FALSE(w.downloader->journal.empty());
        // Only the last entry is fixed, because the second fetch may raise another "start" before
        // the failure.
        EXPECT_EQ(w.downloader->journal.back(), "failed");
        EXPECT_EQ(w.downloader->count("complete L6.zip"), 0);
        EXPECT_TRUE(log.contains("cannot install L6.zip")) << log.text();
        EXPECT_FALSE(fs::exists(w.data() / "L6")) << "never installed";
        EXPECT_FALSE(fs::exists(w.data() / "L6.zip")) << "the archive is deleted";
        // The dot-dot entry leads out of L6 and then out of the data folder, so this is where it
        // would have landed.
        EXPECT_FALSE(fs::exists(w.dir.path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/tetradio-absolute.txt"));
        EXPECT_FALSE(fs::exists(w.data() / "Assets"));
        EXPECT_TRUE(dltest::holdsNothing(w.data())) << "no temporary folder left";
        EXPECT_FALSE(storedRecord("L6.zip").isDownloaded);
        int gets = 0;
        for (auto& r : w.requestsFor("L6.zip", 4))
            gets += r.method == "GET";
        EXPECT_EQ(gets, 2) << "fetched once more, then given up";
    }
}

TEST(DownloadFileManager, ARecordThatSaysInstalledWithNothingOnDiskIsDroppedAtTheNextQuery) {
    World w;
    DLC gone = World::package("L7.zip", "L7");
    gone.isDownloaded = true;
    // Saves the record and also enters it in the list of saved packages; the query has to undo
    // both.
    w.saves->SaveDLC("L7.zip", gone);
    w.downloader->files = {World::package("L7.zip", "L7")};

    // The question itself cleans up: isReady compares the record with the disk and drops it when
    // nothing is there. The checks below depend on this call having been made.
    EXPECT_FALSE(w.downloader->isReady());
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L7.zip"));
    EXPECT_TRUE(w.saves->SavedDLC.empty());
    EXPECT_FALSE(w.downloader->files[0].isDownloaded) << "the record as configured stands";
    EXPECT_EQ(w.downloader->files[0].URL, World::package("L7.zip").URL);

    // With the folder present the record is believed.
    fs::create_directories(w.data() / "L7");
    // Saved again because the first query removed it. The folder alone is enough this time; no
    // archive has to be present.
    w.saves->SaveDLC("L7.zip", gone);
    EXPECT_TRUE(w.downloader->isReady());
}

TEST(DownloadFileManager, WithoutAConnectionNothingIsAskedAndTheFailureIsRaised) {
    World w({.probeReachable = false});
    makeZipAt(w.servedPackage("L1.zip"), lessonEntries("L1"));
    w.downloader->files = {World::package("L1.zip")};
    rt::LogCapture log;

    w.downloader->startDownload();
    w.h.runtime.runFrames(10);
    EXPECT_EQ(w.downloader->journal, std::vector<std::string>{"failed"});
    EXPECT_TRUE(log.contains("You have no internet connection. Retry."));
    EXPECT_FALSE(w.downloader->busy());
    // The wait ends without a single entry, so the run stopped at the probe.
    EXPECT_TRUE(w.nginx->waitForLogEntries(1, 300).empty()) << "no lookup, no HEAD";
}

TEST(DownloadFileManager, PackagesThatCannotBeAddressedSafelyFailWithALogLine) {
    struct Case {
        const char* what;
        std::string url;
        std::string log;
    };
    // The names are judged after decoding: %2E%2E becomes "..", and ..%2F..%2Fevil.zip becomes
    // ../../evil.zip. Checking only the encoded text would let both pass as plain names.
    const Case cases[] = {
        {"no server address yet", dltest::kPlaceholder + "platform_OSL1.zip", "no content server address"},
        {"encoded dot-dot", dltest::kPlaceholder + "platform_OS%2E%2E", "plain file name"},
        {"encoded separator", dltest::kPlaceholder + "platform_OS..%2F..%2Fevil.zip", "plain file name"},
        {"no file name", dltest::kPlaceholder + "platform_OS", "plain file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lookup answers 404 for this title, so no base address is ever known.
        World w({.nginx = {.lookupBookName = c.log == "no content server address" ? "Another Book" : ""}});
        DLC d;
        d.URL = c.url;
        w.downloader->files = {d};
        rt::LogCapture log;
        ASSERT_TRUE(w.download());
        EXPECT_EQ(w.downloader->journal, std::vector<std::string>{"failed"});
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        // Refused before anything is written, so not even a partial file or an empty folder
        // remains.
        EXPECT_TRUE(dltest::holdsNothing(w.data()));
    }
}

TEST(DownloadFileManager, HidingTheDownloaderStopsTheRunAndTheNextRunResumes) {
    World w({.proxy = true});
    const std::string content = test::randomBytes(2 << 20, 8);
    test::writeFile(w.servedPackage("L8.bin"), content);
    // The stall has no duration here, unlike the 200 ms used for the half-present file; the answer
    // stays held until the test goes on.
    w.proxy->setFaults({.stallAfterBodyBytes = 1 << 20});
    w.downloader->files = {World::package("L8.bin", "L8")};
    w.downloader->startDownload();
    // The proxy holds the answer after the first half.
    auto& progress = w.downloader->progress;
    // Half of the 2 MiB is exactly what the proxy lets through, so from here on no more bytes
    // arrive.
    ASSERT_TRUE(w.runUntil([&] { return !progress.empty() && progress.back() >= 0.5f; }, 10));

    w.downloaderNode->setActive(false);
    w.h.runtime.frame();
    EXPECT_FALSE(w.downloader->busy());
    // Releasing the request is what closes the partial file; the next run takes its length as the
    // place to resume.
    EXPECT_EQ(w.downloader->request, nullptr) << "the request is released, the partial file closed";
    w.proxy->clearFaults();

    w.downloaderNode->setActive(true);
    ASSERT_TRUE(w.download());
    EXPECT_TRUE(test::readFile(w.data() / "L8.bin") == content);
    // Each of the two runs sends a HEAD and a GET.
    auto gets = w.requestsFor("L8.bin", 4);
    ASSERT_GE(gets.size(), 4u);
    // Starting at 1048576 shows that every byte received before the hiding had reached the disk.
    EXPECT_EQ(gets.back().range, "bytes=" + std::to_string(1 << 20) + "-" + std::to_string(content.size()));
}

TEST(DownloadFileManager, AttemptsWithoutABytePauseLongerEachTimeInRealSecondsThenGiveUp) {
    World w({.proxy = true});
    downloadSettings().retryDelaySeconds = 0.1;
    // The pause doubles from 0.1 s and stops growing at 0.8 s, which keeps the whole test to a
    // little over 3 s.
    downloadSettings().maxRetryDelaySeconds = 0.8;
    test::writeFile(w.servedPackage("L10.bin"), test::randomBytes(256 * 1024, 10));
    w.proxy->setFaults({.cutAfterBodyBytes = 0}); // every answer ends right after its headers
    // The lookup fails too (cut): the address found earlier stays in use.
    w.db->remoteURL = w.proxy->filesUrl();
    // Real seconds: the frames run on the virtual clock, whose time says nothing about the server's.
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> requestTimes;
    // Notes a time for each request the proxy has newly counted, so that the index in requestTimes
    // is the number of the request. The loop catches up when several arrive within one frame.
    w.onFrame = [&] {
        while (int(requestTimes.size()) < w.proxy->requestCount())
            requestTimes.push_back(Clock::now());
    };
    w.downloader->files = {World::package("L10.bin", "L10")};

    ASSERT_TRUE(w.download(60));
    EXPECT_EQ(w.downloader->journal.back(), "failed");
    // The lookup, the HEAD, then the GETs: at least 0.1, 0.2, 0.4, 0.8 and (capped) 0.8, 0.8 s apart.
    ASSERT_EQ(requestTimes.size(), 2u + 7u);
    // Index 0 is the lookup, 1 the HEAD and 2 to 8 the seven GETs, so pause i lies between entries
    // 2 + i and 3 + i. The small slack is for times that are taken once a frame and not at the
    // moment of the request.
    const double gaps[] = {0.1, 0.2, 0.4, 0.8, 0.8, 0.8};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_GE(std::chrono::duration<double>(requestTimes[3 + i] - requestTimes[2 + i]).count(),
                  gaps[i] - 0.02)
            << "pause " << i;
}

TEST(DownloadFileManager, ALostConnectionEndsTheRunAtTheNextPause) {
    World w({.proxy = true});
    test::writeFile(w.servedPackage("L11.bin"), test::randomBytes(1 << 20, 11));
    w.proxy->setFaults({.cutAfterBodyBytes = 100000});
    w.downloader->files = {World::package("L11.bin", "L11")};
    // The probe has to succeed at the start, so its address is changed only once the first cut has
    // left a partial file and no request is running. From then on it points at a port where
    // nothing listens.
    w.onFrame = [&] {
        if (!w.downloader->request && fs::exists(w.data() / "L11.bin"))
            ConnectionHandler::probeURL =
                "http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/";
    };
    rt::LogCapture log;
    ASSERT_TRUE(w.download());
    EXPECT_EQ(w.downloader->journal.back(), "failed");
    EXPECT_TRUE(log.contains("the internet connection was lost")) << log.text();
    EXPECT_EQ(fs::file_size(w.data() / "L11.bin"), 100000u) << "the bytes so far stay for the next run";
    // The record is brought up to date with the bytes on disk even though the run failed.
    EXPECT_EQ(storedRecord("L11.bin").localFileSize, 100000);
}

TEST(DownloadFileManager, AWeakETagNeverStandsInIfRangeSoTheResumeFetchesOnlyTheRest) {
    World w({.proxy = true});
    w.proxy->setFaults({.weakETags = true});
    const std::string content = test::randomBytes(1 << 20, 12);
    test::writeFile(w.servedPackage("L12.bin"), content);
    const size_t part = 300 * 1024;
    test::writeFile(w.data() / "L12.bin", content.substr(0, part));
    DLC partial = World::package("L12.bin", "L12");
    // The proxy hands out weak ETags while serverETag asks nginx directly, so the prefix is added
    // by hand to make the record match what the manager will see.
    partial.remoteETag = "W/" + serverETag(w.nginx->filesUrl() + "Android/book/L12.bin");
    partial.remoteFileSize = int64_t(content.size());
    partial.localFileSize = int64_t(part);
    Storage::Instance().SaveData("L12.bin", partial);
    w.downloader->files = {World::package("L12.bin", "L12")};

    ASSERT_TRUE(w.download());
    EXPECT_EQ(w.downloader->journal, (std::vector<std::string>{"start L12.bin", "complete L12.bin"}));
    EXPECT_TRUE(test::readFile(w.data() / "L12.bin") == content);
    // If-Range requires a strong comparison, which a weak ETag never passes: the server would
    // answer with the whole file, and the part on disk would be fetched again.
    EXPECT_EQ(w.proxy->lastRequest().find("If-Range: W/"), std::string::npos) << w.proxy->lastRequest();
    auto gets = w.requestsFor("L12.bin", 3);
    // The test's HEAD, the manager's HEAD and a single GET.
    ASSERT_EQ(gets.size(), 3u);
    EXPECT_EQ(gets[2].status, 206);
    // 1048576 - 307200 = 741376 bytes.
    EXPECT_EQ(gets[2].bodyBytesSent, int64_t(content.size() - part)) << "only the missing bytes";
}

TEST(DownloadFileManager, AFileThatChangedBeforeTheRetryRestartsAndItsNewETagIsRecorded) {
    World w({.proxy = true});
    const fs::path served = w.servedPackage("L13.bin");
    test::writeFile(served, test::randomBytes(512 * 1024, 13));
    w.proxy->setFaults({.cutAfterBodyBytes = 100000});
    const std::string changed = test::randomBytes(512 * 1024, 14);
    bool replaced = false;
    // Between the cut and the next attempt the server gets a new version (same size, another date).
    w.onFrame = [&] {
        // Acts once, and only in the gap after the first cut: not while a transfer runs, and not
        // before some old bytes are on disk to be mixed up with the new ones.
        if (replaced || w.downloader->request || !fs::exists(w.data() / "L13.bin")) return;
        const auto before = fs::last_write_time(served);
        test::writeFile(served, changed);
        // nginx builds its ETag from the modification time in seconds and the size. The size stays
        // the same, and a rewrite within the same second would give the same ETag, so the date is
        // moved on by 10 s.
        fs::last_write_time(served, before + std::chrono::seconds(10));
        w.proxy->clearFaults();
        replaced = true;
    };
    w.downloader->files = {World::package("L13.bin", "L13")};

    ASSERT_TRUE(w.download());
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(test::readFile(w.data() / "L13.bin") == changed) << "no byte of the old version stays";
    // With the old ETag left in the record, a later run would take the new file for a changed one.
    EXPECT_EQ(storedRecord("L13.bin").remoteETag, serverETag(w.nginx->filesUrl() + "Android/book/L13.bin"));
}

TEST(DownloadFileManager, OneFailingPackageIsNamedWithItsCauseAndTheOthersStillInstall) {
    World w;
    makeZipAt(w.servedPackage("L1.zip"), lessonEntries("L1"));
    makeZipAt(w.servedPackage("L3.zip"), lessonEntries("L3"));
    fs::create_directories(w.servedPackage("L4.zip").parent_path());
    // Starts with the signature of a zip entry but holds no archive, so it fails when it is
    // unpacked and not when it is fetched.
    test::writeFile(w.servedPackage("L4.zip"), "PK\x03\x04 not an archive");
    w.downloader->files = {World::package("L1.zip", "L1"), World::package("L2.zip", "L2"),
                           World::package("L3.zip", "L3"), World::package("L4.zip", "L4")};

    ASSERT_TRUE(w.download());
    // L2 is not served, so it fails at the 404 without a "start". L4 starts twice, because a
    // broken package is fetched once more. The single "failed" comes after all the packages have
    // been tried.
    EXPECT_EQ(w.downloader->journal,
              (std::vector<std::string>{"start L1.zip", "complete L1.zip", "start L3.zip", "complete L3.zip",
                                        "start L4.zip", "start L4.zip", "failed"}));
    EXPECT_TRUE(fs::is_directory(w.data() / "L1"));
    EXPECT_TRUE(fs::is_directory(w.data() / "L3"));
    const ConnectionFailedEvent& e = w.downloader->connectionFailedEvent;
    EXPECT_FALSE(e.offline);
    // The failures stand in the order of the package list, each with its own cause.
    ASSERT_EQ(e.failures.size(), 2u);
    EXPECT_EQ(e.failures[0].package, "Lesson L2");
    EXPECT_EQ(e.failures[0].cause, "the server answered 404");
    EXPECT_EQ(e.failures[1].package, "Lesson L4");
    EXPECT_EQ(e.failures[1].cause, "the package is broken");
    EXPECT_EQ(DownloadFileManager::failureText(e, "This lesson"),
              "Lesson L2: the server answered 404\nLesson L4: the package is broken");
}

TEST(DownloadFileManager, TheFailuresOfARunAreToldInAFewLinesHoweverManyPackagesFailed) {
    auto failures = [](std::vector<std::pair<std::string, std::string>> list) {
        ConnectionFailedEvent e;
        e.offline = false;
        for (auto& [package, cause] : list)
            e.failures.push_back({package, cause});
        return e;
    };
    const std::string full = "the disk is full", missing = "the server answered 404";
    struct Case {
        ConnectionFailedEvent e;
        std::string text, question;
    };
    // How the text is shortened: one failure uses the name the caller gives, and several with one
    // cause become a count. Otherwise packages are grouped by cause in order of first appearance;
    // two names are joined, and of three or more only the first is named. At most two causes are
    // spelled out: in the last case packages 1 and 5 share the first, package 2 has the second,
    // and the other two are only counted.
    const Case cases[] = {
        {failures({{"Lesson 2", full}}), "This lesson could not be installed: the disk is full.",
         "This lesson could not be installed: the disk is full. Do you want to retry?"},
        {failures({{"Lesson 1", full}, {"Lesson 2", full}, {"Lesson 3", full}, {"Lesson 4", full}}),
         "4 lessons could not be installed: the disk is full.",
         "4 lessons could not be installed: the disk is full. Do you want to retry?"},
        {failures({{"Lesson 1", full},
                   {"Lesson 2", missing},
                   {"Lesson 3", full},
                   {"Lesson 4", full},
                   {"Lesson 5", missing}}),
         "Lesson 1 and 2 more: the disk is full\nLesson 2 and Lesson 5: the server answered 404",
         "Lesson 1 and 2 more: the disk is full\nLesson 2 and Lesson 5: the server answered 404\nDo you want "
         "to "
         "retry?"},
        {failures({{"Lesson 1", full},
                   {"Lesson 2", missing},
                   {"Lesson 3", "the package is broken"},
                   {"Lesson 4", "the content server did not send it"},
                   {"Lesson 5", full}}),
         "Lesson 1 and Lesson 5: the disk is full\nLesson 2: the server answered 404\nand 2 more for other "
         "reasons",
         "Lesson 1 and Lesson 5: the disk is full\nLesson 2: the server answered 404\nand 2 more for other "
         "reasons\nDo you want to retry?"},
    };
    for (const Case& c : cases) {
        const std::string several = std::to_string(c.e.failures.size()) + " lessons";
        EXPECT_EQ(DownloadFileManager::failureText(c.e, "This lesson", several), c.text);
        EXPECT_EQ(DownloadFileManager::retryQuestion(c.e, "This lesson", several), c.question);
    }
    // Without a phrase for several packages the count is followed by "packages"; the name for a
    // single one is not used.
    EXPECT_EQ(DownloadFileManager::failureText(failures({{"A", full}, {"B", full}}), "A"),
              "2 packages could not be installed: the disk is full.");
}

TEST(DownloadFileManager, APackageWithoutUsableContentNeverReplacesTheInstallThatWorks) {
    struct Case {
        const char* what;
        std::vector<test::ZipEntry> entries;
    };
    const Case cases[] = {
        {"an empty lesson folder", {{"L1/", "", test::ZipEntry::Kind::Folder}}},
        {"a garbage bundle", {{"L1/", "", test::ZipEntry::Kind::Folder}, {"L1/lesson1", "not a bundle"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // What works now: a bundle that opens.
        rt::Scene menu("LessonMenu");
        menu.addRoot("Lesson L1");
        // A real bundle is written because the manager must be able to open the install for it to
        // count as working.
        rt::BundleWriter writer("lesson1");
        ASSERT_TRUE(writer.addScene(menu));
        ASSERT_TRUE(writer.write(w.data() / "L1" / "lesson1"));
        // Taken before the run, so that any file added, changed or removed by the failed install
        // shows up below.
        const auto before = test::snapshot(w.data() / "L1");
        DLC record = World::package("L1.zip", "L1"); // not recorded as installed: fetched again
        makeZipAt(w.servedPackage("L1.zip"), c.entries);
        w.downloader->files = {record};
        rt::LogCapture log;

        ASSERT_TRUE(w.download());
        EXPECT_EQ(w.downloader->journal.back(), "failed");
        EXPECT_EQ(w.downloader->count("complete L1.zip"), 0);
        EXPECT_EQ(test::snapshot(w.data() / "L1"), before) << "the install that works stays as it was";
        // The record was not marked as installed before the run. The failed update leaves it
        // marked, because the folder that was already there can be used.
        EXPECT_TRUE(storedRecord("L1.zip").isDownloaded) << "and stays in use";
        ASSERT_EQ(w.downloader->connectionFailedEvent.failures.size(), 1u);
        EXPECT_EQ(w.downloader->connectionFailedEvent.failures[0].cause,
                  "the package is broken (it holds no usable content)");
        // One HEAD and one GET. An archive that is damaged gets a second fetch; this one unpacks
        // well and merely holds nothing usable, so fetching it again would bring the same result.
        EXPECT_EQ(w.requestsFor("L1.zip", 2).size(), 2u) << "the same bytes are not fetched again";
    }
}

TEST(DownloadFileManager, AnotherHolderOfTheDataFolderIsWaitedForThenTheRunGoesOn) {
    World w;
    makeZipAt(w.servedPackage("L1.zip"), lessonEntries("L1"));
    // Left by a process that was killed while unpacking: its temporary folder, and in another the only
    // copy of an older install that was set aside.
    fs::create_directories(w.data() / ".unpack-L1-0123456789abcdef" / "new" / "L1");
    // The part under "old" is the only copy of L9, so cleaning up must move it back before the
    // temporary folder is removed.
    test::writeFile(w.data() / ".unpack-L9-fedcba9876543210" / "old" / "L9" / "lesson9", "older install");
    // The test plays the other holder by keeping this lock; it has to be taken before
    // startDownload.
    auto other = DataFolderLock::tryTake(w.data().string());
    ASSERT_EQ(other.outcome, DataFolderLock::Outcome::Taken);
    makeZipAt(w.servedPackage("L2.zip"), lessonEntries("L2"));
    w.downloader->files = {World::package("L1.zip", "L1"), World::package("L2.zip", "L2")};
    rt::LogCapture log;

    w.downloader->startDownload();
    ASSERT_TRUE(w.runUntil([&] { return log.contains("is downloading into"); }, 10)) << log.text();
    // More frames after the message show that the run keeps waiting and does not go ahead a little
    // later.
    w.h.runtime.runFrames(20);
    EXPECT_TRUE(w.requestsFor("L1.zip").empty()) << "nothing is fetched while the other one holds it";
    EXPECT_TRUE(fs::exists(w.data() / ".unpack-L1-0123456789abcdef")) << "nor is its work swept";

    // Meanwhile the other one installs L2.
    fs::create_directories(w.data() / "L2");
    // An install is believed only with both parts, the folder and a record marked as downloaded,
    // so the test provides the two.
    DLC installed = World::package("L2.zip", "L2");
    installed.isDownloaded = true;
    Storage::Instance().SaveData("L2.zip", installed);
    // Dropping the lock is what lets the waiting run continue.
    other.lock.reset();
    ASSERT_TRUE(w.runUntil([&] { return !w.downloader->busy(); }));
    // The records are read again once the lock is held. L2 is therefore reported complete without
    // a "start", ahead of L1, although it comes second in the list.
    EXPECT_EQ(w.downloader->journal,
              (std::vector<std::string>{"complete L2.zip", "start L1.zip", "complete L1.zip"}));
    EXPECT_TRUE(w.requestsFor("L2.zip").empty()) << "what the other one installed is not fetched again";
    EXPECT_FALSE(fs::exists(w.data() / ".unpack-L1-0123456789abcdef"));
    EXPECT_FALSE(fs::exists(w.data() / ".unpack-L9-fedcba9876543210"));
    EXPECT_EQ(test::readFile(w.data() / "L9" / "lesson9"), "older install") << "put back in its place";
}

TEST(DownloadFileManager, TheProbeDoesNotHoldTheFrameLoop) {
    // A server that takes the connection and never answers.
    test::SilentServer silent;
    World w;
    ConnectionHandler::probeURL = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    // Ends the wait for the silent server; the run below can only finish through this timeout.
    ConnectionHandler::timeoutSeconds = 0.5;
    w.downloader->files = {World::package("L1.zip")};

    w.downloader->startDownload();
    // Checked before any frame has run: a call that waited for the answer itself would already
    // have raised the failure here.
    EXPECT_TRUE(w.downloader->journal.empty()) << "the answer is awaited over frames, not in the call";
    EXPECT_TRUE(w.downloader->busy());
    w.h.runtime.frame();
    ASSERT_TRUE(w.runUntil([&] { return !w.downloader->busy(); }, 10));
    EXPECT_EQ(w.downloader->journal, std::vector<std::string>{"failed"});
    // A probe that gets no answer in time counts as having no connection.
    EXPECT_TRUE(w.downloader->connectionFailedEvent.offline);
}

TEST(DownloadFileManager, AHugeLookupAnswerStaysOutOfTheLog) {
    const std::string huge = "http://127.0.0.1/" + std::string(200 * 1024, 'a') + "/";
    World w;
    // Served as a file: the query is ignored, the body is the answer.
    test::writeFile(w.served() / "lookup.txt", huge);
    // The lookup now gets this file as its answer: an address of 204818 characters.
    w.db->URLConnect = w.nginx->filesUrl() + "lookup.txt";
    makeZipAt(w.servedPackage("L1.zip"), lessonEntries("L1"));
    w.downloader->files = {World::package("L1.zip")};
    rt::LogCapture log;

    ASSERT_TRUE(w.download());
    EXPECT_EQ(w.downloader->journal, std::vector<std::string>{"failed"});
    // The full length is logged in place of the full text, so a reader can still tell how large
    // the answer was.
    EXPECT_TRUE(log.contains("(" + std::to_string(huge.size()) + " bytes)")) << "cut, its length said";
    EXPECT_LT(log.text().size(), 8000u);
}

TEST(DownloadFileManager, AFullDiskOrAReadOnlyDataFolderIsNamedAsSuch) {
    using Access = test::MountedFolder::Access;
    struct Case {
        const char* what;
        Access access;
        std::string cause;
    };
    const Case cases[] = {
        {"full disk", Access::ReadWrite, "the disk is full"},
        {"read-only folder", Access::ReadOnly, "the data folder cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // The small disk is mounted over the data folder. The first package, about 300 KB, fits on
        // 1 MiB both as an archive and unpacked; the 2 MiB of the second do not. Declared after
        // World, it is also taken away before World is.
        test::MountedFolder disk(w.data(), "1m", c.access);
        // Mounting may need rights that the machine does not give, so the test is skipped then and
        // not failed.
        if (!disk.mounted()) GTEST_SKIP() << "this machine cannot mount a small file system: " << disk.why();
        makeZipAt(w.servedPackage("L1.zip"), lessonEntries("L1"));
        test::writeFile(w.servedPackage("L2.bin"), test::randomBytes(2 << 20, 2));
        w.downloader->files = {World::package("L1.zip", "L1"), World::package("L2.bin", "L2")};

        ASSERT_TRUE(w.download());
        EXPECT_EQ(w.downloader->journal.back(), "failed");
        const ConnectionFailedEvent& e = w.downloader->connectionFailedEvent;
        EXPECT_FALSE(e.offline) << "not told as a missing connection";
        ASSERT_FALSE(e.failures.empty());
        // The last failure is looked at because on the read-only folder L1 fails too and stands
        // before L2.
        EXPECT_EQ(e.failures.back().package, "Lesson L2");
        EXPECT_EQ(e.failures.back().cause, c.cause);
        // A disk that fills up later does not undo the package that was installed before.
        EXPECT_EQ(w.downloader->count("complete L1.zip"), c.access == Access::ReadWrite ? 1 : 0);
    }
}
