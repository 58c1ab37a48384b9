/*
 * test_native_read.cpp - GPS files read natively by the real kestrim: the
 * shared GPX tracks agree with gpsbabel's conversion of them (--format
 * gpx) on their fixes, times and heights; small files of each format,
 * written here, show what the conversion lost or made up: segments and
 * tracks, an IGC flight read once with its GNSS heights, fixes without a
 * time (never 1970), a FIT whose CRC is wrong, an NMEA log across
 * midnight.  Each says what was read in one line, where the viewer and
 * --stats say it.
 */
#include "support/kestrim_run.h"

#include "formats/fit_writer.h"
#include "formats/nmea_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct Ran {
    std::string out, err;
    int code = -1;
};

/* kestrim with args and no DISPLAY: --stats needs none, and --screenshot
   opens a display of its own. */
Ran run_kestrim(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", KESTRIM_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    Ran ran;
    e2e_run(nullptr, argv, 120, &ran.out, &ran.err, &ran.code);
    EXPECT_EQ(ran.err.find("AddressSanitizer"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("runtime error:"), std::string::npos) << ran.err;
    return ran;
}

std::string without_commas(std::string digits)
{
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return digits;
}

TEST(NativeRead, EverySharedGpxAgreesWithItsConversionByGpsbabel)
{
    std::vector<std::string> files;
    for (const std::string& name : e2e_entries(source_path("../shared/data/tracks")))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gpx") == 0)
            files.push_back(source_path("../shared/data/tracks/" + name));
    if (files.empty())
        GTEST_SKIP() << "the shared recorded tracks are not beside this checkout";
    for (const std::string& gpx : files) {
        Ran native = run_kestrim({"--stats", gpx});
        Ran converted = run_kestrim({"--stats", "--format", "gpx", gpx});
        ASSERT_EQ(native.code, 0) << gpx << "\n" << native.out;
        ASSERT_EQ(converted.code, 0) << gpx << "\n" << converted.out;
        EXPECT_EQ(native.out.compare(0, 7, "fixes: "), 0) << "the block first\n" << native.out;
        for (const char* label : {"fixes", "start", "end", "lowest", "highest"})
            EXPECT_EQ(e2e_labelled(native.out, label), e2e_labelled(converted.out, label))
                << gpx << ": " << label;

        /* The one line after the block: the same fixes, each route named. */
        std::string fixes = e2e_labelled(native.out, "fixes");
        fixes = fixes.substr(0, fixes.find(' '));
        std::string read = e2e_last_line(native.out), by_gpsbabel = e2e_last_line(converted.out);
        std::string read_head = "read " + gpx + " (GPX): ";
        std::string converted_head = "converted " + gpx + " (GPX) with gpsbabel: ";
        ASSERT_EQ(read.compare(0, read_head.size(), read_head), 0) << read;
        ASSERT_EQ(by_gpsbabel.compare(0, converted_head.size(), converted_head), 0) << by_gpsbabel;
        std::string count = read.substr(read_head.size());
        EXPECT_EQ(without_commas(count.substr(0, count.find(' '))), fixes) << read;
        EXPECT_NE(count.find(" fixes in "), std::string::npos) << read;
    }
}

const char GPX_HEAD[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<gpx version=\"1.1\" creator=\"test\" "
                        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

/* A track point 111 m north of 46 N 14.5 E for each step, at time (none
   when empty), 300 m up and a metre higher each step. */
std::string point(int step, const char* time)
{
    std::string text = "<trkpt lat=\"" + std::to_string(46.0 + 0.001 * step) +
                       "\" lon=\"14.5\"><ele>" + std::to_string(300 + step) + "</ele>";
    if (*time != '\0')
        text += std::string("<time>") + time + "</time>";
    return text + "</trkpt>\n";
}

std::string gpx_of(const std::string& tracks)
{
    return GPX_HEAD + tracks + "</gpx>\n";
}

const std::string MORNING = point(0, "2024-05-01T10:00:00Z") + point(1, "2024-05-01T10:00:10Z");
const std::string EVENING = point(2, "2024-05-01T10:30:00Z") + point(3, "2024-05-01T10:30:10Z");

/* Three fixes of a FIT file whose CRC does not match its bytes. */
std::string fit_with_a_bad_crc()
{
    const uint64_t T0 = 1000000000; /* 2021-09-08 01:46:40 UTC */
    FitWriter w;
    fit_define(&w, 0, FIT_MESG_RECORD, false,
               {{253, 4, FIT_UINT32}, {0, 4, FIT_SINT32}, {1, 4, FIT_SINT32}});
    for (int i = 0; i < 3; ++i)
        fit_data(&w, 0, {T0 + 10 * i, fit_semicircles(46.0 + 0.001 * i), fit_semicircles(14.5)});
    std::vector<unsigned char> file = fit_file(w);
    file.back() ^= 0x55;
    return std::string(file.begin(), file.end());
}

struct ReadCase {
    const char* name;
    const char* file; /* its name */
    std::string bytes;
    const char* read; /* the read line after "read FILE " */
    const char *start, *end;
    const char* lowest;  /* "" for a file without heights */
    const char* warning; /* a piece of the warning line after "warning: FILE: "; "" for none */
};

TEST(NativeRead, SmallFilesOfEachFormatReadWhatTheyHold)
{
    const ReadCase cases[] = {
        {"two segments in one GPX track", "two-segments.gpx",
         gpx_of("<trk><name>Ride</name><trkseg>\n" + MORNING + "</trkseg><trkseg>\n" + EVENING +
                "</trkseg></trk>\n"),
         "(GPX): 4 fixes in 1 track, 2 segments", "2024-05-01 10:00:00 UTC",
         "2024-05-01 10:30:10 UTC", "300 m", ""},
        {"two GPX tracks", "two-tracks.gpx",
         gpx_of("<trk><name>Morning</name><trkseg>\n" + MORNING +
                "</trkseg></trk>\n<trk><name>Evening</name><trkseg>\n" + EVENING +
                "</trkseg></trk>\n"),
         "(GPX): 4 fixes in 2 tracks, 2 segments", "2024-05-01 10:00:00 UTC",
         "2024-05-01 10:30:10 UTC", "300 m", ""},
        {"a GPX without any time", "no-times.gpx",
         gpx_of("<trk><trkseg>\n" + point(0, "") + point(1, "") + point(2, "") +
                "</trkseg></trk>\n"),
         "(GPX): 3 fixes in 1 track, 1 segment", "", "", "300 m", ""},
        {"a GPX with one point without a time", "one-untimed.gpx",
         gpx_of("<trk><trkseg>\n" + point(0, "2024-05-01T10:00:00Z") + point(1, "") +
                point(2, "2024-05-01T10:00:20Z") + "</trkseg></trk>\n"),
         "(GPX): 3 fixes in 1 track, 1 segment", "2024-05-01 10:00:00 UTC",
         "2024-05-01 10:00:20 UTC", "300 m", ""},
        /* Pressure altitude 1000 m, GNSS altitude 1100 m and up: one copy of
           each fix, at its GNSS height. */
        {"an IGC flight with pressure and GNSS altitudes", "flight.igc",
         "AXXXABC\r\nHFDTE150723\r\nHFPLTPILOTINCHARGE:Ann\r\n"
         "B1200004600000N01430000EA0100001100\r\n"
         "B1200104600600N01430000EA0101001110\r\n"
         "B1200204601200N01430000EA0102001120\r\n",
         "(IGC): 3 fixes in 1 track, 1 segment", "2023-07-15 12:00:00 UTC",
         "2023-07-15 12:00:20 UTC", "1100 m", ""},
        {"a FIT whose CRC does not match", "bad-crc.fit", fit_with_a_bad_crc(),
         "(FIT): 3 fixes in 1 track, 1 segment", "2021-09-08 01:46:40 UTC",
         "2021-09-08 01:47:00 UTC", "", "bad CRC"},
        /* The date of the RMC carries on to the GGA after midnight. */
        {"an NMEA log across midnight", "midnight.nmea",
         log_of({"GPRMC,235950.00,A,4600.000,N,01430.000,E,1.0,0.0,311223,,,A",
                 "GPGGA,235950.00,4600.000,N,01430.000,E,1,08,1.0,300.0,M,46.0,M,,",
                 "GPGGA,000010.00,4600.100,N,01430.000,E,1,08,1.0,301.0,M,46.0,M,,"}),
         "(NMEA): 2 fixes in 1 track, 1 segment", "2023-12-31 23:59:50 UTC",
         "2024-01-01 00:00:10 UTC", "300 m", ""},
    };
    for (const ReadCase& c : cases) {
        E2eTempDir dir("kestrim-native");
        std::string file = write_file(dir.path + "/" + c.file, c.bytes);
        Ran ran = run_kestrim({"--screenshot", dir.path + "/shot.png", file});
        ASSERT_EQ(ran.code, 0) << c.name << "\n" << ran.out << ran.err;
        const std::string& out = ran.out;

        /* The read line, right after the load's last line and before the
           statistics. */
        std::string read = "\nread " + file + " " + c.read + "\n";
        size_t at = out.find(read);
        EXPECT_NE(at, std::string::npos) << c.name << "\n" << out;
        size_t heights = out.find("\n" + std::string(LOAD_END));
        EXPECT_EQ(out.find('\n', heights + 1), at) << c.name << ": after the heights' line";
        EXPECT_EQ(out.compare(at + read.size(), 7, "fixes: "), 0) << c.name << ": then the block";

        EXPECT_EQ(e2e_labelled(out, "start"), c.start) << c.name;
        EXPECT_EQ(e2e_labelled(out, "end"), c.end) << c.name;
        if (*c.start == '\0') {
            EXPECT_EQ(e2e_labelled(out, "time"), "none in the file") << c.name;
        }
        EXPECT_EQ(e2e_labelled(out, "lowest"), c.lowest) << c.name;
        EXPECT_EQ(out.find("1970"), std::string::npos) << c.name << ": no time taken for none";
        std::string warning = "\nwarning: " + file + ": ";
        size_t warned = out.find(warning);
        if (*c.warning != '\0') {
            ASSERT_NE(warned, std::string::npos) << c.name << "\n" << out;
            EXPECT_NE(out.substr(warned, out.find('\n', warned + 1) - warned).find(c.warning),
                      std::string::npos)
                << c.name << "\n"
                << out;
        } else {
            EXPECT_EQ(warned, std::string::npos) << c.name << "\n" << out;
        }
    }
}

} // namespace
