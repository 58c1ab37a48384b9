/*
 * test_stats_command.cpp - "--stats" in the process: the block and the
 * line of what was read alone on standard output, and no curve fitted for
 * a track it does not draw.
 */
#include "support/harness.h"

#include "app/stats_command.h"
#include "curves/curve_fitting.h"
#include "figures/statistics.h"
#include "base/messages.h"
#include "load/forget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

TEST(StatsCommand, PrintsTheBlockAloneAndFitsNoCurve)
{
    std::string text;
    for (int i = 0; i < 100; ++i) {
        char line[128];
        snprintf(line, sizeof line, "D=2019-08-18T04:00:%02d,P=%.7f 14.2500000,V=5.0\n", i % 60,
                 45.0 + i * 1e-4);
        text += line;
    }
    std::string path = e2e_temp_file(text);
    forget_track();
    testing::internal::CaptureStdout();
    int status = run_stats_command(path.c_str(), nullptr);
    std::string said = testing::internal::GetCapturedStdout();
    remove(path.c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said.compare(0, 12, "fixes: 100 ("), 0) << said;
    EXPECT_EQ(said,
              statistics_text() + ("read " + path + " (track): 100 fixes in 1 track, 1 segment\n"))
        << "the load's own lines kept back, what was read said after the block";
    EXPECT_FALSE(messages_are_quiet()) << "the program speaks again after it";
    EXPECT_EQ(frames.size(), 100u);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), frame_has_cubic), 0);
}

} // namespace
