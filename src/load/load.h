/*
 * load.h - the load driver: a track file to frames, extent and centre.
 *
 * Entry points: load_track(), load_track_named(), load_track_stream(),
 * exaggerate_heights(), last_load_timing, last_exaggeration_seconds; the
 * track's extent and centre (extent.h).
 */
#ifndef KESTRIM_LOAD_H
#define KESTRIM_LOAD_H

#include "../track/extent.h"

#include <istream>

/* Wall-clock seconds of each step of the last load, for the benchmark. */
struct LoadTiming {
    double read;       /* reading, parsing and converting the file into frames */
    double centre;     /* extent and centre of gravity */
    double fit;        /* tangents, segments and Bessel tables of the frames */
    double sample;     /* the curve lists' sizes: each is filled when first drawn */
    double statistics; /* what is left to wait of the figures, computed beside the fitting */
};
extern LoadTiming last_load_timing;

/* Seconds the last exaggerate_heights() took, for the benchmark. */
extern double last_exaggeration_seconds;

/* Draws the relief factor times as high (1 to 64): converts the fixes
   again, fits their curves again, centres the view on them and computes
   the statistics again; prints "height exaggeration: 4x".  A factor that
   is the one drawn already (once held to 1 to 64) changes nothing. */
void exaggerate_heights(int factor);

/* Empty every list, read the file at path (none if null), fit its curves
   and compute its statistics (statistics.h) without printing them. */
void load_track(const char* path);

/* The same, naming the file name in every message: the file the user gave,
   when path is its conversion. */
void load_track_named(const char* path, const char* name);

/* The same, reading the track from a stream that source names in messages. */
void load_track_stream(std::istream& in, const char* source);

#endif
