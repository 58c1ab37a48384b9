/*
 * igc_reader.h - the IGC flight recorder file, read natively.
 *
 * Each flight becomes a track of one segment, named by the file's pilot,
 * glider and date where the headers give them.  A fix is a B record: its
 * time on the date of the HFDTE header (a time going back across midnight
 * is the next day; a fraction of a second where an I record names a TDS
 * extension), its latitude and longitude, and as its height the GNSS
 * altitude when the flight has any non-zero one, else the pressure
 * altitude.  Records marked V (no 3D fix) are kept, as gpsbabel keeps
 * them.  A new flight begins at a new A record or HFDTE header after fixes,
 * or where the time steps back more than an hour within a day.
 *
 * Entry points: read_igc, looks_like_igc.
 */
#ifndef KESTRIM_IGC_READER_H
#define KESTRIM_IGC_READER_H

#include "fix_sink.h"

#include <cstddef>

/* Reads the whole file's bytes into the sink; any bytes at all are safe. */
ReadResult read_igc(const char* bytes, size_t size, const FixSink& sink);

/* Whether the file's first bytes are those of an IGC file: an A record
   (its manufacturer's code) first, and H or B records after it. */
bool looks_like_igc(const char* start, size_t size);

#endif
