/*
 * gps_kind.h - the six kinds of GPS file read natively, told by a name or
 * by the file's first bytes, and each handed to its reader.
 *
 * Entry points: GPS_KIND_BYTES, GpsKind, gps_kind_named(), gps_kind_of(), gps_kind_name(),
 * read_gps().
 */
#ifndef KESTRIM_GPS_KIND_H
#define KESTRIM_GPS_KIND_H

#include "fix_sink.h"

#include <cstddef>

/* The first bytes of a file its kind is told by: an IGC header runs to
   some kilobytes before its first fix. */
enum { GPS_KIND_BYTES = 64 * 1024 };

enum GpsKind { GPS_UNKNOWN, GPS_GPX, GPS_TCX, GPS_KML, GPS_IGC, GPS_NMEA, GPS_FIT };

/* The kind a name says, in any case: "gpx", "tcx", "kml", "igc", "nmea",
   "fit"; GPS_UNKNOWN for any other. */
GpsKind gps_kind_named(const char* name);

/* The kind the file's content tells (its first GPS_KIND_BYTES), or
   GPS_UNKNOWN. */
GpsKind gps_kind_of(const char* bytes, size_t size);

/* "GPX", "TCX", ... as messages name the kind. */
const char* gps_kind_name(GpsKind kind);

/* The whole file read by the reader of its kind into sink. */
ReadResult read_gps(GpsKind kind, const char* bytes, size_t size, const FixSink& sink);

#endif
