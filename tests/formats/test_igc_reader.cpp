/*
 * test_igc_reader.cpp - the IGC reader on small files written here: the
 * heights it chooses, dates across midnight, flights split into tracks,
 * fractions of seconds from the I record, and files it must survive.
 */
#include "formats/igc_reader.h"
#include "recorded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Pass result to see ok and problem. When it is null, only what was recorded comes back.
static Recorded read(const std::string& text, ReadResult* result = nullptr)
{
    Recorded r;
    ReadResult got = read_igc(text.data(), text.size(), record_into(&r));
    if (result != nullptr)
        *result = got;
    return r;
}

// Reading the first B record: 5130000N is 51° 30.000' = 51.5, and 00010000W is -10/60. The last
// ten digits are pressure 00100 and GNSS 00123, and the GNSS value wins. The name joins pilot,
// glider type and date with " / ", with the space after the pilot's colon dropped.
TEST(IgcReader, ReadsFixesWithGnssHeightsAndNamesTheFlight)
{
    Recorded r = read("AXXXABC FLIGHT:1\r\n"
                      "HFDTE150723\r\n"
                      "HFPLTPILOTINCHARGE: John Doe\r\n"
                      "HFGTYGLIDERTYPE:ASK 21\r\n"
                      "B1200005130000N00010000WA0010000123\r\n"
                      "B1200015130500S12030500EV0011000124\r\n"
                      "B1200025130200N00010200WA0012000000\r\n");
    ASSERT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.tracks[0].name, "John Doe / ASK 21 / 2023-07-15");
    ASSERT_EQ(r.tracks[0].segments.size(), 1u);
    const auto& fixes = r.tracks[0].segments[0];
    ASSERT_EQ(fixes.size(), 3u); /* the V record is kept, as gpsbabel keeps it */
    EXPECT_DOUBLE_EQ(fixes[0].time, utc_seconds(2023, 7, 15, 12, 0, 0));
    EXPECT_DOUBLE_EQ(fixes[0].latitude, 51.5);
    EXPECT_DOUBLE_EQ(fixes[0].longitude, -(10.0 / 60.0));
    EXPECT_DOUBLE_EQ(fixes[0].altitude, 123.0);
    EXPECT_TRUE(std::isnan(fixes[0].speed));
    EXPECT_DOUBLE_EQ(fixes[1].latitude, -(51.0 + 30.5 / 60.0));
    EXPECT_DOUBLE_EQ(fixes[1].longitude, 120.0 + 30.5 / 60.0);
    EXPECT_DOUBLE_EQ(fixes[1].altitude, 124.0);
    /* A zero GNSS altitude among others is no height, not sea level. */
    EXPECT_TRUE(std::isnan(fixes[2].altitude));
    EXPECT_TRUE(r.warnings.empty());
}

// Every GNSS field is zero, so the pressure heights are used: 00100 gives 100 and -0012 gives -12.
// With no pilot or glider header, the name is the date alone.
TEST(IgcReader, FlightWithoutGnssAltitudesHasPressureAltitudes)
{
    Recorded r = read("AXXX\nHFDTE150723\n"
                      "B1200005130000N00010000WA0010000000\n"
                      "B1200015130100N00010100WA-001200000\n");
    ASSERT_EQ(r.fix_count(), 2u);
    EXPECT_EQ(r.tracks[0].name, "2023-07-15");
    EXPECT_DOUBLE_EQ(r.all_fixes()[0].altitude, 100.0);
    EXPECT_DOUBLE_EQ(r.all_fixes()[1].altitude, -12.0);
}

// 23:59:59 followed by 00:00:00 moves onto the next day, which here also crosses into 2024.
TEST(IgcReader, TimesPastMidnightAreOnTheNextDay)
{
    /* The long form of the date header, with its flight number. */
    Recorded r = read("AXXX\nHFDTEDATE:311223,01\n"
                      "B2359595130000N00010000WA0010000100\n"
                      "B0000005130100N00010100WA0010000100\n"
                      "B0000305130200N00010200WA0010000100\n");
    ASSERT_EQ(r.tracks.size(), 1u);
    auto fixes = r.all_fixes();
    ASSERT_EQ(fixes.size(), 3u);
    EXPECT_DOUBLE_EQ(fixes[0].time, utc_seconds(2023, 12, 31, 23, 59, 59));
    EXPECT_DOUBLE_EQ(fixes[1].time, utc_seconds(2024, 1, 1, 0, 0, 0));
    EXPECT_DOUBLE_EQ(fixes[2].time, utc_seconds(2024, 1, 1, 0, 0, 30));
}

// Three things each start a second track. In the second case 09:00 after 10:00 is read as 09:00 on
// the 16th, while the name keeps the header's date, 2023-07-15. In the third, the new A record
// brings its own pilot and keeps the earlier date.
TEST(IgcReader, EachFlightIsATrackOfItsOwn)
{
    struct Case {
        const char* what;
        std::string file;
        const char* second_name;
        double second_start;
    } cases[] = {
        {"a new date header",
         "AXXX\nHFDTE150723\nHFPLTPILOT:Ann\nB1000005130000N00010000WA0010000100\n"
         "HFDTE170723\nB0900005130000N00010000WA0010000100\n",
         "Ann / 2023-07-17", utc_seconds(2023, 7, 17, 9, 0, 0)},
        {"a time stepping back by an hour (read as the next day, as gpsbabel does)",
         "AXXX\nHFDTE150723\nB1000005130000N00010000WA0010000100\n"
         "B0900005130000N00010000WA0010000100\n",
         "2023-07-15", utc_seconds(2023, 7, 16, 9, 0, 0)},
        {"a second file's A record, with its own pilot",
         "AXXX\nHFDTE150723\nHFPLTPILOT:Ann\nB1000005130000N00010000WA0010000100\n"
         "AYYY\nHFPLTPILOT:Bob\nB1400005130000N00010000WA0010000100\n",
         "Bob / 2023-07-15", utc_seconds(2023, 7, 15, 14, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorded r = read(c.file);
        ASSERT_EQ(r.tracks.size(), 2u);
        ASSERT_EQ(r.tracks[1].segments.size(), 1u);
        ASSERT_EQ(r.tracks[1].segments[0].size(), 1u);
        EXPECT_EQ(r.tracks[1].name, c.second_name);
        EXPECT_DOUBLE_EQ(r.tracks[1].segments[0][0].time, c.second_start);
    }
}

// Each record's tail holds ENL then TDS, so "05025" is ENL 050 and TDS 25, giving 0.25 s, and
// "99975" gives 0.75 s. The altitude 123 before the extensions is unchanged.
TEST(IgcReader, ExtensionsGiveFractionsOfSecondsAndShiftNothing)
{
    /* ENL at bytes 36-38, TDS (tenths... here hundredths) at 39-40. */
    Recorded r = read("AXXX\nHFDTE150723\nI023638ENL3940TDS\n"
                      "B1200005130000N00010000WA001000012305025\n"
                      "B1200005130000N00010000WA001000012399975\n"
                      "B12000151301\n");
    auto fixes = r.all_fixes();
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_DOUBLE_EQ(fixes[0].time, utc_seconds(2023, 7, 15, 12, 0, 0.25));
    EXPECT_DOUBLE_EQ(fixes[1].time, utc_seconds(2023, 7, 15, 12, 0, 0.75));
    EXPECT_DOUBLE_EQ(fixes[0].latitude, 51.5);
    EXPECT_DOUBLE_EQ(fixes[0].altitude, 123.0);
    /* The short record is counted, once. */
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "1 unreadable fix records (B) skipped");
}

// Each bad record is refused on its own, and together they make one warning counting 5. The sound
// record at the end is still read.
TEST(IgcReader, UnsoundRecordsAreSkippedAndCounted)
{
    Recorded r = read("AXXX\nHFDTE150723\n"
                      "B2500005130000N00010000WA0010000100\n" /* hour 25 */
                      "B1200009530000N00010000WA0010000100\n" /* latitude 95 */
                      "B1200005160000N00010000WA0010000100\n" /* minutes 60 */
                      "B1200005130000X00010000WA0010000100\n" /* no hemisphere */
                      "B12000051300 0N00010000WA0010000100\n" /* a space */
                      "B1200005130000N00010000WA0010000100\n");
    EXPECT_EQ(r.fix_count(), 1u);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "5 unreadable fix records (B) skipped");
}

// With no HFDTE header the fix is kept, its time is NaN, and one warning says why.
TEST(IgcReader, FixesWithoutADateHaveNoTimes)
{
    Recorded r = read("AXXX\nB1200005130000N00010000WA0010000100\n");
    ASSERT_EQ(r.fix_count(), 1u);
    EXPECT_TRUE(std::isnan(r.all_fixes()[0].time));
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "no date header (HFDTE): the fixes have no times");
}

// Empty, blank, plain text, NMEA and NUL bytes each fail with a non-empty problem and record no
// fixes.
TEST(IgcReader, OtherFilesAreNotIgc)
{
    for (const std::string& text :
         {std::string(""), std::string("\n\n"), std::string("hello world\n"),
          std::string("$GPRMC,120000,A\n"), std::string("\0\0\0", 3)}) {
        ReadResult result;
        Recorded r = read(text, &result);
        EXPECT_FALSE(result.ok) << text;
        EXPECT_FALSE(result.problem.empty());
        EXPECT_EQ(r.fix_count(), 0u);
    }
}

// "AXCS" passes even though it is cut inside the A record. "A XX", with a space after A, does not
// pass, and neither does an A record followed by a line that is not an IGC record.
TEST(IgcReader, SniffKnowsIgcFromOthers)
{
    struct Case {
        std::string start;
        bool igc;
    } cases[] = {
        {"AXXXABC FLIGHT:1\r\nHFDTE150723\r\n", true},
        {"\xEF\xBB\xBF"
         "AFLA001\nB1200005130000N00010000WA0010000100\n",
         true},
        {"AXCS", true}, /* the start cut in the A record */
        {"A XX\nHFDTE150723\n", false},
        {"AXXX\nhello\n", false},
        {"$GPRMC,120000.00,A,5130.000,N\n", false},
        {"<?xml version=\"1.0\"?>", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looks_like_igc(c.start.data(), c.start.size()), c.igc) << c.start;
}
