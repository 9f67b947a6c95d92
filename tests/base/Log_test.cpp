#include "runtime/base/Log.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

TEST(Log, CaptureAndFileReceiveLinesWithLevelPrefix) {
    test::TempDir dir;
    rt::setLogFile((dir / "log.txt").string());
    {
        rt::LogCapture capture;
        rt::logInfo("Lesson ", 3, " loaded");
        rt::logError("bad zip");
        EXPECT_EQ(capture.text(), "Lesson 3 loaded\nerror: bad zip\n");
    }
    rt::setLogFile("");
    EXPECT_EQ(test::readFile(dir / "log.txt"), "Lesson 3 loaded\nerror: bad zip\n");
}
