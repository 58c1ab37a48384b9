/*
 * stats_command.h - "kestrim --stats FILE": the statistics of a track on
 * standard output, without a window.
 *
 * Entry points: run_stats_command(), run_stats_set_command().
 */
#ifndef KESTRIM_STATS_COMMAND_H
#define KESTRIM_STATS_COMMAND_H

#include <vector>

/* Converts path as the viewer does (format as --format gives it, or
   null), loads it with its messages held back and prints the statistics
   block alone: the exit status, 0; or 1 after one line saying why the
   file cannot be opened. */
int run_stats_command(const char* path, const char* format);

/* The same for several files and folders (file_set.h), name naming them
   all: the block of the whole set, "tracks: N" and a line a track
   (format_track_lines(), statistics.h), then a line a file read; 0 when
   one file at least was read, else 1 after each one's line. */
int run_stats_set_command(const std::vector<const char*>& paths, const char* format,
                          const char* name);

#endif
