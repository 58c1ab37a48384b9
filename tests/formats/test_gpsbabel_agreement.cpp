/*
 * test_gpsbabel_agreement.cpp - the native IGC and NMEA readers against
 * gpsbabel, the converter the viewer read these files through before:
 * on files written here, both give the same fixes, times to the second
 * and heights.  gpsbabel gives each IGC flight twice, by pressure and by
 * GNSS altitude; the readers' heights are those of the GNSS track where
 * gpsbabel makes one.  gpsbabel pairs a GGA with the RMC after it, so the
 * logs here give GGA before RMC, as many receivers do.
 */
#include "formats/igc_reader.h"
#include "formats/nmea_reader.h"
#include "nmea_text.h"
#include "recorded.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

/* The GPX gpsbabel writes: a track's name, then its points a line each. */
struct BabelTrack {
    std::string name;
    std::vector<ReadFix> fixes;
};

/* "2023-07-15T12:00:01Z" or with a fraction: UTC seconds, NaN when not. */
static double gpx_time(const std::string& text)
{
    int year, month, day, hour, minute;
    double second;
    if (sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lfZ", &year, &month, &day, &hour, &minute, &second) !=
        6)
        return NAN;
    return utc_seconds(year, month, day, hour, minute, second);
}

/* What is between <tag> and </tag> on the line, or "". */
static std::string element(const std::string& line, const std::string& tag)
{
    size_t open = line.find("<" + tag + ">");
    size_t close = line.find("</" + tag + ">");
    if (open == std::string::npos || close == std::string::npos)
        return "";
    open += tag.size() + 2;
    return line.substr(open, close - open);
}

static std::vector<BabelTrack> parse_gpsbabel_gpx(const std::string& gpx)
{
    std::vector<BabelTrack> tracks;
    for (const std::string& line : e2e_lines(gpx)) {
        double lat, lon;
        if (line.find("<trk>") != std::string::npos) {
            tracks.push_back({});
        } else if (!tracks.empty() && line.find("<name>") != std::string::npos) {
            tracks.back().name = element(line, "name");
        } else if (!tracks.empty() &&
                   sscanf(line.c_str(), " <trkpt lat=\"%lf\" lon=\"%lf\"", &lat, &lon) == 2) {
            tracks.back().fixes.push_back({NAN, lat, lon, NAN, NAN});
        } else if (!tracks.empty() && !tracks.back().fixes.empty()) {
            ReadFix& last = tracks.back().fixes.back();
            if (line.find("<ele>") != std::string::npos)
                last.altitude = atof(element(line, "ele").c_str());
            else if (line.find("<time>") != std::string::npos)
                last.time = gpx_time(element(line, "time"));
            else if (line.find("<speed>") != std::string::npos)
                last.speed = atof(element(line, "speed").c_str());
        }
    }
    return tracks;
}

/* gpsbabel's fixes of the file, or a skip message in *why. */
static bool gpsbabel_reads(const std::string& format, const std::string& text,
                           std::vector<BabelTrack>* tracks, std::string* why)
{
    E2eTempDir dir("kestrim-gpsbabel");
    std::string path = dir.path + "/input." + format;
    std::ofstream(path, std::ios::binary) << text;
    std::string out, err;
    int code = 0;
    if (!e2e_run(nullptr, {"gpsbabel", "-i", format, "-f", path, "-o", "gpx", "-F", "-"}, 60.0,
                 &out, &err, &code)) {
        *why = code == 127 || err.find("No such file") != std::string::npos
                   ? e2e_missing_program_message("gpsbabel")
                   : "gpsbabel failed: " + err;
        return false;
    }
    *tracks = parse_gpsbabel_gpx(out);
    return true;
}

static bool gpsbabel_present()
{
    std::string out;
    return e2e_run(nullptr, {"sh", "-c", "command -v gpsbabel"}, 10.0, &out);
}

static void expect_same_fixes(const std::vector<ReadFix>& ours, const std::vector<ReadFix>& babel,
                              bool compare_speed)
{
    ASSERT_EQ(ours.size(), babel.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE("fix " + std::to_string(i));
        EXPECT_NEAR(ours[i].latitude, babel[i].latitude, 1e-8);
        EXPECT_NEAR(ours[i].longitude, babel[i].longitude, 1e-8);
        /* gpsbabel reads no fraction of a second from IGC files. */
        EXPECT_EQ(floor(ours[i].time), floor(babel[i].time));
        EXPECT_EQ(std::isnan(ours[i].altitude), std::isnan(babel[i].altitude));
        if (!std::isnan(babel[i].altitude)) {
            EXPECT_NEAR(ours[i].altitude, babel[i].altitude, 1e-6);
        }
        if (compare_speed) {
            EXPECT_EQ(std::isnan(ours[i].speed), std::isnan(babel[i].speed));
            if (!std::isnan(babel[i].speed)) {
                EXPECT_NEAR(ours[i].speed, babel[i].speed, 1e-5);
            }
        }
    }
}

static const char* const IGC_FILES[] = {
    /* both altitudes, a V record, a zero GNSS altitude */
    "AXXXABC FLIGHT:1\r\nHFDTE150723\r\nHFPLTPILOTINCHARGE:John Doe\r\n"
    "B1200005130000N00010000WA0010000123\r\n"
    "B1200015130500S12030500EV0011000124\r\n"
    "B1200025130200N00010200WA0012000000\r\n",
    /* pressure altitudes only, one below the standard sea level */
    "AXXX\nHFDTE150723\nB1200005130000N00010000WA0010000000\n"
    "B1200015130100N00010100WA-001200000\n",
    /* across midnight, the long date header, extensions */
    "AXXX\nHFDTEDATE:311223,01\nI023638ENL3940TDS\n"
    "B2359595130000N00010000WA001000012305025\n"
    "B0000005130100N00010100WA001000012405075\n"
    "B0000305130200N00010200WA001000012505000\n",
    /* two flights: a new date, then a step back in time (a flight on the
       new date starting earlier in the day than the last fix is on the
       next day in gpsbabel's reading, on the header's date here) */
    "AXXX\nHFDTE150723\nB1000005130000N00010000WA0010000100\n"
    "HFDTE170723\nB1100005130000N00010000WA0010000200\n"
    "B0800005130000N00010000WA0010000300\n",
};

TEST(GpsbabelAgreement, IgcFixesTimesAndGnssHeights)
{
    if (!gpsbabel_present())
        GTEST_SKIP() << e2e_missing_program_message("gpsbabel");
    for (const char* file : IGC_FILES) {
        SCOPED_TRACE(file);
        std::vector<BabelTrack> babel;
        std::string why;
        ASSERT_TRUE(gpsbabel_reads("igc", file, &babel, &why)) << why;
        ASSERT_FALSE(babel.empty());
        const BabelTrack* chosen = &babel[0];
        for (const BabelTrack& t : babel)
            if (t.name == "GNSSALTTRK")
                chosen = &t;
        Recorded r;
        ASSERT_TRUE(read_igc(file, strlen(file), record_into(&r)).ok);
        expect_same_fixes(r.all_fixes(), chosen->fixes, false);
    }
}

TEST(GpsbabelAgreement, NmeaFixesTimesHeightsAndSpeeds)
{
    if (!gpsbabel_present())
        GTEST_SKIP() << e2e_missing_program_message("gpsbabel");
    const std::string logs[] = {
        /* GGA and RMC of each moment; a GGA-only stretch across midnight
           dated by the RMC before it; invalid and corrupt sentences; a
           pause of ten minutes */
        log_of({
            "GPGGA,235957.00,5130.000,N,00010.000,W,1,08,1.0,100.0,M,47.0,M,,",
            "GPRMC,235957.00,A,5130.000,N,00010.000,W,10.0,90.0,311223,,,A",
            "GNGGA,235958.00,5130.001,N,00010.001,W,1,08,1.0,101.0,M,47.0,M,,",
            "GNRMC,235958.00,A,5130.001,N,00010.001,W,11.0,90.0,311223,,,A",
            "GNGGA,235959.00,5130.002,N,00010.002,W,1,08,1.0,102.0,M,47.0,M,,",
            "GNGGA,000000.00,5130.003,N,00010.003,W,1,08,1.0,103.0,M,47.0,M,,",
            "GNGGA,000000.50,5130.004,N,00010.004,W,0,08,1.0,104.0,M,47.0,M,,",
            "GNGGA,000001.00,5130.005,N,00010.005,W,1,08,1.0,105.0,M,47.0,M,,",
            "$GPGGA,000001.50,5130.009,N,00010.009,W,1,08,1.0,107.5,M,47.0,M,,*00",
            "GPGGA,000002.00,5130.006,N,00010.006,W,1,08,1.0,106.0,M,47.0,M,,",
            "GPRMC,000002.00,A,5130.006,N,00010.006,W,16.0,90.0,010124,,,A",
            "GPRMC,000003.00,V,5130.009,N,00010.009,W,10.0,90.0,010124,,,A",
            "GAGGA,000004.00,5130.007,S,12010.007,E,1,08,1.0,-7.5,M,47.0,M,,",
            "GARMC,000004.00,A,5130.007,S,12010.007,E,17.0,90.0,010124,,,A",
            "GPGGA,001004.00,5130.008,N,00010.008,W,1,08,1.0,108.0,M,47.0,M,,",
            "GPRMC,001004.00,A,5130.008,N,00010.008,W,18.0,90.0,010124,,,A",
        }),
        /* GGA before the first date, across midnight */
        log_of({
            "GPGGA,235959.00,5130.000,N,00010.000,W,1,08,1.0,100.0,M,47.0,M,,",
            "GPGGA,000001.00,5130.001,N,00010.001,W,1,08,1.0,101.0,M,47.0,M,,",
            "GPGGA,000002.00,5130.002,N,00010.002,W,1,08,1.0,102.0,M,47.0,M,,",
            "GPRMC,000002.00,A,5130.002,N,00010.002,W,10.0,90.0,150723,,,A",
        }),
        /* RMC alone, across midnight */
        log_of({
            "GPRMC,235959.00,A,5130.000,N,00010.000,W,10.0,90.0,150723,,,A",
            "GPRMC,000000.00,A,5130.001,N,00010.001,W,10.0,90.0,160723,,,A",
            "GPRMC,000001.00,A,5130.002,N,00010.002,W,0.0,90.0,160723,,,A",
        }),
    };
    for (const std::string& log : logs) {
        SCOPED_TRACE(log);
        std::vector<BabelTrack> babel;
        std::string why;
        ASSERT_TRUE(gpsbabel_reads("nmea", log, &babel, &why)) << why;
        ASSERT_EQ(babel.size(), 1u);
        Recorded r;
        ASSERT_TRUE(read_nmea(log.data(), log.size(), record_into(&r)).ok);
        expect_same_fixes(r.all_fixes(), babel[0].fixes, true);
    }
}
