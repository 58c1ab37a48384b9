/*
 * fuzz_igc.cpp - libFuzzer target over the IGC reader and its sniff.
 *
 * Each input is read as a whole IGC file into a sink that aborts on any
 * fix or call a reader must never hand on (fix_checks.h), so that
 * libFuzzer keeps the input as a crash.  Built by the fuzz preset and run
 * by scripts/fuzz.sh SECONDS fuzz_igc.
 */
#include "fix_checks.h"
#include "formats/igc_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    looks_like_igc(bytes, size);
    CheckedRead read = {"fuzz_igc", false, false, 0};
    ReadResult result = read_igc(bytes, size, checking_sink(&read));
    check_read_end(read, result);
    return 0;
}
