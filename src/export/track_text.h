/*
 * track_text.h - a GPS file read natively, written in the track format.
 *
 * "T=name" comes before each track, "S" before each further segment of
 * it, and a line a fix, as kestrim.style writes them:
 *   D=2010-08-05T14:25:08,P=45.7720898 14.3575674,V=0.385,A=551.0
 * The UTC time with its milliseconds where it has some, and
 * D=0000-00-00T00:00:00 for a fix without a time (or one outside the years
 * 0000 to 9999); latitude and longitude to 7 decimals; the speed in miles
 * per hour to 3 decimals; the altitude in metres to a tenth, and an empty
 * field after the speed for a fix without one ("V=0.385,").
 *
 * The speed is the file's where it records speeds, else the step from the
 * fix before in the same segment (step_between(), on the places and times
 * as the lines write them), 0 for a segment's first fix and where a time
 * is missing.  A file whose every recorded speed is 0 has none.
 *
 * Entry points: NO_TIME_TEXT, TrackText, track_text_of(), fix_time_text().
 */
#ifndef KESTRIM_TRACK_TEXT_H
#define KESTRIM_TRACK_TEXT_H

#include "../formats/gps_kind.h"

#include <cstddef>
#include <string>
#include <vector>

/* The track format's time of a fix without one. */
extern const char NO_TIME_TEXT[];

/* A file converted. */
struct TrackText {
    ReadResult result;                 /* not ok: the file is not of its kind */
    std::string lines;                 /* the track format, every line ended */
    size_t fixes;                      /* D= lines */
    size_t tracks;                     /* T= lines */
    bool damaged;                      /* a FIT file with a bad checksum or cut short */
    std::vector<std::string> warnings; /* for the user, each naming the file */
};

/* The file bytes[0..size) of the given kind, named `name` in warnings. */
TrackText track_text_of(GpsKind kind, const char* bytes, size_t size, const std::string& name);

/* The time of a fix as its D= line writes it: whole seconds, or with 3
   decimals where the milliseconds are not 0; NO_TIME_TEXT for NaN. */
std::string fix_time_text(double time);

#endif
