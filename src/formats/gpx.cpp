/*
 * gpx.cpp - GPX 1.0 and 1.1 tracks, segments and fixes from the file's
 * elements.
 */
#include "gpx.h"

#include "text_values.h"
#include "xml_scan.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

/* A read under way. */
struct GpxRead {
    const FixSink* sink;
    bool recognised;  /* the root is <gpx> */
    bool track_begun; /* begin_track() called for the <trk> at hand */
    std::string name; /* of the <trk> at hand */
    bool in_point;    /* within a <trkpt> of a <trkseg> */
    ReadFix fix;      /* the <trkpt> at hand */
    long bad_places;  /* points skipped for their latitude or longitude */
};

const ReadFix NO_FIX = {NAN, NAN, NAN, NAN, NAN};

bool is(const XmlPath& path, size_t up, const char* name)
{
    return strcmp(xml_name(path, up), name) == 0;
}

/* The track is handed on once its name is known: at its first segment. */
void begin_track(GpxRead* r)
{
    if (!r->track_begun)
        r->sink->begin_track(r->sink->context, r->name.c_str());
    r->track_begun = true;
}

double attribute_number(const char** attributes, const char* name)
{
    const char* value = xml_attribute(attributes, name);
    return value != nullptr ? read_number(value, strlen(value)) : NAN;
}

bool on_start(void* context, const XmlPath& path, const char** attributes)
{
    GpxRead* r = (GpxRead*)context;
    if (path.size() == 1) {
        r->recognised = is(path, 0, "gpx");
        return r->recognised;
    }
    if (is(path, 0, "trk") && path.size() == 2) {
        r->track_begun = false;
        r->name.clear();
    } else if (is(path, 0, "trkseg") && is(path, 1, "trk")) {
        begin_track(r);
        r->sink->begin_segment(r->sink->context);
    } else if (is(path, 0, "trkpt") && is(path, 1, "trkseg")) {
        r->in_point = true;
        r->fix = NO_FIX;
        r->fix.latitude = attribute_number(attributes, "lat");
        r->fix.longitude = attribute_number(attributes, "lon");
    }
    return true;
}

/* The text of an element within the <trkpt> at hand: its height, time or
   speed.  A speed may sit in any extension; the first one given counts. */
void point_value(GpxRead* r, const XmlPath& path, const std::string& text)
{
    if (is(path, 1, "trkpt")) {
        if (is(path, 0, "ele"))
            r->fix.altitude = read_number(text.data(), text.size());
        else if (is(path, 0, "time"))
            r->fix.time = read_iso_time(text.data(), text.size());
    }
    if (is(path, 0, "speed") && std::isnan(r->fix.speed))
        r->fix.speed = recorded_speed(read_number(text.data(), text.size()));
}

void end_point(GpxRead* r)
{
    r->in_point = false;
    if (is_valid_place(r->fix.latitude, r->fix.longitude))
        r->sink->fix(r->sink->context, r->fix);
    else
        ++r->bad_places;
}

void on_end(void* context, const XmlPath& path, const std::string& text)
{
    GpxRead* r = (GpxRead*)context;
    if (!r->in_point) {
        if (is(path, 0, "name") && is(path, 1, "trk") && path.size() == 3)
            r->name = trimmed(text);
        else if (is(path, 0, "trk") && path.size() == 2)
            begin_track(r); /* a track without segments still has its name */
        return;
    }
    if (is(path, 0, "trkpt"))
        end_point(r);
    else
        point_value(r, path, text);
}

} // namespace

bool looks_like_gpx(const char* start, size_t size)
{
    return xml_root_is(start, size, "gpx");
}

ReadResult read_gpx(const char* bytes, size_t size, const FixSink& sink)
{
    GpxRead r{&sink, false, false, "", false, NO_FIX, 0};
    XmlScanResult scan = scan_xml(bytes, size, XmlScan{on_start, on_end, &r});
    if (r.bad_places > 0) {
        std::string text = std::to_string(r.bad_places) +
                           (r.bad_places == 1 ? " point" : " points") +
                           " without a sound latitude and longitude skipped";
        sink.warning(sink.context, text.c_str());
    }
    return xml_read_result(scan, r.recognised, "GPX", sink);
}
