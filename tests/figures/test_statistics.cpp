/*
 * test_statistics.cpp - the figures of a track and their block of text,
 * from small tracks read through the real reader and load: times across
 * midnights, days, month and year ends; distances against PROJ's geod;
 * standing still, one fix, none, skipped lines; the top speed beside a
 * jump of the receiver; climbs beside noise; imperial units; nothing
 * measured across the break between segments and tracks, and the elapsed
 * time the tracks' own; fixes that recorded no speed.
 */
#include "support/harness.h"

#include "load/forget.h"
#include "load/load.h"
#include "load/load_hooks.h"
#include "replay/replay.h"
#include "figures/statistics.h"
#include "track/pieces.h"
#include "base/text_format.h"
#include "track/track_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* Loads text as a track in units; the statistics block. */
std::string statistics_of(const std::string& text, Units units = UNITS_METRIC)
{
    forget_track();
    set_units(units);
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    load_track_stream(in, "statistics.track");
    testing::internal::GetCapturedStdout();
    set_units(UNITS_METRIC);
    return statistics_text();
}

/* A fix line at a time ("2010-08-05T14:23:59"), a place, a speed in mph and
   after the speed what is given (",A=540"). */
std::string fix(const std::string& time, double latitude, double longitude, double mph = 0.0,
                const std::string& after_speed = "")
{
    char line[192];
    snprintf(line, sizeof line, "D=%s,P=%.9f %.9f,V=%.3f%s\n", time.c_str(), latitude, longitude,
             mph, after_speed.c_str());
    return line;
}

/* "2010-08-05T14:MM:SS" for a count of seconds past 14:00:00. */
std::string at_second(int seconds)
{
    char time[32];
    snprintf(time, sizeof time, "2010-08-05T%02d:%02d:%02d", 14 + seconds / 3600, seconds / 60 % 60,
             seconds % 60);
    return time;
}

/* Metres north along the meridian 10 E from the equator, in degrees:
   near the equator a float latitude is good to a micrometre, and a
   degree of latitude is 110,574.4 m. */
double north(double metres)
{
    return metres / 110574.4;
}

struct TimeCase {
    const char* name;
    const char* first;
    const char* last;
    const char* start;   /* the start line */
    const char* elapsed; /* the elapsed line */
    const char* end;     /* the end line */
};

TEST(Statistics, TimesAreRightOverMidnightDaysAndTheEndsOfMonthsAndYears)
{
    const TimeCase cases[] = {
        {"over midnight", "2010-08-05T23:59:30", "2010-08-06T00:00:30", "2010-08-05 23:59:30 UTC",
         "0:01:00", "2010-08-06 00:00:30 UTC"},
        {"several days, told as days", "2010-08-05T14:00:00", "2010-08-08T15:30:15",
         "2010-08-05 14:00:00 UTC", "3 d 01:30:15", "2010-08-08 15:30:15 UTC"},
        {"a month end", "2010-08-31T23:30:00", "2010-09-01T00:30:00", "2010-08-31 23:30:00 UTC",
         "1:00:00", "2010-09-01 00:30:00 UTC"},
        {"a month of 30 days, into the next", "2010-04-30T12:00:00", "2010-05-02T12:00:00",
         "2010-04-30 12:00:00 UTC", "2 d 00:00:00", "2010-05-02 12:00:00 UTC"},
        {"a year end", "2010-12-31T23:59:59", "2011-01-01T00:00:01", "2010-12-31 23:59:59 UTC",
         "0:00:02", "2011-01-01 00:00:01 UTC"},
        {"a leap day", "2012-02-28T12:00:00", "2012-03-01T12:00:00", "2012-02-28 12:00:00 UTC",
         "2 d 00:00:00", "2012-03-01 12:00:00 UTC"},
        {"no leap day in 2100", "2100-02-28T12:00:00", "2100-03-01T12:00:00",
         "2100-02-28 12:00:00 UTC", "1 d 00:00:00", "2100-03-01 12:00:00 UTC"},
        {"a leap day in 2000", "2000-02-28T12:00:00", "2000-03-01T12:00:00",
         "2000-02-28 12:00:00 UTC", "2 d 00:00:00", "2000-03-01 12:00:00 UTC"},
        {"parts of a second, shown and rounded", "2010-02-01T12:31:38.545", "2010-02-01T13:30:40",
         "2010-02-01 12:31:38.545 UTC", "0:59:01", "2010-02-01 13:30:40 UTC"},
        {"a clock that went back", "2010-08-05T14:01:00", "2010-08-05T14:00:00",
         "2010-08-05 14:01:00 UTC", "-0:01:00", "2010-08-05 14:00:00 UTC"},
        {"84 days of a season", "2010-05-12T08:00:00", "2010-08-05T05:29:52",
         "2010-05-12 08:00:00 UTC", "84 d 21:29:52", "2010-08-05 05:29:52 UTC"},
    };
    for (const TimeCase& c : cases) {
        std::string block =
            statistics_of(fix(c.first, 45.77, 14.36) + fix(c.last, 45.78, 14.37, 2.0));
        EXPECT_EQ(e2e_labelled(block, "start"), c.start) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "elapsed"), c.elapsed) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "end"), c.end) << c.name << "\n" << block;
    }
}

/* Every duration the block writes (elapsed, moving time) is written so:
   hours under a day, days from a day on, a sign that cannot be missed. */
TEST(Statistics, DurationsAreHoursUnderADayAndDaysFromADayOn)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},
        {59, "0:00:59"},
        {59.4, "0:00:59"},
        {3600, "1:00:00"},
        {86399, "23:59:59"},
        {86399.6, "1 d 00:00:00"},
        {86400, "1 d 00:00:00"},
        {84 * 86400 + 21 * 3600 + 29 * 60 + 52, "84 d 21:29:52"},
        {-0.4, "0:00:00"},
        {-59, "-0:00:59"},
        {-(2 * 86400 + 3 * 3600), "-2 d 03:00:00"},
        {1e300, "11574074074 d 01:46:40"},
        {NAN, "unknown"},
        {INFINITY, "unknown"},
    };
    for (const auto& c : cases) {
        char text[DURATION_BYTES];
        EXPECT_STREQ(duration_text(c.seconds, text), c.text) << c.seconds;
    }
}

TEST(Statistics, TheSharedWalkOpensWithItsFourLines)
{
    std::string walk = std::string(KESTRIM_SOURCE_DIR) + "/data/walk-short.track";
    const struct {
        Units units;
        const char* head;
    } cases[] = {
        {UNITS_METRIC, "fixes: 296 (0 skipped)\n"
                       "start: 2010-08-05 14:23:59 UTC\n"
                       "elapsed: 1:10:39\n"
                       "distance: 4.577 km\n"},
        {UNITS_IMPERIAL, "fixes: 296 (0 skipped)\n"
                         "start: 2010-08-05 14:23:59 UTC\n"
                         "elapsed: 1:10:39\n"
                         "distance: 2.844 mi\n"},
    };
    for (const auto& c : cases) {
        forget_track();
        set_units(c.units);
        testing::internal::CaptureStdout();
        load_track(walk.c_str());
        testing::internal::GetCapturedStdout();
        set_units(UNITS_METRIC);
        std::string block = statistics_text();
        EXPECT_EQ(block.substr(0, strlen(c.head)), c.head) << block;
        /* The V= field is miles an hour as recorded, jump and all. */
        EXPECT_EQ(e2e_labelled(block, "recorded speed"),
                  c.units == UNITS_IMPERIAL ? "0.0 to 205.5 mph" : "0.0 to 330.8 km/h");
    }
}

TEST(Statistics, DistanceSumsTheGeodesicsFromFixToFix)
{
    /* The references from PROJ: geod -I +ellps=WGS84 -f %.6f on each pair. */
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> places;
        const char* metric;
        const char* imperial;
    } cases[] = {
        {"a degree of the equator and back", {{0, 0}, {0, 1}, {0, 0}}, "222.639 km", "138.341 mi"},
        {"a degree of meridian from the equator", {{0, 0}, {1, 0}}, "110.574 km", "68.708 mi"},
        {"three fixes near Cerknica",
         {{45.75, 14.25}, {45.75390625, 14.2578125}, {45.7578125, 14.265625}},
         "1.494 km",
         "0.928 mi"},
        {"over the antimeridian", {{-16.5, 179.75}, {-16.5, -179.75}}, "53.382 km", "33.170 mi"},
    };
    for (const auto& c : cases) {
        std::string text;
        for (size_t i = 0; i < c.places.size(); ++i)
            text += fix(at_second(static_cast<int>(i) * 60), c.places[i].first, c.places[i].second);
        EXPECT_EQ(e2e_labelled(statistics_of(text), "distance"), c.metric) << c.name;
        EXPECT_EQ(e2e_labelled(statistics_of(text, UNITS_IMPERIAL), "distance"), c.imperial)
            << c.name;
    }
}

TEST(Statistics, StandingStillAndPausesAddNoMovingTime)
{
    std::string still;
    for (int i = 0; i < 10; ++i)
        still += fix(at_second(60 * i), 45.77, 14.36);
    std::string block = statistics_of(still);
    EXPECT_EQ(e2e_labelled(block, "elapsed"), "0:09:00") << block;
    EXPECT_EQ(e2e_labelled(block, "distance"), "0.000 km") << block;
    EXPECT_EQ(e2e_labelled(block, "moving time"), "0:00:00") << block;
    EXPECT_EQ(e2e_labelled(block, "moving speed"), "none") << block;
    EXPECT_EQ(e2e_labelled(block, "max speed"), "0.0 km/h") << block;

    /* A walk at 1.5 m/s, fixes 10 s apart: a minute on, a minute standing
       with the receiver wandering by half a metre a fix, a minute on. */
    std::string walk;
    double metres = 0.0;
    int second = 0;
    for (int i = 0; i <= 6; ++i, second += 10, metres += 15.0)
        walk += fix(at_second(second), north(metres), 10.0);
    metres -= 15.0;
    for (int i = 1; i <= 6; ++i, second += 10)
        walk += fix(at_second(second), north(metres + (i % 2) * 0.5), 10.0);
    for (int i = 1; i <= 6; ++i, second += 10)
        walk += fix(at_second(second), north(metres + 15.0 * i), 10.0);
    block = statistics_of(walk);
    EXPECT_EQ(e2e_labelled(block, "elapsed"), "0:03:00") << block;
    EXPECT_EQ(e2e_labelled(block, "moving time"), "0:02:00") << block;
    EXPECT_EQ(e2e_labelled(block, "moving speed"), "5.4 km/h") << block;
}

TEST(Statistics, OneFixAndNoFixes)
{
    EXPECT_EQ(statistics_of(fix("2010-08-05T14:23:59", 45.77, 14.36, 1.5)),
              "fixes: 1 (0 skipped)\n"
              "start: 2010-08-05 14:23:59 UTC\n"
              "elapsed: 0:00:00\n"
              "distance: 0.000 km\n"
              "end: 2010-08-05 14:23:59 UTC\n"
              "moving time: 0:00:00\n"
              "moving speed: none\n"
              "max speed: none\n"
              "recorded speed: 2.4 to 2.4 km/h\n");
    EXPECT_EQ(statistics_of(""), "fixes: 0 (0 skipped)\nstart: none\n");
    EXPECT_EQ(statistics_of("# no fix\nP=45 14\n"), "fixes: 0 (0 skipped)\nstart: none\n");
    EXPECT_EQ(statistics_of("D=2010-08-05\nD=2010-08-05T14:23:59,P=95 14,V=1\n"),
              "fixes: 0 (2 skipped)\nstart: none\n");
}

/* Fixes whose date is 0000-00-00 have no time: a track of them says so
   and leaves out all that needs times; in a track where some have none,
   the start and end are the timed fixes' and the speeds come from steps
   timed at both ends.  The replay never shows a time out of the track's. */
TEST(Statistics, FixesWithoutTimeGiveNoTimesAndNoSpeeds)
{
    const std::string none = "0000-00-00T00:00:00";
    const struct {
        const char* name;
        std::string text;
        const char* block;
    } cases[] = {
        {"no fix has a time",
         fix(none, north(0), 10, 1.0) + fix(none, north(100), 10, 2.0) +
             fix("0000-00-00T14:25:08", north(200), 10, 3.0),
         "fixes: 3 (0 skipped)\n"
         "time: none in the file\n"
         "distance: 0.200 km\n"
         "recorded speed: 1.6 to 4.8 km/h\n"},
        {"no time, with heights",
         fix(none, north(0), 10, 1.0, ",A=500") + fix(none, north(100), 10, 1.0, ",A=520"),
         "fixes: 2 (0 skipped)\n"
         "time: none in the file\n"
         "distance: 0.100 km\n"
         "recorded speed: 1.6 to 1.6 km/h\n"
         "lowest: 500 m\n"
         "highest: 520 m\n"
         "ascent: 20 m\n"
         "descent: 0 m\n"},
        {"the first, a middle and the last without",
         fix(none, north(0), 10) + fix(at_second(0), north(100), 10) + fix(none, north(200), 10) +
             fix(at_second(120), north(300), 10) + fix(at_second(180), north(400), 10) +
             fix(none, north(500), 10),
         "fixes: 6 (0 skipped)\n"
         "start: 2010-08-05 14:00:00 UTC\n"
         "elapsed: 0:03:00\n"
         "distance: 0.500 km\n"
         "end: 2010-08-05 14:03:00 UTC\n"
         "without time: 3 of 6 fixes\n"
         "moving time: 0:01:00\n"
         "moving speed: 6.0 km/h\n"
         "max speed: 6.0 km/h\n"
         "recorded speed: 0.0 to 0.0 km/h\n"},
        {"one timed fix between two without",
         fix(none, north(0), 10) + fix(at_second(60), north(100), 10) + fix(none, north(200), 10),
         "fixes: 3 (0 skipped)\n"
         "start: 2010-08-05 14:01:00 UTC\n"
         "elapsed: 0:00:00\n"
         "distance: 0.200 km\n"
         "end: 2010-08-05 14:01:00 UTC\n"
         "without time: 2 of 3 fixes\n"
         "moving time: 0:00:00\n"
         "moving speed: none\n"
         "max speed: none\n"
         "recorded speed: 0.0 to 0.0 km/h\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statistics_of(c.text), c.block) << c.name;
        /* Every moment of the replay is within the timed fixes' times. */
        const TrackStatistics& s = track_statistics;
        prepare_replay();
        for (int k = 0; k <= 100; ++k) {
            double t = replay_duration() * k / 100;
            MomentFigures m;
            ASSERT_TRUE(replay_moment(t, &m)) << c.name;
            if (!std::isnan(m.utc)) {
                EXPECT_GE(m.utc, s.start) << c.name << " at " << t;
                EXPECT_LE(m.utc, s.end) << c.name << " at " << t;
            }
        }
        if (s.timed < 2) {
            EXPECT_EQ(replay_duration(), 0.0) << c.name << ": nothing to play";
        }
    }
}

TEST(Statistics, SkippedCountsTheDLinesOfThisLoadNotTaken)
{
    std::string good = fix("2010-08-05T14:23:59", 45.77, 14.36);
    std::string text = "# a comment is no fix line\n" + good + "D=2010-08-05T14:24:00,P=45.7\n" +
                       good + "D=2010-08-05T14:24:09,P=45.77 14.36,V=nan\n" +
                       "D=2010-08-05T14:24:09,P=45.77 14.36,V=1,A=200000\n" + good + "Dx\n";
    EXPECT_EQ(e2e_labelled(statistics_of(text), "fixes"), "3 (4 skipped)");
    /* The reader's count of fix lines runs on from load to load. */
    forget_track();
    testing::internal::CaptureStdout();
    std::istringstream first(text), second(good + good);
    load_track_stream(first, "first.track");
    load_track_stream(second, "second.track");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(e2e_labelled(statistics_text(), "fixes"), "2 (0 skipped)");
}

/* A drive north at 10 m/s, a fix a second, with the receiver's position
   changed at fix jump by change(metres along): the top speed. */
std::string top_speed_with(int fixes, int jump, double (*change)(int i, int jump))
{
    std::string text;
    for (int i = 0; i < fixes; ++i)
        text += fix(at_second(i), north(10.0 * i + change(i, jump)), 10.0, 22.4);
    return e2e_labelled(statistics_of(text), "max speed");
}

TEST(Statistics, TheTopSpeedIsNotOneJumpOfTheReceiver)
{
    auto none = [](int, int) { return 0.0; };
    auto thrown_off_and_back = [](int i, int jump) { return i == jump ? 184.0 : 0.0; };
    auto thrown_on = [](int i, int jump) { return i >= jump ? 184.0 : 0.0; };
    auto catching_up = [](int i, int jump) {
        return i < jump ? 0.0 : std::min(i - jump + 1, 3) * 61.0;
    };
    EXPECT_EQ(top_speed_with(60, 30, none), "36.0 km/h");
    EXPECT_EQ(top_speed_with(60, 30, thrown_off_and_back), "36.0 km/h");
    EXPECT_EQ(top_speed_with(60, 30, thrown_on), "36.0 km/h");
    EXPECT_EQ(top_speed_with(60, 30, catching_up), "36.0 km/h");
    /* Twice the speed for eight seconds is no jump: it is the top speed. */
    auto sprint = [](int i, int jump) { return std::min(std::max(i - jump, 0), 8) * 10.0; };
    EXPECT_EQ(top_speed_with(60, 30, sprint), "72.0 km/h");
    /* At either end of the track, and in a track too short for a full run. */
    EXPECT_EQ(top_speed_with(60, 0, thrown_off_and_back), "36.0 km/h");
    EXPECT_EQ(top_speed_with(60, 59, thrown_on), "36.0 km/h");
    EXPECT_EQ(top_speed_with(3, 2, thrown_on), "36.0 km/h");
    EXPECT_EQ(top_speed_with(5, 2, thrown_off_and_back), "36.0 km/h");
}

/* A track of the altitudes, a fix a minute. */
std::string with_altitudes(const std::vector<double>& altitudes, Units units)
{
    std::string text;
    for (size_t i = 0; i < altitudes.size(); ++i)
        text += fix(at_second(60 * static_cast<int>(i)), 45.77 + 0.001 * i, 14.36, 3.0,
                    ",A=" + std::to_string(altitudes[i]));
    return statistics_of(text, units);
}

TEST(Statistics, AscentAndDescentIgnoreNoiseBelowTheFilter)
{
    const struct {
        const char* name;
        std::vector<double> altitudes;
        Units units;
        const char* lowest;
        const char* highest;
        const char* ascent;
        const char* descent;
    } cases[] = {
        {"noise of 4 m about a level",
         {540, 542, 539, 541, 540, 543, 541, 539},
         UNITS_METRIC,
         "539 m",
         "543 m",
         "0 m",
         "0 m"},
        /* Up 60 m and down 40 m, with wobbles of up to 3 m on the way. */
        {"a climb and a fall with wobbles",
         {500, 502, 501, 505, 503, 510, 520, 518, 540, 560, 557, 559, 540, 530, 532, 520},
         UNITS_METRIC,
         "500 m",
         "560 m",
         "60 m",
         "40 m"},
        {"the same in feet",
         {500, 502, 501, 505, 503, 510, 520, 518, 540, 560, 557, 559, 540, 530, 532, 520},
         UNITS_IMPERIAL,
         "1640 ft",
         "1837 ft",
         "197 ft",
         "131 ft"},
        {"a fall first, then a climb to the end",
         {600, 598, 580, 582, 575, 590, 610},
         UNITS_METRIC,
         "575 m",
         "610 m",
         "35 m",
         "25 m"},
        {"one step of the filter's size counts",
         {100, 105},
         UNITS_METRIC,
         "100 m",
         "105 m",
         "5 m",
         "0 m"},
    };
    for (const auto& c : cases) {
        std::string block = with_altitudes(c.altitudes, c.units);
        EXPECT_EQ(e2e_labelled(block, "lowest"), c.lowest) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "highest"), c.highest) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "ascent"), c.ascent) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "descent"), c.descent) << c.name << "\n" << block;
    }
    /* A track without altitudes has no height lines at all. */
    std::string block =
        statistics_of(fix("2010-08-05T14:00:00", 45.77, 14.36) + fix(at_second(60), 45.78, 14.36));
    EXPECT_EQ(block.find("lowest"), std::string::npos) << block;
    EXPECT_EQ(block.find("ascent"), std::string::npos) << block;
}

TEST(Statistics, ImperialUnitsGiveMilesMilesAnHourAndFeet)
{
    /* 1,609.344 m in 4 minutes, at 15 mph on the V= field. */
    std::string text;
    for (int i = 0; i <= 4; ++i)
        text += fix(at_second(60 * i), north(1609.344 * i / 4), 10.0, 15.0,
                    ",A=" + std::to_string(100 + 0.3048 * 100 * i));
    std::string metric = statistics_of(text), imperial = statistics_of(text, UNITS_IMPERIAL);
    EXPECT_EQ(e2e_labelled(imperial, "distance"), "1.000 mi") << imperial;
    EXPECT_EQ(e2e_labelled(imperial, "moving speed"), "15.0 mph") << imperial;
    EXPECT_EQ(e2e_labelled(imperial, "max speed"), "15.0 mph") << imperial;
    EXPECT_EQ(e2e_labelled(imperial, "recorded speed"), "15.0 to 15.0 mph") << imperial;
    EXPECT_EQ(e2e_labelled(imperial, "ascent"), "400 ft") << imperial;
    EXPECT_EQ(e2e_labelled(metric, "distance"), "1.609 km") << metric;
    EXPECT_EQ(e2e_labelled(metric, "moving speed"), "24.1 km/h") << metric;
    EXPECT_EQ(e2e_labelled(metric, "recorded speed"), "24.1 to 24.1 km/h") << metric;
    EXPECT_EQ(e2e_labelled(metric, "ascent"), "122 m") << metric;
    Units units = UNITS_METRIC;
    EXPECT_TRUE(units_named("imperial", &units));
    EXPECT_EQ(units, UNITS_IMPERIAL);
    EXPECT_FALSE(units_named("furlongs", &units));
    EXPECT_FALSE(units_named("", &units));
}

TEST(Statistics, AHeightChangeComputesTheTextAgainFromTheAltitudes)
{
    std::string block = with_altitudes({500, 520, 510, 530}, UNITS_METRIC);
    EXPECT_EQ(e2e_labelled(block, "ascent"), "40 m") << block;
    /* Units set after the load show in the text only once it is made again. */
    set_units(UNITS_IMPERIAL);
    testing::internal::CaptureStdout();
    exaggerate_heights(4);
    testing::internal::GetCapturedStdout();
    set_units(UNITS_METRIC);
    std::string after = statistics_text();
    EXPECT_EQ(e2e_labelled(after, "ascent"), "131 ft") << "the altitudes, not the drawn heights";
    EXPECT_EQ(after, format_statistics(track_statistics, UNITS_IMPERIAL));
    EXPECT_EQ(format_statistics(track_statistics, UNITS_METRIC), block);
}

/* A run of fixes 10 s apart from `second` past 14:00 on, going north
   from `metres` by `step` metres a fix, at the altitudes given. */
std::string run(int second, double metres, double step, const std::vector<double>& altitudes)
{
    std::string text;
    for (size_t i = 0; i < altitudes.size(); ++i)
        text += fix(at_second(second + 10 * static_cast<int>(i)), north(metres + step * i), 10.0,
                    0.0, ",A=" + std::to_string(altitudes[i]));
    return text;
}

/* Two runs ten minutes and 2 km apart: the first 7 steps at 5.4 km/h
   climbing 35 m, the second 2 steps at 14.4 km/h falling 20 m from higher
   up.  Measured across the break as one run, the way between them would
   be 2 km of moving at 12 km/h, its climb would go on to the second's
   start, and the second's 2 steps would be too few beside the first's to
   be the top speed. */
TEST(Statistics, NothingIsMeasuredAcrossABreakBetweenSegmentsOrTracks)
{
    std::string first = run(0, 0, 15, {500, 505, 510, 515, 520, 525, 530, 535});
    std::string second = run(670, 2105, 40, {560, 550, 540});
    const struct {
        const char* name;
        std::string text;
        const char* distance;
        const char* elapsed;
        const char* moving_time;
        const char* moving_speed;
        const char* max_speed;
        const char* ascent;
        const char* descent;
    } cases[] = {
        {"one segment, as a file without pieces is", first + second, "2.185 km", "0:11:30",
         "0:11:30", "11.4 km/h", "5.4 km/h", "60 m", "20 m"},
        {"one track of two segments: the pause stays in the elapsed time",
         "T=ride\n" + first + "S\n" + second, "0.185 km", "0:11:30", "0:01:30", "7.4 km/h",
         "14.4 km/h", "35 m", "20 m"},
        {"two tracks: the elapsed time is their spans",
         "T=morning\n" + first + "T=evening\n" + second, "0.185 km", "0:01:30", "0:01:30",
         "7.4 km/h", "14.4 km/h", "35 m", "20 m"},
    };
    for (const auto& c : cases) {
        std::string block = statistics_of(c.text);
        EXPECT_EQ(e2e_labelled(block, "start"), "2010-08-05 14:00:00 UTC") << c.name;
        EXPECT_EQ(e2e_labelled(block, "end"), "2010-08-05 14:11:30 UTC") << c.name;
        EXPECT_EQ(e2e_labelled(block, "distance"), c.distance) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "elapsed"), c.elapsed) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "moving time"), c.moving_time) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "moving speed"), c.moving_speed) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "max speed"), c.max_speed) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "lowest"), "500 m") << c.name;
        EXPECT_EQ(e2e_labelled(block, "highest"), "560 m") << c.name;
        EXPECT_EQ(e2e_labelled(block, "ascent"), c.ascent) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "descent"), c.descent) << c.name << "\n" << block;
    }
}

/* The elapsed time is each track's, summed; a track or fix without time
   adds none, and the start and end are still the file's first and last
   timed fixes. */
TEST(Statistics, TheElapsedTimeIsTheTracksSpansWithFixesWithoutTimeAmongThem)
{
    const std::string none = "0000-00-00T00:00:00";
    const struct {
        const char* name;
        std::string text;
        const char* block;
    } cases[] = {
        {"three trips a year apart",
         "T=2010\n" + fix("2010-08-05T14:00:00", north(0), 10) +
             fix("2010-08-05T15:00:00", north(3000), 10) + "T=2011\n" +
             fix("2011-08-05T14:00:00", north(0), 10) +
             fix("2011-08-05T14:30:00", north(3000), 10) + "T=2012\n" +
             fix("2012-08-05T14:00:00", north(0), 10) + fix("2012-08-05T14:15:00", north(1000), 10),
         "fixes: 6 (0 skipped)\n"
         "start: 2010-08-05 14:00:00 UTC\n"
         "elapsed: 1:45:00\n"
         "distance: 7.000 km\n"
         "end: 2012-08-05 14:15:00 UTC\n"
         "moving time: 1:45:00\n"
         "moving speed: 4.0 km/h\n"
         "max speed: 6.0 km/h\n"
         "recorded speed: 0.0 to 0.0 km/h\n"},
        {"a track without time between two timed ones",
         "T=a\n" + fix(at_second(0), north(0), 10) + fix(at_second(600), north(1000), 10) +
             "T=b\n" + fix(none, north(5000), 10) + fix(none, north(5500), 10) + "T=c\n" +
             fix(at_second(3600), north(0), 10) + fix(at_second(3900), north(500), 10),
         "fixes: 6 (0 skipped)\n"
         "start: 2010-08-05 14:00:00 UTC\n"
         "elapsed: 0:15:00\n"
         "distance: 2.000 km\n"
         "end: 2010-08-05 15:05:00 UTC\n"
         "without time: 2 of 6 fixes\n"
         "moving time: 0:15:00\n"
         "moving speed: 6.0 km/h\n"
         "max speed: 6.0 km/h\n"
         "recorded speed: 0.0 to 0.0 km/h\n"},
        {"a fix without time in the middle of a track of two segments",
         "T=a\n" + fix(at_second(0), north(0), 10) + fix(none, north(100), 10) +
             fix(at_second(120), north(200), 10) + "S\n" + fix(at_second(1800), north(1200), 10) +
             fix(at_second(1860), north(1300), 10),
         "fixes: 5 (0 skipped)\n"
         "start: 2010-08-05 14:00:00 UTC\n"
         "elapsed: 0:31:00\n"
         "distance: 0.300 km\n"
         "end: 2010-08-05 14:31:00 UTC\n"
         "without time: 1 of 5 fixes\n"
         "moving time: 0:01:00\n"
         "moving speed: 6.0 km/h\n"
         "max speed: 6.0 km/h\n"
         "recorded speed: 0.0 to 0.0 km/h\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statistics_of(c.text), c.block) << c.name;
}

/* A file read natively may have no speed at a fix (NaN): the range is of
   the speeds there are, and without any the line says so. */
TEST(Statistics, TheRecordedSpeedsAreThoseThereAre)
{
    const struct {
        const char* name;
        std::vector<bool> recorded; /* of each fix, at 2, 4 and 8 mph */
        const char* line;
    } cases[] = {
        {"all", {true, true, true}, "3.2 to 12.9 km/h"},
        {"the first and last missing", {false, true, false}, "6.4 to 6.4 km/h"},
        {"the middle missing", {true, false, true}, "3.2 to 12.9 km/h"},
        {"none", {false, false, false}, "none in the file"},
    };
    const double mph[] = {2, 4, 8};
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < 3; ++i)
            text += fix(at_second(60 * i), north(100.0 * i), 10, mph[i]);
        statistics_of(text);
        for (size_t i = 0; i < frames.size(); ++i)
            if (!c.recorded[i])
                frames[i]->speed_mph = NAN;
        compute_statistics();
        std::string block = statistics_text();
        EXPECT_EQ(e2e_labelled(block, "recorded speed"), c.line) << c.name << "\n" << block;
        EXPECT_EQ(e2e_labelled(block, "distance"), "0.200 km") << c.name;
    }
}

/* The panel's figures of one track are those of its --stats line: its
   fixes, distance and times alone, its climb alone; a track without
   times says so in their place. */
TEST(Statistics, ATracksFiguresForThePanelAreItsOwnAsItsLineHasThem)
{
    const std::string none = "0000-00-00T00:00:00";
    std::string first = run(0, 0, 15, {500, 505, 510, 515, 520, 525, 530, 535});
    std::string second = run(670, 2105, 40, {560, 550, 540});
    statistics_of("T=morning\n" + first + "T=evening\n" + second + "T=\n" +
                  fix(none, north(5000), 10) + fix(none, north(5100), 10));
    const char* want[] = {
        "fixes: 8\ndistance: 0.105 km\nstart: 2010-08-05 14:00:00 UTC\nelapsed: 0:01:10\n"
        "moving time: 0:01:10\nascent: 35 m\n",
        "fixes: 3\ndistance: 0.080 km\nstart: 2010-08-05 14:11:10 UTC\nelapsed: 0:00:20\n"
        "moving time: 0:00:20\nascent: 0 m\n",
        /* Its heights filled in from the file's others: level. */
        "fixes: 2\ndistance: 0.100 km\ntime: none in the file\nascent: 0 m\n",
    };
    std::vector<std::string> lines;
    std::istringstream listed(format_track_lines(UNITS_METRIC));
    std::string line;
    std::getline(listed, line); /* "tracks: 3" */
    while (std::getline(listed, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        std::string figures = format_track_figures(k, UNITS_METRIC);
        EXPECT_EQ(figures, want[k]) << "track " << k;
        /* The same numbers as its line of --stats. */
        for (const char* label : {"distance", "elapsed", "moving time", "ascent"}) {
            std::string value = e2e_labelled(figures, label);
            if (!value.empty()) {
                EXPECT_NE(lines[k].find("  " + value), std::string::npos)
                    << label << " of track " << k << ": " << lines[k];
            }
        }
    }
    set_units(UNITS_IMPERIAL);
    EXPECT_EQ(e2e_labelled(format_track_figures(0, UNITS_IMPERIAL), "distance"), "0.065 mi");
    EXPECT_EQ(e2e_labelled(format_track_figures(0, UNITS_IMPERIAL), "ascent"), "115 ft");
    set_units(UNITS_METRIC);
}

/* The same figures to the last bit; NaN the same as NaN. */
void expect_same_figures(const TrackStatistics& a, const TrackStatistics& b,
                         const std::string& what)
{
    const struct {
        const char* name;
        double TrackStatistics::*field;
    } fields[] = {
        {"start", &TrackStatistics::start},
        {"end", &TrackStatistics::end},
        {"elapsed", &TrackStatistics::elapsed},
        {"metres", &TrackStatistics::metres},
        {"moving seconds", &TrackStatistics::moving_seconds},
        {"moving metres", &TrackStatistics::moving_metres},
        {"top speed", &TrackStatistics::top_speed},
        {"lowest", &TrackStatistics::lowest},
        {"highest", &TrackStatistics::highest},
        {"ascent", &TrackStatistics::ascent},
        {"descent", &TrackStatistics::descent},
    };
    EXPECT_EQ(a.fixes, b.fixes) << what;
    EXPECT_EQ(a.timed, b.timed) << what;
    EXPECT_EQ(a.has_heights, b.has_heights) << what;
    for (const auto& f : fields) {
        double x = a.*f.field, y = b.*f.field;
        if (f.field == &TrackStatistics::lowest || f.field == &TrackStatistics::highest ||
            f.field == &TrackStatistics::ascent || f.field == &TrackStatistics::descent) {
            if (!a.has_heights)
                continue; /* not measured */
        }
        EXPECT_TRUE(std::isnan(x) ? std::isnan(y) : x == y)
            << what << ": " << f.name << " " << x << " against " << y;
    }
}

/* Each track's figures, as the whole's computation keeps them and as
   they are measured afresh with nothing kept. */
void expect_kept_figures_are_fresh(const std::string& what)
{
    std::vector<TrackStatistics> kept;
    for (size_t k = 0; k < frame_tracks().size(); ++k)
        kept.push_back(statistics_of_track(k));
    std::string lines = format_track_lines(UNITS_METRIC);
    forget_statistics();
    for (size_t k = 0; k < kept.size(); ++k)
        expect_same_figures(kept[k], statistics_of_track(k), what + ", track " + std::to_string(k));
    EXPECT_EQ(format_track_lines(UNITS_METRIC), lines) << what;
}

/* A track's figures are kept when those of all are computed, so that the
   lines of a long set do not measure every step again: they are those of
   the track measured alone, segments, fixes without time and tracks
   without any among them; and they follow the frames when the figures
   are computed again or another track of the same shape is loaded. */
TEST(Statistics, ATracksKeptFiguresAreThoseItHasMeasuredAlone)
{
    const std::string none = "0000-00-00T00:00:00";
    std::string first = run(0, 0, 15, {500, 505, 510, 515, 520, 525, 530, 535});
    std::string second = run(670, 2105, 40, {560, 550, 540});
    auto text_of = [&none, &second](const std::string& first) {
        return "T=morning\n" + first + "S\n" + fix(none, north(2200), 10) + second + "T=\n" +
               fix(none, north(5000), 10) + fix(none, north(5100), 10) + "T=evening\n" +
               run(4000, 300, 25, {600, 590, 595, 580, 585});
    };
    std::string text = text_of(first);
    statistics_of(text);
    ASSERT_EQ(frame_tracks().size(), 3u);
    expect_kept_figures_are_fresh("as loaded");

    /* A height changed in place, and the figures computed again. */
    statistics_of(text);
    frames[frames.size() - 1]->altitude += 100;
    compute_statistics();
    TrackStatistics evening = statistics_of_track(2);
    EXPECT_EQ(evening.highest, 685);
    expect_kept_figures_are_fresh("after a height changed");

    /* Another load of as many fixes, segments and tracks, elsewhere. */
    std::string longer = text_of(run(0, 0, 30, {500, 505, 510, 515, 520, 525, 530, 535}));
    statistics_of(longer);
    EXPECT_EQ(e2e_labelled(format_track_figures(0, UNITS_METRIC), "distance"), "0.385 km");
    expect_kept_figures_are_fresh("another load");
}

} // namespace
