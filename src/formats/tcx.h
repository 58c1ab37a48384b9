/*
 * tcx.h - Garmin Training Center (TCX) files read natively.
 *
 * Each Activity is a track (named by its Id, the start time) and each
 * Track of its Laps a segment; each Course likewise (named by its Name).
 * A Trackpoint gives a fix with its Time, Position, AltitudeMeters and the
 * Speed of its extension (TPX), in metres a second.  Trackpoints without a
 * Position (a heart rate only, common while the receiver has no fix) are
 * passed over silently; those with a Position that is not sound are
 * skipped, and the sink is warned once with their count.
 *
 * Entry points: looks_like_tcx(), read_tcx().
 */
#ifndef KESTRIM_TCX_H
#define KESTRIM_TCX_H

#include "fix_sink.h"

#include <cstddef>

/* True when the first bytes of a file open a TCX document (root
   <TrainingCenterDatabase>). */
bool looks_like_tcx(const char* start, size_t size);

/* Reads the whole file bytes[0..size) into sink. */
ReadResult read_tcx(const char* bytes, size_t size, const FixSink& sink);

#endif
