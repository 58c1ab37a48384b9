/*
 * curves_hooks.h - for the tests: the curve passes run and the lists
 * filled in one call, which the program itself does step by step (the
 * load fits, and each list is sampled when first drawn).
 *
 * Entry points: fit_track_curves(), sample_all_curve_lists().
 */
#ifndef KESTRIM_CURVES_HOOKS_H
#define KESTRIM_CURVES_HOOKS_H

/* All load-time passes over frames in their order, with their messages,
   and every curve list filled: fit_frame_curves(), sample_curve_lists(),
   sample_all_curve_lists(). */
void fit_track_curves();

/* Every list filled, as when each has been drawn. */
void sample_all_curve_lists();

#endif
