/*
 * load.h - the load driver: a track file to frames, extent and centre,
 * curves and figures.
 *
 * Entry points: load_track(), load_track_named(), load_track_figures(),
 * exaggerate_heights(), say_file_read(); the track's extent and centre (extent.h).  For the
 * benchmark and the tests: load_hooks.h.
 */
#ifndef KESTRIM_LOAD_H
#define KESTRIM_LOAD_H

#include "../track/extent.h"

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

/* The one line of what the last load read:
     read ride.gpx (GPX): 3,453 fixes in 1 track, 2 segments
   or, when converted_kind names what gpsbabel converted it from,
     converted walk.gpx (GPX) with gpsbabel: 296 fixes in 8 tracks, 8 segments
   name as the user gave it.  Nothing when the load read no file. */
void say_file_read(const char* name, const char* converted_kind);

#endif
