/*
 * fuzz_fit.cpp - libFuzzer target over the FIT reader.
 *
 * Each input is read by read_fit() as the whole of a file; AddressSanitizer
 * catches a read past its bytes (the input is copied into a buffer of
 * exactly its size), and the sink checks what the reader hands on: a fix
 * has a finite place on the globe, its time, altitude and speed are finite
 * or NaN, and tracks, segments and fixes come in order.  A broken rule
 * aborts, so that libFuzzer keeps the input.  Built by the fuzz preset
 * (build/fuzz/fuzz_fit); seeds are in fuzz/fit-seeds:
 *
 *   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_fit
 *   mkdir -p build/fuzz/fit-corpus
 *   build/fuzz/fuzz_fit -max_total_time=60 build/fuzz/fit-corpus fuzz/fit-seeds
 */
#include "formats/fit_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

struct Seen {
    bool in_track;   /* begin_track() called */
    bool in_segment; /* begin_segment() called since */
    size_t fixes;
};

static void fail(const char* what)
{
    fprintf(stderr, "fuzz_fit: %s\n", what);
    fflush(stderr);
    abort();
}

static void on_track(void* context, const char* name)
{
    Seen* seen = static_cast<Seen*>(context);
    if (name == nullptr || strlen(name) > 4096)
        fail("a track's name is null or absurd");
    seen->in_track = true;
    seen->in_segment = false;
}

static void on_segment(void* context)
{
    Seen* seen = static_cast<Seen*>(context);
    if (!seen->in_track)
        fail("a segment before any track");
    seen->in_segment = true;
}

static void finite_or_nan(double value, const char* what)
{
    if (std::isinf(value))
        fail(what);
}

static void on_fix(void* context, const ReadFix& fix)
{
    Seen* seen = static_cast<Seen*>(context);
    if (!seen->in_segment)
        fail("a fix outside a segment");
    if (!std::isfinite(fix.latitude) || fabs(fix.latitude) > 90.0)
        fail("a fix's latitude is not on the globe");
    if (!std::isfinite(fix.longitude) || fabs(fix.longitude) > 180.0)
        fail("a fix's longitude is not on the globe");
    finite_or_nan(fix.time, "a fix's time is infinite");
    finite_or_nan(fix.altitude, "a fix's altitude is infinite");
    finite_or_nan(fix.speed, "a fix's speed is infinite");
    ++seen->fixes;
}

static void on_warning(void* context, const char* text)
{
    (void)context;
    if (text == nullptr || text[0] == '\0')
        fail("an empty warning");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    Seen seen = {false, false, 0};
    FixSink sink{on_track, on_segment, on_fix, on_warning, &seen};
    ReadResult result = read_fit(bytes.data(), bytes.size(), sink);
    if (!result.ok && (seen.fixes > 0 || result.problem.empty()))
        fail("a refused file handed on fixes, or said no why");
    /* every record holds at least a header byte and 8 bytes of place */
    if (seen.fixes > size / 9)
        fail("more fixes than the bytes can hold");
    return 0;
}
