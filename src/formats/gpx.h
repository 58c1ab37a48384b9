/*
 * gpx.h - GPX 1.0 and 1.1 files read natively.
 *
 * Each <trk> is a track (named by its <name>), each <trkseg> a segment,
 * each <trkpt lat lon> a fix with its <ele>, its <time> (to the fraction
 * of a second, in any zone) and its speed where the file records one:
 * GPX 1.0's <speed>, or a <speed> of any extension (Garmin's
 * TrackPointExtension), in metres a second.  Routes and waypoints are not
 * tracks and are passed over.  Points without a sound latitude and
 * longitude are skipped, and the sink is warned once with their count.
 *
 * Entry points: looks_like_gpx(), read_gpx().
 */
#ifndef KESTRIM_GPX_H
#define KESTRIM_GPX_H

#include "fix_sink.h"

#include <cstddef>

/* True when the first bytes of a file open a GPX document (root <gpx>). */
bool looks_like_gpx(const char* start, size_t size);

/* Reads the whole file bytes[0..size) into sink. */
ReadResult read_gpx(const char* bytes, size_t size, const FixSink& sink);

#endif
