// Dotted version texts and the update progress text.

#include "content/update/VersionCompare.h"

#include <gtest/gtest.h>

#include "content/update/UpdateDownloader.h"

TEST(VersionCompare, ComparesPositionByPositionSkippingWhatIsNotANumber) {
    struct Case {
        const char *candidate, *reference;
        bool later;
    } cases[] = {
        {"2", "1.9", true},       {"1.9", "2", false},    {"1.2", "1.2.1", false}, // 0 is smaller than 1
        {"1.x.3", "1.2.2", true},                                                  // the middle is skipped
        {"1.2", "1.2", true},     {"1.2", "1.2.0", true}, {"1.10", "1.9", true},
        {"1.4", "", true},  // an absent reference has no number to compare
        {"", "1.4", false}, // only the second position compares: 0 against 4
        {"1.3", "1.4", false},    {" 2 ", "1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionCompare::IsVersionLater(c.candidate, c.reference), c.later)
            << c.candidate << " against " << c.reference;
}

TEST(UpdateProgress, NamesThePackageAmongAllAndRoundsHalvesToEven) {
    EXPECT_EQ(UpdateDownloader::progressText(1, 1, 0.5f), "Update 1 / 1  -  50 %");
    EXPECT_EQ(UpdateDownloader::progressText(2, 3, 0.57f), "Update 2 / 3  -  57 %");
    EXPECT_EQ(UpdateDownloader::progressText(1, 2, 0.125f), "Update 1 / 2  -  12 %");
    EXPECT_EQ(UpdateDownloader::progressText(1, 2, 0.375f), "Update 1 / 2  -  38 %");
}
