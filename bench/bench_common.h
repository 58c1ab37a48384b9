/*
 * bench_common.h - what the benchmark's parts share: memory readings and
 * the result line format.
 *
 * Every result is printed as one "key value" line on standard output, so
 * that scripts/bench.sh can gather them into the table.
 *
 * Entry points: resident_bytes(), peak_resident_bytes(), report(),
 * generate_track(), run_load_bench(), run_read_bench(), run_gpx_bench(), run_draw_bench(),
 * run_first_picture_bench(), run_viewer_bench(), gpx_floor_seconds(),
 * ViewerOpening, open_in_viewer(), generate_ride_set(), run_set_bench(),
 * run_set_one_bench(); the clock is the program's own (track/clock.h).
 */
#ifndef KESTRIM_BENCH_COMMON_H
#define KESTRIM_BENCH_COMMON_H

#include "base/clock.h"

#include <cstddef>
#include <string>
#include <vector>

/* Resident memory of this process now, and at its peak, in bytes. */
size_t resident_bytes();
size_t peak_resident_bytes();

/* One result line: "key value". */
void report(const char* key, double value);

/* Writes a random-walk track of count fixes to path, as a track file or as
   GPX; the same seed gives the same walk. */
int generate_track(const char* path, long count, unsigned seed, bool gpx);

/* The load figures of the track at path, and their floors. */
int run_load_bench(const char* path);

/* The GPX at gpx read natively against its floor, beside the load of the
   same fixes as the track file at track. */
int run_gpx_bench(const char* gpx, const char* track);

/* kestrim_bench read PATH [ROUNDS]: a track file read on one thread and in
   pieces, against the parse floor, in alternating rounds. */
int run_read_bench(const char* path, int rounds);

/* Frames per second of the display cycle and of the renderer's floor, in a window. */
int run_draw_bench(const char* path, double seconds_per_figure);

/* The real viewer at kestrim, started on track: the time from its start to
   its first picture, and its memory then. */
int run_first_picture_bench(const char* kestrim, const char* track);

/* The real viewer with --fps (and --no-lod): its frame rates at rest, zoomed
   in and while dragging, and its memory after drawing every curve list. */
int run_viewer_bench(const char* kestrim, const char* track, bool no_lod);

/* The GPX floor of one file: read into memory and scanned by expat, the
   handlers taking lat, lon, ele and time; wall-clock seconds, CPU seconds
   into *cpu. */
double gpx_floor_seconds(const char* gpx, double* cpu);

/* The real viewer opened once: up to its first picture, and with
   rest_fps its --fps rate at rest after it (args must hold --fps). */
struct ViewerOpening {
    double first_picture;              /* seconds from its start */
    long fixes;                        /* of its statistics */
    double resident_bytes, peak_bytes; /* at the first picture */
    double rest_fps;                   /* NaN when not measured */
};
ViewerOpening open_in_viewer(const char* kestrim, const std::vector<std::string>& args,
                             bool rest_fps);

/* Writes files GPX rides of points fixes, one a day along a few routes
   of one town, into the folder where (or all into the one GPX file where
   when one_file); the same seed gives the same rides. */
int generate_ride_set(const char* where, long files, long points, unsigned seed, bool one_file);

/* The viewer opening the GPX files of folder as one set, against their
   floor and against opening them one by one (a sample of at most sample). */
int run_set_bench(const char* kestrim, const char* folder, size_t sample);

/* The viewer opening one GPX file of the same rides, to compare. */
int run_set_one_bench(const char* kestrim, const char* gpx);

#endif
