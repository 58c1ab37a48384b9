/*
 * track_file.h - reading a track file from disk into the frame list.
 *
 * Only a regular file is read, and only the bytes it held when it was
 * opened: a FIFO, a device or a socket would block the load or never end
 * it, and a file that grows while it is read would never be done.
 *
 * A GPS file of a format read natively (GPX, TCX, KML, IGC, NMEA, FIT) is
 * told by its first bytes and read by its reader (gps_reader.h).
 *
 * Entry points: open_file(), open_file_named(), read_file_named(), track_file_problem(),
 * file_format_read(), file_refused().
 */
#ifndef KESTRIM_TRACK_FILE_H
#define KESTRIM_TRACK_FILE_H

/* Read the whole track file at path into frames; reports when it cannot. */
void open_file(const char* path);

/* The same, naming the file name in every message instead of path: the
   file the user gave, when path is its conversion. */
void open_file_named(const char* path, const char* name);

/* The same without the line "Reading coordinates from": one file of a
   set, whose line is said once for the whole set. */
void read_file_named(const char* path, const char* name);

/* Why the last open_file() could not read its whole file ("No such file
   or directory", "it is a directory, not a track file"); null when it did. */
const char* track_file_problem();

/* What the last open_file() read the file as: "track" for lines, or the
   format of its native reader ("GPX", "FIT"); null when it did not read
   it whole (track_file_problem() says why). */
const char* file_format_read();

/* True when the last open_file() opened a GPS file its reader could not
   read, or that held no track point: track_file_problem() says why. */
bool file_refused();

#endif
