/*
 * fix_sink.h - what a reader of a GPS file hands on: tracks, segments and
 * fixes, in file order.
 *
 * Every native reader (GPX, TCX, KML, IGC, NMEA, FIT) reads the bytes of a
 * whole file and calls the sink as it goes: a track begins (with its name,
 * "" when the file gives none), a segment begins within it (a break: a new
 * trkseg, a pause, a timer stop, a new flight), and each fix follows.  A
 * fix before any begin_track()/begin_segment() call belongs to a first
 * track and segment the sink makes itself.  A value the file does not give
 * is NaN: a fix without a time has none, never 1970.
 *
 * Entry points: ReadFix, FixSink, ReadResult, recorded_speed().
 */
#ifndef KESTRIM_FIX_SINK_H
#define KESTRIM_FIX_SINK_H

#include <cmath>
#include <string>

/* One fix as the file gives it. */
struct ReadFix {
    double time;      /* UTC seconds since 1970-01-01, with its fraction; NaN: none */
    double latitude;  /* degrees, WGS 84 */
    double longitude; /* degrees, WGS 84 */
    double altitude;  /* metres above mean sea level; NaN: none */
    double speed;     /* metres a second, as the device recorded it; NaN: none */
};

/* A speed as a file gives it, in metres a second: a negative one is no
   speed a receiver measures, and counts as none. */
inline double recorded_speed(double metres_a_second)
{
    return metres_a_second >= 0.0 ? metres_a_second : NAN;
}

/* Where a reader hands on what it reads; context is the caller's. */
struct FixSink {
    void (*begin_track)(void* context, const char* name);
    void (*begin_segment)(void* context);
    void (*fix)(void* context, const ReadFix& fix);
    /* A line for the user: something read past or mended ("bad CRC:
       read as far as it is sound"); the reader goes on. */
    void (*warning)(void* context, const char* text);
    void* context;
};

/* How a read ended. */
struct ReadResult {
    bool ok;             /* false: the file is not of the format, or unreadable */
    std::string problem; /* why not, for "cannot open FILE: ..." */
};

#endif
