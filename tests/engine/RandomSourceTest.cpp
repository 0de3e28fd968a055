/*
 * Checks that RandomSource repeats its sequence for a seed and spreads its values evenly over
 * 0..maxValue.
 */
#include "RandomSource.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST (RandomSource, CoversTheRangeUniformlyAndRepeatsForASeed)
{
    RandomSource a (42), b (42);
    int64_t buckets[8] = {};
    constexpr int draws = 80000;

    for (int i = 0; i < draws; ++i)
    {
        const auto v = a.next();
        ASSERT_EQ (v, b.next());
        ASSERT_GE (v, 0);
        ASSERT_LE (v, RandomSource::maxValue);
        // The bucket width maxValue / 8 + 1 keeps even maxValue itself below index 8, since
        // maxValue / 8 rounds down.
        ++buckets[v / (RandomSource::maxValue / 8 + 1)];
    }

    for (auto count : buckets)
        EXPECT_NEAR (static_cast<double> (count), draws / 8.0, draws / 8.0 * 0.05);
}
