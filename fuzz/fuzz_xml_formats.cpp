/*
 * fuzz_xml_formats.cpp - libFuzzer targets over the native XML readers:
 * fuzz_gpx, fuzz_tcx and fuzz_kml, one a reader (KESTRIM_FUZZ_FORMAT names
 * it).  Each input is sniffed and read whole as the reader's file; every
 * fix the sink is handed must lie on the globe, with a time, height and
 * speed that are NaN or finite, and any broken invariant aborts, so that
 * libFuzzer keeps the input as a crash.  Built by the fuzz preset; run by
 * hand, e.g. build/fuzz/fuzz_gpx -max_total_time=60 -dict=fuzz/xml.dict DIR.
 */
#include "formats/gpx.h"
#include "formats/kml.h"
#include "formats/tcx.h"
#include "formats/text_values.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define KESTRIM_FUZZ_GPX 1
#define KESTRIM_FUZZ_TCX 2
#define KESTRIM_FUZZ_KML 3

static void fail(const char* what, double value)
{
    fprintf(stderr, "fuzz_xml_formats: %s = %.17g breaks the fix invariants\n", what, value);
    fflush(stderr);
    abort();
}

static void require_nan_or_finite(const char* what, double value)
{
    if (!std::isnan(value) && !std::isfinite(value))
        fail(what, value);
}

static void on_track(void*, const char*) {}

static void on_segment(void*) {}

static void on_fix(void*, const ReadFix& fix)
{
    if (!is_valid_place(fix.latitude, fix.longitude))
        fail("latitude", fix.latitude);
    require_nan_or_finite("time", fix.time);
    require_nan_or_finite("altitude", fix.altitude);
    require_nan_or_finite("speed", fix.speed);
}

static void on_warning(void*, const char* text)
{
    if (text == nullptr || text[0] == '\0')
        fail("warning without text", 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = (const char*)data;
    FixSink sink{on_track, on_segment, on_fix, on_warning, nullptr};
#if KESTRIM_FUZZ_FORMAT == KESTRIM_FUZZ_GPX
    looks_like_gpx(bytes, size);
    read_gpx(bytes, size, sink);
#elif KESTRIM_FUZZ_FORMAT == KESTRIM_FUZZ_TCX
    looks_like_tcx(bytes, size);
    read_tcx(bytes, size, sink);
#elif KESTRIM_FUZZ_FORMAT == KESTRIM_FUZZ_KML
    looks_like_kml(bytes, size);
    read_kml(bytes, size, sink);
#else
#error "KESTRIM_FUZZ_FORMAT names no reader"
#endif
    return 0;
}
