/*
 * replay.h - the ride played again: a moment of the track that travels
 * by the fixes' times.
 *
 * The replay counts play seconds: the time from the first fix, with every
 * step of time that is a pause in the recording (a jump far beyond the
 * track's usual step) or goes back (a clock set back) counted as none, so
 * that such a step is crossed at once and fixes are played in file order.
 * The break between two segments (pieces.h) is crossed at once as well:
 * the marker jumps from a segment's last fix to the next one's first.
 * A moment between two fixes lies on the fitted cubic between them, at
 * the share of its length that the share of the step's time gives; its
 * time, distance from the start and height are interpolated by that
 * share, and its speed is the step's.  Distance and speed are those of
 * step.h, the statistics' own: at the last fix the distance from the
 * start is the statistics' distance, whatever the height exaggeration.
 *
 * Several tracks play together, each with a marker of its own.  On the
 * common clock (the start) each is where its fixes say it was at the
 * clock's UTC time, shown only while it records: along a run of its
 * played steps.  The clock runs from the earliest start to the latest
 * end and crosses at once every time no track records, so that the
 * nights between rides take no time.  From a common start (key j) each
 * track plays its own play seconds from 0, and one that has finished
 * stands at its end.  One track alone plays as above in either.
 *
 * State and numbers only: replay_marker.h works out the marker the view draws
 * and the keys change the state.
 *
 * Entry points: the replay state, REPLAY_*_RATE,
 * REPLAY_TRAIL_SECONDS, prepare_replay(), replay_duration(), replay_moment(),
 * replay_segment_start(), replay_together(), TrackAt, replay_play_duration(),
 * replay_tracks_at(), replay_track_duration(), replay_track_moment(), replay_track_place(),
 * replay_track_segment_start(), replay_clock_utc(), toggle_common_start(),
 * toggle_replay(), replay_faster(), replay_slower(),
 * replay_to_start(), replay_to_end(), advance_replay(), replay_out_of_order(),
 * forget_replay().
 */
#ifndef KESTRIM_REPLAY_H
#define KESTRIM_REPLAY_H

#include "../figures/statistics.h" /* MomentFigures */

#include <cstddef>
#include <vector>

static const double REPLAY_START_RATE = 60.0;     /* play seconds a second at start */
static const double REPLAY_SLOWEST_RATE = 1.0;    /* real time */
static const double REPLAY_FASTEST_RATE = 3600.0; /* an hour a second */
static const double REPLAY_TRAIL_SECONDS = 60.0;  /* the trail behind the marker */

extern bool replay_started;      /* the marker has been shown since the load */
extern bool replay_playing;      /* it moves; else it stands */
extern bool replay_following;    /* the view keeps it at its centre (key g) */
extern double replay_rate;       /* play seconds a second */
extern double replay_time;       /* play seconds from the first fix, or of the tracks together */
extern bool replay_common_start; /* tracks together each from 0 (key j); else on the common clock */

/* The table of play seconds of the frames as they stand, made when the
   frames have changed since it was last made; prints once a load how
   many fixes were out of time order. */
void prepare_replay();

/* Play seconds from the first fix to the last: 0 without times. */
double replay_duration();

/* The moment at play seconds t (within 0 .. replay_duration()), where
   and when the marker is; false without frames. */
bool replay_moment(double t, MomentFigures* moment);

/* Play seconds where the segment of the moment at t begins: what is
   before them is across a break. */
double replay_segment_start(double t);

/* More than one track: they play together. */
bool replay_together();

/* A track shown at a moment of the tracks together, at its own play
   seconds (from its first fix, as replay_moment() counts them). */
struct TrackAt {
    size_t track; /* index into frame_tracks() */
    double played;
};

/* The play seconds space plays through: replay_duration() for one track;
   together, those of the common clock, or the longest track's own. */
double replay_play_duration();

/* The tracks shown at play seconds t of the tracks together, earliest
   run first on the clock, in track order from a common start; none for
   one track. */
void replay_tracks_at(double t, std::vector<TrackAt>* shown);

/* A track's play seconds from its first fix to its last. */
double replay_track_duration(size_t track);

/* The moment of a track at its own play seconds t (within 0 .. its
   duration), as replay_moment() works it out, its distance counted
   from the track's first fix; false without such a track. */
bool replay_track_moment(size_t track, double t, MomentFigures* moment);

/* Only the place of that moment (its ecef), for a marker's trail. */
void replay_track_place(size_t track, double t, double ecef[3]);

/* The track's own play seconds where the segment of its moment at t begins. */
double replay_track_segment_start(size_t track, double t);

/* The UTC seconds of the common clock at play seconds t; NaN from a
   common start, for one track or without times. */
double replay_clock_utc(double t);

/* j: the tracks together from a common start, or on the common clock
   again; the replay to the start of the new play; says which. */
void toggle_common_start();

/* Space: plays from where the marker stands (from the start at the end),
   or pauses; says which, or that the file has no times to play. */
void toggle_replay();

/* ] and [: twice or half the rate, within the slowest and fastest; says the rate. */
void replay_faster();
void replay_slower();

/* { and }: the marker to the first or the last fix (together: to the
   start or the end of the play). */
void replay_to_start();
void replay_to_end();

/* Moves the marker on by the play seconds of real_seconds at the rate,
   while it plays; stops it at the last fix. */
void advance_replay(double real_seconds);

/* Fixes of the last prepared table earlier than the fix before them. */
long long replay_out_of_order();

/* No table and the marker at the start, not shown and standing, as before
   any load; the rate and following, which the keys choose, stay. */
void forget_replay();

#endif
