/*
 * test_track_text.cpp - the track format written from GPS files read
 * natively: the time of a fix line, the kind of a file told by its start,
 * and the lines of tracks, segments and speeds.
 */
#include "export/track_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const double AUGUST_5_2010 = 1280966400.0; /* 2010-08-05T00:00:00Z */

// Times are rounded to the millisecond, and the fraction is dropped when it rounds to zero. Dates
// are written only for years 0000 to 9999; outside them, and for NaN or infinity, NO_TIME_TEXT is
// returned.
TEST(FixTimeText, WholeSecondsOrMillisecondsAndNoTimeOutsideFourDigitYears)
{
    const struct {
        double time;
        const char* text;
    } cases[] = {
        {AUGUST_5_2010 + 51848.0, "2010-08-05T14:24:08"},
        {AUGUST_5_2010 + 51848.25, "2010-08-05T14:24:08.250"},
        {AUGUST_5_2010 + 51848.0004, "2010-08-05T14:24:08"}, /* below a millisecond */
        {AUGUST_5_2010 - 0.0004, "2010-08-05T00:00:00"},     /* rounded up to midnight */
        {AUGUST_5_2010 - 0.001, "2010-08-04T23:59:59.999"},
        {-2177452800.0, "1901-01-01T00:00:00"},  /* before 1970 */
        {-62167219200.0, "0000-01-01T00:00:00"}, /* the first year written */
        {-62167219201.0, NO_TIME_TEXT},          /* year -1 */
        {253402300800.0, NO_TIME_TEXT},          /* 10000-01-01 */
        {NAN, NO_TIME_TEXT},
        {INFINITY, NO_TIME_TEXT},
    };
    // std::fixed prints a failing time without an exponent.
    for (const auto& c : cases)
        EXPECT_EQ(fix_time_text(c.time), c.text) << std::fixed << c.time;
}

TEST(GpsKind, ToldByTheFilesStartOrByName)
{
    // The length is given explicitly because the bytes include zeros, which would end a C string.
    const std::string fit_header = std::string("\x0e\x10\x2d\x08\x00\x00\x00\x00.FIT\x00\x00", 14);
    const struct {
        std::string start;
        GpsKind kind;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">", GPS_GPX},
        {"<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">", GPS_KML},
        {"<?xml version=\"1.0\"?>\n<TrainingCenterDatabase>", GPS_TCX},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n", GPS_NMEA},
        {"AXCT001\r\nHFDTE050810\r\nB1423594546330N01421459EA0054000560\r\n", GPS_IGC},
        {fit_header, GPS_FIT},
        {"D=2010-08-05T14:25:08,P=45.7720898 14.3575674,V=0.385\n", GPS_UNKNOWN},
        {"", GPS_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gps_kind_of(c.start.data(), c.start.size()), c.kind) << c.start;
    // Names match regardless of case; a name not known gives GPS_UNKNOWN.
    EXPECT_EQ(gps_kind_named("NMEA"), GPS_NMEA);
    EXPECT_EQ(gps_kind_named("fit"), GPS_FIT);
    EXPECT_EQ(gps_kind_named("garmin_fit"), GPS_UNKNOWN);
}

/* A GPX 1.0 file of the given <trk> elements. */
std::string gpx_of(const std::string& tracks)
{
    return "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"test\" "
           "xmlns=\"http://www.topografix.com/GPX/1/0\">" +
           tracks + "</gpx>\n";
}

/* A point 0.0001 degree north and east of the last at second s of
   2010-08-05T14:24, with the elements given inside it. */
std::string point(int s, const std::string& inside = "")
{
    // Each second moves the point 1e-4 degree in latitude and longitude; s is written with two
    // digits, so 0 to 59 are meant.
    char text[256];
    snprintf(text, sizeof text,
             "<trkpt lat=\"%.7f\" lon=\"%.7f\">%s<time>2010-08-05T14:24:%02dZ</time></trkpt>",
             45.7721750 + s * 1e-4, 14.3576592 + s * 1e-4, inside.c_str(), s);
    return text;
}

/* Its line as written, with speed V and no altitude. */
std::string line(int s, const char* speed)
{
    // The same coordinates and %.7f as point(s), so each expected line matches its point's text
    // exactly.
    char text[128];
    snprintf(text, sizeof text, "D=2010-08-05T14:24:%02d,P=%.7f %.7f,V=%s,\n", s,
             45.7721750 + s * 1e-4, 14.3576592 + s * 1e-4, speed);
    return text;
}

struct LinesCase {
    const char* name;
    std::string gpx;
    std::string lines;
    std::vector<std::string> warnings;
};

/* 30.346 mph: 0.0001 degree north and east in a second, on the ellipsoid. */
TEST(TrackText, TracksSegmentsAndSpeedsAsTheLinesWriteThem)
{
    // Placed at point(3)'s coordinates but with no time element; its line is written with the date
    // 0000-00-00.
    const std::string NO_TIME_POINT = "<trkpt lat=\"45.7724750\" lon=\"14.3579592\"></trkpt>";
    // A segment's first fix gets speed 0.000, and each one-second step after it 30.346 mph. A file
    // speed of 2 is written as 4.474 mph. In the name, the tab and the CR and LF each become a
    // space. The fix without a time breaks two steps: into it and out of it to point(4).
    const LinesCase cases[] = {
        {"a track without points keeps its line; a name on one line",
         gpx_of("<trk><name>empty</name><trkseg></trkseg></trk>"
                "<trk><name>tab\tand&#13;&#10;break</name><trkseg>" +
                point(0) + point(1) + "</trkseg></trk>"),
         "T=empty\nT=tab and  break\n" + line(0, "0.000") + line(1, "30.346"),
         {}},
        {"no step across a segment's break; an empty segment is a break too",
         gpx_of("<trk><trkseg>" + point(0) + point(1) + "</trkseg><trkseg></trkseg><trkseg>" +
                point(2) + point(3) + "</trkseg></trk>"),
         "T=\n" + line(0, "0.000") + line(1, "30.346") + "S\nS\n" + line(2, "0.000") +
             line(3, "30.346"),
         {}},
        {"the file's speeds, and measured ones where a point has none",
         gpx_of("<trk><trkseg>" + point(0, "<speed>2</speed>") + point(1) +
                point(2, "<speed>0</speed>") + "</trkseg></trk>"),
         "T=\n" + line(0, "4.474") + line(1, "30.346") + line(2, "0.000"),
         {}},
        {"speeds all 0 are none: measured",
         gpx_of("<trk><trkseg>" + point(0, "<speed>0</speed>") + point(1, "<speed>0</speed>") +
                "</trkseg></trk>"),
         "T=\n" + line(0, "0.000") + line(1, "30.346"),
         {}},
        {"no step to or from a point without a time",
         gpx_of("<trk><trkseg>" + point(0) + point(1) + NO_TIME_POINT + point(4) +
                "</trkseg></trk>"),
         "T=\n" + line(0, "0.000") + line(1, "30.346") +
             "D=0000-00-00T00:00:00,P=45.7724750 14.3579592,V=0.000,\n" + line(4, "0.000"),
         {"no speeds computed for ride.gpx, so they are 0: 2 steps have a fix without a "
          "time"}},
    };
    for (const LinesCase& c : cases) {
        // "ride.gpx" is the name that the expected warning quotes.
        TrackText text = track_text_of(GPS_GPX, c.gpx.data(), c.gpx.size(), "ride.gpx");
        // A failed read stops this case before its lines are compared.
        ASSERT_TRUE(text.result.ok) << c.name << ": " << text.result.problem;
        EXPECT_EQ(text.lines, c.lines) << c.name;
        EXPECT_EQ(text.warnings, c.warnings) << c.name;
    }
}

} // namespace
