/*
 * Checks what the logger hands to a capture and what it writes to its file, then how a size limit
 * turns the file over. A capture sees bare lines, while the file puts a UTC time before each one.
 * The log file and the stderr switch are shared by the whole program, so each test sets them back
 * before it reads the results.
 */
#include "runtime/base/Log.h"

#include <filesystem>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

TEST(Log, CaptureGetsLinesWithLevelPrefixAndTheFileEachWithItsTime) {
    test::TempDir dir;
    rt::setLogFile((dir / "log.txt").string());
    {
        rt::LogCapture capture;
        rt::logInfo("Lesson ", 3, " loaded");
        rt::logError("bad zip");
        EXPECT_EQ(capture.text(), "Lesson 3 loaded\nerror: bad zip\n");
    }
    rt::setLogFile("");
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
    std::istringstream lines(test::readFile(dir / "log.txt"));
    std::string line;
    std::vector<std::string> texts;
    while (std::getline(lines, line)) {
        std::smatch m;
        // match_continuous ties the time to the start of the line, and the suffix is then the
        // message alone.
        ASSERT_TRUE(std::regex_search(line, m, stamp, std::regex_constants::match_continuous)) << line;
        texts.push_back(m.suffix());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Lesson 3 loaded", "error: bad zip"}));
}

TEST(Log, AFullFileTurnsOverKeepingOneOlderFileAndNoLineIsSplit) {
    test::TempDir dir;
    std::string path = (dir / "log.txt").string();
    const std::string text(100, 'x');
    rt::setLogToStderr(false);
    // A line takes about 128 bytes: 25 for the time, 100 for the text, then the number and a
    // newline. Seven fit in 1000, so 35 lines turn the file over several times.
    rt::setLogFile(path, 1000);
    for (int i = 0; i < 35; ++i)
        rt::logInfo(text, i);
    rt::setLogFile("");
    rt::setLogToStderr(true);
    namespace fs = std::filesystem;
    EXPECT_LE(fs::file_size(path), 1000u);
    EXPECT_LE(fs::file_size(path + ".1"), 1000u);
    EXPECT_FALSE(fs::exists(path + ".2"));
    std::string newest = test::readFile(path), older = test::readFile(path + ".1");
    EXPECT_NE(newest.find(text + "34\n"), std::string::npos) << "the last line is in the current file";
    EXPECT_EQ(older.back(), '\n');
    EXPECT_EQ(newest.find(text + "0\n"), std::string::npos);
    EXPECT_EQ(older.find(text + "0\n"), std::string::npos) << "the oldest lines are gone";
}
