/*
 * test_forget.cpp - forgetting the loaded track: every room's state back
 * at its start value, and a track loaded after it figured as if it were
 * the first.
 */
#include "support/harness.h"

#include "curves/colouring.h"
#include "curves/curve_fitting.h"
#include "curves/curves_hooks.h"
#include "curves/curve_lists.h"
#include "detail/level_of_detail.h"
#include "figures/statistics.h"
#include "load/forget.h"
#include "load/load.h"
#include "relief/heights.h"
#include "replay/replay.h"
#include "replay/replay_marker.h"
#include "track/display_mapping.h"
#include "track/extent.h"
#include "track/frame_fixes.h"
#include "track/track_point.h"
#include "track/track_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* 41 fixes 10 s apart north-east from Cerknica, climbing, one of them set
   back in time, and one broken line: 42 fix lines in all, so that a count
   of lines carried on past it would keep other fixes of the next track. */
std::string ride_with_heights()
{
    std::string text;
    for (int i = 0; i < 41; ++i) {
        int t = 10 * i - (i == 20 ? 30 : 0);
        char line[160];
        snprintf(line, sizeof line, "D=2010-08-05T14:%02d:%02d,P=%.7f %.7f,V=%.1f,A=%.1f\n", t / 60,
                 t % 60, 45.77 + i * 0.0008, 14.36 + i * 0.0003, 5 + i * 0.3, 550.0 + 3 * i);
        text += line;
        if (i == 10)
            text += "D=2010-08-05T14:01:40,P=broken\n";
    }
    return text;
}

/* 31 fixes 5 s apart going east in Manhattan, without altitudes. */
std::string walk_without_heights()
{
    std::string text;
    for (int i = 0; i < 31; ++i) {
        int t = 5 * i;
        char line[160];
        snprintf(line, sizeof line, "D=2019-08-18T03:%02d:%02d,P=%.7f %.7f,V=%.1f\n", t / 60,
                 t % 60, 40.78, -73.97 + i * 0.0002, 2 + i * 0.1);
        text += line;
    }
    return text;
}

void load_text(const std::string& text)
{
    std::string path = e2e_temp_file(text);
    ASSERT_FALSE(path.empty());
    load_track(path.c_str());
    remove(path.c_str());
}

/* The frames' display positions, as the drawing side gives them to the
   levels of detail. */
PointLevels levels_of_frames()
{
    std::vector<float> xyz;
    for (const TrackPoint* frame : frames) {
        xyz.push_back(static_cast<float>(frame->view_x));
        xyz.push_back(static_cast<float>(frame->view_y));
        xyz.push_back(static_cast<float>(frame->view_z));
    }
    PointLevels levels;
    build_point_levels(xyz.data(), xyz.size() / 3, view_range / 1024.0, &levels);
    return levels;
}

/* What the viewer works out as it shows a track: the replay played a
   while, the relief exaggerated, every colouring's values and every
   curve list. */
void work_out_what_the_viewer_shows()
{
    exaggerate_heights(4);
    replay_faster();
    toggle_replay();
    advance_replay(1.0);
    replay_panel_text();
    int chosen = colouring;
    for (int which = 0; which < COLOURING_COUNT; ++which) {
        colouring = which;
        colouring_band(which);
        float value;
        frame_colour_value(0, &value);
    }
    colouring = chosen;
    sample_all_curve_lists();
}

/* ------------------------------------------------ every room at its start */

/* One piece of state, read without working anything out, and its value
   at the program's start. */
struct StartValue {
    const char* name;
    double (*now)();
    double start;
};

double frame_values_kept()
{
    int kept = 0;
    float value;
    for (size_t i = 0; i < 64; ++i)
        kept += frame_colour_value(i, &value);
    return kept;
}

double trail_points_off_origin()
{
    int off = 0;
    const float(*trail)[3] = replay_trail();
    for (int k = 0; k < REPLAY_TRAIL_POINTS; ++k)
        off += trail[k][0] != 0 || trail[k][1] != 0 || trail[k][2] != 0;
    return off;
}

const StartValue START_VALUES[] = {
    {"frames", [] { return double(frames.size()); }, 0},
    {"frame_fixes", [] { return double(frame_fixes.size()); }, 0},
    {"fix_count", [] { return double(fix_count); }, 0},
    {"bound_max_x", [] { return double(bound_max_x); }, -999999},
    {"bound_max_y", [] { return double(bound_max_y); }, -999999},
    {"bound_max_z", [] { return double(bound_max_z); }, -999999},
    {"bound_min_x", [] { return double(bound_min_x); }, 999999},
    {"bound_min_y", [] { return double(bound_min_y); }, 999999},
    {"bound_min_z", [] { return double(bound_min_z); }, 999999},
    {"display anchor set", [] { return double(display_anchor_is_set()); }, 0},
    {"view_range", [] { return double(view_range); }, 1},
    {"raw_centre_x", [] { return raw_centre_x; }, 0},
    {"raw_centre_z", [] { return raw_centre_z; }, 0},
    {"centre_x", [] { return centre_x; }, 0},
    {"centre_y", [] { return centre_y; }, 0},
    {"centre_copy_x", [] { return double(centre_copy_x); }, 0},
    {"centre_copy_z", [] { return double(centre_copy_z); }, 0},
    {"statistics: fixes", [] { return double(track_statistics.fixes); }, 0},
    {"statistics: timed", [] { return double(track_statistics.timed); }, 0},
    {"statistics: metres", [] { return track_statistics.metres; }, 0},
    {"statistics: top speed", [] { return track_statistics.top_speed; }, 0},
    {"statistics: ascent", [] { return track_statistics.ascent; }, 0},
    {"statistics: text", [] { return double(strlen(statistics_text())); }, 0},
    {"heights: with altitude", [] { return double(height_count.with_altitude); }, 0},
    {"heights: fixes", [] { return double(height_count.fixes); }, 0},
    {"heights: lowest", [] { return height_count.lowest; }, 0},
    {"heights: exaggeration", [] { return double(height_exaggeration); }, 1},
    {"replay: started", [] { return double(replay_started); }, 0},
    {"replay: playing", [] { return double(replay_playing); }, 0},
    {"replay: time", [] { return replay_time; }, 0},
    {"replay: duration", [] { return replay_duration(); }, 0},
    {"replay: out of order", [] { return double(replay_out_of_order()); }, 0},
    {"replay: marker x", [] { return double(replay_marker_view()[0]); }, 0},
    {"replay: marker z", [] { return double(replay_marker_view()[2]); }, 0},
    {"replay: trail", trail_points_off_origin, 0},
    {"colouring: frame values", frame_values_kept, 0},
    {"curves: linear samples", [] { return double(LinearFrames.size()); }, 0},
    {"curves: cubic samples", [] { return double(CubicFrames.size()); }, 0},
    {"curves: Bessel samples", [] { return double(BesselFrames.size()); }, 0},
    {"curves: linear filled", [] { return double(curve_list_filled[FAMILY_LINEAR]); }, 0},
    {"curves: cubic filled", [] { return double(curve_list_filled[FAMILY_CUBIC]); }, 0},
    {"curves: Bessel filled", [] { return double(curve_list_filled[FAMILY_BESSEL]); }, 0},
    {"levels of detail: points", [] { return double(levels_of_frames().count); }, 0},
};

TEST(ForgetTrack, LeavesEveryRoomAtItsStartValueAndTheUsersChoices)
{
    int saved_colouring = colouring;
    testing::internal::CaptureStdout();
    forget_track();
    /* A walk, then the ride over it the way the program loads: without
       forgetting between them. */
    load_text(walk_without_heights());
    load_text(ride_with_heights());
    colouring = COLOURING_HEIGHT;
    work_out_what_the_viewer_shows();
    std::vector<double> before;
    for (const StartValue& v : START_VALUES)
        before.push_back(v.now());
    std::string marker_time = replay_marker_time();
    long generation = track_generation;

    forget_track();
    std::string said = testing::internal::GetCapturedStdout();

    for (size_t i = 0; i < sizeof START_VALUES / sizeof START_VALUES[0]; ++i) {
        const StartValue& v = START_VALUES[i];
        EXPECT_NE(before[i], v.start) << v.name << ": worked out before forgetting";
        EXPECT_EQ(v.now(), v.start) << v.name;
    }
    EXPECT_NE(marker_time, "00:00:00");
    EXPECT_EQ(replay_marker_time(), "00:00:00") << "the marker's time of no moment";
    EXPECT_STREQ(replay_panel_text(), "");
    EXPECT_GT(track_generation, generation) << "what the drawing side built is out of date";
    /* What the user chose stays for the next track. */
    EXPECT_EQ(colouring, COLOURING_HEIGHT);
    EXPECT_EQ(replay_rate, 2 * REPLAY_START_RATE);
    EXPECT_NE(said.find("height exaggeration: 4x"), std::string::npos) << said;

    colouring = saved_colouring;
    replay_rate = REPLAY_START_RATE;
}

/* ------------------------------------- a second track, figured as the first */

/* One figure of the rooms, as text so that NaN equals NaN. */
struct Figure {
    std::string name;
    std::string value;
};

void add(std::vector<Figure>* figures, const std::string& name, double value)
{
    char text[40];
    snprintf(text, sizeof text, "%.17g", value);
    figures->push_back({name, text});
}

/* Everything the rooms work out of the loaded track, worked out now. */
std::vector<Figure> figures_of_rooms()
{
    std::vector<Figure> f;
    add(&f, "frames", frames.size());
    add(&f, "fix_count", fix_count);
    add(&f, "first frame latitude", frames.empty() ? NAN : frames[0]->latitude);
    add(&f, "first full fix time", frame_fixes.empty() ? NAN : frame_fixes[0].time);
    add(&f, "bound min x", bound_min_x);
    add(&f, "bound min y", bound_min_y);
    add(&f, "bound min z", bound_min_z);
    add(&f, "bound max x", bound_max_x);
    add(&f, "bound max y", bound_max_y);
    add(&f, "bound max z", bound_max_z);
    add(&f, "view_range", view_range);
    add(&f, "raw centre x", raw_centre_x);
    add(&f, "raw centre y", raw_centre_y);
    add(&f, "raw centre z", raw_centre_z);
    add(&f, "centre x", centre_x);
    add(&f, "centre y", centre_y);
    add(&f, "centre z", centre_z);
    add(&f, "centre copy x", centre_copy_x);

    const TrackStatistics& s = track_statistics;
    add(&f, "statistics: fixes", s.fixes);
    add(&f, "statistics: skipped", s.skipped);
    add(&f, "statistics: timed", s.timed);
    add(&f, "statistics: start", s.start);
    add(&f, "statistics: end", s.end);
    add(&f, "statistics: metres", s.metres);
    add(&f, "statistics: moving seconds", s.moving_seconds);
    add(&f, "statistics: moving metres", s.moving_metres);
    add(&f, "statistics: top speed", s.top_speed);
    add(&f, "statistics: lowest mph", s.lowest_mph);
    add(&f, "statistics: highest mph", s.highest_mph);
    add(&f, "statistics: has heights", s.has_heights);
    add(&f, "statistics: lowest", s.lowest);
    add(&f, "statistics: highest", s.highest);
    add(&f, "statistics: ascent", s.ascent);
    add(&f, "statistics: descent", s.descent);
    f.push_back({"statistics text", statistics_text()});

    add(&f, "heights: with altitude", height_count.with_altitude);
    add(&f, "heights: fixes", height_count.fixes);
    add(&f, "heights: lowest", height_count.lowest);
    add(&f, "heights: exaggeration", height_exaggeration);

    /* The table as it stands, and as the replay makes it when asked for. */
    add(&f, "replay: duration as it stands", replay_duration());
    add(&f, "replay: out of order as it stands", replay_out_of_order());
    prepare_replay();
    add(&f, "replay: duration", replay_duration());
    add(&f, "replay: out of order", replay_out_of_order());
    add(&f, "replay: started", replay_started);
    add(&f, "replay: time", replay_time);
    MomentFigures m = {};
    add(&f, "replay: a moment", replay_moment(replay_duration() / 2, &m));
    const double moment[] = {m.ecef[0], m.ecef[1], m.ecef[2], m.utc, m.metres, m.speed, m.height};
    for (int k = 0; k < 7; ++k)
        add(&f, "replay: moment " + std::to_string(k), moment[k]);
    add(&f, "replay: marker x", replay_marker_view()[0]);
    f.push_back({"replay: marker time", replay_marker_time()});

    int chosen = colouring;
    for (int which = 0; which < COLOURING_COUNT; ++which) {
        colouring = which;
        std::string name = std::string("colouring ") + colouring_name(which);
        add(&f, name + ": band", colouring_band(which));
        add(&f, name + ": origin", colouring_origin(which));
        double sum = 0;
        int with_value = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            float value;
            if (frame_colour_value(i, &value)) {
                ++with_value;
                sum += value;
            }
        }
        add(&f, name + ": frames with a value", with_value);
        add(&f, name + ": sum of values", sum);
    }
    colouring = chosen;

    PointLevels levels = levels_of_frames();
    add(&f, "levels of detail", levels.levels.size());
    for (size_t k = 0; k < levels.levels.size(); ++k)
        add(&f, "level " + std::to_string(k) + " points",
            level_point_count(levels, static_cast<int>(k)));

    for (int family = 0; family < FAMILY_COUNT; ++family) {
        const CurveList& list = sampled_curve_list(family);
        std::string name = "curve list " + std::to_string(family);
        add(&f, name + ": samples", list.size());
        add(&f, name + ": first x", list.empty() ? NAN : list.front().view_x);
        add(&f, name + ": last y", list.empty() ? NAN : list.back().view_y);
        add(&f, name + ": last tangent", list.empty() ? NAN : list.back().tangent[0]);
    }
    return f;
}

TEST(ForgetTrack, ATrackLoadedAfterForgettingHasTheFiguresOfTheFirstLoad)
{
    /* Every second fix line kept: which ones hangs on the count of lines
       read, which a fresh start begins at 0. */
    int saved_interval = sample_interval;
    sample_interval = 2;
    testing::internal::CaptureStdout();
    /* As the first load of the process (each test runs in one of its own). */
    forget_track();
    load_text(walk_without_heights());
    std::vector<Figure> fresh = figures_of_rooms();

    forget_track();
    load_text(ride_with_heights());
    work_out_what_the_viewer_shows();
    forget_track();
    load_text(walk_without_heights());
    std::vector<Figure> again = figures_of_rooms();
    testing::internal::GetCapturedStdout();
    sample_interval = saved_interval;
    replay_rate = REPLAY_START_RATE;
    forget_track();

    ASSERT_EQ(again.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(again[i].value, fresh[i].value) << fresh[i].name;
    /* A walk of 31 fixes, every second kept, without heights or pauses. */
    EXPECT_EQ(fresh[0].value, "16");
}

} // namespace
