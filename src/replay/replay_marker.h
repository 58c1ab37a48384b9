/*
 * replay_marker.h - the replay's marker as the window shows it: where it
 * stands in display units, its trail of the last minute, the panel's
 * lines for it, and the centre the view keeps while it follows it.
 *
 * The marker's moment and its trail are worked out when the replay time
 * has moved, not every frame: a standing marker is drawn from what was
 * kept.
 *
 * Tracks played together have a marker each, with a shorter trail of
 * fewer points; the one furthest along from its start leads: the marker
 * above, which the view follows and the caption names, is its.
 *
 * Entry points: REPLAY_TRAIL_POINTS, REPLAY_SET_TRAIL_POINTS,
 * REPLAY_PANEL_TRACKS, step_replay(), replay_focus(),
 * replay_panel_text(), replay_marker_view(), replay_trail(),
 * replay_marker_count(), replay_marker_view_of(), replay_trail_of(),
 * replay_marker_time(), forget_replay_marker().
 */
#ifndef KESTRIM_REPLAY_MARKER_H
#define KESTRIM_REPLAY_MARKER_H

#include <cstddef>
#include <string>

enum {
    REPLAY_TRAIL_POINTS = 61,     /* one a second of the last minute at 1x */
    REPLAY_SET_TRAIL_POINTS = 13, /* a marker of tracks together: one each 5 s */
    REPLAY_PANEL_TRACKS = 3,      /* tracks together the panel lists */
};

/* Once a frame, at now (monotonic seconds): the marker moved on by the
   time since the last frame (a quarter of a second at most) while it
   plays; nothing while it stands. */
void step_replay(double now);

/* The point of the scene (display units) the view is turned and scaled
   about, and looked at: the marker while it is followed, else the centre. */
void replay_focus(float focus[3]);

/* The lines the information panel adds for the marker; "" before the
   replay has started. */
const char* replay_panel_text();

/* The marker in display units, and its trail, oldest first, as worked
   out for the replay time now. */
const float* replay_marker_view();
const float (*replay_trail())[3];

/* The markers shown: one for one track; together, those of the tracks
   shown at the replay time, the leader first (none at all where no track
   is shown).  Each one's place and its trail of REPLAY_SET_TRAIL_POINTS,
   oldest first; for one track, its place is replay_marker_view(). */
size_t replay_marker_count();
const float* replay_marker_view_of(size_t k);
const float (*replay_trail_of(size_t k))[3];

/* "14:25:08", the marker's time of day; "no time" without times. */
std::string replay_marker_time();

/* Nothing worked out for the marker: its moment, trail and panel lines
   gone, as before any load. */
void forget_replay_marker();

#endif
