/*
 * replay_marker.cpp - the replay's marker worked out for the window.
 *
 * Entry points: see replay_marker.h.
 */
#include "replay_marker.h"

#include "replay.h"
#include "../base/text_format.h"
#include "../base/units.h"
#include "../figures/statistics.h"
#include "../track/display_mapping.h"
#include "../track/extent.h"
#include "../track/frame_fixes.h"
#include "../track/pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
static int drawn_for_mode = -1;             /* replay_common_start of it; -1: none */

/* Tracks played together: a marker a track, worked out again only when
   its own play seconds have moved, so that tracks that stand (finished,
   or all of them paused) cost nothing; the tracks not shown cost nothing
   either. */
struct SetMarker {
    double played;        /* the track's play seconds it is worked out for; -1: none */
    MomentFigures moment; /* distance from the track's first fix */
    float view[3];        /* display coordinates */
    float trail[REPLAY_SET_TRAIL_POINTS][3];
};
static std::vector<SetMarker> set_markers; /* a track each */
static std::vector<size_t> shown;          /* the tracks shown, the furthest along first */
static std::vector<TrackAt> shown_at;      /* and their play seconds, as the replay gives them */

static void to_view(const double ecef[3], float view[3])
{
    DisplayPosition display = to_display(ecef[0], ecef[1], ecef[2]);
    view[0] = static_cast<float>(display.x);
    view[1] = static_cast<float>(display.y);
    view[2] = static_cast<float>(display.z);
}

/* Points of a track's trail, oldest first, over the last minute of its
   own play seconds before played; they stop at the start of its segment,
   as the trail is drawn as one line, which must not span a break. */
static void trail_of(size_t track, double played, float (*points)[3], int count)
{
    double start = replay_track_segment_start(track, played);
    for (int k = 0; k < count; ++k) {
        double ecef[3];
        double t = played - REPLAY_TRAIL_SECONDS * (count - 1 - k) / (count - 1);
        replay_track_place(track, std::max(t, start), ecef);
        to_view(ecef, points[k]);
    }
}

/* A track's name for the panel: the file's own, else the file's, else
   its number. */
static std::string track_label(size_t track)
{
    const TrackPiece& piece = frame_tracks()[track];
    if (!piece.name.empty())
        return piece.name;
    if (piece.file.empty())
        return "track " + std::to_string(track + 1);
    size_t slash = piece.file.rfind('/');
    return slash == std::string::npos ? piece.file : piece.file.substr(slash + 1);
}

/* "May ride: 3.210 km, 23.4 km/h"; "finished" for one that stands at its end. */
static std::string track_line(size_t track, const SetMarker& m, bool finished)
{
    const UnitNames& units = unit_names(chosen_units());
    char text[64];
    std::string line = track_label(track);
    snprintf(text, sizeof text, ": %.3f %s", m.moment.metres / units.metres_per_distance,
             units.distance);
    line += text;
    if (finished) {
        line += ", finished";
    } else if (std::isfinite(m.moment.speed)) {
        snprintf(text, sizeof text, ", %.1f %s",
                 m.moment.speed * SECONDS_PER_HOUR / units.metres_per_speed_distance, units.speed);
        line += text;
    }
    return line + "\n";
}

/* "2023-05-01 08:12:00 UTC" of the common clock. */
static std::string clock_text(double utc)
{
    if (!std::isfinite(utc))
        return "no time";
    UtcDate date = utc_date(floor(utc));
    char text[64];
    snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d UTC", date.year, date.month,
             date.day, date.hour, date.minute, static_cast<int>(date.seconds));
    return text;
}

/* The panel's lines for tracks together: the moment, the leader and its
   lead from a common start or how many record on the clock, and the
   first few tracks furthest along. */
static std::string together_text()
{
    const UnitNames& units = unit_names(chosen_units());
    char text[160];
    std::string lines;
    if (replay_common_start) {
        char played[DURATION_BYTES];
        lines += "common start: " + std::string(duration_text(replay_time, played)) + " played\n";
        if (!shown.empty()) {
            lines += "leader: " + track_label(shown[0]);
            if (shown.size() > 1) {
                double lead =
                    set_markers[shown[0]].moment.metres - set_markers[shown[1]].moment.metres;
                snprintf(text, sizeof text, ", %.3f %s ahead", lead / units.metres_per_distance,
                         units.distance);
                lines += text;
            }
            lines += "\n";
        }
    } else {
        lines += "common clock: " + clock_text(replay_clock_utc(replay_time)) + "\n";
        snprintf(text, sizeof text, "recording: %zu of %zu tracks\n", shown.size(),
                 frame_tracks().size());
        lines += text;
    }
    size_t listed = std::min(shown.size(), static_cast<size_t>(REPLAY_PANEL_TRACKS));
    for (size_t k = 0; k < listed; ++k) {
        size_t track = shown[k];
        bool finished =
            replay_common_start && set_markers[track].played >= replay_track_duration(track);
        lines += track_line(track, set_markers[track], finished);
    }
    if (shown.size() > listed) {
        snprintf(text, sizeof text, "and %zu more\n", shown.size() - listed);
        lines += text;
    }
    return lines;
}

/* The markers of the tracks shown at the replay time, the leader's as
   the marker, with the trail of the single marker. */
static void work_out_together()
{
    if (drawn_for_generation != track_generation || set_markers.size() != frame_tracks().size()) {
        SetMarker none;
        none.played = -1;
        set_markers.assign(frame_tracks().size(), none);
    }
    replay_tracks_at(replay_time, &shown_at);
    shown.clear();
    for (const TrackAt& at : shown_at) {
        SetMarker& m = set_markers[at.track];
        if (m.played != at.played) {
            replay_track_moment(at.track, at.played, &m.moment);
            to_view(m.moment.ecef, m.view);
            trail_of(at.track, at.played, m.trail, REPLAY_SET_TRAIL_POINTS);
            m.played = at.played;
        }
        shown.push_back(at.track);
    }
    std::stable_sort(shown.begin(), shown.end(), [](size_t a, size_t b) {
        return set_markers[a].moment.metres > set_markers[b].moment.metres;
    });
    if (shown.empty()) {
        marker = MomentFigures();
        marker.utc = marker.metres = marker.speed = marker.height = NAN;
        marker_view[0] = centre_copy_x;
        marker_view[1] = centre_copy_y;
        marker_view[2] = centre_copy_z;
        for (int k = 0; k < REPLAY_TRAIL_POINTS; ++k)
            for (int c = 0; c < 3; ++c)
                trail[k][c] = marker_view[c];
    } else {
        const SetMarker& leader = set_markers[shown[0]];
        marker = leader.moment;
        std::copy(leader.view, leader.view + 3, marker_view);
        trail_of(shown[0], leader.played, trail, REPLAY_TRAIL_POINTS);
    }
    panel_text = "replay at " + std::to_string(static_cast<long>(replay_rate)) + "x" +
                 (replay_playing ? "" : ", paused") + "\n" + together_text();
}

/* The moment, trail and text of the replay time, when it has moved. */
static void work_out_marker()
{
    double rate = replay_playing ? replay_rate : -replay_rate;
    int mode = replay_common_start;
    if (drawn_for_time == replay_time && drawn_for_generation == track_generation &&
        drawn_for_rate == rate && drawn_for_mode == mode)
        return;
    if (replay_together()) {
        work_out_together();
        drawn_for_time = replay_time;
        drawn_for_generation = track_generation;
        drawn_for_rate = rate;
        drawn_for_mode = mode;
        return;
    }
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
    drawn_for_mode = mode;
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

size_t replay_marker_count()
{
    if (!replay_together())
        return 1;
    work_out_marker();
    return shown.size();
}

const float* replay_marker_view_of(size_t k)
{
    if (!replay_together())
        return replay_marker_view();
    work_out_marker();
    return set_markers[shown[k]].view;
}

const float (*replay_trail_of(size_t k))[3]
{
    work_out_marker();
    return set_markers[shown[k]].trail;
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
    drawn_for_mode = -1;
    std::vector<SetMarker>().swap(set_markers);
    std::vector<size_t>().swap(shown);
    std::vector<TrackAt>().swap(shown_at);
}
