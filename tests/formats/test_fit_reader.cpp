/*
 * test_fit_reader.cpp - the FIT reader over files written by fit_writer.h:
 * values read back exactly in either byte order, compressed timestamps,
 * developer fields, the timer's segments, the track's name, a bad CRC, a
 * file cut anywhere, chained files, bytes that are no FIT file; and the
 * same fixes, times and heights as gpsbabel reads from the same files.
 */
#include "formats/fit_reader.h"

#include "formats/fit_writer.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ReadTrack {
    std::string name;
    std::vector<std::vector<ReadFix>> segments;
};

/* Everything the reader handed the sink, in order. */
struct Collected {
    std::vector<ReadTrack> tracks;
    std::vector<std::string> warnings;
    ReadResult result;

    std::vector<ReadFix> fixes() const
    {
        std::vector<ReadFix> all;
        for (const ReadTrack& t : tracks)
            for (const std::vector<ReadFix>& s : t.segments)
                all.insert(all.end(), s.begin(), s.end());
        return all;
    }
    bool warned(const std::string& words) const
    {
        for (const std::string& w : warnings)
            if (w.find(words) != std::string::npos)
                return true;
        return false;
    }
};

void on_track(void* context, const char* name)
{
    static_cast<Collected*>(context)->tracks.push_back(ReadTrack{name, {}});
}

void on_segment(void* context)
{
    Collected* c = static_cast<Collected*>(context);
    if (c->tracks.empty())
        c->tracks.push_back(ReadTrack{});
    c->tracks.back().segments.emplace_back();
}

void on_fix(void* context, const ReadFix& fix)
{
    Collected* c = static_cast<Collected*>(context);
    if (c->tracks.empty() || c->tracks.back().segments.empty())
        on_segment(context);
    c->tracks.back().segments.back().push_back(fix);
}

void on_warning(void* context, const char* text)
{
    static_cast<Collected*>(context)->warnings.push_back(text);
}

Collected read(const std::vector<unsigned char>& bytes)
{
    Collected c;
    FixSink sink{on_track, on_segment, on_fix, on_warning, &c};
    /* A copy of exactly the bytes, so that AddressSanitizer sees any read past them. */
    std::vector<unsigned char> exact(bytes);
    c.result = read_fit(exact.data(), exact.size(), sink);
    return c;
}

std::string all_warnings(const Collected& c)
{
    std::string text;
    for (const std::string& w : c.warnings)
        text += w + "\n";
    return text;
}

const uint32_t T0 = 1000000000; /* 2021-09-08 01:46:40 UTC, low 5 bits 0 */
const uint64_t NO_POSITION = 0x7FFFFFFF;

std::vector<FitFieldSpec> record_fields()
{
    return {{253, 4, FIT_UINT32},
            {0, 4, FIT_SINT32},
            {1, 4, FIT_SINT32},
            {2, 2, FIT_UINT16},
            {6, 2, FIT_UINT16}};
}

std::vector<FitFieldSpec> enhanced_fields()
{
    return {{0, 4, FIT_SINT32},  {1, 4, FIT_SINT32}, {2, 2, FIT_UINT16},
            {78, 4, FIT_UINT32}, {6, 2, FIT_UINT16}, {73, 4, FIT_UINT32}};
}

uint64_t altitude_raw(double metres)
{
    return static_cast<uint64_t>(std::llround((metres + 500.0) * 5.0));
}

double degrees(double d)
{
    return static_cast<double>(static_cast<int64_t>(fit_semicircles(d))) * (180.0 / 2147483648.0);
}

/* A file of every kind of record the reader meets, in the given byte
   order: a file_id, records with full timestamps and a developer field,
   one without a position, one with invalid altitude and speed, then
   records with enhanced fields under compressed timestamps that roll
   over the 5-bit offset. */
std::vector<unsigned char> mixed_file(bool big_endian, int header_size)
{
    FitWriter w;
    fit_define(&w, 0, FIT_MESG_FILE_ID, big_endian,
               {{0, 1, FIT_ENUM}, {1, 2, FIT_UINT16}, {4, 4, FIT_UINT32}});
    fit_data(&w, 0, {4, 255, T0});
    fit_define(&w, 1, FIT_MESG_RECORD, big_endian, record_fields(), {{0, 3, 0}, {1, 1, 0}});
    fit_data(
        &w, 1,
        {T0, fit_semicircles(47.123456), fit_semicircles(8.654321), 8670, 4567, 0xABCDEF, 0x11});
    fit_data(&w, 1, {T0 + 1, NO_POSITION, NO_POSITION, 8670, 4567, 0, 0});
    fit_data(&w, 1,
             {T0 + 2, fit_semicircles(-33.5), fit_semicircles(-70.25), 0xFFFF, 0xFFFF, 0, 0});
    fit_define(&w, 2, FIT_MESG_RECORD, big_endian, enhanced_fields());
    /* last full timestamp T0 + 2: offset 30 is T0 + 30, then 4 rolls over to T0 + 36 */
    fit_compressed(
        &w, 2, 30,
        {fit_semicircles(47.2), fit_semicircles(8.7), 0xFFFF, altitude_raw(9000.4), 1000, 12345});
    fit_compressed(&w, 2, 4,
                   {fit_semicircles(47.3), fit_semicircles(8.8), altitude_raw(-20), 0xFFFFFFFF,
                    0xFFFF, 0xFFFFFFFF});
    return fit_file(w, header_size);
}

/* A file of n simple records one second apart, all in one segment. */
std::vector<unsigned char> simple_file(int n, uint32_t start = T0, int sport = -1)
{
    FitWriter w;
    fit_define(&w, 0, FIT_MESG_RECORD, false, record_fields());
    for (int i = 0; i < n; ++i)
        fit_data(&w, 0,
                 {start + i, fit_semicircles(45.0 + i * 0.001), fit_semicircles(6.0),
                  altitude_raw(100 + i), static_cast<uint64_t>(1000 + i)});
    if (sport >= 0) {
        fit_define(&w, 1, FIT_MESG_SESSION, false, {{5, 1, FIT_ENUM}});
        fit_data(&w, 1, {static_cast<uint64_t>(sport)});
    }
    return fit_file(w);
}

TEST(FitReader, ValuesReadBackExactlyInEitherByteOrderAndHeaderSize)
{
    struct Case {
        bool big_endian;
        int header_size;
    } cases[] = {{false, 14}, {true, 14}, {false, 12}, {true, 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.big_endian ? "big" : "little") + " endian, header " +
                     std::to_string(k.header_size));
        Collected c = read(mixed_file(k.big_endian, k.header_size));
        ASSERT_TRUE(c.result.ok) << c.result.problem;
        EXPECT_TRUE(c.warnings.empty()) << all_warnings(c);
        ASSERT_EQ(c.tracks.size(), 1u);
        EXPECT_EQ(c.tracks[0].name, "");
        ASSERT_EQ(c.tracks[0].segments.size(), 1u);
        std::vector<ReadFix> f = c.fixes();
        ASSERT_EQ(f.size(), 4u) << "the record without a position is skipped";

        EXPECT_EQ(f[0].time, T0 + FIT_EPOCH_UNIX);
        EXPECT_EQ(f[0].time, 1631065600.0); /* 2021-09-08 01:46:40 UTC */
        EXPECT_EQ(f[0].latitude, degrees(47.123456));
        EXPECT_EQ(f[0].longitude, degrees(8.654321));
        EXPECT_NEAR(f[0].latitude, 47.123456, 1e-7);
        EXPECT_DOUBLE_EQ(f[0].altitude, 1234.0);
        EXPECT_DOUBLE_EQ(f[0].speed, 4.567);

        EXPECT_EQ(f[1].time, T0 + 2 + FIT_EPOCH_UNIX);
        EXPECT_EQ(f[1].latitude, degrees(-33.5));
        EXPECT_EQ(f[1].longitude, degrees(-70.25));
        EXPECT_TRUE(std::isnan(f[1].altitude));
        EXPECT_TRUE(std::isnan(f[1].speed));

        /* compressed: the enhanced fields win over the plain ones */
        EXPECT_EQ(f[2].time, T0 + 30 + FIT_EPOCH_UNIX);
        EXPECT_DOUBLE_EQ(f[2].altitude, 9000.4);
        EXPECT_DOUBLE_EQ(f[2].speed, 12.345);
        /* the offset rolled over; the plain altitude stands in for an invalid enhanced one */
        EXPECT_EQ(f[3].time, T0 + 36 + FIT_EPOCH_UNIX);
        EXPECT_DOUBLE_EQ(f[3].altitude, -20.0);
        EXPECT_TRUE(std::isnan(f[3].speed));
    }
}

TEST(FitReader, CompressedTimestampBeforeAnyFullOneHasNoTime)
{
    FitWriter w;
    fit_define(&w, 0, FIT_MESG_RECORD, false, {{0, 4, FIT_SINT32}, {1, 4, FIT_SINT32}});
    fit_compressed(&w, 0, 5, {fit_semicircles(1), fit_semicircles(2)});
    Collected c = read(fit_file(w));
    ASSERT_EQ(c.fixes().size(), 1u);
    EXPECT_TRUE(std::isnan(c.fixes()[0].time));
    EXPECT_TRUE(std::isnan(c.fixes()[0].altitude));
}

/* Timer events as (event, event_type) between records. */
std::vector<unsigned char> timer_file(const std::vector<std::vector<int>>& script)
{
    FitWriter w;
    fit_define(&w, 0, FIT_MESG_RECORD, false, record_fields());
    fit_define(&w, 1, FIT_MESG_EVENT, true,
               {{253, 4, FIT_UINT32}, {0, 1, FIT_ENUM}, {1, 1, FIT_ENUM}, {3, 4, FIT_UINT32}});
    uint32_t t = T0;
    for (const std::vector<int>& step : script) {
        if (step.empty())
            fit_data(&w, 0, {t, fit_semicircles(45), fit_semicircles(6), 0xFFFF, 0xFFFF});
        else
            fit_data(&w, 1, {t, static_cast<uint64_t>(step[0]), static_cast<uint64_t>(step[1]), 0});
        ++t;
    }
    return fit_file(w);
}

TEST(FitReader, PositionOffTheGlobeIsReadPastWithAWarning)
{
    FitWriter w;
    fit_define(&w, 0, FIT_MESG_RECORD, false, record_fields());
    for (double latitude : {45.0, 100.0, -135.0, 46.0})
        fit_data(&w, 0, {T0, fit_semicircles(latitude), fit_semicircles(6), 0xFFFF, 0xFFFF});
    Collected c = read(fit_file(w));
    ASSERT_EQ(c.fixes().size(), 2u);
    EXPECT_EQ(c.fixes()[1].latitude, degrees(46.0));
    EXPECT_TRUE(c.warned("2 records with a position off the globe")) << all_warnings(c);
}

TEST(FitReader, TimerStoppedAndStartedAgainBeginsASegment)
{
    const std::vector<int> R = {};              /* a record */
    const std::vector<int> START = {0, 0};      /* timer start */
    const std::vector<int> STOP = {0, 1};       /* timer stop */
    const std::vector<int> STOP_ALL = {0, 4};   /* timer stop_all */
    const std::vector<int> MARKER = {0, 3};     /* timer marker: no stop */
    const std::vector<int> OTHER_STOP = {9, 1}; /* a stop of another event (a lap) */
    struct Case {
        const char* what;
        std::vector<std::vector<int>> script;
        std::vector<size_t> segment_sizes;
    } cases[] = {
        {"stop, start", {START, R, R, STOP, START, R, R}, {2, 2}},
        {"stop_all, start", {START, R, STOP_ALL, START, R}, {1, 1}},
        {"a record while stopped stays before the break", {R, STOP, R, START, R}, {2, 1}},
        {"two pauses", {R, STOP, START, R, STOP, START, R}, {1, 1, 1}},
        {"a start without a stop", {START, R, START, R}, {2}},
        {"a stop never started again", {R, STOP, R}, {2}},
        {"a pause before the first record", {START, STOP, START, R, R}, {2}},
        {"two stops, one start", {R, STOP, STOP_ALL, START, R}, {1, 1}},
        {"no break but for the timer", {R, MARKER, OTHER_STOP, START, R}, {2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Collected c = read(timer_file(k.script));
        EXPECT_TRUE(c.warnings.empty()) << all_warnings(c);
        ASSERT_EQ(c.tracks.size(), 1u);
        std::vector<size_t> sizes;
        for (const std::vector<ReadFix>& s : c.tracks[0].segments)
            sizes.push_back(s.size());
        EXPECT_EQ(sizes, k.segment_sizes);
    }
}

TEST(FitReader, TrackIsNamedAfterItsSportWhenItHasOne)
{
    struct Case {
        const char* what;
        std::vector<int> session_sports; /* one session each */
        const char* sport_name;          /* a sport message's name, or null for none */
        int sport_message_sport;         /* its sport; -1: no sport message */
        const char* name;
    } cases[] = {
        {"no session", {}, nullptr, -1, ""},
        {"running", {1}, nullptr, -1, "running"},
        {"cycling, twice", {2, 2}, nullptr, -1, "cycling"},
        {"multisport sessions", {5, 2, 1}, nullptr, -1, ""},
        {"generic says nothing", {0}, nullptr, -1, ""},
        {"a sport beyond the known ones", {200}, nullptr, -1, ""},
        {"the device's own name", {17}, "Ridges", 17, "Ridges"},
        {"a sport message alone", {}, nullptr, 11, "walking"},
        {"sport message and session disagree", {1}, "Ride", 2, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FitWriter w;
        if (k.sport_message_sport >= 0) {
            fit_define(&w, 3, FIT_MESG_SPORT, false,
                       {{0, 1, FIT_ENUM}, {1, 1, FIT_ENUM}, {3, 16, FIT_STRING}});
            std::string name = k.sport_name ? k.sport_name : "";
            /* the writer puts a value's low bytes first: a string of up to 8 bytes */
            uint64_t packed = 0;
            for (size_t i = 0; i < name.size() && i < 8; ++i)
                packed |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
            fit_data(&w, 3, {static_cast<uint64_t>(k.sport_message_sport), 0, packed});
        }
        fit_define(&w, 0, FIT_MESG_RECORD, false, record_fields());
        fit_data(&w, 0, {T0, fit_semicircles(45), fit_semicircles(6), 0xFFFF, 0xFFFF});
        fit_define(&w, 1, FIT_MESG_SESSION, false, {{253, 4, FIT_UINT32}, {5, 1, FIT_ENUM}});
        for (int sport : k.session_sports)
            fit_data(&w, 1, {T0, static_cast<uint64_t>(sport)});
        Collected c = read(fit_file(w));
        ASSERT_EQ(c.tracks.size(), 1u);
        EXPECT_EQ(c.tracks[0].name, k.name);
    }
}

TEST(FitReader, BadCrcIsWarnedAndTheSoundRecordsRead)
{
    std::vector<unsigned char> good = simple_file(5);
    Collected whole = read(good);
    ASSERT_TRUE(whole.warnings.empty()) << all_warnings(whole);
    ASSERT_EQ(whole.fixes().size(), 5u);

    std::vector<unsigned char> bad_crc = good;
    bad_crc.back() ^= 0x40;
    Collected c = read(bad_crc);
    EXPECT_TRUE(c.result.ok);
    EXPECT_TRUE(c.warned("bad CRC")) << all_warnings(c);
    EXPECT_EQ(c.fixes().size(), 5u);

    /* a byte of the last record's speed changed: the CRC tells, the record still reads */
    std::vector<unsigned char> bad_byte = good;
    bad_byte[bad_byte.size() - 3] ^= 0x01;
    c = read(bad_byte);
    EXPECT_TRUE(c.warned("bad CRC")) << all_warnings(c);
    ASSERT_EQ(c.fixes().size(), 5u);
    EXPECT_NE(c.fixes()[4].speed, whole.fixes()[4].speed);

    /* a header CRC that does not match, and one left 0 (allowed) */
    std::vector<unsigned char> bad_header = good;
    bad_header[12] ^= 0x01;
    c = read(bad_header);
    EXPECT_TRUE(c.warned("header CRC")) << all_warnings(c);
    EXPECT_EQ(c.fixes().size(), 5u);
    std::vector<unsigned char> zero_header = good;
    zero_header[12] = zero_header[13] = 0;
    /* the file's CRC covers the header's: it is written again */
    zero_header.resize(zero_header.size() - 2);
    uint16_t crc = fit_crc_bitwise(0, zero_header.data(), zero_header.size());
    zero_header.push_back(static_cast<unsigned char>(crc));
    zero_header.push_back(static_cast<unsigned char>(crc >> 8));
    c = read(zero_header);
    EXPECT_TRUE(c.warnings.empty()) << all_warnings(c);
    EXPECT_EQ(c.fixes().size(), 5u);
}

TEST(FitReader, CrcIsTheProtocolsCrc16)
{
    /* The check value of CRC-16/ARC, the CRC FIT uses, over "123456789". */
    const unsigned char digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ASSERT_EQ(fit_crc_bitwise(0, digits, sizeof digits), 0xBB3D);
    /* and a file written with it reads with no warning: see the other cases */
}

TEST(FitReader, FileCutAnywhereReadsItsWholeRecords)
{
    std::vector<unsigned char> file = mixed_file(false, 14);
    Collected whole = read(file);
    ASSERT_EQ(whole.fixes().size(), 4u);
    size_t last_count = 0;
    for (size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(file.size()));
        std::vector<unsigned char> cut(file.begin(), file.begin() + length);
        Collected c = read(cut);
        if (length < 12) {
            EXPECT_FALSE(c.result.ok);
            continue;
        }
        ASSERT_TRUE(c.result.ok);
        EXPECT_FALSE(c.warnings.empty());
        std::vector<ReadFix> f = c.fixes();
        ASSERT_LE(f.size(), whole.fixes().size());
        EXPECT_GE(f.size(), last_count) << "a longer cut reads no fewer records";
        last_count = f.size();
        for (size_t i = 0; i < f.size(); ++i) {
            EXPECT_EQ(f[i].time, whole.fixes()[i].time);
            EXPECT_EQ(f[i].latitude, whole.fixes()[i].latitude);
        }
    }
    EXPECT_EQ(last_count, 4u) << "cut in the CRC: every record is whole";

    /* cut in the middle of the last record (21 bytes before the CRC): the three
       before it read, with one warning that says so */
    std::vector<unsigned char> mid(file.begin(), file.end() - 2 - 10);
    Collected c = read(mid);
    EXPECT_EQ(c.fixes().size(), 3u);
    ASSERT_EQ(c.warnings.size(), 1u) << all_warnings(c);
    EXPECT_TRUE(c.warned("cut short")) << all_warnings(c);
}

TEST(FitReader, ChainedFilesAreTracksOfTheirOwn)
{
    std::vector<unsigned char> first = simple_file(3, T0, 1);
    std::vector<unsigned char> second = simple_file(2, T0 + 1000, 2);
    std::vector<unsigned char> chain = first;
    chain.insert(chain.end(), second.begin(), second.end());
    Collected c = read(chain);
    EXPECT_TRUE(c.warnings.empty()) << all_warnings(c);
    ASSERT_EQ(c.tracks.size(), 2u);
    EXPECT_EQ(c.tracks[0].name, "running");
    EXPECT_EQ(c.tracks[1].name, "cycling");
    ASSERT_EQ(c.tracks[0].segments.size(), 1u);
    ASSERT_EQ(c.tracks[1].segments.size(), 1u);
    EXPECT_EQ(c.tracks[0].segments[0].size(), 3u);
    ASSERT_EQ(c.tracks[1].segments[0].size(), 2u);
    EXPECT_EQ(c.tracks[1].segments[0][0].time, T0 + 1000 + FIT_EPOCH_UNIX);

    /* the second file's bad CRC and trailing bytes are warned; both files still read */
    std::vector<unsigned char> broken = chain;
    broken.back() ^= 0xFF;
    broken.insert(broken.end(), {0, 0, 0});
    c = read(broken);
    EXPECT_TRUE(c.warned("bad CRC")) << all_warnings(c);
    EXPECT_TRUE(c.warned("3 bytes after")) << all_warnings(c);
    EXPECT_EQ(c.fixes().size(), 5u);

    /* definitions do not carry over from one file to the next: a data message
       of local type 0, defined in the first file only */
    FitWriter w;
    w.data.push_back(0x00);
    std::vector<unsigned char> undefined = fit_file(w);
    std::vector<unsigned char> chain2 = first;
    chain2.insert(chain2.end(), undefined.begin(), undefined.end());
    c = read(chain2);
    EXPECT_TRUE(c.warned("no definition")) << all_warnings(c);
    EXPECT_EQ(c.fixes().size(), 3u);
}

TEST(FitReader, BytesThatAreNoFitFileAreRefused)
{
    std::string text = "<?xml version=\"1.0\"?><gpx></gpx>";
    std::vector<unsigned char> gpx(text.begin(), text.end());
    Collected c = read(gpx);
    EXPECT_FALSE(c.result.ok);
    EXPECT_NE(c.result.problem.find("FIT"), std::string::npos);
    EXPECT_TRUE(c.tracks.empty());
    EXPECT_FALSE(read({}).result.ok);

    /* a header size below 12 is no FIT header, whatever follows */
    std::vector<unsigned char> small = simple_file(1);
    small[0] = 11;
    EXPECT_FALSE(read(small).result.ok);
}

TEST(FitReader, BrokenRecordsEndTheReadingWithAWarning)
{
    struct Case {
        const char* what;
        int corrupt_at; /* offset in the data of the byte set */
        unsigned char value;
        const char* warning;
    } cases[] = {
        /* simple_file: a definition of 6 + 5 * 3 bytes, then records of 17 bytes */
        {"architecture neither 0 nor 1", 2, 7, "byte order"},
        {"data message of an undefined type", 21 + 17, 0x05, "no definition"},
        {"definition with too many fields for the data", 5, 250, "runs past"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<unsigned char> file = simple_file(3);
        file[14 + k.corrupt_at] = k.value;
        Collected c = read(file);
        EXPECT_TRUE(c.result.ok);
        EXPECT_TRUE(c.warned(k.warning)) << all_warnings(c);
        EXPECT_LE(c.fixes().size(), 1u);
    }
}

/* ------------------------------------------------------------------ gpsbabel */

struct BabelFix {
    double latitude, longitude, altitude, speed;
    std::string date, time;
};

/* gpsbabel's reading of the file as unicsv: its fixes, or false with why. */
bool babel_read(const std::string& path, std::vector<BabelFix>* fixes, std::string* why)
{
    std::string command =
        "TZ=UTC timeout 60 gpsbabel -t -i garmin_fit -f '" + path + "' -o unicsv,prec=9 -F - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *why = "popen failed";
        return false;
    }
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    int status = pclose(pipe);
    /* unicsv ends its lines with CR LF */
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    std::istringstream lines(out);
    std::string line;
    if (status != 0 || !std::getline(lines, line) ||
        line != "No,Latitude,Longitude,Altitude,Speed,Date,Time") {
        *why = "gpsbabel (status " + std::to_string(status) + ") said:\n" + out;
        return false;
    }
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        std::string cell;
        while (std::getline(s, cell, ','))
            cells.push_back(cell);
        cells.resize(7);
        BabelFix f;
        f.latitude = atof(cells[1].c_str());
        f.longitude = atof(cells[2].c_str());
        f.altitude = cells[3].empty() ? NAN : atof(cells[3].c_str());
        f.speed = cells[4].empty() ? NAN : atof(cells[4].c_str());
        f.date = cells[5];
        f.time = cells[6];
        fixes->push_back(f);
    }
    return true;
}

std::string utc_date(double t)
{
    time_t seconds = static_cast<time_t>(t);
    struct tm tm;
    gmtime_r(&seconds, &tm);
    char text[32];
    strftime(text, sizeof text, "%Y/%m/%d", &tm);
    return text;
}

std::string utc_time(double t)
{
    time_t seconds = static_cast<time_t>(t);
    struct tm tm;
    gmtime_r(&seconds, &tm);
    char text[32];
    strftime(text, sizeof text, "%H:%M:%S", &tm);
    return text;
}

/* A longer file for the comparison: a few hundred records over the whole
   globe in one byte order, compressed timestamps, invalid positions,
   heights and speeds, developer fields, and a timer pause.  Two things
   gpsbabel 1.8.0 reads otherwise than the protocol writes are left out, as
   measured on its output: it adds a compressed offset to the last full
   timestamp itself (not to its upper 27 bits), so full timestamps here are
   on a 32-second boundary; and it reads every data message in the byte
   order of the last definition read, so all definitions share one; and it
   keeps only 16 bits of an enhanced speed, so speeds stay below 65 m/s. */
std::vector<unsigned char> babel_file(bool big_endian)
{
    FitWriter w;
    fit_define(&w, 0, FIT_MESG_FILE_ID, big_endian, {{0, 1, FIT_ENUM}, {4, 4, FIT_UINT32}});
    fit_data(&w, 0, {4, T0});
    fit_define(&w, 1, FIT_MESG_RECORD, big_endian, record_fields(), {{0, 2, 0}});
    fit_define(&w, 2, FIT_MESG_RECORD, big_endian, enhanced_fields());
    fit_define(&w, 3, FIT_MESG_EVENT, big_endian,
               {{253, 4, FIT_UINT32}, {0, 1, FIT_ENUM}, {1, 1, FIT_ENUM}});
    uint32_t t = T0 + 64;
    for (int i = 0; i < 300; ++i) {
        double lat = -89.9 + i * 0.6;
        double lon = -179.9 + i * 1.2;
        uint64_t la = i % 37 == 5 ? NO_POSITION : fit_semicircles(lat);
        uint64_t lo = fit_semicircles(lon);
        if (i % 10 < 5) {
            t = (t + 40) & ~0x1Fu; /* full timestamps on a 32-second boundary */
            fit_data(&w, 1,
                     {t, la, lo, i % 11 == 3 ? 0xFFFF : altitude_raw(-400 + i * 7.4),
                      i % 13 == 4 ? 0xFFFF : static_cast<uint64_t>(i * 97), 0x1234});
        } else {
            int offset = (i % 10 - 4) * 5; /* 5 ... 25, rising since the last full one */
            fit_compressed(&w, 2, offset,
                           {la, lo, 0xFFFF, altitude_raw(3000 + i * 0.2), 0xFFFF,
                            static_cast<uint64_t>(i * 200)});
        }
        if (i == 150) {
            fit_data(&w, 3, {t, 0, 1});
            fit_data(&w, 3, {t + 600, 0, 0});
            t += 640;
        }
    }
    return fit_file(w);
}

TEST(FitReader, ReadsTheFixesTimesAndHeightsGpsbabelReads)
{
    if (system("command -v gpsbabel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel is not installed: the comparison with it is skipped";
    E2eTempDir dir("kestrim-fit");
    ASSERT_FALSE(dir.path.empty());
    for (bool big_endian : {false, true}) {
        SCOPED_TRACE(big_endian ? "big endian" : "little endian");
        std::vector<unsigned char> bytes = babel_file(big_endian);
        std::string path = dir.path + (big_endian ? "/big.fit" : "/little.fit");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::vector<BabelFix> babel;
        std::string why;
        ASSERT_TRUE(babel_read(path, &babel, &why)) << why;
        Collected c = read(bytes);
        EXPECT_TRUE(c.warnings.empty()) << all_warnings(c);
        std::vector<ReadFix> ours = c.fixes();
        ASSERT_EQ(ours.size(), babel.size());
        ASSERT_GT(ours.size(), 250u);
        for (size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE("fix " + std::to_string(i));
            EXPECT_NEAR(ours[i].latitude, babel[i].latitude, 1e-9);
            EXPECT_NEAR(ours[i].longitude, babel[i].longitude, 1e-9);
            EXPECT_EQ(utc_date(ours[i].time), babel[i].date);
            EXPECT_EQ(utc_time(ours[i].time), babel[i].time);
            EXPECT_EQ(std::isnan(ours[i].altitude), std::isnan(babel[i].altitude));
            if (!std::isnan(ours[i].altitude)) {
                EXPECT_NEAR(ours[i].altitude, babel[i].altitude, 0.05 + 1e-9);
            }
            EXPECT_EQ(std::isnan(ours[i].speed), std::isnan(babel[i].speed));
            if (!std::isnan(ours[i].speed)) {
                EXPECT_NEAR(ours[i].speed, babel[i].speed, 0.005 + 1e-9);
            }
        }
        ASSERT_EQ(c.tracks.size(), 1u);
        EXPECT_EQ(c.tracks[0].segments.size(), 2u) << "the pause begins a segment";
    }
}

} // namespace
