/*
 * Runs UnpackJob on real archives in a temporary folder. start hands the work to the job's thread,
 * the test polls isDone and progress as a frame loop would, and result is read after that wait.
 * The cases cover a finished run, a failed run followed by a second start, and destruction in the
 * middle of the work.
 */
#include "runtime/archive/UnpackJob.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixtures.h"

namespace fs = std::filesystem;
using rt::archive::UnpackJob;
using test::makeZip;
using test::ZipEntry;

namespace {

class UnpackJobTest : public ::testing::Test {
protected:
    // Big enough that unpacking takes a while: 40 MiB in 20 stored files.
    void makeLargeArchive() {
        for (int i = 0; i < 20; ++i)
            entries.push_back({"L2/media/" + std::to_string(i) + ".bin", test::randomBytes(2 << 20, 100 + i),
                               ZipEntry::Kind::File, true});
        makeZip(archive, entries);
    }

    // Polls like the frame loop does, for at most ten seconds.
    std::vector<float> waitFor(const UnpackJob& job) {
        // Holds only values sampled before the job was done, so it may be empty and need not
        // contain 1.0; the final progress is checked separately.
        std::vector<float> seen;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The deadline ends the wait without a failure of its own, so callers check the job's
        // state or result afterwards.
        while (!job.isDone() && std::chrono::steady_clock::now() < deadline) {
            seen.push_back(job.progress());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return seen;
    }

    test::TempDir tmp;
    fs::path dest = tmp / "data";
    fs::path archive = tmp / "L2.zip";
    std::vector<ZipEntry> entries;
    rt::LogCapture log;
};

TEST_F(UnpackJobTest, UnpacksOnItsOwnThreadWhileTheCallerPollsProgress) {
    makeLargeArchive();
    UnpackJob job;
    EXPECT_FALSE(job.isDone());
    job.start(archive, dest);
    std::vector<float> seen = waitFor(job);
    ASSERT_TRUE(job.isDone());
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_EQ(job.progress(), 1.0f);
    auto result = job.result();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->files, entries.size());
    EXPECT_EQ(test::readFile(dest / entries.back().name), entries.back().data);
}

TEST_F(UnpackJobTest, ReportsAFailedUnpackAndCanBeStartedAgain) {
    test::writeFile(archive, "truncated");
    UnpackJob job;
    job.start(archive, dest);
    waitFor(job);
    ASSERT_TRUE(job.isDone());
    ASSERT_FALSE(job.result().ok());
    EXPECT_NE(job.result().error().find("L2.zip"), std::string::npos);

    // The good archive takes the same path and the same job object. The second start has to clear
    // the done state, or waitFor would return at once with the old error.
    makeZip(archive, {{"L2/a.txt", "a"}});
    job.start(archive, dest);
    waitFor(job);
    ASSERT_TRUE(job.result().ok()) << job.result().error();
    EXPECT_EQ(test::readFile(dest / "L2" / "a.txt"), "a");
}

TEST_F(UnpackJobTest, DestroyingARunningJobCancelsItAndLeavesNothingBehind) {
    makeLargeArchive();
    // Made beforehand because fs::is_empty fails on a missing path.
    fs::create_directories(dest);
    {
        auto job = std::make_unique<UnpackJob>();
        job->start(archive, dest);
        // Gives the thread a moment to begin, while 40 MiB should keep it busy well past two
        // milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } // joins
    EXPECT_TRUE(fs::is_empty(dest));
    EXPECT_TRUE(log.contains("unpacking cancelled"));
}

} // namespace
