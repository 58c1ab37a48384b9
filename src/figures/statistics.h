/*
 * statistics.h - the figures of the loaded track: how many fixes, when,
 * how long, how far, how fast and how high, and their text.
 *
 * They are computed once a load (and again after a height change), from
 * frames, the steps between them within each segment (step.h, pieces.h)
 * and the reader's count of fix lines, and written as a block of lines,
 * the first four
 *     fixes: 296 (0 skipped)
 *     start: 2010-08-05 14:23:59 UTC
 *     elapsed: 1:59:50
 *     distance: 13.676 km
 * (a track without fixes has only "fixes: 0 (N skipped)" and "start: none";
 * one whose fixes have no time says "time: none in the file" for all that
 * needs times, and one where some have none says how many after the end;
 * one whose fixes recorded no speed says "recorded speed: none in the file").
 *
 * The text is in the user's units (units.h) as they stand when it is made.
 *
 * Entry points: TrackStatistics, track_statistics, compute_statistics(),
 * format_statistics(), statistics_text(), statistics_of_track(),
 * format_track_lines(), format_track_figures(), MomentFigures, format_moment(),
 * forget_statistics(), and the rules' constants MOVING_KMH, MAX_SPEED_STEPS,
 * CLIMB_FILTER_METRES.
 */
#ifndef KESTRIM_STATISTICS_H
#define KESTRIM_STATISTICS_H

#include "../base/units.h"

#include <cstddef>
#include <string>

static const double MOVING_KMH = 1.0;          /* a step faster than this is moving */
enum { MAX_SPEED_STEPS = 7 };                  /* the top speed is a median of this many steps */
static const double CLIMB_FILTER_METRES = 5.0; /* a climb or fall smaller than this is noise */

struct TrackStatistics {
    long long fixes;        /* accepted: the frames */
    long long skipped;      /* lines beginning with D of the load that were not taken */
    long long timed;        /* frames with a time */
    double start, end;      /* UTC seconds (frame_fixes.h) of the first and last timed frame */
    double elapsed;         /* seconds: each track's first to last timed frame, summed */
    double metres;          /* the geodesics from each frame to the next, summed */
    double moving_seconds;  /* of the steps faster than MOVING_KMH */
    double moving_metres;   /* their length */
    double top_speed;       /* metres a second; NaN without a step of time */
    double lowest_mph;      /* of the V= field, as recorded; NaN without any */
    double highest_mph;     /* of the V= field, as recorded; NaN without any */
    bool has_heights;       /* some frame has an altitude */
    double lowest, highest; /* metres above mean sea level */
    double ascent, descent; /* metres, with CLIMB_FILTER_METRES of hysteresis */
};

extern TrackStatistics track_statistics; /* of the last compute_statistics() */

/* The figures of frames as the last load left them, into track_statistics
   and the text block in the units chosen now; prints nothing. */
void compute_statistics();

/* The block of lines of s, each ended by '\n'. */
std::string format_statistics(const TrackStatistics& s, Units units);

/* The block of the last computation; empty before any. */
const char* statistics_text();

/* The figures of one track of frame_tracks() alone, as
   compute_statistics() makes those of all: its fixes, times, distance,
   moving time, speeds and heights.  compute_statistics() keeps each
   track's, measured from the same steps, for the frames it computed;
   other frames are measured afresh. */
TrackStatistics statistics_of_track(size_t track);

/* "tracks: N", then a line a track of frame_tracks(), in the units given:
     2023-05-01 07:12:09 UTC  Morning ride (ride1.gpx)  3,453 fixes  24.310 km  1:05:12  0:58:40  312 m
   start, name (or the file alone, when it has none), fixes, distance,
   elapsed, moving time, ascent; "no time" and "-" for what a track
   without times or heights lacks. */
std::string format_track_lines(Units units);

/* The figures of one track of frame_tracks() as the lines of a panel, in
   the units given, from statistics_of_track():
     fixes: 3,453
     distance: 24.310 km
     start: 2023-05-01 07:12:09 UTC
     elapsed: 1:05:12
     moving time: 0:58:40
     ascent: 312 m
   "time: none in the file" in place of the three of time for a track
   without, and no ascent line for one without heights. */
std::string format_track_figures(size_t track, Units units);

/* One moment of the track, as the replay's marker stands at it: its
   figures, and where it is drawn. */
struct MomentFigures {
    double utc;     /* UTC seconds (frame_fixes.h); NaN without a time */
    double metres;  /* along the track from the first fix (step.h) */
    double speed;   /* metres a second, of the step it is on; NaN without one */
    double height;  /* metres above mean sea level; NaN without one */
    double ecef[3]; /* Earth-centred WGS 84, metres: the drawn place, exaggerated as the track */
};

/* Its lines in the units chosen now: "time: 2010-08-05 14:25:08 UTC",
   "from start: 3.210 km", "speed: 23.4 km/h", "height: 551 m" (no height
   line without one). */
std::string format_moment(const MomentFigures& m);

/* The figures and their text back to none, as before any load; the units
   stay as set. */
void forget_statistics();

#endif
