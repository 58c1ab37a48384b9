/*
 * colouring.cpp - the colourings of the track's points and their values.
 *
 * The speed of a frame is that of the way along the track between its
 * neighbours in its segment, measured as every figure is (step.h): the
 * geodesics of the two steps over the time between them; a frame at
 * either end of its segment, or one whose neighbours share a time, uses
 * the one neighbour it has, and the lone frame of a segment has none.  A
 * height change leaves it alone.  The values of a colouring are worked
 * out once per load, colouring and units, and again after a height change
 * (from the distances' table, without a geodesic).
 *
 * Every value is in the user's units (units.h): speeds in km/h or mph,
 * heights and spacings in m or ft; so are the threshold and the bands.
 *
 * The bands at start are fitted to the track: for heights from its lowest
 * to its highest point, for speeds from 0 to the speed that all but the
 * fastest twentieth of its frames stay under, so that one spike of the
 * receiver does not crowd the ride into the first band.
 *
 * Entry points: see colouring.h.
 */
#include "colouring.h"

#include "curve_controls.h"
#include "curve_fitting.h"
#include "../base/messages.h"
#include "../base/units.h"
#include "../figures/step.h"
#include "../relief/heights.h"
#include "../track/extent.h"
#include "../track/pieces.h"
#include "../track/track_point.h"

#include <algorithm>
#include <cmath>
#include <vector>

static const int LEGEND_BANDS = 5;                  /* bands the legend shows */
static const double ROUND_BANDS[] = {1, 2, 2.5, 5}; /* times a power of ten */
static const double NARROWEST_BAND = 1.0;   /* m, ft, km/h or mph: finer is the receiver's noise */
static const double TOP_SPEED_SHARE = 0.95; /* of the frames, under the speeds' top band */

int colouring = COLOURING_SPACING;
long colouring_generation = 0;

static std::vector<float> frame_values;                /* of the current colouring; NaN for none */
static double height_band = 10.0, height_origin = 0.0; /* fitted to the track's heights */
static long heights_for_track = -1;                    /* track_generation of those */
static Units heights_for_units = UNITS_METRIC;         /* and the units */
static long values_for_track = -1;                     /* track_generation of frame_values */
static int values_for_colouring = -1;                  /* colouring of frame_values */
static Units values_for_units = UNITS_METRIC;          /* units of frame_values */
static double speed_band = 10.0;                       /* fitted to frame_values of a speed */

static const char* const NAMES[COLOURING_COUNT] = {"spacing", "speed", "recorded speed", "height",
                                                   "by track"};

/* Hues far apart and dark enough to stand out on the white background,
   none the replay's magenta nor the grey of a point without a value;
   neighbours in the list are far apart too, the last from the first. */
static const float TRACK_PALETTE[TRACK_PALETTE_SIZE][3] = {
    {0.12f, 0.47f, 0.71f}, /* blue */
    {1.00f, 0.50f, 0.05f}, /* orange */
    {0.17f, 0.63f, 0.17f}, /* green */
    {0.84f, 0.15f, 0.16f}, /* red */
    {0.09f, 0.75f, 0.81f}, /* cyan */
    {0.55f, 0.34f, 0.29f}, /* brown */
    {0.58f, 0.40f, 0.74f}, /* violet */
    {0.74f, 0.74f, 0.13f}, /* olive */
};

const char* colouring_name(int which)
{
    return which >= 0 && which < COLOURING_COUNT ? NAMES[which] : "";
}

/* Of the units chosen now. */
static const UnitNames& units()
{
    return unit_names(chosen_units());
}

const char* colouring_unit(int which)
{
    return which == COLOURING_SPEED || which == COLOURING_RECORDED_SPEED ? units().speed
                                                                         : units().height;
}

void fit_bands(double lowest, double highest, double* band, double* origin)
{
    *band = NARROWEST_BAND;
    *origin = std::isfinite(lowest) ? floor(lowest) : 0.0;
    if (!std::isfinite(lowest) || !std::isfinite(highest) || !(highest > lowest))
        return;
    for (double power = NARROWEST_BAND;; power *= 10)
        for (double step : ROUND_BANDS) {
            double width = step * power;
            /* The origin at the band's power of ten keeps the legend's
               numbers round; the top must fall inside the last band. */
            double start = floor(lowest / power) * power;
            if (start + LEGEND_BANDS * width > highest || !std::isfinite(width)) {
                *band = width;
                *origin = start;
                return;
            }
        }
}

/* height_band and height_origin for the frames as they stand. */
static void settle_height_bands()
{
    if (heights_for_track == track_generation && heights_for_units == chosen_units())
        return;
    double lowest = NAN, highest = NAN;
    double per_height = units().metres_per_height;
    for (const TrackPoint* frame : frames) {
        if (std::isnan(frame->altitude))
            continue;
        double height = frame->altitude / per_height;
        lowest = std::isnan(lowest) ? height : fmin(lowest, height);
        highest = std::isnan(highest) ? height : fmax(highest, height);
    }
    fit_bands(lowest, highest, &height_band, &height_origin);
    heights_for_track = track_generation;
    heights_for_units = chosen_units();
}

static void settle_values();

static bool is_speed(int which)
{
    return which == COLOURING_SPEED || which == COLOURING_RECORDED_SPEED;
}

float colouring_band(int which)
{
    double fitted;
    if (which == COLOURING_HEIGHT) {
        settle_height_bands();
        fitted = height_band;
    } else if (is_speed(which) && which == colouring) {
        settle_values();
        fitted = speed_band;
    } else {
        return threshold; /* the spacing's bands are the threshold itself */
    }
    return static_cast<float>(fitted * threshold / THRESHOLD_START);
}

float colouring_origin(int which)
{
    if (which != COLOURING_HEIGHT || height_count.with_altitude == 0)
        return 0.0f;
    settle_height_bands();
    return static_cast<float>(height_origin);
}

/* A colouring that would say nothing of the frames as they stand. */
static bool says_nothing(int which)
{
    if (which == COLOURING_HEIGHT)
        return height_count.with_altitude == 0;
    if (which == COLOURING_BY_TRACK)
        return frames.empty() || frame_tracks().size() < 2;
    return false;
}

void next_colouring()
{
    do
        colouring = (colouring + 1) % COLOURING_COUNT;
    while (says_nothing(colouring));
    ++colouring_generation;
    say("colouring: %s\n", colouring_name(colouring));
}

/* The speed over the frames around i in its segment, both neighbours,
   else the one there is, in metres a second: 0 where they share a time,
   NaN where one has none or the segment has no other frame. */
static double frame_speed(size_t i)
{
    const SegmentPiece& segment = frame_segments()[segment_of_frame(i)];
    size_t end = segment.first + segment.count;
    if (segment.count < 2)
        return NAN;
    size_t before = i > segment.first ? i - 1 : i, after = i + 1 < end ? i + 1 : i;
    Step way = track_step(before, after);
    if (way.seconds <= 0 && i + 1 < end)
        way = track_step(i, after);
    if (way.seconds <= 0)
        return 0.0;
    return way.speed;
}

static float value_of_frame(size_t i)
{
    const TrackPoint* frame = frames[i];
    const UnitNames& in = units();
    switch (colouring) {
    case COLOURING_SPEED:
        return static_cast<float>(frame_speed(i) * SECONDS_PER_HOUR / in.metres_per_speed_distance);
    case COLOURING_RECORDED_SPEED:
        return frame->speed_mph *
               static_cast<float>(METRES_PER_MILE / in.metres_per_speed_distance);
    case COLOURING_HEIGHT: return static_cast<float>(frame->altitude / in.metres_per_height);
    case COLOURING_BY_TRACK: return static_cast<float>(frame_segments()[segment_of_frame(i)].track);
    default: return NAN;
    }
}

/* The speed that all but the fastest twentieth of the values stay under;
   NaN when none is a speed above 0. */
static double top_speed_of(const std::vector<float>& values)
{
    std::vector<float> speeds;
    for (float value : values)
        if (std::isfinite(value) && value > 0)
            speeds.push_back(value);
    if (speeds.empty())
        return NAN;
    size_t at = static_cast<size_t>(TOP_SPEED_SHARE * (speeds.size() - 1));
    std::nth_element(speeds.begin(), speeds.begin() + at, speeds.end());
    return speeds[at];
}

/* frame_values for the current track and colouring, and the speeds' band
   fitted to them. */
static void settle_values()
{
    if (values_for_track == track_generation && values_for_colouring == colouring &&
        values_for_units == chosen_units())
        return;
    frame_values.resize(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        frame_values[i] = value_of_frame(i);
    values_for_track = track_generation;
    values_for_colouring = colouring;
    values_for_units = chosen_units();
    if (is_speed(colouring)) {
        double origin = 0;
        fit_bands(0.0, top_speed_of(frame_values), &speed_band, &origin);
    }
}

bool frame_colour_value(size_t i, float* value)
{
    settle_values();
    if (i >= frame_values.size() || !std::isfinite(frame_values[i]))
        return false;
    *value = frame_values[i];
    return true;
}

void track_colour(size_t track, float rgb[3])
{
    for (int k = 0; k < 3; ++k)
        rgb[k] = TRACK_PALETTE[track % TRACK_PALETTE_SIZE][k];
}

void value_colour(float value, float rgb[3])
{
    if (colouring == COLOURING_BY_TRACK) {
        track_colour(value > 0 ? static_cast<size_t>(value) : 0, rgb);
        return;
    }
    band_colour(value - colouring_origin(colouring), colouring_band(colouring), rgb);
}

void spacing_colour(float metres, float rgb[3])
{
    band_colour(metres / static_cast<float>(units().metres_per_height), threshold, rgb);
}

void forget_colouring()
{
    /* The bands are only read once fitted for the track_generation they
       were fitted for: with these marks gone they are fitted again. */
    std::vector<float>().swap(frame_values);
    heights_for_track = values_for_track = -1;
    values_for_colouring = -1;
    ++colouring_generation;
}
