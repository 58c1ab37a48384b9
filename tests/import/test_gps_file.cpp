/*
 * test_gps_file.cpp - the time a conversion is given: growing with the
 * file, and never more than its ceiling, however big the file.
 */
#include "import/gps_file.h"

#include <gtest/gtest.h>

namespace {

TEST(ConversionTimeLimit, GrowsWithTheFileUpToTenMinutes)
{
    const struct {
        long long bytes;
        double seconds;
    } cases[] = {
        {0, 30.0},             /* no size known: the base */
        {100000000, 230.0},    /* 100 MB: gpsbabel takes about 80 s */
        {285000000, 600.0},    /* where the ceiling is reached */
        {4294967296ll, 600.0}, /* 4 GB: the ceiling, not 8,620 s */
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(conversion_time_limit(c.bytes), c.seconds) << c.bytes;
}

} // namespace
