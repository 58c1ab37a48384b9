/*
 * gps_kind.cpp - the kinds of GPS file and their readers, in one table.
 *
 * Entry points: see gps_kind.h.
 */
#include "gps_kind.h"

#include "fit_reader.h"
#include "gpx.h"
#include "igc_reader.h"
#include "kml.h"
#include "nmea_reader.h"
#include "tcx.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

static ReadResult read_fit_text(const char* bytes, size_t size, const FixSink& sink)
{
    return read_fit(reinterpret_cast<const unsigned char*>(bytes), size, sink);
}

/* The kinds, in the order they are told apart: the binary one first, the
   XML ones by their root, the line formats last. */
static const struct KindEntry {
    GpsKind kind;
    const char* lower; /* as a name gives it */
    const char* upper; /* as a message says it */
    bool (*looks_like)(const char* start, size_t size);
    ReadResult (*read)(const char* bytes, size_t size, const FixSink& sink);
} KINDS[] = {
    {GPS_FIT, "fit", "FIT", looks_like_fit, read_fit_text},
    {GPS_GPX, "gpx", "GPX", looks_like_gpx, read_gpx},
    {GPS_TCX, "tcx", "TCX", looks_like_tcx, read_tcx},
    {GPS_KML, "kml", "KML", looks_like_kml, read_kml},
    {GPS_IGC, "igc", "IGC", looks_like_igc, read_igc},
    {GPS_NMEA, "nmea", "NMEA", looks_like_nmea, read_nmea},
};

static const KindEntry* entry_of(GpsKind kind)
{
    for (const KindEntry& k : KINDS)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

GpsKind gps_kind_named(const char* name)
{
    for (const KindEntry& k : KINDS)
        if (strcasecmp(name, k.lower) == 0)
            return k.kind;
    return GPS_UNKNOWN;
}

const char* gps_kind_name(GpsKind kind)
{
    const KindEntry* k = entry_of(kind);
    return k != nullptr ? k->upper : "unknown";
}

GpsKind gps_kind_of(const char* bytes, size_t size)
{
    size_t look = std::min(size, static_cast<size_t>(GPS_KIND_BYTES));
    for (const KindEntry& k : KINDS)
        if (k.looks_like(bytes, look))
            return k.kind;
    return GPS_UNKNOWN;
}

ReadResult read_gps(GpsKind kind, const char* bytes, size_t size, const FixSink& sink)
{
    const KindEntry* k = entry_of(kind);
    if (k == nullptr)
        return ReadResult{false, "of no kind read here"};
    return k->read(bytes, size, sink);
}
