/*
 * colouring.h - what the colours of the track's points say.
 *
 * The start colouring is the spacing between samples, in bands of
 * `threshold` metres; key k cycles on to the speed from time and distance,
 * the recorded speed (the V= field) and the height, each in the same five
 * bands (red, yellow, green, cyan, blue) of its own unit.  The spacing's
 * bands are the threshold wide; the speeds' (from 0) and the heights' are
 * fitted to the track's range at start, and the threshold widens and
 * narrows them in proportion.  In the spacing colouring the raw fixes stay
 * red; in the others they take their colour too.  Values, bands and the
 * threshold are in the user's units (units.h): km/h or mph, m or ft.
 *
 * Entry points: Colouring, colouring, next_colouring(), colouring_name(),
 * colouring_unit(), colouring_band(), colouring_origin(), fit_bands(),
 * frame_colour_value(), value_colour(), spacing_colour(), track_colour(),
 * TRACK_PALETTE_SIZE,
 * colouring_generation, forget_colouring().
 */
#ifndef KESTRIM_COLOURING_H
#define KESTRIM_COLOURING_H

#include <cstddef>

enum Colouring {
    COLOURING_SPACING = 0,        /* between the samples around a point */
    COLOURING_SPEED = 1,          /* from the distance and time between fixes (step.h) */
    COLOURING_RECORDED_SPEED = 2, /* the receiver's own, from V= */
    COLOURING_HEIGHT = 3,         /* above mean sea level */
    COLOURING_BY_TRACK = 4,       /* the track a point is of; only with two tracks or more */
    COLOURING_COUNT = 5,
};

extern int colouring;             /* how the points are coloured; spacing at start */
extern long colouring_generation; /* goes up whenever a colour may have changed */

/* The next colouring (key k), past height when the track has none and past
   by track when the frames hold only one; prints "colouring: recorded speed". */
void next_colouring();

/* "spacing", "speed", "recorded speed", "height", "by track". */
const char* colouring_name(int which);

/* "m" or "km/h"; "ft" or "mph" in imperial units. */
const char* colouring_unit(int which);

/* The width of one band in that unit: the threshold for the spacing; for
   the heights, and for the speed being shown, the fitted band
   (fit_bands()) times the threshold over its start. */
float colouring_band(int which);

/* The value where the first band starts: 0, or for heights the fitted
   origin. */
float colouring_origin(int which);

/* The bands at start for values from lowest to highest: the narrowest
   round band (1, 2, 2.5 or 5 times a power of ten, 1 at least) whose five
   bands, from the lowest rounded down to the band's power of ten, hold
   the whole range: a range of more than 4 takes three of the five bands
   or more. */
void fit_bands(double lowest, double highest, double* band, double* origin);

/* The value of frame i in the current colouring's unit (not for spacing,
   which is a sample's own; by track, its track's index into
   frame_tracks()); false when it has none. */
bool frame_colour_value(size_t i, float* value);

/* The colour of a value of the current colouring. */
void value_colour(float value, float rgb[3]);

enum { TRACK_PALETTE_SIZE = 8 }; /* hues of the colouring by track */

/* The colour of a track by its index into frame_tracks(): the palette's
   hues in turn. */
void track_colour(size_t track, float rgb[3]);

/* The colour of a spacing of samples of so many metres, in bands of the
   threshold in the user's unit. */
void spacing_colour(float metres, float rgb[3]);

/* No value of any frame kept and no band fitted, as before any load: each
   is worked out again from the frames when next asked for.  The colouring
   chosen (key k) stays; colouring_generation goes up. */
void forget_colouring();

#endif
