/*
 * heights.cpp - altitudes, the geoid and the vertical exaggeration.
 *
 * A fix keeps its altitude above mean sea level and the geoid's undulation
 * where it stands, so that a new exaggeration converts it again without
 * asking the geoid grid a second time.
 *
 * Entry points: see heights.h.
 */
#include "heights.h"

#include "../base/messages.h"
#include "../base/text_format.h"
#include "../track/fix_position.h"
#include "../track/geodesy.h"
#include "../track/pieces.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

int height_exaggeration = 1;
HeightCount height_count = {0, 0, 0.0};

static bool has_altitude(const TrackPoint* point)
{
    return !std::isnan(point->altitude);
}

double fix_height(const TrackPoint* point)
{
    if (!has_altitude(point))
        return FIX_HEIGHT_METRES;
    double lowest = height_count.lowest;
    return lowest + height_exaggeration * (point->altitude - lowest) + point->geoid_undulation;
}

/* Earth-centred and display coordinates from latitude, longitude and height. */
static void convert(TrackPoint* point)
{
    double ecef[3];
    fix_ecef(point->latitude, point->longitude, fix_height(point), ecef);
    place_track_point(point, ecef);
}

static void count_altitudes()
{
    height_count.with_altitude = 0;
    height_count.fixes = static_cast<long long>(frames.size());
    height_count.lowest = 0.0;
    for (const TrackPoint* point : frames) {
        if (!has_altitude(point))
            continue;
        if (height_count.with_altitude == 0 || point->altitude < height_count.lowest)
            height_count.lowest = point->altitude;
        ++height_count.with_altitude;
    }
}

/* The frames of each file, in frame order: of a set, the tracks of one
   file may lie between those of another. */
static std::map<std::string, std::vector<TrackPoint*>> frames_by_file()
{
    std::map<std::string, std::vector<TrackPoint*>> by_file;
    const std::vector<SegmentPiece>& segments = frame_segments();
    for (const TrackPiece& track : frame_tracks()) {
        std::vector<TrackPoint*>& of_file = by_file[track.file];
        for (size_t k = track.first_segment; k < track.first_segment + track.segment_count; ++k)
            for (size_t i = segments[k].first; i < segments[k].first + segments[k].count; ++i)
                of_file.push_back(frames[i]);
    }
    return by_file;
}

/* A fix without altitude takes it from the fix before, or the first one
   that has it, of its own file: a file of a set without any keeps none,
   rather than take a place's half a world away. */
static void fill_missing_altitudes_of(const std::vector<TrackPoint*>& points)
{
    const TrackPoint* known = nullptr;
    for (const TrackPoint* point : points)
        if (has_altitude(point)) {
            known = point;
            break;
        }
    if (known == nullptr)
        return;
    for (TrackPoint* point : points) {
        if (has_altitude(point)) {
            known = point;
            continue;
        }
        point->altitude = known->altitude;
        point->geoid_undulation =
            static_cast<float>(geoid_undulation(point->latitude, point->longitude));
        convert(point);
    }
}

static void fill_missing_altitudes()
{
    for (const auto& file : frames_by_file())
        fill_missing_altitudes_of(file.second);
}

bool settle_heights()
{
    height_exaggeration = 1;
    count_altitudes();
    if (height_count.with_altitude == 0 || height_count.with_altitude == height_count.fixes)
        return false;
    fill_missing_altitudes();
    return true;
}

void report_heights()
{
    char with[THOUSANDS_BYTES], of[THOUSANDS_BYTES];
    if (height_count.with_altitude == 0)
        say("heights: none in the file, %.1f m\n", FIX_HEIGHT_METRES);
    else
        say("heights: from A= on %s of %s fixes, geoid %s\n",
            with_thousands(height_count.with_altitude, with),
            with_thousands(height_count.fixes, of),
            geoid_grid_found() ? GEOID_NAME : "not found (undulation 0)");
}

bool exaggerate_heights_of_frames(int factor)
{
    height_exaggeration = factor;
    if (height_count.with_altitude == 0)
        return false;
    for (TrackPoint* point : frames)
        convert(point);
    return true;
}

void forget_heights()
{
    height_exaggeration = 1;
    height_count = HeightCount{0, 0, 0.0};
}
