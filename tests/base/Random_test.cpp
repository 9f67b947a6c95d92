/*
 * Draws from a fixed seed to check that integer ranges leave out their upper bound, float ranges
 * stay within both bounds, and equal bounds return that value.
 */
#include "runtime/base/Random.h"

#include <gtest/gtest.h>

TEST(Random, IntegerRangeExcludesUpperBoundAndFloatRangeIncludesIt) {
    rt::random::seedForTests(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = rt::random::range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow |= v == 0;
        float f = rt::random::range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(rt::random::range(5, 5), 5);
    EXPECT_EQ(rt::random::range(2.0f, 2.0f), 2.0f);
}
