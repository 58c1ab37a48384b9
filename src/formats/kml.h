/*
 * kml.h - KML files read natively: Google Earth's tracks and paths.
 *
 * Each Placemark holding a path is a track (named by its <name>); each
 * gx:Track in it is a segment whose fixes pair its <when> times with its
 * gx:coord places ("lon lat alt") in order, and each LineString a segment
 * of its <coordinates> tuples ("lon,lat[,alt]", no times).  A
 * gx:MultiTrack (or MultiGeometry) groups the segments of one track.
 * Places without a sound latitude and longitude are skipped, and the sink
 * is warned once with their count; a gx:Track whose times and places do
 * not pair up is warned of too.
 *
 * Entry points: looks_like_kml(), read_kml().
 */
#ifndef KESTRIM_KML_H
#define KESTRIM_KML_H

#include "fix_sink.h"

#include <cstddef>

/* True when the first bytes of a file open a KML document (root <kml>). */
bool looks_like_kml(const char* start, size_t size);

/* Reads the whole file bytes[0..size) into sink. */
ReadResult read_kml(const char* bytes, size_t size, const FixSink& sink);

#endif
