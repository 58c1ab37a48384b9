/*
 * extent.h - the loaded track's size and centre for display, and its
 * generation.
 *
 * Entry points: view_range, the raw and scaled centre, the centre copies,
 * track_generation, compute_view_range(), compute_centre(), copy_centre(),
 * forget_extent().
 */
#ifndef KESTRIM_EXTENT_H
#define KESTRIM_EXTENT_H

extern float view_range; /* largest extent of the track in display units */
extern double raw_centre_x, raw_centre_y, raw_centre_z;   /* mean Earth-centred position */
extern double centre_x, centre_y, centre_z;               /* that mean in display units */
extern float centre_copy_x, centre_copy_y, centre_copy_z; /* the display centre, as floats */

/* Goes up by one whenever the frames and curve lists have been made anew,
   so that whatever is built from them can tell it is out of date. */
extern long track_generation;

/* view_range from the bounds: the largest extent, 1.0 for none. */
void compute_view_range();

/* The mean position of frames, raw and in display units; 0 for no frames. */
void compute_centre();

/* The centre copies from the centre. */
void copy_centre();

/* The extent and every centre back to their start values (1.0 and 0), as
   before any track; the generation is left alone. */
void forget_extent();

#endif
