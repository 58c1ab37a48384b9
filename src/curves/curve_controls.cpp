/*
 * curve_controls.cpp - curve index and threshold steps, band colours.
 *
 * Entry points: see curve_controls.h.
 */
#include "curve_controls.h"

#include "../base/messages.h"
#include "../base/original_lines.h"
#include "../track/track_point.h"

// threshold_down stops here, so the band width stays at 1 or more and band_colour's divisions by
// it stay positive.
static const float THRESHOLD_FLOOR = 1.0f;

float threshold = THRESHOLD_START;
int curve_index = 1;

void curve_index_up()
{
    // The cast to int lets a track of fewer than three frames give a bound of zero or below, so
    // the index does not step, instead of wrapping as an unsigned size.
    if (curve_index < static_cast<int>(frames.size()) - 2)
        ++curve_index;
    say(ORIGINAL_CURVE_INDEX, curve_index);
}

void curve_index_down()
{
    if (curve_index > 0)
        --curve_index;
    say(ORIGINAL_CURVE_INDEX, curve_index);
}

void threshold_up()
{
    threshold += 1;
    say(ORIGINAL_THRESHOLD, static_cast<int>(threshold));
}

void threshold_down()
{
    // At the floor nothing changes and nothing is printed.
    if (threshold > THRESHOLD_FLOOR) {
        threshold -= 1;
        say(ORIGINAL_THRESHOLD, static_cast<int>(threshold));
    }
}

static void set_rgb(float rgb[3], float r, float g, float b)
{
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

/* Red through yellow, green, cyan to blue, fading out past five bands. */
void band_colour(float s, float t, float rgb[3])
{
    // Each band fades one channel linearly; for example, s = 15 with t = 10 falls in the second
    // band, giving (0.5, 1, 0).
    if (s < t)
        set_rgb(rgb, 1, s / t, 0);
    else if (s < 2 * t)
        set_rgb(rgb, (2 * t - s) / t, 1, 0);
    else if (s < 3 * t)
        set_rgb(rgb, 0, 1, (s - 2 * t) / t);
    else if (s < 4 * t)
        set_rgb(rgb, 0, (4 * t - s) / t, 1);
    else
        set_rgb(rgb, 0, 0, (5 * t - s) / t);
}
