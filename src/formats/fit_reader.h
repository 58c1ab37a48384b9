/*
 * fit_reader.h - FIT files (the binary activity files of sports watches and
 * bike computers) read from their bytes into tracks, segments and fixes.
 *
 * read_fit() walks the file's records by their definitions (either byte
 * order, developer fields skipped, compressed timestamps resolved) and hands
 * the sink every record message that holds a position.  Each FIT file of a
 * chain (several written back to back) is a track of its own, named after
 * its sport when it has a single one; a timer stopped and started again
 * begins a new segment.  The file's CRC is checked: a file whose CRC does not
 * match, or that is cut short, is read as far as its records are whole, with
 * a warning.  Any input is safe: every read is bounds-checked.
 *
 * Entry points: read_fit(), looks_like_fit(), FIT_EPOCH_UNIX.
 */
#ifndef KESTRIM_FIT_READER_H
#define KESTRIM_FIT_READER_H

#include "fix_sink.h"

#include <cstddef>

/* 1989-12-31 00:00 UTC, where FIT's times count from, in Unix seconds. */
static const double FIT_EPOCH_UNIX = 631065600.0;

/* Reads the whole FIT file (or chain of files) in bytes[0, size) into sink.
   Not ok only when the bytes do not begin with a FIT file header. */
ReadResult read_fit(const unsigned char* bytes, size_t size, const FixSink& sink);

/* The file begins with a FIT file header: its size, then ".FIT" at byte 8. */
bool looks_like_fit(const char* start, size_t size);

#endif
