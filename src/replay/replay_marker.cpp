/*
 * replay_marker.cpp - the replay's marker worked out for the window.
 *
 * Entry points: see replay_marker.h.
 */
#include "replay_marker.h"

#include "replay.h"
#include "../figures/statistics.h"
#include "../track/display_mapping.h"
#include "../track/extent.h"
#include "../track/frame_fixes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

/* A frame that took longer, or the first after a while without any,
   moves the marker no further: it never leaps over a stall. */
static const double LONGEST_STEP_SECONDS = 0.25;

/* What was worked out for the marker, and for which replay time. */
static double drawn_for_time = -1;          /* replay_time of the kept moment; -1: none */
static long drawn_for_generation = -1;      /* track_generation of it */
static double drawn_for_rate = -1;          /* the rate its text says, negative while paused */
static MomentFigures marker;                /* where and when */
static float marker_view[3];                /* its display coordinates */
static float trail[REPLAY_TRAIL_POINTS][3]; /* the last minute, oldest first */
static std::string panel_text;              /* the panel's lines for it */
static double last_step_seconds = -1;       /* the clock at the last step; -1: none */

static void to_view(const double ecef[3], float view[3])
{
    DisplayPosition display = to_display(ecef[0], ecef[1], ecef[2]);
    view[0] = static_cast<float>(display.x);
    view[1] = static_cast<float>(display.y);
    view[2] = static_cast<float>(display.z);
}

/* The moment, trail and text of the replay time, when it has moved. */
static void work_out_marker()
{
    double rate = replay_playing ? replay_rate : -replay_rate;
    if (drawn_for_time == replay_time && drawn_for_generation == track_generation &&
        drawn_for_rate == rate)
        return;
    if (!replay_moment(replay_time, &marker))
        return;
    to_view(marker.ecef, marker_view);
    /* The trail stops at the start of the marker's segment: it is drawn as
       one line, which must not span a break. */
    double trail_start = replay_segment_start(replay_time);
    for (int k = 0; k < REPLAY_TRAIL_POINTS; ++k) {
        MomentFigures then;
        double t = replay_time -
                   REPLAY_TRAIL_SECONDS * (REPLAY_TRAIL_POINTS - 1 - k) / (REPLAY_TRAIL_POINTS - 1);
        replay_moment(std::max(t, trail_start), &then);
        to_view(then.ecef, trail[k]);
    }
    panel_text = "replay at " + std::to_string(static_cast<long>(replay_rate)) + "x" +
                 (replay_playing ? "" : ", paused") + "\n" + format_moment(marker);
    drawn_for_time = replay_time;
    drawn_for_generation = track_generation;
    drawn_for_rate = rate;
}

void step_replay(double now)
{
    double since = last_step_seconds < 0 ? 0 : now - last_step_seconds;
    since = since < LONGEST_STEP_SECONDS ? since : LONGEST_STEP_SECONDS;
    last_step_seconds = now;
    if (!replay_playing)
        return;
    advance_replay(since);
}

void replay_focus(float focus[3])
{
    focus[0] = centre_copy_x;
    focus[1] = centre_copy_y;
    focus[2] = centre_copy_z;
    if (!replay_following || !replay_started)
        return;
    work_out_marker();
    for (int k = 0; k < 3; ++k)
        focus[k] = marker_view[k];
}

const char* replay_panel_text()
{
    if (!replay_started)
        return "";
    work_out_marker();
    return panel_text.c_str();
}

const float* replay_marker_view()
{
    work_out_marker();
    return marker_view;
}

const float (*replay_trail())[3]
{
    work_out_marker();
    return trail;
}

std::string replay_marker_time()
{
    work_out_marker();
    if (!std::isfinite(marker.utc))
        return "no time";
    UtcDate date = utc_date(floor(marker.utc));
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d:%02d", date.hour, date.minute,
             static_cast<int>(date.seconds));
    return text;
}

void forget_replay_marker()
{
    drawn_for_time = drawn_for_rate = -1;
    drawn_for_generation = -1;
    marker = MomentFigures();
    for (int k = 0; k < 3; ++k)
        marker_view[k] = 0;
    for (int k = 0; k < REPLAY_TRAIL_POINTS; ++k)
        trail[k][0] = trail[k][1] = trail[k][2] = 0;
    std::string().swap(panel_text);
}
