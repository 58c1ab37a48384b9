/*
 * load_hooks.h - the load driver's hooks, for the benchmark and the tests:
 * how long each step of the last load took, and a load from a stream
 * instead of a file.
 *
 * Entry points: LoadTiming, last_load_timing, last_exaggeration_seconds,
 * set_readers, load_track_stream().
 */
#ifndef KESTRIM_LOAD_HOOKS_H
#define KESTRIM_LOAD_HOOKS_H

#include <istream>

/* Wall-clock seconds of each step of the last load; 0 for a step it did
   not take. */
struct LoadTiming {
    double read;       /* reading, parsing and converting the file into frames */
    double centre;     /* extent and centre of gravity */
    double fit;        /* tangents, segments and Bessel tables of the frames */
    double sample;     /* the curve lists' sizes: each is filled when first drawn */
    double statistics; /* what is left to wait of the figures, computed beside the fitting */
};
extern LoadTiming last_load_timing;

/* Seconds the last exaggerate_heights() took. */
extern double last_exaggeration_seconds;

/* How many threads read a set's files (track_set.h): 0, one a core; 1,
   the load alone, one file after the other. */
extern unsigned set_readers;

/* load_track() (load.h), reading the track from a stream that source
   names in messages. */
void load_track_stream(std::istream& in, const char* source);

#endif
