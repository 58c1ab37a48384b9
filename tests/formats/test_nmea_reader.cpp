/*
 * test_nmea_reader.cpp - the NMEA reader on small logs written here:
 * fixes of RMC, GGA and GNS of any talker, merged by their moment, dated
 * across midnight, checked by their checksums, and broken into segments.
 */
#include "formats/nmea_reader.h"
#include "nmea_text.h"
#include "recorded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Runs read_nmea over the whole text with a sink that records into a fresh Recorded. It also
// copies out the ReadResult when the caller asks for it, so the failure tests can check ok and
// problem.
static Recorded read(const std::string& text, ReadResult* result = nullptr)
{
    Recorded r;
    ReadResult got = read_nmea(text.data(), text.size(), record_into(&r));
    if (result != nullptr)
        *result = got;
    return r;
}

static const double KNOT = 1852.0 / 3600.0;

TEST(NmeaReader, RmcAndGgaOfOneMomentAreOneFixInEitherOrder)
{
    // Two moments, each given by an RMC and a GGA from different talkers (GP, GN) and in both
    // orders. Each pair is expected to become one fix, with the altitude from the GGA and the date
    // and speed from the RMC.
    Recorded r = read(log_of({
        "GPRMC,120000.00,A,5130.000,N,00010.000,W,10.0,90.0,150723,,,A",
        "GPGGA,120000.00,5130.000,N,00010.000,W,1,08,1.0,100.5,M,47.0,M,,",
        "GNGGA,120001.00,5130.500,S,12030.500,E,1,08,1.0,101.5,M,47.0,M,,",
        "GNRMC,120001.00,A,5130.500,S,12030.500,E,12.0,90.0,150723,,,A",
    }));
    ASSERT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.tracks[0].name, "");
    auto fixes = r.all_fixes();
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_DOUBLE_EQ(fixes[0].time, utc_seconds(2023, 7, 15, 12, 0, 0));
    // 5130.000,N is 51 degrees 30 minutes, so 51.5. 00010.000,W is 10 minutes west, so minus 10/60
    // of a degree.
    EXPECT_DOUBLE_EQ(fixes[0].latitude, 51.5);
    EXPECT_DOUBLE_EQ(fixes[0].longitude, -(10.0 / 60.0));
    EXPECT_DOUBLE_EQ(fixes[0].altitude, 100.5);
    EXPECT_DOUBLE_EQ(fixes[0].speed, 10.0 * KNOT);
    /* The GGA first, then the RMC of its moment. */
    EXPECT_DOUBLE_EQ(fixes[1].time, utc_seconds(2023, 7, 15, 12, 0, 1));
    // S and E set the signs. 5130.500,S gives -(51 + 30.5/60), and 12030.500,E, with three degree
    // digits, gives 120 + 30.5/60.
    EXPECT_DOUBLE_EQ(fixes[1].latitude, -(51.0 + 30.5 / 60.0));
    EXPECT_DOUBLE_EQ(fixes[1].longitude, 120.0 + 30.5 / 60.0);
    EXPECT_DOUBLE_EQ(fixes[1].altitude, 101.5);
    EXPECT_DOUBLE_EQ(fixes[1].speed, 12.0 * KNOT);
    EXPECT_TRUE(r.warnings.empty());
}

TEST(NmeaReader, GgaAndGnsAfterTheLastDateCarryItAcrossMidnight)
{
    // The RMC dates the log 31 Dec 2023 (311223 as ddmmyy). The GGA, GNS and GGA after it carry
    // only times, and the last two fall past midnight. A ZDA then gives 20 Jan 2024.
    Recorded r = read(log_of({
        "GPRMC,235958.00,A,5130.000,N,00010.000,W,10.0,90.0,311223,,,A",
        "GLGGA,235959.50,5130.001,N,00010.001,W,1,08,1.0,101.5,M,47.0,M,,",
        "GAGNS,000000.00,5130.002,N,00010.002,W,AN,08,1.0,102.5,47.0,,",
        "BDGGA,000001.00,5130.003,N,00010.003,W,2,08,1.0,103.5,M,47.0,M,,",
        "GPZDA,120000.00,20,01,2024,00,00",
        "GPGGA,120001.00,5130.004,N,00010.004,W,1,08,1.0,104.5,M,47.0,M,,",
    }));
    auto fixes = r.all_fixes();
    // The ZDA gives no fix, so six sentences yield five fixes.
    ASSERT_EQ(fixes.size(), 5u);
    EXPECT_DOUBLE_EQ(fixes[1].time, utc_seconds(2023, 12, 31, 23, 59, 59.5));
    EXPECT_DOUBLE_EQ(fixes[2].time, utc_seconds(2024, 1, 1, 0, 0, 0));
    EXPECT_DOUBLE_EQ(fixes[2].altitude, 102.5);
    // A GNS has no speed field, so its fix has NaN speed.
    EXPECT_TRUE(std::isnan(fixes[2].speed));
    EXPECT_DOUBLE_EQ(fixes[3].time, utc_seconds(2024, 1, 1, 0, 0, 1));
    // The GGA after the ZDA takes the ZDA's date, not the 1 Jan carried forward from the RMC.
    EXPECT_DOUBLE_EQ(fixes[4].time, utc_seconds(2024, 1, 20, 12, 0, 1));
    /* Midnight is no break; the ZDA's date, days later, is. */
    ASSERT_EQ(r.tracks[0].segments.size(), 2u);
    // Four fixes run up to 00:00:01 on 1 Jan; the jump of days to the ZDA's date starts the second
    // segment.
    EXPECT_EQ(r.tracks[0].segments[0].size(), 4u);
}

TEST(NmeaReader, FixesBeforeTheFirstDateAreDatedBackFromIt)
{
    // Two GGAs come before any date, the second after midnight, then an RMC dated 1 Jan 2024. The
    // expected times put 23:59:59 on 31 Dec, one day back, since it lies after the RMC's 00:00:02.
    Recorded r = read(log_of({
        "GPGGA,235959.00,5130.000,N,00010.000,W,1,08,1.0,100.5,M,47.0,M,,",
        "GPGGA,000001.00,5130.000,N,00010.000,W,1,08,1.0,100.5,M,47.0,M,,",
        "GPRMC,000002.00,A,5130.000,N,00010.000,W,10.0,90.0,010124,,,A",
    }));
    auto fixes = r.all_fixes();
    ASSERT_EQ(fixes.size(), 3u);
    EXPECT_DOUBLE_EQ(fixes[0].time, utc_seconds(2023, 12, 31, 23, 59, 59));
    EXPECT_DOUBLE_EQ(fixes[1].time, utc_seconds(2024, 1, 1, 0, 0, 1));
    EXPECT_DOUBLE_EQ(fixes[2].time, utc_seconds(2024, 1, 1, 0, 0, 2));
    // The fixes dated back share one segment with the RMC: 23:59:59 to 00:00:01 is two seconds.
    EXPECT_EQ(r.tracks[0].segments.size(), 1u);
}

TEST(NmeaReader, FixesOfALogWithoutDatesHaveNoTimes)
{
    Recorded r = read(log_of({
        "GPGGA,235959.00,5130.000,N,00010.000,W,1,08,1.0,100.5,M,47.0,M,,",
        "GPGGA,000001.00,5130.000,N,00010.000,W,1,08,1.0,100.5,M,47.0,M,,",
        "GPGGA,001001.00,5130.000,N,00010.000,W,1,08,1.0,100.5,M,47.0,M,,",
    }));
    auto fixes = r.all_fixes();
    ASSERT_EQ(fixes.size(), 3u);
    for (const ReadFix& fix : fixes)
        EXPECT_TRUE(std::isnan(fix.time));
    /* Midnight is no break, ten minutes off is. */
    ASSERT_EQ(r.tracks[0].segments.size(), 2u);
    // 23:59:59 and 00:00:01 stay together; 00:10:01 comes ten minutes after the second and starts
    // a new segment.
    EXPECT_EQ(r.tracks[0].segments[0].size(), 2u);
}

TEST(NmeaReader, InvalidFixesAndWrongChecksumsAreSkipped)
{
    // Only the first of these five gives a fix. The others are an RMC with status V, a GGA of
    // quality 0, a GNS of mode NNN and a GGA without a position. The warnings count just one
    // sentence of them as unreadable.
    std::string text = log_of({
        "GPRMC,120000.00,A,5130.000,N,00010.000,W,10.0,90.0,150723,,,A",
        "GPRMC,120001.00,V,5130.001,N,00010.001,W,10.0,90.0,150723,,,N",
        "GPGGA,120002.00,5130.002,N,00010.002,W,0,00,,,M,,M,,",
        "GNGNS,120003.00,5130.003,N,00010.003,W,NNN,00,,,,,",
        "GPGGA,120004.00,,,,,1,08,1.0,104.5,M,47.0,M,,",
    });
    // This checksum of 00 and the empty one on the next line are the two counted as wrong. The
    // line after them, with no star at all, becomes the second fix.
    text += "$GPGGA,120005.00,5130.005,N,00010.005,W,1,08,1.0,105.5,M,47.0,M,,*00\r\n";
    text += "$GPGGA,120006.00,5130.006,N,00010.006,W,1,08,1.0,106.5,M,47.0,M,,*\r\n";
    text += "$GPGGA,120007.00,5130.007,N,00010.007,W,1,08,1.0,107.5,M,47.0,M,,\r\n";
    Recorded r = read(text);
    auto fixes = r.all_fixes();
    /* A sentence without a checksum is taken as it is. */
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_DOUBLE_EQ(fixes[0].time, utc_seconds(2023, 7, 15, 12, 0, 0));
    EXPECT_DOUBLE_EQ(fixes[1].time, utc_seconds(2023, 7, 15, 12, 0, 7));
    EXPECT_DOUBLE_EQ(fixes[1].altitude, 107.5);
    // The checksum warning is expected before the unreadable one.
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_EQ(r.warnings[0], "2 sentences with a wrong checksum skipped");
    EXPECT_EQ(r.warnings[1], "1 unreadable sentences skipped");
}

TEST(NmeaReader, PausesAndStepsBackBeginSegmentsOfOneTrack)
{
    // 12:00:00 and 12:05:00, exactly five minutes apart, share a segment. 12:10:01 is five minutes
    // one second on and starts the second segment. 11:00:00 steps back in time and starts a third
    // segment, which the GGA at 11:00:01 joins.
    Recorded r = read(log_of({
        "GPRMC,120000.00,A,5130.000,N,00010.000,W,1.0,90.0,150723,,,A",
        "GPRMC,120500.00,A,5130.000,N,00010.000,W,1.0,90.0,150723,,,A", /* 5 min: kept */
        "GPRMC,121001.00,A,5130.000,N,00010.000,W,1.0,90.0,150723,,,A", /* 5 min 1 s */
        "GPRMC,110000.00,A,5130.000,N,00010.000,W,1.0,90.0,150723,,,A", /* another log */
        "GPGGA,110001.00,5130.000,N,00010.000,W,1,08,1.0,100.0,M,47.0,M,,",
    }));
    ASSERT_EQ(r.tracks.size(), 1u);
    const auto& segments = r.tracks[0].segments;
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].size(), 2u);
    EXPECT_EQ(segments[1].size(), 1u);
    EXPECT_EQ(segments[2].size(), 2u);
}

TEST(NmeaReader, SurvivesBrokenSentences)
{
    // The single fix expected shows each of these is refused. They include bodies cut short,
    // minute 60 in a time, latitudes of 91 degrees, of 60 minutes and negative, and a longitude
    // past 180. There are also a non-number GGA, a ZDA with day and month 99, and a proprietary
    // sentence.
    const char* bodies[] = {
        "GPRMC",
        "GPRMC,",
        "GPRMC,1200",
        "GPRMC,120000.00,A",
        "GPRMC,120000.00,A,5130.000,N,00010.000",
        "GPRMC,126000.00,A,5130.000,N,00010.000,W,,,150723",
        "GPRMC,120000.00,A,9130.000,N,00010.000,W,,,150723",
        "GPRMC,120000.00,A,5160.000,N,00010.000,W,,,150723",
        "GPRMC,120000.00,A,-5130.000,N,00010.000,W,,,150723",
        "GPRMC,120000.00,A,5130.000,N,18010.000,W,,,150723",
        "GPRMC,120000.00,A,5130.000,N,00010.000,W,-3.0,,",
        "GPGGA,nan,inf,N,1e5,W,1,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "GPZDA,120000.00,99,99,20",
        "PGRMZ,100,f,3",
    };
    std::string text;
    for (const char* body : bodies)
        text += sentence(body);
    // The length 12 keeps the NUL byte inside the sentence, which a C string literal alone would
    // end at. Lines of bare $, *, and commas follow.
    text += std::string("$GPGGA,1\0,2*", 12) + "\n$*\n$\n*\n,,,\n";
    ReadResult result;
    Recorded r = read(text, &result);
    // Broken sentences do not fail the read.
    EXPECT_TRUE(result.ok);
    /* Only the RMC without a date is a fix, and has no time; its negative
       speed is none. */
    ASSERT_EQ(r.fix_count(), 1u);
    EXPECT_TRUE(std::isnan(r.all_fixes()[0].time));
    EXPECT_TRUE(std::isnan(r.all_fixes()[0].speed));
}

TEST(NmeaReader, OtherFilesAreNotNmea)
{
    // Empty text, plain words, lines of another format, and a $ line that is no sentence.
    for (const std::string& text :
         {std::string(""), std::string("hello\n"), std::string("AXXX\nHFDTE150723\n"),
          std::string("$ not a sentence\n")}) {
        ReadResult result;
        read(text, &result);
        // Each must fail and give a problem text.
        EXPECT_FALSE(result.ok) << text;
        EXPECT_FALSE(result.problem.empty());
    }
}

TEST(NmeaReader, SniffKnowsNmeaFromOthers)
{
    struct Case {
        std::string start;
        bool nmea;
    } cases[] = {
        {"$GPRMC,120000.00,A,5130.000,N,00010.000,W", true},
        {"\xEF\xBB\xBF\r\n\r\n$GNGGA,120000.00,5130", true},
        {"# logged by a phone\n$PGRMZ,100,f,3*1B\n", true},
        {"$GPRMC", false}, /* the start ends before the first comma */
        {"AXXX\nHFDTE150723\n", false},
        {"GPRMC,120000", false},
        {"<?xml version=\"1.0\"?>", false},
        {"", false},
    };
    // Only the start of a file is given, which is how a sniff sees it.
    for (const Case& c : cases)
        EXPECT_EQ(looks_like_nmea(c.start.data(), c.start.size()), c.nmea) << c.start;
}
