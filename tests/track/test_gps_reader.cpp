/*
 * test_gps_reader.cpp - GPS files read natively into frames: a reader's
 * fix makes the record its fix line makes, a fix without a time or a
 * speed has none, and each format is told by its first bytes.
 */
#include "support/harness.h"

#include "formats/fit_writer.h"
#include "load/forget.h"
#include "track/frame_fixes.h"
#include "track/gps_reader.h"
#include "track/track_file.h"
#include "track/track_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/* The records and frame_fixes of the file text holds, read from disk. */
struct Read {
    // Copied by value, as frames holds pointers into the loaded track, which the next read_file
    // forgets.
    std::vector<TrackPoint> records;
    std::vector<FrameFix> fixes;
    std::string said;
    // The name file_format_read gives for the file, compared as a string against "GPX" and the
    // others.
    const char* format;
};

// The track and frame fixes are reset first so that no earlier read shows through. The text goes
// to a temporary file, which is opened as the viewer opens one, with its messages kept in said.
// Each frame and its frame_fix are copied before the file is removed.
Read read_file(const std::string& text)
{
    forget_track();
    start_frame_fixes();
    std::string path = e2e_temp_file(text);
    testing::internal::CaptureStdout();
    open_file(path.c_str());
    Read read;
    read.said = testing::internal::GetCapturedStdout();
    read.format = file_format_read();
    for (size_t i = 0; i < frames.size(); ++i) {
        read.records.push_back(*frames[i]);
        read.fixes.push_back(frame_fix(i));
    }
    remove(path.c_str());
    return read;
}

const char GPX_HEAD[] = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">"
                        "<trk><trkseg>\n";

TEST(GpsReader, AFixOfAGpxMakesTheRecordItsFixLineMakes)
{
    /* 3.25 mph is 1.45288 m/s. */
    Read line = read_file("D=2010-08-05T14:23:59.5,P=45.7721750 14.3576592,V=3.25,A=300.5\n");
    // GPX gives speed in metres per second where the fix line gives miles per hour, so the same
    // fix is written in each unit.
    Read gpx = read_file(std::string(GPX_HEAD) +
                         "<trkpt lat=\"45.7721750\" lon=\"14.3576592\"><ele>300.5</ele>"
                         "<time>2010-08-05T14:23:59.5Z</time><speed>1.45288</speed></trkpt>\n"
                         "</trkseg></trk></gpx>\n");
    ASSERT_STREQ(gpx.format, "GPX") << gpx.said;
    ASSERT_EQ(line.records.size(), 1u);
    ASSERT_EQ(gpx.records.size(), 1u);
    const TrackPoint &a = line.records[0], &b = gpx.records[0];
    EXPECT_EQ(b.day, a.day);
    EXPECT_EQ(b.hour, a.hour);
    EXPECT_EQ(b.minute, a.minute);
    EXPECT_EQ(b.seconds, a.seconds);
    EXPECT_EQ(b.time_of_period, a.time_of_period);
    EXPECT_EQ(b.latitude, a.latitude) << "the record keeps the float, as from a line";
    EXPECT_EQ(b.longitude, a.longitude);
    // Speed passes through a unit conversion, so it only has to be near; every other field must
    // match exactly.
    EXPECT_FLOAT_EQ(b.speed_mph, a.speed_mph);
    EXPECT_EQ(b.altitude, a.altitude);
    EXPECT_EQ(b.geoid_undulation, a.geoid_undulation);
    // Indexing from &ecef_x and &view_x treats each x, y and z as stored one after another in
    // TrackPoint.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ((&b.ecef_x)[axis], (&a.ecef_x)[axis]) << axis;
        EXPECT_EQ((&b.view_x)[axis], (&a.view_x)[axis]) << axis;
    }
    // The frame fixes keep what the record rounds away: the fractional second, and the latitude
    // and longitude as the file's doubles.
    EXPECT_EQ(gpx.fixes[0].time, line.fixes[0].time) << "to the fraction of a second";
    EXPECT_EQ(gpx.fixes[0].latitude, 45.7721750) << "to all the digits of the file";
    EXPECT_EQ(gpx.fixes[0].longitude, 14.3576592);
}

TEST(GpsReader, AFixWithoutATimeOrSpeedHasNone)
{
    Read gpx = read_file(std::string(GPX_HEAD) +
                         "<trkpt lat=\"45.7\" lon=\"14.3\"></trkpt>\n</trkseg></trk></gpx>\n");
    ASSERT_EQ(gpx.records.size(), 1u) << gpx.said;
    const TrackPoint& p = gpx.records[0];
    // A missing time leaves zero in the time fields, while the period time, the fix time, the
    // speed and the altitude are NaN, so a point with no time is never read as midnight.
    EXPECT_EQ(p.day + p.hour + p.minute, 0);
    EXPECT_EQ(p.seconds, 0.0f);
    EXPECT_TRUE(std::isnan(p.time_of_period));
    EXPECT_TRUE(std::isnan(gpx.fixes[0].time)) << "never 1970";
    EXPECT_TRUE(std::isnan(p.speed_mph));
    EXPECT_TRUE(std::isnan(p.altitude));
}

TEST(GpsReader, TellsEachFormatByItsFirstBytes)
{
    // One record-message definition built by the shared writer, so the bytes start as a FIT file
    // does.
    FitWriter fit;
    fit_define(&fit, 0, FIT_MESG_RECORD, false, {{253, 4, FIT_UINT32}});
    std::vector<unsigned char> fit_bytes = fit_file(fit);
    const struct {
        std::string start;
        const char* format; /* null: read as lines */
    } cases[] = {
        {std::string(GPX_HEAD), "GPX"},
        {"<?xml version=\"1.0\"?>\n<TrainingCenterDatabase>", "TCX"},
        {"<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">", "KML"},
        {"AXXXABC\r\nHFDTE150723\r\n", "IGC"},
        {"$GPGGA,120000.00,4600.000,N,01430.000,E,1,08,1.0,300.0,M,46.0,M,,*5C\r\n", "NMEA"},
        {std::string(fit_bytes.begin(), fit_bytes.end()), "FIT"},
        /* A line that begins with D= makes a track file, whatever is above it. */
        {"$GPGGA,120000.00,4600.000,N\n D=2010-08-05T14:23:59,P=45.7 14.3,V=1\n", nullptr},
        {"a text of no kind\n", nullptr},
    };
    for (const auto& c : cases) {
        // Only the start bytes are given; a null result means the file is read as fix lines.
        const char* format = native_format_of(c.start.data(), c.start.size());
        if (c.format == nullptr)
            EXPECT_EQ(format, nullptr) << c.start;
        else
            EXPECT_STREQ(format, c.format) << c.start;
    }
}

} // namespace
