/*
 * test_text_values.cpp - numbers and ISO 8601 times as the XML formats
 * write them: zones, fractions, and text that is no value reads as NaN.
 */
#include "formats/text_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Both helpers pass the C string's strlen as the length the readers take.
double number(const char* text)
{
    return read_number(text, strlen(text));
}

double iso_time(const char* text)
{
    return read_iso_time(text, strlen(text));
}

// All seven spellings in the first test must land within a microsecond of this.
const double NOON_BUT_29 = 1265027498.545; /* 2010-02-01T12:31:38.545Z */

TEST(TextValues, TimesInEveryZoneAreTheSameUtcWithTheirFraction)
{
    // +02:00 takes two hours off, and -05:30 adds five and a half: 07:01:38.545 + 5:30 is
    // 12:31:38.545 UTC. Lower-case t and z and seven fraction digits are accepted too.
    const char* same[] = {
        "2010-02-01T12:31:38.545Z",      "2010-02-01T14:31:38.545+02:00",
        "2010-02-01T07:01:38.545-05:30", "2010-02-01T14:31:38.545+0200",
        "2010-02-01T14:31:38.545+02",    " 2010-02-01T12:31:38.545\n", /* no zone: UTC */
        "2010-02-01t12:31:38.5450000z",
    };
    for (const char* text : same)
        EXPECT_NEAR(iso_time(text), NOON_BUT_29, 1e-6) << text;
    EXPECT_EQ(iso_time("1970-01-01T00:00:00Z"), 0.0);
    EXPECT_EQ(iso_time("1969-12-31T23:59:59Z"), -1.0);
    EXPECT_EQ(iso_time("2000-02-29T00:00:00Z"), 951782400.0);
    EXPECT_EQ(iso_time("2010-02-01T12:31Z"), 1265027460.0);
    // A date alone is midnight UTC: 1265027460 minus 12:31 (45060 s) gives 1264982400.
    EXPECT_EQ(iso_time("2010-02-01"), 1264982400.0);
    // 23:59:60 reads as the next second, 2017-01-01T00:00:00Z.
    EXPECT_EQ(iso_time("2016-12-31T23:59:60Z"), 1483228800.0); /* a leap second */
}

TEST(TextValues, TextThatIsNoTimeIsNaN)
{
    // Refused: a one-digit month, month 13, day 0, minute 61, an unknown zone letter, trailing
    // text, a one-digit zone hour and a bare count of seconds.
    const char* bad[] = {"",
                         "   ",
                         "12:31:38",
                         "2010-2-01T12:31:38Z",
                         "2010-13-01T00:00:00Z",
                         "2010-02-00T00:00:00Z",
                         "2010-02-01T12:61:00Z",
                         "2010-02-01T12:31:38.545Q",
                         "2010-02-01T12:31:38Z trailing",
                         "2010-02-01T12:31:38+2:00",
                         "1265027498"};
    for (const char* text : bad)
        EXPECT_TRUE(std::isnan(iso_time(text))) << text;
}

TEST(TextValues, NumbersReadWholeOrNotAtAll)
{
    EXPECT_EQ(number("52.5"), 52.5);
    EXPECT_EQ(number(" \n-4.25\t"), -4.25);
    EXPECT_EQ(number("+3"), 3.0);
    EXPECT_EQ(number("1e3"), 1000.0);
    EXPECT_EQ(number("51.995454300"), 51.9954543);
    // 1e999 overflows and reads as NaN, and so do the words nan and inf.
    const char* bad[] = {"", " ", "abc", "52.5x", "1,5", "nan", "inf", "++3", "1e999"};
    for (const char* text : bad)
        EXPECT_TRUE(std::isnan(number(text))) << text;
}

TEST(TextValues, PlacesOnTheGlobeOnly)
{
    // The limits of ±90 and ±180 are themselves on the globe.
    EXPECT_TRUE(is_valid_place(90, -180));
    EXPECT_TRUE(is_valid_place(-90, 180));
    EXPECT_FALSE(is_valid_place(90.5, 0));
    EXPECT_FALSE(is_valid_place(0, -181));
    EXPECT_FALSE(is_valid_place(NAN, 0));
    EXPECT_FALSE(is_valid_place(0, NAN));
}

} // namespace
