/*
 * gps_kind.cpp - the kinds of GPS file and their readers.
 *
 * Entry points: see gps_kind.h.
 */
#include "gps_kind.h"

#include "../formats/fit_reader.h"
#include "../formats/gpx.h"
#include "../formats/igc_reader.h"
#include "../formats/kml.h"
#include "../formats/nmea_reader.h"
#include "../formats/tcx.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

/* The content is told from the start of a file: an IGC header runs to
   some kilobytes before its first fix. */
static const size_t LOOK_BYTES = 65536;

struct KindName {
    GpsKind kind;
    const char* lower; /* as a name gives it */
    const char* upper; /* as a message says it */
};

static const KindName KINDS[] = {
    {GPS_GPX, "gpx", "GPX"}, {GPS_TCX, "tcx", "TCX"},    {GPS_KML, "kml", "KML"},
    {GPS_IGC, "igc", "IGC"}, {GPS_NMEA, "nmea", "NMEA"}, {GPS_FIT, "fit", "FIT"},
};

GpsKind gps_kind_named(const char* name)
{
    for (const KindName& k : KINDS)
        if (strcasecmp(name, k.lower) == 0)
            return k.kind;
    return GPS_UNKNOWN;
}

const char* gps_kind_name(GpsKind kind)
{
    for (const KindName& k : KINDS)
        if (k.kind == kind)
            return k.upper;
    return "unknown";
}

/* A FIT file says ".FIT" in bytes 8 to 11 of its header. */
static bool looks_like_fit(const char* start, size_t size)
{
    return size >= 12 && memcmp(start + 8, ".FIT", 4) == 0;
}

GpsKind gps_kind_of(const char* bytes, size_t size)
{
    size_t look = std::min(size, LOOK_BYTES);
    if (looks_like_fit(bytes, look))
        return GPS_FIT;
    if (looks_like_gpx(bytes, look))
        return GPS_GPX;
    if (looks_like_kml(bytes, look))
        return GPS_KML;
    if (looks_like_tcx(bytes, look))
        return GPS_TCX;
    if (looks_like_nmea(bytes, look))
        return GPS_NMEA;
    if (looks_like_igc(bytes, look))
        return GPS_IGC;
    return GPS_UNKNOWN;
}

ReadResult read_gps(GpsKind kind, const char* bytes, size_t size, const FixSink& sink)
{
    switch (kind) {
    case GPS_GPX: return read_gpx(bytes, size, sink);
    case GPS_TCX: return read_tcx(bytes, size, sink);
    case GPS_KML: return read_kml(bytes, size, sink);
    case GPS_IGC: return read_igc(bytes, size, sink);
    case GPS_NMEA: return read_nmea(bytes, size, sink);
    case GPS_FIT: return read_fit(reinterpret_cast<const unsigned char*>(bytes), size, sink);
    case GPS_UNKNOWN: break;
    }
    return ReadResult{false, "of no kind read here"};
}
