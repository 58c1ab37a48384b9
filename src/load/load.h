/*
 * load.h - the load driver: a track file to frames, extent and centre,
 * curves and figures.
 *
 * Entry points: load_track(), load_track_named(), load_track_figures(),
 * load_track_set(), load_track_set_figures(), exaggerate_heights(),
 * say_file_read(), say_pieces_read(); the track's extent and centre
 * (extent.h).  For the benchmark and the tests: load_hooks.h.
 */
#ifndef KESTRIM_LOAD_H
#define KESTRIM_LOAD_H

#include "../track/extent.h"

#include "track_set.h"

#include <cstddef>
#include <vector>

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

/* The figures alone, for a command that draws nothing: the file read and
   its heights settled as load_track_named() does, and its statistics;
   no extent, centre or curves, and none of their lines. */
void load_track_figures(const char* path, const char* name);

/* Several files as one set (track_set.h), as load_track_named() loads
   one: each file's lines of what it said and read, then "Reading
   coordinates from NAME" once, name naming the set as the user gave it.
   What each file gave is handed back. */
std::vector<FileRead> load_track_set(const std::vector<SetFile>& files, const char* format,
                                     const char* name);

/* The same for the figures alone, as load_track_figures(). */
std::vector<FileRead> load_track_set_figures(const std::vector<SetFile>& files, const char* format,
                                             const char* name);

/* The one line of what the last load read:
     read ride.gpx (GPX): 3,453 fixes in 1 track, 2 segments
   or, when converted_kind names what gpsbabel converted it from,
     converted walk.gpx (GPX) with gpsbabel: 296 fixes in 8 tracks, 8 segments
   name as the user gave it.  Nothing when the load read no file. */
void say_file_read(const char* name, const char* converted_kind);

/* The same line for one file of a set, of what its read left: nothing
   when format is null. */
void say_pieces_read(const char* name, const char* format, const char* converted_kind, size_t fixes,
                     size_t tracks, size_t segments);

#endif
