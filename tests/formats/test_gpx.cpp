/*
 * test_gpx.cpp - the native GPX reader over small files: tracks and
 * segments, routes and waypoints passed over, each value of a point (time
 * with fraction and zone, height, speed of 1.0 and of extensions), points
 * without a sound place, files cut short, and the sniff.
 */
#include "formats/gpx.h"
#include "formats/recorded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Builds a GPX 1.1 root that declares the default namespace and the prefixes gpxtpx and other, so
// extension cases can use either one. The body goes just before the closing tag, so the text
// always ends in the seven characters "</gpx>\n".
std::string gpx11(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
           " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\"\n"
           " xmlns:other=\"http://example.com/other\">\n" +
           body + "</gpx>\n";
}

// std::to_string prints six decimals, so point(10.5, 20.5) writes lat="10.500000". Places that
// need more digits, as in the GPX 1.0 test, are written by hand. With no inside text the trkpt has
// no child elements.
std::string point(double lat, double lon, const std::string& inside = "")
{
    return "<trkpt lat=\"" + std::to_string(lat) + "\" lon=\"" + std::to_string(lon) + "\">" +
           inside + "</trkpt>\n";
}

// Every test reads through this one call, so a Recorded carries the result, tracks and warnings of
// a single read.
Recorded read(const std::string& text)
{
    return read_text(read_gpx, text);
}

// The metadata name, the waypoint and the route must give no tracks, which leaves two. A name
// wrapped in newlines and spaces is expected as "First". The first trk's two trkseg stay two
// segments, of 2 and 1 points, rather than being merged.
TEST(Gpx, TracksAndSegmentsAsTheFileHasThemRoutesAndWaypointsNot)
{
    Recorded r = read(gpx11("<metadata><name>File</name></metadata>\n"
                            "<wpt lat=\"1\" lon=\"1\"><name>Waypoint</name></wpt>\n"
                            "<rte><name>Route</name><rtept lat=\"2\" lon=\"2\"/></rte>\n"
                            "<trk><name>\n  First\n</name><trkseg>" +
                            point(10, 20) + point(10.5, 20.5) + "</trkseg><trkseg>" +
                            point(11, 21) + "</trkseg></trk>\n<trk><name>Second</name><trkseg>" +
                            point(-12, -22) + "</trkseg></trk>\n"));
    ASSERT_TRUE(r.result.ok) << r.result.problem;
    EXPECT_TRUE(r.warnings.empty());
    ASSERT_EQ(r.tracks.size(), 2u);
    EXPECT_EQ(r.tracks[0].name, "First");
    ASSERT_EQ(r.tracks[0].segments.size(), 2u);
    EXPECT_EQ(r.tracks[0].segments[0].size(), 2u);
    EXPECT_EQ(r.tracks[0].segments[1].size(), 1u);
    EXPECT_EQ(r.tracks[0].segments[0][1].latitude, 10.5);
    EXPECT_EQ(r.tracks[0].segments[0][1].longitude, 20.5);
    EXPECT_EQ(r.tracks[1].name, "Second");
    ASSERT_EQ(r.tracks[1].segments.size(), 1u);
    ASSERT_EQ(r.tracks[1].segments[0].size(), 1u);
    EXPECT_EQ(r.tracks[1].segments[0][0].latitude, -12.0);
    EXPECT_EQ(r.tracks[1].segments[0][0].longitude, -22.0);
}

/* What one point's elements give: NaN where nothing is given. */
struct PointCase {
    // The XML placed inside the trkpt at 45,14.
    const char* inside;
    // The expected values, with NaN where the point must give nothing.
    double time, altitude, speed;
};

TEST(Gpx, EachValueOfAPoint)
{
    const double T = 1265027498; /* 2010-02-01T12:31:38Z */
    // Zones are taken off the clock: 14:31:38.25+02:00 is 12:31:38.25 UTC, or T + 0.25, and
    // 07:31:38-05:00 is T. An unreadable time or ele leaves NaN and keeps the point. A speed
    // element inside extensions counts under any prefix. A negative speed becomes NaN.
    const PointCase cases[] = {
        {"", NAN, NAN, NAN},
        {"<ele>19.47</ele>", NAN, 19.47, NAN},
        {"<ele>-3</ele><time>2010-02-01T12:31:38Z</time>", T, -3, NAN},
        {"<time>2010-02-01T12:31:38.545Z</time>", T + 0.545, NAN, NAN},
        {"<time>2010-02-01T14:31:38.25+02:00</time>", T + 0.25, NAN, NAN},
        {"<time>2010-02-01T07:31:38-05:00</time>", T, NAN, NAN},
        {"<time>not a time</time><ele>x</ele>", NAN, NAN, NAN},
        {"<time>2010-02-01T12:31:38Z</time><speed>12.05</speed>", T, NAN, 12.05},
        {"<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>120</gpxtpx:hr>"
         "<gpxtpx:speed>3.5</gpxtpx:speed></gpxtpx:TrackPointExtension></extensions>",
         NAN, NAN, 3.5},
        {"<extensions><other:speed>7.25</other:speed></extensions>", NAN, NAN, 7.25},
        {"<speed>-1.5</speed>", NAN, NAN, NAN}, /* no speed a receiver measures */
    };
    // Each case is a file of its own with the same single point, so the place checks hold across
    // all cases.
    for (const PointCase& c : cases) {
        Recorded r = read(gpx11("<trk><trkseg>" + point(45, 14, c.inside) + "</trkseg></trk>"));
        std::vector<ReadFix> fixes = all_fixes(r);
        ASSERT_EQ(fixes.size(), 1u) << c.inside;
        const ReadFix& f = fixes[0];
        EXPECT_EQ(f.latitude, 45.0) << c.inside;
        EXPECT_EQ(f.longitude, 14.0) << c.inside;
        // NaN never equals itself, so two NaNs count as a match. Otherwise values must agree
        // within 1e-6, which allows for a fraction of a second in a double near 1.27e9.
        auto same = [](double a, double b) {
            return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) < 1e-6;
        };
        EXPECT_TRUE(same(f.time, c.time)) << c.inside << ": time " << f.time;
        EXPECT_TRUE(same(f.altitude, c.altitude)) << c.inside << ": altitude " << f.altitude;
        EXPECT_TRUE(same(f.speed, c.speed)) << c.inside << ": speed " << f.speed;
    }
}

// The untimed point stays NaN and is not filled in from its neighbours. Its neighbours keep
// 12:31:38 and 12:31:40, two seconds apart.
TEST(Gpx, OnePointWithoutTimeAmongTimedOnesHasNoneAndTheOthersKeepTheirs)
{
    Recorded r = read(gpx11("<trk><trkseg>" + point(1, 1, "<time>2010-02-01T12:31:38Z</time>") +
                            point(1, 2) + point(1, 3, "<time>2010-02-01T12:31:40Z</time>") +
                            "</trkseg></trk>"));
    std::vector<ReadFix> fixes = all_fixes(r);
    ASSERT_EQ(fixes.size(), 3u);
    EXPECT_EQ(fixes[0].time, 1265027498.0);
    EXPECT_TRUE(std::isnan(fixes[1].time));
    EXPECT_EQ(fixes[2].time, 1265027500.0);
}

// GPX 1.0 puts speed directly in the trkpt, and course is passed over. The place is written out in
// full because point() would round it to six decimals.
TEST(Gpx, GpxOneZeroWithTheSpeedOfItsOwn)
{
    Recorded r = read("<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/0\"><trk><trkseg>"
                      "<trkpt lat=\"51.995454300\" lon=\"4.370550100\"><ele>19.470</ele>"
                      "<time>2010-02-01T12:31:38.545Z</time><course>338.78</course>"
                      "<speed>12.050000</speed></trkpt></trkseg></trk></gpx>");
    std::vector<ReadFix> fixes = all_fixes(r);
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].latitude, 51.9954543);
    EXPECT_EQ(fixes[0].longitude, 4.3705501);
    EXPECT_EQ(fixes[0].altitude, 19.47);
    EXPECT_EQ(fixes[0].speed, 12.05);
    EXPECT_NEAR(fixes[0].time, 1265027498.545, 1e-6);
}

// Four points are refused: lat "abc" is no number, 95 lies beyond 90, -200 lies beyond 180, and
// the last has no lat. They share one warning that carries the count. Reading goes on after them,
// so the second fix kept is the one at longitude 3.
TEST(Gpx, PointsWithoutASoundPlaceAreSkippedWithOneWarning)
{
    Recorded r = read(gpx11("<trk><trkseg>" + point(1, 1) +
                            "<trkpt lat=\"abc\" lon=\"2\"/>\n<trkpt lat=\"95\" lon=\"2\"/>\n"
                            "<trkpt lat=\"1\" lon=\"-200\"/>\n<trkpt lon=\"2\"/>\n" +
                            point(1, 3) + "</trkseg></trk>"));
    ASSERT_TRUE(r.result.ok);
    std::vector<ReadFix> fixes = all_fixes(r);
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[1].longitude, 3.0);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "4 points without a sound latitude and longitude skipped");
}

TEST(Gpx, AFileCutShortKeepsWhatItHoldsAndSaysWhere)
{
    std::string text = gpx11("<trk><name>Cut</name><trkseg>" + point(1, 1) + point(1, 2));
    // Drops the closing "</gpx>\n" that gpx11 appended.
    text.resize(text.size() - 7); /* "</gpx>\n" */
    text += "<trkpt lat=\"1\" lon=\"3\"><ele>";
    Recorded r = read(text);
    ASSERT_TRUE(r.result.ok) << r.result.problem;
    ASSERT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.tracks[0].name, "Cut");
    EXPECT_EQ(all_fixes(r).size(), 2u);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].rfind("the file breaks off at line 7: ", 0), 0u) << r.warnings[0];
}

// Empty text, non-XML, a KML root and a gpxx root each fail with a problem that begins "not a GPX
// file" and give no tracks. "<gpx><trk>" has a gpx root, so it counts as a GPX file cut short.
TEST(Gpx, OtherFilesAreRefused)
{
    const char* others[] = {"", "not xml at all", "<?xml version=\"1.0\"?><kml><Placemark/></kml>",
                            "<gpxx><trk/></gpxx>", "<gpx><trk>"};
    for (const char* text : others) {
        Recorded r = read(text);
        if (std::string(text) == "<gpx><trk>") {
            EXPECT_TRUE(r.result.ok) << "a GPX file cut short is still GPX";
            continue;
        }
        EXPECT_FALSE(r.result.ok) << text;
        EXPECT_EQ(r.result.problem.rfind("not a GPX file", 0), 0u) << r.result.problem;
        EXPECT_TRUE(r.tracks.empty()) << text;
    }
}

/* text in UTF-16, little endian unless big, after a byte order mark when
   marked. */
std::string utf16(const std::string& text, bool big, bool marked)
{
    // The byte order mark is FE FF for big endian and FF FE for little.
    std::string wide = marked ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
    // Each ASCII byte becomes a two-byte unit whose zero byte comes first in big endian and second
    // in little.
    for (char c : text) {
        wide += big ? '\0' : c;
        wide += big ? c : '\0';
    }
    return wide;
}

// All four mixes of byte order and mark must be sniffed and read, including the name, longitude
// and height. A UTF-16 KML must still not pass as GPX.
TEST(Gpx, Utf16FilesAreSniffedAndRead)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<gpx version=\"1.1\"><trk>"
                       "<name>Wide</name><trkseg><trkpt lat=\"45.5\" lon=\"14.25\"><ele>3</ele>"
                       "</trkpt></trkseg></trk></gpx>";
    for (bool big : {false, true})
        for (bool marked : {false, true}) {
            std::string wide = utf16(text, big, marked);
            EXPECT_TRUE(looks_like_gpx(wide.data(), wide.size())) << big << marked;
            Recorded r = read(wide);
            ASSERT_TRUE(r.result.ok) << r.result.problem;
            ASSERT_EQ(r.tracks.size(), 1u) << big << marked;
            EXPECT_EQ(r.tracks[0].name, "Wide");
            std::vector<ReadFix> fixes = all_fixes(r);
            ASSERT_EQ(fixes.size(), 1u);
            EXPECT_EQ(fixes[0].longitude, 14.25);
            EXPECT_EQ(fixes[0].altitude, 3.0);
        }
    std::string kml = utf16("<kml>", false, true);
    EXPECT_FALSE(looks_like_gpx(kml.data(), kml.size()));
}

// The sniff skips a UTF-8 mark, the XML declaration, comments, DOCTYPE, processing instructions
// and blank lines before the root. A prefixed gpx:gpx root is accepted, and so is an empty one.
// "<gpxx>" is refused because the name runs on, and "<gp" because the text stops before the name
// is whole.
TEST(Gpx, SniffedFromTheRootElement)
{
    struct Case {
        const char* start;
        bool gpx;
    } cases[] = {
        {"<gpx version=\"1.1\">", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<gpx>", true},
        {"<?xml version=\"1.0\"?><!DOCTYPE gpx><?style x?>\n\n  <gpx\n version=\"1.0\"", true},
        {"<gpx:gpx xmlns:gpx=\"http://www.topografix.com/GPX/1/1\">", true},
        {"<gpx/>", true},
        {"<gpxx>", false},
        {"<kml>", false},
        {"<?xml version=\"1.0\"?><TrainingCenterDatabase>", false},
        {"$GPRMC,123519,A", false},
        {"<gp", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looks_like_gpx(c.start, strlen(c.start)), c.gpx) << c.start;
}

} // namespace
