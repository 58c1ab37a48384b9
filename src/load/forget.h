/*
 * forget.h - forgetting the loaded track, so that the viewer can start
 * over with another.
 *
 * Entry points: forget_track().
 */
#ifndef KESTRIM_FORGET_H
#define KESTRIM_FORGET_H

/* The loaded track and everything computed from it back to what the
   program starts with, each room forgetting its own: the frames and their
   full fixes, the fix count, the bounds, the display anchor, the extent
   and the centres (forget_frames()); the sampled curve lists and the
   colourings' values (clear_curve_lists(), forget_colouring()); the
   altitudes counted and the exaggeration (forget_heights()); the
   statistics (forget_statistics()); the replay's table, moment and
   marker (forget_replay(), forget_replay_marker()).  The levels of detail
   and the GL buffers are built on the drawing side from the frames and
   lists: track_generation goes up, so that it drops them at its next
   draw.  What the user chose stays: the colouring, the threshold, the
   curve index, the replay's rate and following, the units, the view. */
void forget_track();

#endif
