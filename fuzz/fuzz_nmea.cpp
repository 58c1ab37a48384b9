/*
 * fuzz_nmea.cpp - libFuzzer target over the NMEA reader and its sniff.
 *
 * Each input is read as a whole NMEA log into a sink that aborts on any
 * fix or call a reader must never hand on (fix_checks.h), so that
 * libFuzzer keeps the input as a crash.  Built by the fuzz preset and run
 * by scripts/fuzz.sh SECONDS fuzz_nmea.
 */
#include "fix_checks.h"
#include "formats/nmea_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    looks_like_nmea(bytes, size);
    CheckedRead read = {"fuzz_nmea", false, false, 0};
    ReadResult result = read_nmea(bytes, size, checking_sink(&read));
    check_read_end(read, result);
    return 0;
}
