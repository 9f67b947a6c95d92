#include "runtime/base/Paths.h"

#include <gtest/gtest.h>

TEST(Paths, PlainFileNamesRejectSeparatorsAndDotNames) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"L1.zip", true},       {"", false},      {".", false},   {"..", false}, {"a/b.zip", false},
                 {"/etc/passwd", false}, {"..\\x", false}, {"..zip", true}};
    for (auto& c : cases)
        EXPECT_EQ(rt::paths::isPlainFileName(c.name), c.plain) << c.name;
}
