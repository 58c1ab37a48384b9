/*
 * forget_frames.h - the track room's part of forgetting a loaded track.
 *
 * Entry points: forget_frames().
 */
#ifndef KESTRIM_FORGET_FRAMES_H
#define KESTRIM_FORGET_FRAMES_H

/* No frames, no pieces and no full fixes (their memory given back; the records
   themselves are never freed), no fix line counted, the bounds, the
   display anchor, the extent and the centres at their start values, as
   before any track was read.  The reader's settings (sample_interval)
   stay, and track_generation is left to the caller. */
void forget_frames();

#endif
