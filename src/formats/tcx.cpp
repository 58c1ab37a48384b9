/*
 * tcx.cpp - TCX activities and courses, their tracks and trackpoints, from
 * the file's elements.
 */
#include "tcx.h"

#include "text_values.h"
#include "xml_scan.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

/* A read under way. */
struct TcxRead {
    const FixSink* sink;
    // Set at the root element, returned there from on_start, and handed to xml_read_result once
    // the scan is over.
    bool recognised;  /* the root is <TrainingCenterDatabase> */
    // Cleared at each Activity or Course start and set by begin_track(), so its track begins only
    // once: at its first Track, after the Id or Name has ended, or at its own end if it had no
    // Track.
    bool track_begun; /* begin_track() called for the Activity or Course at hand */
    std::string name; /* of the Activity or Course at hand */
    bool in_point;    /* within a Trackpoint of a Track */
    bool has_position;
    ReadFix fix; /* the Trackpoint at hand */
    long bad_places;
};

// Each given field is NaN, so a Trackpoint without Time, AltitudeMeters or Speed hands those on as
// NaN.
const ReadFix NO_FIX = {NAN, NAN, NAN, NAN, NAN};

bool is(const XmlPath& path, size_t up, const char* name)
{
    return strcmp(xml_name(path, up), name) == 0;
}

/* An Activity within Activities, or a Course within Courses. */
bool is_track_element(const XmlPath& path, size_t up)
{
    return (is(path, up, "Activity") && is(path, up + 1, "Activities")) ||
           (is(path, up, "Course") && is(path, up + 1, "Courses"));
}

/* A Track of a Lap of an Activity, or of a Course, up levels above the
   element at hand. */
bool is_segment_element(const XmlPath& path, size_t up)
{
    // For a Trackpoint, up is 1 and the path reads Trackpoint < Track < Lap < Activity <
    // Activities, or Trackpoint < Track < Course < Courses.
    return is(path, up, "Track") && ((is(path, up + 1, "Lap") && is_track_element(path, up + 2)) ||
                                     is_track_element(path, up + 1));
}

void begin_track(TcxRead* r)
{
    // The guard keeps the Track start and the Activity end from beginning the same track twice.
    if (!r->track_begun)
        r->sink->begin_track(r->sink->context, r->name.c_str());
    r->track_begun = true;
}

bool on_start(void* context, const XmlPath& path, const char**)
{
    TcxRead* r = (TcxRead*)context;
    // A path of one element is the root.
    if (path.size() == 1) {
        r->recognised = is(path, 0, "TrainingCenterDatabase");
        return r->recognised;
    }
    if (is_track_element(path, 0)) {
        r->track_begun = false;
        r->name.clear();
    } else if (is_segment_element(path, 0)) {
        // The track is begun before the segment, so the sink never gets a segment outside a track.
        begin_track(r);
        r->sink->begin_segment(r->sink->context);
    } else if (is(path, 0, "Trackpoint") && is_segment_element(path, 1)) {
        r->in_point = true;
        r->has_position = false;
        r->fix = NO_FIX;
    }
    return true;
}

void point_value(TcxRead* r, const XmlPath& path, const std::string& text)
{
    // Read once for every element and NaN when the text is not a number; only the numeric elements
    // below use it.
    double number = read_number(text.data(), text.size());
    if (is(path, 1, "Trackpoint")) {
        if (is(path, 0, "Time"))
            r->fix.time = read_iso_time(text.data(), text.size());
        else if (is(path, 0, "AltitudeMeters"))
            r->fix.altitude = number;
        else if (is(path, 0, "Position"))
            r->has_position = true;
    } else if (is(path, 1, "Position")) {
        if (is(path, 0, "LatitudeDegrees"))
            r->fix.latitude = number;
        else if (is(path, 0, "LongitudeDegrees"))
            r->fix.longitude = number;
    } else if (is(path, 0, "Speed") && xml_within(path, "Extensions") && std::isnan(r->fix.speed)) {
        r->fix.speed = recorded_speed(number);
    }
}

void end_point(TcxRead* r)
{
    r->in_point = false;
    // A Trackpoint without a Position is dropped and not counted.
    if (!r->has_position)
        return;
    // A Position missing either degree keeps its NaN, which fails every range comparison, so it is
    // counted as a bad place.
    if (is_valid_place(r->fix.latitude, r->fix.longitude))
        r->sink->fix(r->sink->context, r->fix);
    else
        ++r->bad_places;
}

void on_end(void* context, const XmlPath& path, const std::string& text)
{
    TcxRead* r = (TcxRead*)context;
    // Inside a Trackpoint, each ending element is a value of it until the Trackpoint itself ends.
    if (r->in_point) {
        if (is(path, 0, "Trackpoint"))
            end_point(r);
        else
            point_value(r, path, text);
        return;
    }
    bool activity_id = is(path, 0, "Id") && is(path, 1, "Activity");
    bool course_name = is(path, 0, "Name") && is(path, 1, "Course");
    // Only an Id or Name whose parent is a track element names the track, e.g. Activity within
    // Activities.
    if ((activity_id || course_name) && is_track_element(path, 1))
        r->name = trimmed(text);
    else if (is_track_element(path, 0))
        begin_track(r);
}

} // namespace

bool looks_like_tcx(const char* start, size_t size)
{
    return xml_root_is(start, size, "TrainingCenterDatabase");
}

ReadResult read_tcx(const char* bytes, size_t size, const FixSink& sink)
{
    TcxRead r{&sink, false, false, "", false, false, NO_FIX, 0};
    XmlScanResult scan = scan_xml(bytes, size, XmlScan{on_start, on_end, &r});
    if (r.bad_places > 0) {
        // One bad place gives "1 trackpoint without a sound latitude and longitude skipped".
        std::string text = std::to_string(r.bad_places) +
                           (r.bad_places == 1 ? " trackpoint" : " trackpoints") +
                           " without a sound latitude and longitude skipped";
        sink.warning(sink.context, text.c_str());
    }
    return xml_read_result(scan, r.recognised, "TCX", sink);
}
