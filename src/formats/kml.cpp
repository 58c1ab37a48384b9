/*
 * kml.cpp - KML placemarks, their gx:Tracks and LineStrings, from the
 * file's elements.
 */
#include "kml.h"

#include "text_values.h"
#include "xml_scan.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* A place of a gx:coord or a coordinates tuple. */
struct Place {
    double longitude, latitude, altitude;
};

/* A read under way. */
struct KmlRead {
    const FixSink* sink;
    bool recognised; /* the root is <kml> */
    bool in_placemark;
    bool track_begun;          /* begin_track() called for the Placemark at hand */
    std::string name;          /* of the Placemark at hand */
    std::vector<double> whens; /* of the gx:Track at hand */
    std::vector<Place> coords; /* of the gx:Track at hand */
    long bad_places;
    long unpaired_tracks; /* gx:Tracks with more or fewer times than places */
};

bool is(const XmlPath& path, size_t up, const char* name)
{
    return strcmp(xml_name(path, up), name) == 0;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/* The numbers of text[begin..end) split at separator (and white space
   around it), at most count of them into values; how many there were. */
int split_numbers(const char* begin, const char* end, char separator, double* values, int count)
{
    int found = 0;
    while (begin < end) {
        const char* stop = (const char*)memchr(begin, separator, (size_t)(end - begin));
        if (stop == nullptr)
            stop = end;
        if (found < count)
            values[found] = read_number(begin, (size_t)(stop - begin));
        ++found;
        begin = stop == end ? end : stop + 1;
    }
    return found;
}

/* A place from "lon lat [alt]" (separator ' ') or "lon,lat[,alt]" (','). */
Place read_place(const char* begin, const char* end, char separator)
{
    double values[3] = {NAN, NAN, NAN};
    int found = split_numbers(begin, end, separator, values, 3);
    if (found < 2 || found > 3)
        return Place{NAN, NAN, NAN};
    return Place{values[0], values[1], values[2]};
}

/* The track is handed on at its first segment: a Placemark of a point
   alone is no track.  Paths outside any Placemark make one unnamed track
   (until the next Placemark). */
void begin_segment(KmlRead* r)
{
    if (!r->track_begun)
        r->sink->begin_track(r->sink->context, r->in_placemark ? r->name.c_str() : "");
    r->track_begun = true;
    r->sink->begin_segment(r->sink->context);
}

void hand_on(KmlRead* r, double time, const Place& place)
{
    if (!is_valid_place(place.latitude, place.longitude)) {
        ++r->bad_places;
        return;
    }
    r->sink->fix(r->sink->context,
                 ReadFix{time, place.latitude, place.longitude, place.altitude, NAN});
}

/* A gx:Track ends: its times and places in pairs, in order. */
void end_track(KmlRead* r)
{
    if (r->whens.size() != r->coords.size())
        ++r->unpaired_tracks;
    for (size_t i = 0; i < r->coords.size(); ++i)
        hand_on(r, i < r->whens.size() ? r->whens[i] : NAN, r->coords[i]);
    r->whens.clear();
    r->coords.clear();
}

/* A LineString's coordinates: tuples "lon,lat[,alt]" between white space. */
void line_string(KmlRead* r, const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    for (;;) {
        while (p < end && is_space(*p))
            ++p;
        if (p == end)
            return;
        const char* tuple = p;
        while (p < end && !is_space(*p))
            ++p;
        hand_on(r, NAN, read_place(tuple, p, ','));
    }
}

/* A gx:Track or KML 2.3's Track. */
bool is_track(const XmlPath& path, size_t up)
{
    return is(path, up, "Track");
}

bool on_start(void* context, const XmlPath& path, const char**)
{
    KmlRead* r = (KmlRead*)context;
    if (path.size() == 1) {
        r->recognised = is(path, 0, "kml");
        return r->recognised;
    }
    if (is(path, 0, "Placemark")) {
        r->in_placemark = true;
        r->track_begun = false;
        r->name.clear();
    } else if (is_track(path, 0) || is(path, 0, "LineString")) {
        begin_segment(r);
    }
    return true;
}

void on_end(void* context, const XmlPath& path, const std::string& text)
{
    KmlRead* r = (KmlRead*)context;
    if (is_track(path, 1) && is(path, 0, "when")) {
        r->whens.push_back(read_iso_time(text.data(), text.size()));
    } else if (is_track(path, 1) && is(path, 0, "coord")) {
        const char* begin = text.data();
        const char* end = begin + text.size();
        while (begin < end && is_space(*begin))
            ++begin;
        while (end > begin && is_space(end[-1]))
            --end;
        r->coords.push_back(read_place(begin, end, ' '));
    } else if (is_track(path, 0)) {
        end_track(r);
    } else if (is(path, 0, "coordinates") && is(path, 1, "LineString")) {
        line_string(r, text);
    } else if (is(path, 0, "name") && is(path, 1, "Placemark")) {
        r->name = trimmed(text);
    } else if (is(path, 0, "Placemark")) {
        r->in_placemark = false;
        r->track_begun = false;
    }
}

} // namespace

bool looks_like_kml(const char* start, size_t size)
{
    return xml_root_is(start, size, "kml");
}

ReadResult read_kml(const char* bytes, size_t size, const FixSink& sink)
{
    KmlRead r{&sink, false, false, false, "", {}, {}, 0, 0};
    XmlScanResult scan = scan_xml(bytes, size, XmlScan{on_start, on_end, &r});
    if (r.bad_places > 0) {
        std::string text = std::to_string(r.bad_places) +
                           (r.bad_places == 1 ? " place" : " places") +
                           " without a sound latitude and longitude skipped";
        sink.warning(sink.context, text.c_str());
    }
    if (r.unpaired_tracks > 0) {
        std::string text = std::to_string(r.unpaired_tracks) +
                           (r.unpaired_tracks == 1 ? " gx:Track has" : " gx:Tracks have") +
                           " more or fewer times than places: paired in order, the rest"
                           " without a time or left out";
        sink.warning(sink.context, text.c_str());
    }
    return xml_read_result(scan, r.recognised, "KML", sink);
}
