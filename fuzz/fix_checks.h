/*
 * fix_checks.h - a FixSink for the readers' fuzz targets that aborts on
 * anything a reader must never hand on: a fix off the globe or with an
 * infinite value or a negative speed, a track without a name, an empty
 * warning, a refusal without a reason.  A fix or segment before any track
 * is allowed, as the sink's contract has it (fix_sink.h): the sink opens
 * them itself.
 *
 * Entry points: checking_sink, check_read_end.
 */
#ifndef KESTRIM_FUZZ_FIX_CHECKS_H
#define KESTRIM_FUZZ_FIX_CHECKS_H

#include "formats/fix_sink.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

struct CheckedRead {
    const char* reader; /* named in the report */
    size_t fixes;
};

static void broken(const CheckedRead* read, const char* what, double value)
{
    fprintf(stderr, "%s: %s (%.17g)\n", read->reader, what, value);
    fflush(stderr);
    abort();
}

/* NaN (none) or a finite number. */
static bool none_or_finite(double value)
{
    return std::isnan(value) || std::isfinite(value);
}

inline FixSink checking_sink(CheckedRead* read)
{
    FixSink sink;
    sink.context = read;
    sink.begin_track = [](void* c, const char* name) {
        CheckedRead* r = static_cast<CheckedRead*>(c);
        if (name == nullptr)
            broken(r, "a track without a name", 0);
    };
    sink.begin_segment = [](void*) {};
    sink.fix = [](void* c, const ReadFix& f) {
        CheckedRead* r = static_cast<CheckedRead*>(c);
        if (!(f.latitude >= -90.0 && f.latitude <= 90.0))
            broken(r, "latitude", f.latitude);
        if (!(f.longitude >= -180.0 && f.longitude <= 180.0))
            broken(r, "longitude", f.longitude);
        if (!none_or_finite(f.time))
            broken(r, "time", f.time);
        if (!none_or_finite(f.altitude))
            broken(r, "altitude", f.altitude);
        if (!none_or_finite(f.speed) || f.speed < 0.0)
            broken(r, "speed", f.speed);
        ++r->fixes;
    };
    sink.warning = [](void* c, const char* text) {
        if (text == nullptr || text[0] == '\0')
            broken(static_cast<CheckedRead*>(c), "an empty warning", 0);
    };
    return sink;
}

/* A read that says the file is not of its format hands on no fix. */
inline void check_read_end(const CheckedRead& read, const ReadResult& result)
{
    if (!result.ok && (read.fixes > 0 || result.problem.empty()))
        broken(&read, "not of the format, yet fixes or no reason", static_cast<double>(read.fixes));
}

#endif
