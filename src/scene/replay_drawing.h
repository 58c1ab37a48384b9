/*
 * replay_drawing.h - the replay's marker in the window: a magenta point
 * with a trail of the last minute, and its time beside it when the
 * information panel is off; for tracks played together, one a track shown.
 *
 * Entry points: draw_replay_marker(), draw_replay_caption().
 */
#ifndef KESTRIM_REPLAY_DRAWING_H
#define KESTRIM_REPLAY_DRAWING_H

/* The marker and its trail, in display units under the scene's matrices. */
void draw_replay_marker();

/* The marker's time beside it, in window pixels, where the scene's
   matrices put it; only when the information panel is off. */
void draw_replay_caption(const double scene_modelview[16], const double scene_projection[16]);

#endif
