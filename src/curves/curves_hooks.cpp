/*
 * curves_hooks.cpp - the curve passes in one call, for the tests.
 *
 * Entry points: see curves_hooks.h.
 */
#include "curves_hooks.h"

#include "curve_fitting.h"
#include "curve_lists.h"

void sample_all_curve_lists()
{
    for (int family = 0; family < FAMILY_COUNT; ++family)
        sampled_curve_list(family);
}

void fit_track_curves()
{
    fit_frame_curves();
    sample_curve_lists();
    sample_all_curve_lists();
}
