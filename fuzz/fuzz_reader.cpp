/*
 * fuzz_reader.cpp - libFuzzer targets over the native readers of GPS
 * files: fuzz_gpx, fuzz_tcx, fuzz_kml, fuzz_igc, fuzz_nmea and fuzz_fit,
 * one a reader (KESTRIM_FUZZ_READER names it).
 *
 * Each input is sniffed and read whole as the reader's file into a sink
 * that aborts on anything a reader must never hand on (fix_checks.h), so
 * that libFuzzer keeps the input as a crash.  Built by the fuzz preset and
 * run by scripts/fuzz.sh SECONDS TARGET, from the seeds in
 * fuzz/seeds/READER.
 */
#include "fix_checks.h"
#include "formats/fit_reader.h"
#include "formats/gpx.h"
#include "formats/igc_reader.h"
#include "formats/kml.h"
#include "formats/nmea_reader.h"
#include "formats/tcx.h"

#include <cstddef>
#include <cstdint>

#define KESTRIM_FUZZ_GPX 1
#define KESTRIM_FUZZ_TCX 2
#define KESTRIM_FUZZ_KML 3
#define KESTRIM_FUZZ_IGC 4
#define KESTRIM_FUZZ_NMEA 5
#define KESTRIM_FUZZ_FIT 6

/* A FIT record holds a header byte and 8 bytes of place at least. */
static const size_t FIT_BYTES_PER_FIX = 9;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    CheckedRead read = {KESTRIM_FUZZ_NAME, 0};
    FixSink sink = checking_sink(&read);
    ReadResult result;
#if KESTRIM_FUZZ_READER == KESTRIM_FUZZ_GPX
    looks_like_gpx(bytes, size);
    result = read_gpx(bytes, size, sink);
#elif KESTRIM_FUZZ_READER == KESTRIM_FUZZ_TCX
    looks_like_tcx(bytes, size);
    result = read_tcx(bytes, size, sink);
#elif KESTRIM_FUZZ_READER == KESTRIM_FUZZ_KML
    looks_like_kml(bytes, size);
    result = read_kml(bytes, size, sink);
#elif KESTRIM_FUZZ_READER == KESTRIM_FUZZ_IGC
    looks_like_igc(bytes, size);
    result = read_igc(bytes, size, sink);
#elif KESTRIM_FUZZ_READER == KESTRIM_FUZZ_NMEA
    looks_like_nmea(bytes, size);
    result = read_nmea(bytes, size, sink);
#elif KESTRIM_FUZZ_READER == KESTRIM_FUZZ_FIT
    result = read_fit(data, size, sink);
    if (read.fixes > size / FIT_BYTES_PER_FIX)
        broken(&read, "more fixes than the bytes can hold", static_cast<double>(read.fixes));
#else
#error "KESTRIM_FUZZ_READER names no reader"
#endif
    check_read_end(read, result);
    return 0;
}
