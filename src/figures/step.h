/*
 * step.h - the way from one fix to another: how far, how long, how fast.
 *
 * The one measure every distance and speed the viewer shows is made of:
 * the length of a step is the geodesic on WGS 84 between the fixes'
 * places as their lines write them, its time the difference of their UTC
 * times (frame_fixes.h).  The statistics sum the steps from each frame to
 * the next; the replay's distance from the start is the same sum up to
 * where the marker stands, and its speed that of the step it is on; the
 * speed colouring takes the steps around each frame.  None of them reads
 * the drawn positions, so that a height exaggeration changes the picture
 * and never a figure.
 *
 * Entry points: Step, step_between(), fix_step(), track_step(),
 * metres_from_start(), forget_steps().
 */
#ifndef KESTRIM_STEP_H
#define KESTRIM_STEP_H

#include "../track/frame_fixes.h"

#include <cstddef>

struct Step {
    double metres;  /* on the ellipsoid */
    double seconds; /* UTC; NaN where either fix has no time */
    double speed;   /* metres a second; NaN without a step of time (seconds not above 0) */
};

/* Straight from fix a to fix b: the geodesic between them and the
   difference of their times. */
Step step_between(const FrameFix& a, const FrameFix& b);

/* Straight from frame `from` to frame `to`: the geodesic between them. */
Step fix_step(size_t from, size_t to);

/* Along the track from frame `from` to frame `to` (from <= to): the
   steps from each frame to the next between them, summed; a step across
   a break between segments adds no metres (its seconds are the fixes'
   times apart, the break and all). */
Step track_step(size_t from, size_t to);

/* The steps from the first frame to frame i, summed in file order, none
   across a break between segments: at the last frame, the statistics'
   distance to the last bit.  The table behind it is made when first
   asked for after a load, and a height change, which moves no fix,
   leaves it standing. */
double metres_from_start(size_t i);

/* The table behind metres_from_start() dropped, as before any load. */
void forget_steps();

#endif
