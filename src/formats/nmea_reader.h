/*
 * nmea_reader.h - NMEA 0183 logs, read natively.
 *
 * The fixes are those of the RMC, GGA and GNS sentences of any talker (GP,
 * GN, GL, GA, BD, ...); ZDA and RMC give the date, which GGA and GNS fixes
 * after them carry on, across midnight too (fixes before the first date
 * take it too, counted back; a log with no date has fixes without times).  RMC and GGA (or GNS) of the
 * same time make one fix: its speed from RMC, its height above mean sea
 * level from GGA or GNS.  A sentence whose checksum does not match is
 * skipped (one warning counts them), and so is a fix the receiver marks
 * invalid (RMC status V, GGA quality 0, GNS mode N).  The whole file is one
 * track; a time going back or a pause of more than five minutes begins a
 * new segment.
 *
 * Entry points: read_nmea, looks_like_nmea.
 */
#ifndef KESTRIM_NMEA_READER_H
#define KESTRIM_NMEA_READER_H

#include "fix_sink.h"

#include <cstddef>

/* Reads the whole file's bytes into the sink; any bytes at all are safe. */
ReadResult read_nmea(const char* bytes, size_t size, const FixSink& sink);

/* Whether the file's first bytes are those of an NMEA log: one of its
   first lines is a sentence ("$GPRMC,...", "$GNGGA,..."). */
bool looks_like_nmea(const char* start, size_t size);

#endif
