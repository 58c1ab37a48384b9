/*
 * test_kml.cpp - the native KML reader: a placemark's gx:Tracks (times and
 * places paired in order) and LineStrings as the segments of its track,
 * points passed over, places that are not sound and unpaired times warned
 * of, the sniff.
 */
#include "formats/kml.h"
#include "formats/recorded.h"
#include "formats/xml_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Each test reads its text with read_kml through this one call.
Recorded read(const std::string& text)
{
    return read_text(read_kml, text);
}

// The fixture's point placemark gives no track. The first track's second fix lies 5.5 s after T,
// and its second segment starts an hour after T. The LineString path has no times, and its third
// place gives no height.
TEST(Kml, PlacemarksOfPathsAreTracksAndTheirPathsSegments)
{
    Recorded r = read(KML_TRACKS);
    ASSERT_TRUE(r.result.ok) << r.result.problem;
    EXPECT_TRUE(r.warnings.empty());
    ASSERT_EQ(r.tracks.size(), 2u) << "the point's placemark is no track";
    EXPECT_EQ(r.tracks[0].name, "Morning");
    ASSERT_EQ(r.tracks[0].segments.size(), 2u);
    ASSERT_EQ(r.tracks[0].segments[0].size(), 2u);
    ASSERT_EQ(r.tracks[0].segments[1].size(), 1u);
    const double T = 1588327200; /* 2020-05-01T10:00:00Z */
    const ReadFix& second = r.tracks[0].segments[0][1];
    EXPECT_EQ(second.time, T + 5.5);
    EXPECT_EQ(second.latitude, 37.4002);
    EXPECT_EQ(second.longitude, -122.1001);
    EXPECT_EQ(second.altitude, 11.0);
    EXPECT_TRUE(std::isnan(second.speed));
    EXPECT_EQ(r.tracks[0].segments[1][0].time, T + 3600);

    EXPECT_EQ(r.tracks[1].name, "Path");
    ASSERT_EQ(r.tracks[1].segments.size(), 1u);
    const std::vector<ReadFix>& path = r.tracks[1].segments[0];
    ASSERT_EQ(path.size(), 3u);
    EXPECT_TRUE(std::isnan(path[0].time));
    EXPECT_EQ(path[1].latitude, 37.61);
    EXPECT_EQ(path[1].longitude, -122.31);
    EXPECT_EQ(path[1].altitude, 101.0);
    EXPECT_TRUE(std::isnan(path[2].altitude));
}

// Times pair with places by position before any place is refused. The place with latitude 95 takes
// the second time with it, so "1 3" (longitude 1, latitude 3) has no time. The unsound places are
// 95, "x,3" and the four-value "4,5,6,7", three in all, with the gx:Track mismatch warned of
// separately.
TEST(Kml, UnsoundPlacesAndUnpairedTimesAreWarnedOf)
{
    Recorded r = read(R"(<kml xmlns:gx="http://www.google.com/kml/ext/2.2"><Placemark>
<gx:Track><when>2020-05-01T10:00:00Z</when><when>2020-05-01T10:00:01Z</when>
<gx:coord>1 2 3</gx:coord><gx:coord>1 95 3</gx:coord><gx:coord>1 3</gx:coord></gx:Track>
<LineString><coordinates>1,2 x,3 4,5,6,7 7,8</coordinates></LineString>
</Placemark></kml>)");
    ASSERT_TRUE(r.result.ok) << r.result.problem;
    ASSERT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.tracks[0].name, "");
    ASSERT_EQ(r.tracks[0].segments.size(), 2u);
    ASSERT_EQ(r.tracks[0].segments[0].size(), 2u);
    EXPECT_EQ(r.tracks[0].segments[0][0].time, 1588327200.0);
    EXPECT_TRUE(std::isnan(r.tracks[0].segments[0][1].time)) << "the third place has no time";
    EXPECT_EQ(r.tracks[0].segments[0][1].latitude, 3.0);
    ASSERT_EQ(r.tracks[0].segments[1].size(), 2u);
    EXPECT_EQ(r.tracks[0].segments[1][1].longitude, 7.0);
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_EQ(r.warnings[0], "3 places without a sound latitude and longitude skipped");
    EXPECT_EQ(r.warnings[1].rfind("1 gx:Track has more or fewer times than places", 0), 0u);
}

// LineStrings outside any placemark gather into one unnamed track with a segment each. The second
// of them, "5,6", gives latitude 6.
TEST(Kml, PathsOutsideAnyPlacemarkMakeAnUnnamedTrack)
{
    Recorded r = read(R"(<kml><Document><Placemark><name>A</name><LineString><coordinates>
1,2</coordinates></LineString></Placemark><LineString><coordinates>3,4</coordinates></LineString>
<LineString><coordinates>5,6</coordinates></LineString></Document></kml>)");
    ASSERT_TRUE(r.result.ok) << r.result.problem;
    ASSERT_EQ(r.tracks.size(), 2u);
    EXPECT_EQ(r.tracks[0].name, "A");
    EXPECT_EQ(r.tracks[1].name, "");
    ASSERT_EQ(r.tracks[1].segments.size(), 2u);
    EXPECT_EQ(r.tracks[1].segments[1][0].latitude, 6.0);
}

// The TCX fixture is neither sniffed as KML nor read: the read fails and gives no tracks.
TEST(Kml, SniffedFromTheRootElementAndOtherFilesRefused)
{
    EXPECT_TRUE(looks_like_kml(KML_TRACKS, strlen(KML_TRACKS)));
    EXPECT_FALSE(looks_like_kml(TCX_ACTIVITY, strlen(TCX_ACTIVITY)));
    Recorded r = read(TCX_ACTIVITY);
    EXPECT_FALSE(r.result.ok);
    EXPECT_TRUE(r.tracks.empty());
}

} // namespace
