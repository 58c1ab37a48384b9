/*
 * test_replay.cpp - the replay's moments against the exact answer on a
 * straight line ridden at one speed and on a circle, its rates and jumps,
 * pauses in the recording crossed at once, and fixes out of time order
 * played in file order and reported once; its distance and speed those of
 * the statistics, whatever the height exaggeration; the break between two
 * segments or tracks crossed at once, and a file without times not played.
 * Several tracks together: on the common clock each where its own fixes
 * say at the clock's time and only while it records, the times no track
 * records crossed at once; from a common start each from its first fix,
 * the leader the one furthest along; the panel's lines for them.
 */
#include "support/kestrim_run.h"
#include "support/harness.h"

#include "load/forget.h"
#include "track/track_point.h"
#include "track/frame_fixes.h"
#include "track/geodesy.h"
#include "load/load.h"
#include "load/load_hooks.h"
#include "replay/replay.h"
#include "replay/replay_marker.h"
#include "figures/statistics.h"
#include "track/display_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double START = 1280000000; /* 2010-07-24 19:33:20 UTC */
const double METRES_PER_DEGREE = 111200;

struct Fix {
    double seconds;     /* after START */
    double north, east; /* metres from 45 N 14 E */
    double mph;
};

std::string line_of(const Fix& f)
{
    double lat = 45 + f.north / METRES_PER_DEGREE;
    double lon = 14 + f.east / (METRES_PER_DEGREE * cos(45 * M_PI / 180));
    return track_line(START + f.seconds, lat, lon, f.mph, 300.0);
}

/* Loads track text; returns what the load said. */
std::string load_text(const std::string& text)
{
    forget_track();
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    load_track_stream(in, "replay.track");
    prepare_replay();
    return testing::internal::GetCapturedStdout();
}

/* The fixes' lines, in order. */
std::string lines_of(const std::vector<Fix>& fixes)
{
    std::string text;
    for (const Fix& f : fixes)
        text += line_of(f);
    return text;
}

/* Loads the fixes; returns what the load said. */
std::string load_fixes(const std::vector<Fix>& fixes)
{
    return load_text(lines_of(fixes));
}

/* The fix's line without its time: the date 0000-00-00. */
std::string without_time(const Fix& f)
{
    std::string line = line_of(f);
    return "D=0000-00-00T00:00:00" + line.substr(strlen("D=2010-07-24T19:33:20"));
}

double distance(const double a[3], const double b[3])
{
    return std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) +
                     std::pow(a[2] - b[2], 2));
}

/* The geodesic between the places of frames i and j as their lines write them. */
double geodesic_between(size_t i, size_t j)
{
    return geodesic_distance(frame_fixes[i].latitude, frame_fixes[i].longitude,
                             frame_fixes[j].latitude, frame_fixes[j].longitude);
}

void ecef_of(size_t i, double xyz[3])
{
    xyz[0] = frames[i]->ecef_x;
    xyz[1] = frames[i]->ecef_y;
    xyz[2] = frames[i]->ecef_z;
}

/* A straight line north at 10 m/s, a fix every 2 s. */
std::vector<Fix> straight_line(int fixes)
{
    std::vector<Fix> line;
    for (int i = 0; i < fixes; ++i)
        line.push_back({2.0 * i, 20.0 * i, 0, 22.369});
    return line;
}

TEST(Replay, OnAStraightLineAtOneSpeedTheMarkerIsWhereTheClockSays)
{
    load_fixes(straight_line(50));
    ASSERT_EQ(frames.size(), 50u);
    EXPECT_DOUBLE_EQ(replay_duration(), 98.0);
    for (double t : {0.0, 0.5, 1.0, 13.25, 47.9, 60.0, 97.0, 97.999, 98.0}) {
        MomentFigures m;
        ASSERT_TRUE(replay_moment(t, &m));
        /* The exact place: t * 10 m along the line, between fixes t / 2 apart. */
        size_t i = std::min(static_cast<size_t>(t / 2), frames.size() - 2);
        double u = t / 2 - i, a[3], b[3], exact[3];
        ecef_of(i, a);
        ecef_of(i + 1, b);
        for (int k = 0; k < 3; ++k)
            exact[k] = a[k] + u * (b[k] - a[k]);
        /* The curve's coefficients are floats: half a metre this far out. */
        EXPECT_LT(distance(m.ecef, exact), 0.6) << t;
        EXPECT_NEAR(m.utc, START + t, 1e-6) << t;
        /* Along the ellipsoid from fix to fix, as the statistics measure. */
        double along = 0;
        for (size_t k = 0; k < i; ++k)
            along += geodesic_between(k, k + 1);
        EXPECT_NEAR(m.metres, along + u * geodesic_between(i, i + 1), 1e-6) << t;
        EXPECT_NEAR(m.speed, 10.0, 0.01) << t;
        EXPECT_NEAR(m.height, 300.0, 1e-9) << t;
    }
    MomentFigures before, after;
    replay_moment(-5, &before);
    replay_moment(500, &after);
    EXPECT_NEAR(before.utc, START, 1e-9) << "clamped to the first fix";
    EXPECT_NEAR(after.utc, START + 98, 1e-9) << "and to the last";
}

TEST(Replay, OnACircleTheMarkerKeepsToTheCircleAtTheAngleTheClockSays)
{
    /* 72 fixes 5 degrees apart round a circle of 300 m, 10 s apart. */
    const double radius = 300, step = 5 * M_PI / 180;
    std::vector<Fix> circle;
    for (int i = 0; i <= 72; ++i)
        circle.push_back({10.0 * i, radius * cos(i * step), radius * sin(i * step), 5.86});
    load_fixes(circle);
    ASSERT_EQ(frames.size(), 73u);
    /* The centre and the circle's plane from the fixes themselves. */
    double centre[3] = {0, 0, 0};
    for (size_t i = 0; i < 72; ++i) {
        double p[3];
        ecef_of(i, p);
        for (int k = 0; k < 3; ++k)
            centre[k] += p[k] / 72;
    }
    double e1[3], e2[3], p0[3], p18[3];
    ecef_of(0, p0);
    ecef_of(18, p18);
    for (int k = 0; k < 3; ++k) {
        e1[k] = (p0[k] - centre[k]) / radius;
        e2[k] = (p18[k] - centre[k]) / radius;
    }
    /* The inner frames have cubics; the first segment is a chord. */
    for (double t = 10; t <= 700; t += 3.7) {
        MomentFigures m;
        ASSERT_TRUE(replay_moment(t, &m));
        double d[3] = {m.ecef[0] - centre[0], m.ecef[1] - centre[1], m.ecef[2] - centre[2]};
        double x = d[0] * e1[0] + d[1] * e1[1] + d[2] * e1[2];
        double y = d[0] * e2[0] + d[1] * e2[1] + d[2] * e2[2];
        double angle = atan2(y, x);
        double want = remainder(t / 10 * step, 2 * M_PI);
        /* The fitted cubic's handles are long enough to bulge some 2 m
           out of a circle of 300 m fixed every 26 m; along it, the marker
           keeps within a metre and a half of the clock's place. */
        EXPECT_NEAR(std::hypot(x, y), radius, 2.5) << t;
        EXPECT_NEAR(remainder(angle - want, 2 * M_PI) * radius, 0, 1.5) << t;
    }
}

TEST(Replay, RatesDoubleAndHalveWithinTheirLimitsAndTheMarkerStopsAtTheEnd)
{
    load_fixes(straight_line(50));
    replay_rate = REPLAY_START_RATE;
    struct Step {
        void (*press)();
        double rate;
    } steps[] = {
        {replay_faster, 120},  {replay_faster, 240},  {replay_faster, 480},
        {replay_faster, 960},  {replay_faster, 1920}, {replay_faster, 3600},
        {replay_faster, 3600}, {replay_slower, 1800}, {replay_slower, 900},
    };
    testing::internal::CaptureStdout();
    for (const Step& s : steps) {
        s.press();
        EXPECT_DOUBLE_EQ(replay_rate, s.rate);
    }
    for (int i = 0; i < 20; ++i)
        replay_slower();
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(replay_rate, REPLAY_SLOWEST_RATE);
    EXPECT_NE(said.find("replay rate: 3600x\n"), std::string::npos) << said;

    replay_rate = 10;
    testing::internal::CaptureStdout();
    advance_replay(1.0);
    EXPECT_DOUBLE_EQ(replay_time, 0) << "standing, it does not move";
    toggle_replay();
    EXPECT_TRUE(replay_playing);
    advance_replay(0.5);
    EXPECT_DOUBLE_EQ(replay_time, 5);
    advance_replay(2.0);
    EXPECT_DOUBLE_EQ(replay_time, 25);
    toggle_replay();
    advance_replay(2.0);
    EXPECT_DOUBLE_EQ(replay_time, 25) << "paused";
    toggle_replay();
    advance_replay(100);
    EXPECT_DOUBLE_EQ(replay_time, 98);
    EXPECT_FALSE(replay_playing) << "at the end it stops";
    toggle_replay();
    EXPECT_DOUBLE_EQ(replay_time, 0) << "played again from the end, it starts over";
    replay_to_end();
    EXPECT_DOUBLE_EQ(replay_time, 98);
    replay_to_start();
    EXPECT_DOUBLE_EQ(replay_time, 0);
    said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "replay: playing at 10x\nreplay: paused\nreplay: playing at 10x\n"
                    "replay: at the end\nreplay: playing at 10x\n");
    replay_playing = false;
    replay_rate = REPLAY_START_RATE;
}

TEST(Replay, APauseInTheRecordingIsCrossedAtOnce)
{
    /* 20 fixes 1 s apart, the receiver off for an hour, 20 more. */
    std::vector<Fix> fixes;
    for (int i = 0; i < 40; ++i)
        fixes.push_back({i + (i >= 20 ? 3600.0 : 0.0), 5.0 * i, 0, 11.18});
    load_fixes(fixes);
    EXPECT_DOUBLE_EQ(replay_duration(), 38.0) << "19 s, the gap as none, 19 s";
    MomentFigures before, at, after;
    replay_moment(18.99, &before);
    replay_moment(19.0, &at);
    replay_moment(19.5, &after);
    EXPECT_NEAR(before.utc, START + 18.99, 1e-6);
    EXPECT_NEAR(at.utc, START + 3620, 1e-6) << "straight across the hour";
    EXPECT_NEAR(after.utc, START + 3620.5, 1e-6);
    double fix20[3];
    ecef_of(20, fix20);
    EXPECT_LT(distance(at.ecef, fix20), 0.6) << "the jump is to the next fix at once";
}

TEST(Replay, FixesOutOfTimeOrderArePlayedInFileOrderAndReportedOnce)
{
    /* The clock is set back twice: at fix 10 by 5 s, at fix 20 by a minute. */
    std::vector<Fix> fixes;
    for (int i = 0; i < 30; ++i) {
        double t = i - (i >= 10 ? 6 : 0) - (i >= 20 ? 61 : 0);
        fixes.push_back({t, 5.0 * i, 0, 11.18});
    }
    std::string said = load_fixes(fixes);
    EXPECT_EQ(replay_out_of_order(), 2);
    EXPECT_NE(said.find("replay: 2 fixes earlier than the fix before them, played in file order\n"),
              std::string::npos)
        << said;
    testing::internal::CaptureStdout();
    prepare_replay();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "once a load";
    EXPECT_DOUBLE_EQ(replay_duration(), 27.0);
    /* Along the file: each moment further north than the one before. */
    double last_metres = -1;
    for (double t = 0; t <= 27; t += 0.25) {
        MomentFigures m;
        replay_moment(t, &m);
        EXPECT_GT(m.metres, last_metres) << t;
        last_metres = m.metres;
    }
}

TEST(Replay, ATrackWithoutTimesHasNothingToPlay)
{
    load_fixes(straight_line(5));
    for (size_t i = 0; i < frame_fixes.size(); ++i)
        frame_fixes[i].time = NAN;
    /* One more frame: the table is made again. */
    frames.push_back(frames.back());
    frame_fixes.push_back(frame_fixes.back());
    testing::internal::CaptureStdout();
    toggle_replay();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "replay: no times in the file, nothing to play\n");
    EXPECT_FALSE(replay_playing);
    frames.pop_back();
    frame_fixes.pop_back();
}

/* What space does by the times the file has: a fix without one in the
   middle leaves the steps timed at both ends to play. */
TEST(Replay, SpacePlaysTheTimesThereAreAndSaysWhenThereAreNone)
{
    std::vector<Fix> line = straight_line(5); /* 0, 2, 4, 6 and 8 s */
    const struct {
        const char* name;
        std::string text;
        const char* said;
        double duration;
    } cases[] = {
        {"no fix has a time",
         without_time(line[0]) + without_time(line[1]) + "S\n" + without_time(line[2]),
         "replay: no times in the file, nothing to play\n", 0},
        {"one fix has a time", without_time(line[0]) + line_of(line[1]) + without_time(line[2]),
         "replay: the track has no times to play\n", 0},
        {"all at one time", line_of(line[0]) + line_of(line[0]),
         "replay: the track has no times to play\n", 0},
        {"one without a time in the middle",
         line_of(line[0]) + line_of(line[1]) + without_time(line[2]) + line_of(line[3]) +
             line_of(line[4]),
         "replay: playing at 60x\n", 4},
    };
    for (const auto& c : cases) {
        load_text(c.text);
        EXPECT_DOUBLE_EQ(replay_duration(), c.duration) << c.name;
        testing::internal::CaptureStdout();
        toggle_replay();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said) << c.name;
        EXPECT_EQ(replay_playing, c.duration > 0) << c.name;
        replay_playing = false;
    }
}

/* Two runs of 380 m north at 10 m/s, the second 10 s after the first
   and 500 m east of its end: as one run, the marker would ride the 10 s across
   from the one to the other. */
TEST(Replay, TheBreakBetweenSegmentsOrTracksIsCrossedAtOnce)
{
    std::vector<Fix> first = straight_line(20), second;
    for (int i = 0; i < 20; ++i)
        second.push_back({48.0 + 2.0 * i, 380.0 + 20.0 * i, 500, 22.369});
    for (const char* between : {"S\n", "T=second\n"}) {
        std::string said = load_text("T=first\n" + lines_of(first) + between + lines_of(second));
        EXPECT_EQ(said.find("earlier"), std::string::npos) << said;
        EXPECT_DOUBLE_EQ(replay_duration(), 76.0) << between << "38 s of each run, none between";
        double end_of_first[3], start_of_second[3];
        ecef_of(19, end_of_first);
        ecef_of(20, start_of_second);
        MomentFigures before, at, after, last;
        replay_moment(37.99, &before);
        replay_moment(38.0, &at);
        replay_moment(39.0, &after);
        replay_moment(76.0, &last);
        EXPECT_LT(distance(before.ecef, end_of_first), 1.0) << between;
        EXPECT_LT(distance(at.ecef, start_of_second), 0.6) << between << "at once at the next";
        EXPECT_NEAR(at.utc, START + 48, 1e-6) << between;
        EXPECT_NEAR(after.utc, START + 49, 1e-6) << between;
        EXPECT_NEAR(after.speed, 10.0, 0.01) << between;
        /* No way is travelled across the break either. */
        EXPECT_NEAR(at.metres, before.metres, 0.2) << between;
        EXPECT_NEAR(last.metres, geodesic_between(0, 19) + geodesic_between(20, 39), 1e-6)
            << between;
        EXPECT_EQ(last.metres, track_statistics.metres) << between;

        /* 4 s into the second run, the trail of the last minute keeps to
           it: none of it back on the first run, 500 m away, or across to
           it.  (Within 100 m: how the curve bends at a segment's ends is
           the fitting's.) */
        replay_time = 42.0;
        const float(*trail)[3] = replay_trail();
        DisplayPosition start =
            to_display(start_of_second[0], start_of_second[1], start_of_second[2]);
        for (int k = 0; k < REPLAY_TRAIL_POINTS; ++k) {
            double off[3] = {trail[k][0] - start.x, trail[k][1] - start.y, trail[k][2] - start.z};
            double zero[3] = {0, 0, 0};
            EXPECT_LT(distance(off, zero), 0.1) << between << "trail point " << k << " (km)";
        }
        replay_time = 0;
    }
}

/* The walk of the README's pictures, as the viewer loads it. */
void load_walk()
{
    forget_track();
    testing::internal::CaptureStdout();
    load_track(source_path("data/walk-short.track").c_str());
    testing::internal::GetCapturedStdout();
}

void exaggerate_quietly(int factor)
{
    testing::internal::CaptureStdout();
    exaggerate_heights(factor);
    testing::internal::GetCapturedStdout();
}

/* At the last fix the replay's distance from the start is the panel's
   distance, to the last bit, at 1x and after x x x x (16x): whether the
   replay was asked for before the relief was raised or only after. */
TEST(Replay, AtTheLastFixTheDistanceIsTheStatisticsWhateverTheExaggeration)
{
    for (bool asked_at_start : {true, false}) {
        load_walk();
        ASSERT_EQ(frames.size(), 296u);
        for (int factor : {1, 2, 4, 8, 16}) {
            if (factor > 1)
                exaggerate_quietly(factor);
            if (!asked_at_start && factor < 16)
                continue;
            MomentFigures end;
            replay_to_end();
            ASSERT_TRUE(replay_moment(replay_time, &end));
            std::string at = (asked_at_start ? "asked at start, " : "asked at 16x, ") +
                             std::to_string(factor) + "x";
            EXPECT_EQ(end.metres, track_statistics.metres) << at;
            EXPECT_EQ(e2e_labelled(format_moment(end), "from start"), "4.577 km") << at;
            EXPECT_EQ(e2e_labelled(statistics_text(), "distance"), "4.577 km") << at;
        }
        exaggerate_quietly(1);
    }
}

/* } after a load goes to the last fix of the track just loaded, before
   the replay has been asked for anything else. */
TEST(Replay, TheEndKeyAfterALoadGoesToTheEndOfTheNewTrack)
{
    load_fixes(straight_line(5));
    EXPECT_DOUBLE_EQ(replay_duration(), 8.0);
    std::string text;
    for (const Fix& f : straight_line(50))
        text += line_of(f);
    forget_track();
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    load_track_stream(in, "longer.track");
    testing::internal::GetCapturedStdout();
    replay_to_end();
    EXPECT_DOUBLE_EQ(replay_time, 98.0);
    replay_to_start();
}

/* The speed is the step's, from the fixes' times and places: the V=
   field, here all wrong, is not read. */
TEST(Replay, TheSpeedIsThatOfTheStepFromTheFixesTimesAndPlaces)
{
    std::vector<Fix> line = straight_line(20);
    for (size_t i = 0; i < line.size(); ++i)
        line[i].mph = i % 2 ? 0.0 : 90.0;
    load_fixes(line);
    for (double t : {0.0, 1.0, 7.5, 36.0, 37.9, 38.0}) {
        MomentFigures m;
        ASSERT_TRUE(replay_moment(t, &m));
        size_t i = std::min(static_cast<size_t>(t / 2), frames.size() - 2);
        EXPECT_NEAR(m.speed, geodesic_between(i, i + 1) / 2.0, 1e-9) << t;
    }
}

TEST(Replay, TheMomentsLinesAreInTheStatisticsUnits)
{
    MomentFigures m = {START + 0.5, 3210.0, 6.5, 551.4, {0, 0, 0}};
    EXPECT_EQ(format_moment(m), "time: 2010-07-24 19:33:20.500 UTC\nfrom start: 3.210 km\n"
                                "speed: 23.4 km/h\nheight: 551 m\n");
    set_units(UNITS_IMPERIAL);
    m.height = NAN;
    EXPECT_EQ(format_moment(m), "time: 2010-07-24 19:33:20.500 UTC\nfrom start: 1.995 mi\n"
                                "speed: 14.5 mph\n");
    set_units(UNITS_METRIC);
}

/* ------------------------------------------------------------ tracks together */

/* Named tracks of fixes as one file's text: "T=name" and its lines each. */
std::string tracks_text(const std::vector<std::pair<std::string, std::vector<Fix>>>& tracks)
{
    std::string text;
    for (const auto& track : tracks)
        text += "T=" + track.first + "\n" + lines_of(track.second);
    return text;
}

/* count fixes every step seconds from start, north at speed m/s from
   east metres east of the first line. */
std::vector<Fix> ride(double start, int count, double step, double speed, double east)
{
    std::vector<Fix> fixes;
    for (int i = 0; i < count; ++i)
        fixes.push_back({start + step * i, speed * step * i, east, speed / 0.44704});
    return fixes;
}

/* The tracks shown at play seconds t, each's own play seconds. */
std::map<size_t, double> shown_at(double t)
{
    std::vector<TrackAt> shown;
    replay_tracks_at(t, &shown);
    std::map<size_t, double> played;
    for (const TrackAt& at : shown) {
        EXPECT_EQ(played.count(at.track), 0u) << "each track once, at " << t;
        played[at.track] = at.played;
    }
    return played;
}

/* Along the track from frame first to where a fix every step seconds
   puts it at own seconds s: the place between its fixes, and the
   geodesics from its first fix. */
void exact_at(size_t first, double step, double s, double place[3], double* metres)
{
    size_t i = first + static_cast<size_t>(s / step);
    double u = s / step - (i - first);
    if (u == 0 && i > first) {
        i -= 1;
        u = 1;
    }
    double a[3], b[3];
    ecef_of(i, a);
    ecef_of(i + 1, b);
    *metres = 0;
    for (size_t k = first; k < i; ++k)
        *metres += geodesic_between(k, k + 1);
    *metres += u * geodesic_between(i, i + 1);
    for (int k = 0; k < 3; ++k)
        place[k] = a[k] + u * (b[k] - a[k]);
}

std::string quietly(void (*action)())
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

/* Two rides that overlap: the first 0 to 98 s north at 10 m/s, the
   second 40 to 138 s at 5 m/s, 500 m east.  Each marker is where its own
   fixes put it at the clock's time, and only while it records. */
TEST(ReplayTogether, OnTheCommonClockEachTrackIsWhereItsFixesSayAtThatTime)
{
    replay_common_start = false;
    load_text(tracks_text({{"fast", ride(0, 50, 2, 10, 0)}, {"slow", ride(40, 50, 2, 5, 500)}}));
    ASSERT_TRUE(replay_together());
    EXPECT_DOUBLE_EQ(replay_play_duration(), 138.0) << "the earliest start to the latest end";
    EXPECT_DOUBLE_EQ(replay_duration(), 196.0) << "one after the other, in file order";
    const struct {
        double t;
        std::map<size_t, double> shown; /* track: its own play seconds */
    } cases[] = {
        {0, {{0, 0}}},
        {30.5, {{0, 30.5}}},
        {40, {{0, 40}, {1, 0}}},
        {71, {{0, 71}, {1, 31}}},
        {98, {{0, 98}, {1, 58}}},
        {110, {{1, 70}}},
        {138, {{1, 98}}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(replay_clock_utc(c.t), START + c.t, 1e-9) << c.t;
        std::map<size_t, double> shown = shown_at(c.t);
        ASSERT_EQ(shown.size(), c.shown.size()) << c.t;
        for (const auto& want : c.shown) {
            ASSERT_EQ(shown.count(want.first), 1u) << c.t << " track " << want.first;
            EXPECT_NEAR(shown[want.first], want.second, 1e-9) << c.t;
            MomentFigures m;
            ASSERT_TRUE(replay_track_moment(want.first, shown[want.first], &m));
            double place[3], metres;
            exact_at(want.first * 50, 2, want.second, place, &metres);
            EXPECT_LT(distance(m.ecef, place), 0.6) << c.t << " track " << want.first;
            EXPECT_NEAR(m.utc, START + c.t, 1e-6) << c.t << " track " << want.first;
            EXPECT_NEAR(m.metres, metres, 1e-6) << c.t << " from its own start";
            EXPECT_NEAR(m.speed, want.first == 0 ? 10 : 5, 0.01) << c.t;
        }
    }

    /* The panel: the clock's time, who records, the furthest along first. */
    replay_started = true;
    replay_time = 71;
    std::string panel = replay_panel_text();
    EXPECT_NE(panel.find("common clock: 2010-07-24 19:34:31 UTC\nrecording: 2 of 2 tracks\n"
                         "fast: 0.710 km, 36.0 km/h\nslow: 0.155 km, 18.0 km/h\n"),
              std::string::npos)
        << panel;
    replay_to_end();
    EXPECT_DOUBLE_EQ(replay_time, 138.0);
    /* Played, it stops at the clock's end, not at the tracks' in a row. */
    replay_rate = 60;
    testing::internal::CaptureStdout();
    toggle_replay();
    EXPECT_DOUBLE_EQ(replay_time, 0) << "from the start again";
    advance_replay(2.0);
    EXPECT_DOUBLE_EQ(replay_time, 120.0);
    advance_replay(2.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "replay: playing at 60x\nreplay: at the end\n");
    EXPECT_DOUBLE_EQ(replay_time, 138.0);
    EXPECT_FALSE(replay_playing);
    replay_started = false;
    replay_time = 0;
}

/* Rides an hour and two hours apart, two of them overlapping: the clock
   crosses every time no track records at once, and within the time one
   does, plays a pause of another (its marker gone meanwhile). */
TEST(ReplayTogether, TheCommonClockCrossesAtOnceWhatNoTrackRecords)
{
    replay_common_start = false;
    /* 0-19 s; 3600-3619 and 3610-3629 s together; 7200-7209 s, a pause
       of 91 s (over 30 s: crossed), 7300-7309 s. */
    std::vector<Fix> paused = ride(7200, 10, 1, 5, 0), after = ride(7300, 10, 1, 5, 0);
    paused.insert(paused.end(), after.begin(), after.end());
    load_text(tracks_text({{"a", ride(0, 20, 1, 5, 0)},
                           {"b", ride(3600, 20, 1, 5, 100)},
                           {"c", ride(3610, 20, 1, 5, 200)},
                           {"d", paused}}));
    EXPECT_DOUBLE_EQ(replay_play_duration(), 19 + 29 + 9 + 9);
    const struct {
        double t, utc;
        std::vector<size_t> shown;
    } cases[] = {
        {18.5, 18.5, {0}}, {19, 3600, {1}},     {29, 3610, {1, 2}}, {40, 3621, {2}},
        {48, 7200, {3}},   {56.5, 7208.5, {3}}, {57, 7300, {3}},    {66, 7309, {3}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(replay_clock_utc(c.t), START + c.utc, 1e-9) << c.t;
        std::map<size_t, double> shown = shown_at(c.t);
        std::vector<size_t> tracks;
        for (const auto& s : shown)
            tracks.push_back(s.first);
        EXPECT_EQ(tracks, c.shown) << c.t;
    }

    /* One records the whole time, a second stops for 90 s in between: the
       clock plays those 90 s, and the second has no marker meanwhile. */
    std::vector<Fix> stop = ride(0, 10, 1, 5, 0), again = ride(100, 10, 1, 5, 0);
    stop.insert(stop.end(), again.begin(), again.end());
    load_text(tracks_text({{"stops", stop}, {"on", ride(0, 110, 1, 5, 100)}}));
    EXPECT_DOUBLE_EQ(replay_play_duration(), 109.0);
    EXPECT_EQ(shown_at(50).size(), 1u);
    EXPECT_EQ(shown_at(50).count(1), 1u);
    EXPECT_NEAR(shown_at(105)[0], 14.0, 1e-9) << "its own play seconds skip its stop";
}

/* A ride a day for a thousand days: the clock plays their 9 s each and
   no night; at any moment one track is shown, the one of that day. */
TEST(ReplayTogether, AThousandDaysOfRidesPlayOnlyTheirOwnTime)
{
    replay_common_start = false;
    std::vector<std::pair<std::string, std::vector<Fix>>> days;
    for (int day = 0; day < 1000; ++day)
        days.push_back({"day " + std::to_string(day), ride(86400.0 * day, 10, 1, 5, 0)});
    load_text(tracks_text(days));
    ASSERT_EQ(frames.size(), 10000u);
    EXPECT_DOUBLE_EQ(replay_play_duration(), 9000.0);
    for (int day : {0, 1, 500, 999}) {
        std::map<size_t, double> shown = shown_at(9.0 * day + 4.5);
        ASSERT_EQ(shown.size(), 1u) << day;
        EXPECT_NEAR(shown[static_cast<size_t>(day)], 4.5, 1e-9) << day;
        EXPECT_NEAR(replay_clock_utc(9.0 * day + 4.5), START + 86400.0 * day + 4.5, 1e-6);
    }
}

/* The same route ridden an hour apart, the first at 10 m/s for 38 s,
   the second at 5 m/s for 98 s: from a common start both leave their
   first fix at 0, the faster leads, stands at its end once finished, and
   is overtaken there. */
TEST(ReplayTogether, FromACommonStartEachStartsAtZeroAndTheFurthestAlongLeads)
{
    replay_common_start = false;
    load_text(tracks_text({{"fast", ride(0, 20, 2, 10, 0)}, {"slow", ride(3600, 50, 2, 5, 0)}}));
    replay_time = 50;
    EXPECT_EQ(quietly(toggle_common_start), "replay: all tracks from a common start\n");
    EXPECT_TRUE(replay_common_start);
    EXPECT_DOUBLE_EQ(replay_time, 0) << "the new play from its start";
    EXPECT_DOUBLE_EQ(replay_play_duration(), 98.0) << "the longest track's own";
    EXPECT_TRUE(std::isnan(replay_clock_utc(10)));
    const struct {
        double t;
        double fast, slow; /* own play seconds */
        const char* leader;
        const char* fast_state; /* its panel line after the distance */
    } cases[] = {
        {0, 0, 0, "fast", "36.0 km/h"},
        {20, 20, 20, "fast", "36.0 km/h"},
        {60, 38, 60, "fast", "finished"},
        {98, 38, 98, "slow", "finished"},
    };
    replay_started = true;
    for (const auto& c : cases) {
        std::map<size_t, double> shown = shown_at(c.t);
        ASSERT_EQ(shown.size(), 2u) << c.t;
        EXPECT_DOUBLE_EQ(shown[0], c.fast) << c.t;
        EXPECT_DOUBLE_EQ(shown[1], c.slow) << c.t;
        MomentFigures fast, slow;
        replay_track_moment(0, shown[0], &fast);
        replay_track_moment(1, shown[1], &slow);
        if (c.t == 0) {
            double first[3], second[3];
            ecef_of(0, first);
            ecef_of(20, second);
            EXPECT_LT(distance(fast.ecef, first), 1e-6);
            EXPECT_LT(distance(slow.ecef, second), 1e-6);
            EXPECT_NEAR(slow.utc, START + 3600, 1e-9) << "its own time";
        }
        replay_time = c.t;
        std::string panel = replay_panel_text();
        char lead[64];
        snprintf(lead, sizeof lead, "leader: %s, %.3f km ahead\n", c.leader,
                 std::fabs(fast.metres - slow.metres) / 1000);
        if (c.t > 0) {
            EXPECT_NE(panel.find(lead), std::string::npos) << panel;
        }
        EXPECT_NE(panel.find("\nfast: "), std::string::npos) << panel;
        EXPECT_NE(panel.find(std::string("km, ") + c.fast_state + "\n"), std::string::npos)
            << panel;
    }
    /* Two markers; the one the view follows and the caption names is the leader's. */
    replay_time = 98;
    ASSERT_EQ(replay_marker_count(), 2u);
    EXPECT_EQ(replay_marker_time(), "20:34:58") << "the slow ride's end, an hour on";
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(replay_marker_view()[k], replay_marker_view_of(0)[k]);

    EXPECT_EQ(quietly(toggle_common_start), "replay: all tracks on the common clock\n");
    EXPECT_DOUBLE_EQ(replay_play_duration(), 38.0 + 98.0);

    /* One track plays as it always has, whichever the switch. */
    load_fixes(straight_line(50));
    EXPECT_FALSE(replay_together());
    for (int k = 0; k < 2; ++k) {
        quietly(toggle_common_start);
        EXPECT_DOUBLE_EQ(replay_play_duration(), replay_duration());
        EXPECT_TRUE(shown_at(10).empty());
    }
    replay_started = false;
    replay_time = 0;
}

/* With many tracks the panel lists the first few, furthest along first. */
TEST(ReplayTogether, ThePanelListsTheFirstFewTracksFurthestAlong)
{
    replay_common_start = true;
    std::vector<std::pair<std::string, std::vector<Fix>>> tracks;
    for (int k = 0; k < 5; ++k)
        tracks.push_back({"r" + std::to_string(k), ride(0, 20, 2, 2.0 + k, 100.0 * k)});
    load_text(tracks_text(tracks));
    replay_started = true;
    replay_time = 10;
    std::string panel = replay_panel_text();
    size_t r4 = panel.find("\nr4: "), r3 = panel.find("\nr3: "), r2 = panel.find("\nr2: ");
    EXPECT_NE(r4, std::string::npos) << panel;
    EXPECT_LT(r4, r3) << panel;
    EXPECT_LT(r3, r2) << panel;
    EXPECT_EQ(panel.find("\nr1: "), std::string::npos) << panel;
    EXPECT_NE(panel.find("leader: r4, 0.010 km ahead\n"), std::string::npos) << panel;
    EXPECT_EQ(panel.substr(panel.size() - 11), "and 2 more\n") << panel;
    replay_started = false;
    replay_time = 0;
    replay_common_start = false;
}

} // namespace
