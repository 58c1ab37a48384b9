/*
 * test_colouring.cpp - the bands of the height and speed colourings:
 * fitted to the range of a walk, a hike, a glider flight, a drive and a
 * ride with a spike, read through the real load, so that each shows
 * several colours; + and - widen and narrow them; the speeds from the
 * fixes' times and places, whatever the relief drawn or the month, and
 * never across the break between segments; recorded speeds that are none;
 * and every value and band in the user's units.
 */
#include "support/harness.h"

#include "base/units.h"
#include "load/forget.h"
#include "track/track_point.h"
#include "curves/colouring.h"
#include "curves/curve_controls.h"
#include "load/load.h"
#include "load/load_hooks.h"
#include "relief/heights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* Loads the track text into a clean state, its messages held back. */
void load_quietly(const std::string& text)
{
    forget_track();
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    load_track_stream(in, "colours.track");
    testing::internal::GetCapturedStdout();
}

/* Loads a line of fixes north from Cerknica, a fix a minute, whose
   altitude rises from low to high over the first half and falls back to
   half way over the second. */
void load_profile(double low, double high)
{
    std::string text;
    const int fixes = 61;
    for (int i = 0; i < fixes; ++i) {
        double share = i <= 30 ? i / 30.0 : 1 - (i - 30) / 60.0;
        char line[160];
        snprintf(line, sizeof line, "D=2010-08-05T14:%02d:00,P=%.7f 14.36,V=5.0,A=%.1f\n", i % 60,
                 45.77 + i * 0.001, low + share * (high - low));
        text += line;
    }
    load_quietly(text);
}

/* Loads fixes a minute apart going north, each steps[i] metres on from the
   one before, with the recorded speed mph[i]. */
void load_ride(const std::vector<double>& mph, const std::vector<double>& steps)
{
    std::string text;
    double latitude = 45.77;
    for (size_t i = 0; i < mph.size(); ++i) {
        latitude += steps[i] / 111132.0;
        char line[160];
        snprintf(line, sizeof line, "D=2010-08-05T%02d:%02d:00,P=%.7f 14.36,V=%.3f\n",
                 static_cast<int>(10 + i / 60), static_cast<int>(i % 60), latitude, mph[i]);
        text += line;
    }
    load_quietly(text);
}

/* count values rising evenly from low to high. */
std::vector<double> ramp(double low, double high, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(low + (high - low) * i / (count - 1));
    return values;
}

/* The bands of the legend the frames fall in, 0 the first; -1 below it
   and 5 or more past it, each with the number of frames in it. */
std::map<int, int> bands_used(int which = COLOURING_HEIGHT)
{
    std::map<int, int> used;
    float band = colouring_band(which), origin = colouring_origin(which);
    for (size_t i = 0; i < frames.size(); ++i) {
        float value;
        if (frame_colour_value(i, &value))
            ++used[static_cast<int>(floor((value - origin) / band))];
    }
    return used;
}

TEST(Colouring, TheHeightBandsFitTheTracksRangeAndSplitItIntoSeveralColours)
{
    const struct {
        const char* name;
        double low, high;
        float band, origin; /* at start */
    } cases[] = {
        {"a flat walk, 20 m", 301.3, 321.3, 5, 301},
        {"a hike, 800 m", 1200, 2000, 200, 1200},
        {"a glider flight, 1,500 m", 420, 1920, 500, 400},
        {"below the sea, 30 m", -430, -400, 10, -430},
    };
    int saved_colouring = colouring;
    colouring = COLOURING_HEIGHT;
    for (const auto& c : cases) {
        threshold = THRESHOLD_START;
        load_profile(c.low, c.high);
        EXPECT_FLOAT_EQ(colouring_band(COLOURING_HEIGHT), c.band) << c.name;
        EXPECT_FLOAT_EQ(colouring_origin(COLOURING_HEIGHT), c.origin) << c.name;
        std::map<int, int> used = bands_used();
        EXPECT_GE(used.size(), 3u) << c.name;
        EXPECT_GE(used.begin()->first, 0) << c.name << ": a fix below the legend";
        EXPECT_LT(used.rbegin()->first, 5) << c.name << ": a fix past the legend";
        /* + widens the bands, - narrows them, from the same origin. */
        testing::internal::CaptureStdout();
        threshold_up();
        EXPECT_FLOAT_EQ(colouring_band(COLOURING_HEIGHT), c.band * 1.1f) << c.name;
        threshold_down();
        threshold_down();
        testing::internal::GetCapturedStdout();
        EXPECT_FLOAT_EQ(colouring_band(COLOURING_HEIGHT), c.band * 0.9f) << c.name;
        EXPECT_FLOAT_EQ(colouring_origin(COLOURING_HEIGHT), c.origin) << c.name;
    }
    threshold = THRESHOLD_START;
    colouring = saved_colouring;
}

TEST(Colouring, TheSpeedBandsFitTheRideFromZeroAndASpikeStaysOutOfThem)
{
    std::vector<double> spiked = ramp(8, 20, 60);
    spiked[30] = 2000; /* one jump of the receiver */
    const struct {
        const char* name;
        int which;
        std::vector<double> mph, steps; /* of each fix */
        int past_legend;                /* fixes beyond the last band */
    } cases[] = {
        {"a walk's recorded speeds", COLOURING_RECORDED_SPEED, ramp(0.5, 3.5, 60),
         std::vector<double>(60, 80), 0},
        {"a drive's recorded speeds", COLOURING_RECORDED_SPEED, ramp(20, 75, 60),
         std::vector<double>(60, 1500), 0},
        {"a ride's recorded speeds with a spike", COLOURING_RECORDED_SPEED, spiked,
         std::vector<double>(60, 400), 1},
        {"a ride's speeds from its times and places", COLOURING_SPEED, std::vector<double>(60, 0),
         ramp(100, 400, 60), 0},
    };
    int saved_colouring = colouring;
    for (const auto& c : cases) {
        threshold = THRESHOLD_START;
        load_ride(c.mph, c.steps);
        colouring = c.which;
        EXPECT_FLOAT_EQ(colouring_origin(c.which), 0) << c.name;
        std::map<int, int> used = bands_used(c.which);
        int past = 0;
        for (const auto& band : used)
            past += band.first >= 5 ? band.second : 0;
        EXPECT_GE(used.size() - (past > 0), 3u) << c.name << ": colours within the legend";
        EXPECT_GE(used.begin()->first, 0) << c.name;
        EXPECT_EQ(past, c.past_legend) << c.name;
        float fitted = colouring_band(c.which);
        testing::internal::CaptureStdout();
        threshold_up();
        testing::internal::GetCapturedStdout();
        EXPECT_FLOAT_EQ(colouring_band(c.which), fitted * 1.1f) << c.name;
        /* The spacing keeps the threshold itself. */
        EXPECT_FLOAT_EQ(colouring_band(COLOURING_SPACING), threshold) << c.name;
    }
    threshold = THRESHOLD_START;
    colouring = saved_colouring;
}

/* The values of every frame in the colouring which. */
std::vector<float> values_of(int which)
{
    int saved_colouring = colouring;
    colouring = which;
    std::vector<float> values;
    for (size_t i = 0; i < frames.size(); ++i) {
        float value = NAN;
        frame_colour_value(i, &value);
        values.push_back(value);
    }
    colouring = saved_colouring;
    return values;
}

void exaggerate_quietly(int factor)
{
    testing::internal::CaptureStdout();
    exaggerate_heights(factor);
    testing::internal::GetCapturedStdout();
}

/* A ride north at 10 m/s, a fix every 10 s, over a month's end, up and
   down 50 m every other fix: each frame's speed is 36 km/h, which neither
   the climbs nor the new month change, and x x x x (16x) changes no value. */
TEST(Colouring, TheSpeedsAreOfTheFixesTimesAndPlacesWhateverTheReliefOrTheMonth)
{
    std::string text;
    for (int i = 0; i < 30; ++i) {
        int second = 23 * 3600 + 58 * 60 + 10 * i; /* from 23:58 on July 31st */
        char line[160];
        snprintf(line, sizeof line, "D=2010-%s:%02d:%02d,P=%.8f 14.36,V=0,A=%d\n",
                 second < 86400 ? "07-31T23" : "08-01T00", second / 60 % 60, second % 60,
                 45.77 + i * 100 / 111132.0, i / 2 % 2 ? 150 : 100);
        text += line;
    }
    load_quietly(text);
    std::vector<float> at_1x = values_of(COLOURING_SPEED);
    ASSERT_EQ(at_1x.size(), 30u);
    for (size_t i = 0; i < at_1x.size(); ++i)
        EXPECT_NEAR(at_1x[i], 36.0, 0.05) << "frame " << i;
    for (int factor : {2, 4, 8, 16})
        exaggerate_quietly(factor);
    std::vector<float> at_16x = values_of(COLOURING_SPEED);
    for (size_t i = 0; i < at_1x.size(); ++i)
        EXPECT_EQ(at_16x[i], at_1x[i]) << "frame " << i;
    exaggerate_quietly(1);
}

/* Imperial units colour by mph and ft, in round bands of their own; back
   in metric, the values and bands are those of metric again. */
TEST(Colouring, ImperialUnitsGiveMphAndFeetInRoundBands)
{
    int saved_colouring = colouring;
    threshold = THRESHOLD_START;
    load_profile(301.3, 321.3); /* 988.5 to 1054.1 ft; 100 m a minute, at V=5 */
    set_units(UNITS_IMPERIAL);
    EXPECT_STREQ(colouring_unit(COLOURING_SPACING), "ft");
    EXPECT_STREQ(colouring_unit(COLOURING_SPEED), "mph");
    EXPECT_STREQ(colouring_unit(COLOURING_RECORDED_SPEED), "mph");
    EXPECT_STREQ(colouring_unit(COLOURING_HEIGHT), "ft");
    EXPECT_FLOAT_EQ(colouring_band(COLOURING_HEIGHT), 20);
    EXPECT_FLOAT_EQ(colouring_origin(COLOURING_HEIGHT), 980);
    std::vector<float> feet = values_of(COLOURING_HEIGHT), mph = values_of(COLOURING_SPEED),
                       recorded = values_of(COLOURING_RECORDED_SPEED);
    EXPECT_NEAR(feet[0], 301.3 / 0.3048, 1e-3);
    EXPECT_NEAR(mph[10], 111.1 * 60 / 1609.344, 0.01); /* 0.001 degree a minute */
    EXPECT_FLOAT_EQ(recorded[10], 5.0f);
    EXPECT_FLOAT_EQ(colouring_band(COLOURING_SPACING), threshold) << "the threshold in ft";
    set_units(UNITS_METRIC);
    EXPECT_STREQ(colouring_unit(COLOURING_SPEED), "km/h");
    EXPECT_STREQ(colouring_unit(COLOURING_HEIGHT), "m");
    EXPECT_FLOAT_EQ(colouring_band(COLOURING_HEIGHT), 5);
    EXPECT_FLOAT_EQ(colouring_origin(COLOURING_HEIGHT), 301);
    EXPECT_NEAR(values_of(COLOURING_HEIGHT)[0], 301.3, 1e-4);
    EXPECT_NEAR(values_of(COLOURING_SPEED)[10], 111.1 * 60 / 1000, 0.01);
    EXPECT_FLOAT_EQ(values_of(COLOURING_RECORDED_SPEED)[10], 5.0f * 1.609344f);
    colouring = saved_colouring;
}

TEST(Colouring, TheFittedHeightBandIsTheNarrowestRoundOneThatHoldsTheRange)
{
    const struct {
        double lowest, highest, band, origin;
    } cases[] = {
        {100, 104.9, 1, 100},      {100.5, 104.9, 1, 100}, {100.5, 105.2, 2, 100},
        {100, 109.9, 2, 100},      {100, 112, 2.5, 100},   {100, 124.9, 5, 100},
        {100, 125, 10, 100},       {95, 149, 20, 90},      {1234, 1234, 1, 1234},
        {1234.7, 1234.7, 1, 1234}, {-12.5, -3, 2.5, -13},  {0, 8848, 2000, 0},
        {NAN, NAN, 1, 0},
    };
    for (const auto& c : cases) {
        double band, origin;
        fit_bands(c.lowest, c.highest, &band, &origin);
        EXPECT_DOUBLE_EQ(band, c.band) << c.lowest << " to " << c.highest;
        EXPECT_DOUBLE_EQ(origin, c.origin) << c.lowest << " to " << c.highest;
    }
}

/* A fix line at minute m past 10:00, metres north of 45.77 N, at mph. */
std::string fix_at(int minute, double metres, double mph)
{
    char line[160];
    snprintf(line, sizeof line, "D=2010-08-05T10:%02d:00,P=%.7f 14.36,V=%.3f\n", minute,
             45.77 + metres / 111132.0, mph);
    return line;
}

/* Three runs a minute apart, each 10 km or more from the last: 100 m a
   minute, a lone fix, 200 m a minute.  Across a break the speed would be
   hundreds of km/h; within its segment each frame has its run's, and the
   lone fix none, as a fix without time. */
TEST(Colouring, TheSpeedOfAFrameIsOfItsOwnSegment)
{
    load_quietly("T=a\n" + fix_at(0, 0, 0) + fix_at(1, 100, 0) + fix_at(2, 200, 0) + "S\n" +
                 fix_at(3, 10200, 0) + "T=c\n" + fix_at(4, 20200, 0) + fix_at(5, 20400, 0) +
                 fix_at(6, 20600, 0));
    const float want[] = {6, 6, 6, NAN, 12, 12, 12}; /* km/h */
    std::vector<float> speeds = values_of(COLOURING_SPEED);
    ASSERT_EQ(speeds.size(), 7u);
    for (size_t i = 0; i < speeds.size(); ++i) {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(speeds[i])) << "frame " << i << ": " << speeds[i];
        else
            EXPECT_NEAR(speeds[i], want[i], 0.01) << "frame " << i;
    }
}

/* A file read natively may have no speed at a fix (NaN): such a frame has
   no value, and the bands are fitted to the speeds there are. */
TEST(Colouring, RecordedSpeedsThatAreNoneHaveNoValueAndStayOutOfTheBands)
{
    int saved_colouring = colouring;
    threshold = THRESHOLD_START;
    for (bool with_none : {false, true}) {
        load_ride(std::vector<double>(60, 10.0), std::vector<double>(60, 250));
        if (with_none)
            for (size_t i = 0; i < frames.size(); i += 3)
                frames[i]->speed_mph = NAN;
        forget_colouring();
        colouring = COLOURING_RECORDED_SPEED;
        std::vector<float> values = values_of(COLOURING_RECORDED_SPEED);
        for (size_t i = 0; i < values.size(); ++i) {
            if (with_none && i % 3 == 0)
                EXPECT_TRUE(std::isnan(values[i])) << "frame " << i << ": " << values[i];
            else
                EXPECT_NEAR(values[i], 16.09, 0.01) << "frame " << i;
        }
        /* 16.1 km/h in the fourth of five bands of 5 km/h. */
        EXPECT_FLOAT_EQ(colouring_band(COLOURING_RECORDED_SPEED), 5) << with_none;
    }
    colouring = saved_colouring;
}

/* A fix of fix_at() with an altitude. */
std::string high_fix_at(int minute, double metres)
{
    std::string line = fix_at(minute, metres, 5);
    return line.substr(0, line.size() - 1) + ",A=300\n";
}

/* k cycles on to "by track" after the height where the frames hold two
   tracks or more, past the height where none has an altitude; one track
   of two segments has nothing to tell apart and keeps the cycle it had. */
TEST(Colouring, KReachesByTrackOnlyWhereTheFramesHoldTwoTracks)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> said; /* by five presses of k */
    } cases[] = {
        {"two tracks with heights",
         "T=a\n" + high_fix_at(0, 0) + high_fix_at(1, 100) + "T=b\n" + high_fix_at(2, 200),
         {"speed", "recorded speed", "height", "by track", "spacing"}},
        {"two tracks without heights",
         "T=a\n" + fix_at(0, 0, 5) + fix_at(1, 100, 5) + "T=b\n" + fix_at(2, 200, 5),
         {"speed", "recorded speed", "by track", "spacing", "speed"}},
        {"one track of two segments",
         "T=a\n" + high_fix_at(0, 0) + high_fix_at(1, 100) + "S\n" + high_fix_at(2, 200),
         {"speed", "recorded speed", "height", "spacing", "speed"}},
    };
    int saved_colouring = colouring;
    for (const auto& c : cases) {
        load_quietly(c.text);
        colouring = COLOURING_SPACING;
        testing::internal::CaptureStdout();
        for (int i = 0; i < 5; ++i)
            next_colouring();
        std::string want;
        for (const std::string& name : c.said)
            want += "colouring: " + name + "\n";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), want) << c.name;
    }
    colouring = saved_colouring;
}

/* Every frame's value by track is its track's number, the same over the
   break between two segments of one track, and its colour that track's. */
TEST(Colouring, ByTrackEverySegmentOfATrackTakesItsTracksHue)
{
    load_quietly("T=a\n" + fix_at(0, 0, 5) + fix_at(1, 100, 5) + "S\n" + fix_at(2, 10000, 5) +
                 "T=b\n" + fix_at(3, 20000, 5) + "T=c\n" + fix_at(4, 30000, 5));
    const float want[] = {0, 0, 0, 1, 2};
    std::vector<float> values = values_of(COLOURING_BY_TRACK);
    ASSERT_EQ(values.size(), 5u);
    int saved_colouring = colouring;
    colouring = COLOURING_BY_TRACK;
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], want[i]) << "frame " << i;
        float by_value[3], of_track[3];
        value_colour(values[i], by_value);
        track_colour(static_cast<size_t>(want[i]), of_track);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(by_value[k], of_track[k]) << "frame " << i;
    }
    colouring = saved_colouring;
}

double colour_distance(const float a[3], const float b[3])
{
    return sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                (a[2] - b[2]) * (a[2] - b[2]));
}

/* Tracks shown one after the other, the last of one turn of the palette
   and the first of the next too, differ plainly; no two hues of the
   palette are near; each stands out of the white background, and of the
   pale it takes when another track is selected (a quarter of its colour). */
TEST(Colouring, TrackHuesDifferBetweenNeighboursAndStandOutOfTheBackground)
{
    const float white[3] = {1, 1, 1};
    for (size_t track = 0; track < 3 * TRACK_PALETTE_SIZE; ++track) {
        float here[3], next[3], again[3];
        track_colour(track, here);
        track_colour(track + 1, next);
        track_colour(track + TRACK_PALETTE_SIZE, again);
        EXPECT_GT(colour_distance(here, next), 0.35) << "tracks " << track << ", " << track + 1;
        EXPECT_EQ(colour_distance(here, again), 0.0) << "the palette cycles: " << track;
        EXPECT_GT(colour_distance(here, white), 0.5) << "track " << track;
        float pale[3];
        for (int k = 0; k < 3; ++k)
            pale[k] = 1 - (1 - here[k]) * 0.25f;
        EXPECT_GT(colour_distance(here, pale), 0.4) << "track " << track;
    }
    for (size_t a = 0; a < TRACK_PALETTE_SIZE; ++a)
        for (size_t b = a + 1; b < TRACK_PALETTE_SIZE; ++b) {
            float one[3], other[3];
            track_colour(a, one);
            track_colour(b, other);
            EXPECT_GT(colour_distance(one, other), 0.2) << a << " and " << b;
        }
}

} // namespace
