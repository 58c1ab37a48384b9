/*
 * test_tcx.cpp - the native TCX reader: activities and courses as tracks,
 * the Tracks of their laps as segments, trackpoints without a position
 * passed over silently, positions that are not sound warned of, the sniff.
 */
#include "formats/recorded.h"
#include "formats/tcx.h"
#include "formats/xml_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Unlike the NMEA tests, the read result comes back inside the Recorded, as r.result.
Recorded read(const std::string& text)
{
    return read_text(read_tcx, text);
}

TEST(Tcx, AnActivityIsATrackAndEachLapsTrackASegment)
{
    // The fixture's first lap has three trackpoints, one with only a heart rate. So the two laps
    // give segments of two fixes and of one.
    Recorded r = read(TCX_ACTIVITY);
    ASSERT_TRUE(r.result.ok) << r.result.problem;
    EXPECT_TRUE(r.warnings.empty()) << "a trackpoint without a position is no fault";
    ASSERT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.tracks[0].name, "2021-06-05T07:30:00Z");
    ASSERT_EQ(r.tracks[0].segments.size(), 2u);
    ASSERT_EQ(r.tracks[0].segments[0].size(), 2u);
    ASSERT_EQ(r.tracks[0].segments[1].size(), 1u);
    const ReadFix& first = r.tracks[0].segments[0][0];
    // First is the Id time plus 0.250 s. 09:30:02+02:00 is 07:30:02Z, so T + 2. The second lap's
    // 07:40:00 is T + 600.
    const double T = 1622878200; /* 2021-06-05T07:30:00Z */
    EXPECT_EQ(first.time, T + 0.25);
    EXPECT_EQ(first.latitude, 48.1);
    EXPECT_EQ(first.longitude, 11.5);
    EXPECT_EQ(first.altitude, 520.4);
    EXPECT_EQ(first.speed, 4.5);
    const ReadFix& second = r.tracks[0].segments[0][1];
    EXPECT_EQ(second.time, T + 2);
    EXPECT_EQ(second.latitude, 48.1001);
    // This trackpoint has no TPX speed, so its speed is NaN.
    EXPECT_TRUE(std::isnan(second.speed));
    EXPECT_EQ(r.tracks[0].segments[1][0].time, T + 600);
}

TEST(Tcx, CoursesAreTracksNamedByTheirNameAndBadPositionsAreWarnedOf)
{
    // Loop's second trackpoint has latitude 91 and its third has no longitude. Both are counted in
    // the one warning, while Loop keeps one fix. Without Time or AltitudeMeters, time and altitude
    // are NaN.
    Recorded r = read(R"(<TrainingCenterDatabase><Courses>
<Course><Name>Loop</Name><Lap><TotalTimeSeconds>1</TotalTimeSeconds></Lap>
<Track><Trackpoint><Position><LatitudeDegrees>1</LatitudeDegrees>
<LongitudeDegrees>2</LongitudeDegrees></Position></Trackpoint>
<Trackpoint><Position><LatitudeDegrees>91</LatitudeDegrees>
<LongitudeDegrees>2</LongitudeDegrees></Position></Trackpoint>
<Trackpoint><Position><LatitudeDegrees>1</LatitudeDegrees></Position></Trackpoint>
</Track></Course>
<Course><Name>Back</Name><Track><Trackpoint><Position><LatitudeDegrees>3</LatitudeDegrees>
<LongitudeDegrees>4</LongitudeDegrees></Position></Trackpoint></Track></Course>
</Courses></TrainingCenterDatabase>)");
    ASSERT_TRUE(r.result.ok) << r.result.problem;
    ASSERT_EQ(r.tracks.size(), 2u);
    EXPECT_EQ(r.tracks[0].name, "Loop");
    EXPECT_EQ(r.tracks[1].name, "Back");
    ASSERT_EQ(r.tracks[0].segments.size(), 1u);
    ASSERT_EQ(r.tracks[0].segments[0].size(), 1u);
    EXPECT_TRUE(std::isnan(r.tracks[0].segments[0][0].time));
    EXPECT_TRUE(std::isnan(r.tracks[0].segments[0][0].altitude));
    EXPECT_EQ(r.tracks[1].segments[0][0].longitude, 4.0);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "2 trackpoints without a sound latitude and longitude skipped");
}

TEST(Tcx, SniffedFromTheRootElementAndOtherFilesRefused)
{
    EXPECT_TRUE(looks_like_tcx(TCX_ACTIVITY, strlen(TCX_ACTIVITY)));
    const char* gpx = "<?xml version=\"1.0\"?><gpx><trk/></gpx>";
    EXPECT_FALSE(looks_like_tcx(gpx, strlen(gpx)));
    Recorded r = read(gpx);
    // A GPX file is refused with this exact problem text.
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.problem, "not a TCX file");
}

} // namespace
