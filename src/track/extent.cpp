/*
 * extent.cpp - the loaded track's size and centre for display.
 *
 * Entry points: see extent.h.
 */
#include "extent.h"

#include "display_mapping.h"
#include "track_point.h"
#include "track_reader.h"
#include "../base/messages.h"

#include <cstdio>

// Derives the track's display extent and centre from the shared bounds and frames.
// compute_view_range() takes the largest of the three bound spans. compute_centre() averages the
// frames' Earth-centred positions and maps the mean through to_display(). copy_centre() narrows
// whatever centre_x to centre_z hold to floats, so it reflects a new load only after
// compute_centre(). forget_extent() puts everything back to the start values.
static const float NO_EXTENT_RANGE = 1.0f;

float view_range = NO_EXTENT_RANGE;
double raw_centre_x = 0.0, raw_centre_y = 0.0, raw_centre_z = 0.0;
double centre_x = 0.0, centre_y = 0.0, centre_z = 0.0;
float centre_copy_x = 0.0f, centre_copy_y = 0.0f, centre_copy_z = 0.0f;
long track_generation = 0; /* bumped by each load and each move of the fixes */

void compute_view_range()
{
    // Spans of 3, 5 and 2 leave range at 5.
    float range = bound_max_x - bound_min_x;
    if (bound_max_y - bound_min_y > range)
        range = bound_max_y - bound_min_y;
    if (bound_max_z - bound_min_z > range)
        range = bound_max_z - bound_min_z;
    /* No fix, one fix, or a receiver that never moved: nothing to fit to. */
    view_range = range > 0.0f ? range : NO_EXTENT_RANGE;
}

void compute_centre()
{
    // Both centres are cleared first, so an empty load leaves 0 rather than the previous track's
    // centre.
    raw_centre_x = raw_centre_y = raw_centre_z = 0.0;
    centre_x = centre_y = centre_z = 0.0;
    if (frames.empty()) {
        say("no frames: division by zero, centre of gravity left at 0\n");
        return;
    }
    double sum_x = 0.0, sum_y = 0.0, sum_z = 0.0;
    for (const TrackPoint* point : frames) {
        sum_x += point->ecef_x;
        sum_y += point->ecef_y;
        sum_z += point->ecef_z;
    }
    double count = static_cast<double>(frames.size());
    raw_centre_x = sum_x / count;
    raw_centre_y = sum_y / count;
    raw_centre_z = sum_z / count;
    // The mean is taken in raw metres and mapped once, so the display centre depends on the anchor
    // set at this moment.
    DisplayPosition centre = to_display(raw_centre_x, raw_centre_y, raw_centre_z);
    centre_x = centre.x;
    centre_y = centre.y;
    centre_z = centre.z;
}

void copy_centre()
{
    centre_copy_x = static_cast<float>(centre_x);
    centre_copy_y = static_cast<float>(centre_y);
    centre_copy_z = static_cast<float>(centre_z);
}

void forget_extent()
{
    view_range = NO_EXTENT_RANGE;
    raw_centre_x = raw_centre_y = raw_centre_z = 0.0;
    centre_x = centre_y = centre_z = 0.0;
    centre_copy_x = centre_copy_y = centre_copy_z = 0.0f;
}
