// The body receiver on real files: what each answer does to the partial file on disk.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "content/download/DownloadFileHandler.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using Verdict = DownloadFileHandler::Verdict;

namespace {
rt::net::Headers headers(std::initializer_list<std::pair<std::string, std::string>> fields) {
    rt::net::Headers h;
    for (auto& [name, value] : fields)
        h.add(name, value);
    return h;
}

// Passes on the result of ReceiveData: false means that the handler takes no more bytes.
bool feed(DownloadFileHandler& h, const std::string& bytes) {
    return h.ReceiveData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
} // namespace

TEST(DownloadFileHandler, OnlyAnAnswerThatContinuesTheFileIsWritten) {
    struct Case {
        const char* what;
        int status;
        rt::net::Headers fields;
        Verdict verdict;
        std::string fileAfter; // the partial file holds "0123456789" before
    };
    // The file holds 10 of 20 bytes, so the one 206 that fits starts at byte 10 of 20. A 200 of
    // the right size empties the file first, which is why only the ten new letters remain. A 204
    // counts as a mismatch, not as an error status.
    const Case cases[] = {
        {"206 at the file's length", 206,
         headers({{"Content-Range", "bytes 10-19/20"}, {"Content-Length", "10"}}), Verdict::Append,
         "0123456789abcdefghij"},
        {"206 elsewhere", 206, headers({{"Content-Range", "bytes 0-19/20"}}), Verdict::Mismatch,
         "0123456789"},
        {"206 of another size", 206, headers({{"Content-Range", "bytes 10-29/30"}}), Verdict::Mismatch,
         "0123456789"},
        {"206 without a range", 206, headers({}), Verdict::Mismatch, "0123456789"},
        {"200: the whole file", 200, headers({{"Content-Length", "20"}}), Verdict::Restart, "abcdefghij"},
        {"200 of another size", 200, headers({{"Content-Length", "25"}}), Verdict::Mismatch, "0123456789"},
        {"416", 416, headers({{"Content-Range", "bytes */20"}}), Verdict::Mismatch, "0123456789"},
        {"404", 404, headers({}), Verdict::ErrorStatus, "0123456789"},
        {"503", 503, headers({}), Verdict::ErrorStatus, "0123456789"},
        {"204", 204, headers({}), Verdict::Mismatch, "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::writeFile(dir / "p.bin", "0123456789");
        {
            DownloadFileHandler h((dir / "p.bin").string(), 4096, FileShare::ReadWrite);
            // Must come before the headers: the sizes in the answer are judged against this 20.
            h.expectWholeFile(20);
            bool accepted = h.receiveHeaders(c.status, c.fields);
            EXPECT_EQ(h.verdict(), c.verdict) << h.problem();
            EXPECT_EQ(accepted, c.verdict == Verdict::Append || c.verdict == Verdict::Restart);
            // The same ten letters are offered whatever the verdict, so a refused answer also
            // shows that its body leaves the file alone.
            EXPECT_EQ(feed(h, "abcdefghij"), accepted) << "refused answers take no bytes";
            EXPECT_EQ(h.problem().empty(), accepted);
            // Ten bytes fit in the 4096-byte buffer, so the handler has to let go of the file
            // before its content is read back.
            h.Dispose();
        }
        EXPECT_EQ(test::readFile(dir / "p.bin"), c.fileAfter);
    }
}

TEST(DownloadFileHandler, ProgressIsTheFractionOfTheWholeFileAlsoAfterAResume) {
    test::TempDir dir;
    test::writeFile(dir / "p.bin", std::string(600, 'a'));
    DownloadFileHandler h((dir / "p.bin").string(), 4096, FileShare::ReadWrite);
    EXPECT_EQ(h.GetProgress(), 0.0f) << "nothing known yet";
    h.expectWholeFile(1000);
    EXPECT_FLOAT_EQ(h.GetProgress(), 0.6f) << "the bytes on disk count before the answer arrives";
    ASSERT_TRUE(h.receiveHeaders(206, headers({{"Content-Range", "bytes 600-999/1000"}})));
    // The announced length covers only this answer; the 600 bytes already on disk are added to it,
    // giving 1000.
    h.ReceiveContentLength(400);
    EXPECT_EQ(h.contentLength(), 1000);
    ASSERT_TRUE(feed(h, std::string(200, 'b')));
    // 600 on disk and 200 received make 800 of 1000.
    EXPECT_FLOAT_EQ(h.GetProgress(), 0.8f);
    ASSERT_TRUE(feed(h, std::string(200, 'c')));
    EXPECT_FLOAT_EQ(h.GetProgress(), 1.0f);
    EXPECT_FALSE(h.ReceiveData(nullptr, 0)) << "no bytes: stop receiving";
    h.CompleteContent();
    EXPECT_EQ(fs::file_size(dir / "p.bin"), 1000u);
}

TEST(DownloadFileHandler, SizesPastTwoGibibytesAreCountedIn64Bits) {
    test::TempDir dir;
    // The cast stands before the shift because 3 << 30 is 3221225472, more than a 32-bit int can
    // hold.
    const int64_t onDisk = int64_t(3) << 30; // a sparse file: no real disk space
    const int64_t whole = onDisk + 4096;
    {
        int fd = ::open((dir / "big.bin").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Growing the file this way sets its length without writing any data.
        ASSERT_EQ(::ftruncate(fd, onDisk), 0);
        ::close(fd);
    }
    DownloadFileHandler h((dir / "big.bin").string(), 1 << 18, FileShare::ReadWrite);
    h.expectWholeFile(whole);
    // The last position in a Content-Range is inclusive, hence whole - 1 for the end and whole for
    // the size.
    ASSERT_TRUE(h.receiveHeaders(
        206, headers({{"Content-Range", "bytes " + std::to_string(onDisk) + "-" + std::to_string(whole - 1) +
                                            "/" + std::to_string(whole)}})))
        << h.problem();
    h.ReceiveContentLength(4096);
    EXPECT_EQ(h.contentLength(), whole);
    ASSERT_TRUE(feed(h, std::string(4096, 'z')));
    EXPECT_FLOAT_EQ(h.GetProgress(), 1.0f);
    h.CloseStream();
    EXPECT_EQ(int64_t(fs::file_size(dir / "big.bin")), whole);
}

TEST(DownloadFileHandler, SmallBlocksReachTheFileWhenItCloses) {
    test::TempDir dir;
    std::string expected;
    {
        // The folder "sub" does not exist yet, so the handler has to create it.
        DownloadFileHandler h((dir / "sub" / "p.bin").string(), 64 * 1024, FileShare::ReadWrite);
        // Without an expected size and without a length in the answer, a 200 is still accepted.
        ASSERT_TRUE(h.receiveHeaders(200, headers({})));
        for (int i = 0; i < 100; ++i) {
            // Each block is smaller than the buffer of 65536 bytes, but the hundred add up to
            // 104950, so the buffer also fills up in the middle of a block.
            std::string block(1000 + i, char('a' + i % 26));
            expected += block;
            ASSERT_TRUE(feed(h, block));
        }
        // This block is larger than the whole buffer and must still land behind the bytes that
        // were waiting in it.
        std::string large(200 * 1024, 'L');
        expected += large;
        ASSERT_TRUE(feed(h, large));
    } // released with its request: closing writes what is buffered
    // Compared inside EXPECT_TRUE so that a failure does not print some 300 KB of content.
    EXPECT_TRUE(test::readFile(dir / "sub" / "p.bin") == expected);
}

TEST(DownloadFileHandler, AFileThatCannotBeOpenedRefusesTheAnswer) {
    test::TempDir dir;
    // A plain file in place of a folder makes the open fail whatever rights the test runs with.
    test::writeFile(dir / "blocker", "a file where the folder should be");
    DownloadFileHandler h((dir / "blocker" / "p.bin").string(), 4096, FileShare::ReadWrite);
    EXPECT_FALSE(h.receiveHeaders(200, headers({})));
    EXPECT_EQ(h.verdict(), Verdict::FileError);
    EXPECT_NE(h.problem().find("cannot open"), std::string::npos) << h.problem();
}
