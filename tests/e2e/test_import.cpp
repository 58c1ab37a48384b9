/*
 * test_import.cpp - kestrim-import on real recorded tracks and NMEA logs,
 * opened in the real kestrim; the altitudes and speeds it writes; the
 * tracks and segments it keeps, with and without gpsbabel; the bundled
 * sample; its errors; the files it must not replace and
 * the folder it writes into; the command it prints, pasted into a shell;
 * signals while gpsbabel runs; and the manual page.
 */
#include "support/kestrim_run.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string importer()
{
    return build_path("kestrim-import");
}

/* The fix lines of a track, without its T= and S lines. */
std::vector<std::string> fix_lines(const std::string& track)
{
    std::vector<std::string> fixes;
    for (const std::string& line : e2e_lines(track))
        if (line.rfind("D=", 0) == 0)
            fixes.push_back(line);
    return fixes;
}

int count_of(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

int entries_in(const std::string& dir)
{
    int count = 0;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return -1;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            ++count;
    closedir(d);
    return count;
}

/* Every entry under dir (sub-folders too), by path relative to dir: its
   kind, mode and, for a file, size and a hash of its bytes; for a symlink,
   where it points. Two equal snapshots mean nothing was added, removed,
   rewritten or chmod-ed. */
using Snapshot = std::map<std::string, std::string>;

void snapshot_into(const std::string& dir, const std::string& prefix, Snapshot* shot)
{
    DIR* d = opendir(dir.c_str());
    if (!d) {
        (*shot)[prefix + "?"] = "cannot open";
        return;
    }
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        char mode[16];
        snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string what;
        if (S_ISDIR(st.st_mode)) {
            what = std::string("folder ") + mode;
            snapshot_into(path, prefix + name + "/", shot);
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = readlink(path.c_str(), target, sizeof target);
            what = "symlink to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else {
            std::string bytes = e2e_read_file(path);
            what = std::string("file ") + mode + ", " + std::to_string(bytes.size()) +
                   " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
        }
        (*shot)[prefix + name] = what;
    }
    closedir(d);
}

Snapshot snapshot(const std::string& dir)
{
    Snapshot shot;
    snapshot_into(dir, "", &shot);
    return shot;
}

mode_t mode_of(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void write_file(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

/* Three fixes a second apart and no speeds, so gpsbabel computes them: the
   smallest GPX that goes through both passes of the importer. */
const char SMALL_GPX[] =
    "<?xml version=\"1.0\"?>\n"
    "<gpx version=\"1.0\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
    "<trk><trkseg>\n"
    "<trkpt lat=\"45.7721750\" lon=\"14.3576592\"><time>2010-08-05T14:23:59Z</time></trkpt>\n"
    "<trkpt lat=\"45.7722750\" lon=\"14.3577592\"><time>2010-08-05T14:24:00Z</time></trkpt>\n"
    "<trkpt lat=\"45.7723750\" lon=\"14.3578592\"><time>2010-08-05T14:24:01Z</time></trkpt>\n"
    "</trkseg></trk></gpx>\n";

/* Runs the importer (or the given copy of it) with args in folder dir (so
   that names are as a user types them), with env entries added. */
void import_in(const std::string& dir, const std::vector<std::string>& args,
               const std::vector<std::string>& env, std::string* out, std::string* err, int* code,
               const std::string& program = importer())
{
    std::vector<std::string> argv = {"/usr/bin/env", "-C", dir};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    e2e_run(nullptr, argv, 60, out, err, code);
}

/* The number after V= in a track line. */
std::string speed_of(const std::string& line)
{
    size_t at = line.find(",V=");
    if (at == std::string::npos)
        return "(no V=)";
    at += 3;
    return line.substr(at, line.find_first_not_of("-0123456789.", at) - at);
}

/* What a track line has after that number. */
std::string after_speed(const std::string& line)
{
    size_t at = line.find(",V=");
    if (at == std::string::npos)
        return "(no V=)";
    at = line.find_first_not_of("-0123456789.", at + 3);
    return at == std::string::npos ? "" : line.substr(at);
}

/* The <ele> of each <trkpt> of a GPX in order, NAN for a point without. */
std::vector<double> trkpt_elevations(const std::string& gpx)
{
    std::vector<double> elevations;
    for (size_t at = gpx.find("<trkpt "); at != std::string::npos;
         at = gpx.find("<trkpt ", at + 1)) {
        size_t tag_end = gpx.find('>', at);
        size_t end = gpx[tag_end - 1] == '/' ? tag_end : gpx.find("</trkpt>", at);
        size_t ele = gpx.find("<ele>", at);
        elevations.push_back(ele < end ? strtod(gpx.c_str() + ele + 5, nullptr) : NAN);
    }
    return elevations;
}

/* A GPX 1.0 track of fixes a second apart, 0.0001 degree from each other,
   each with the given elements (<ele>, <speed>) beside its time. */
std::string gpx_with(const std::vector<std::string>& inside)
{
    std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"test\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/0\"><trk><trkseg>\n";
    char point[256];
    for (size_t i = 0; i < inside.size(); ++i) {
        snprintf(point, sizeof point,
                 "<trkpt lat=\"%.7f\" lon=\"%.7f\">%s<time>2010-08-05T14:24:%02zuZ</time>"
                 "</trkpt>\n",
                 45.7721750 + i * 1e-4, 14.3576592 + i * 1e-4, inside[i].c_str(), i);
        gpx += point;
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

/* Imports text as NAME.gpx in dir: the track's fix lines. */
std::vector<std::string> import_gpx(const std::string& dir, const std::string& name,
                                    const std::string& text)
{
    write_file(dir + "/" + name + ".gpx", text);
    std::string out, err;
    int code = -1;
    import_in(dir, {name + ".gpx"}, {}, &out, &err, &code);
    EXPECT_EQ(code, 0) << name << ": " << err;
    return fix_lines(e2e_read_file(dir + "/" + name + ".track"));
}

/* The segments of a track text that hold fixes: runs of D= lines
   between T= and S lines. */
int runs_of_fixes(const std::string& text)
{
    int runs = 0;
    bool in_run = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 2, "D=") == 0) {
            runs += !in_run;
            in_run = true;
        } else if (line.compare(0, 2, "T=") == 0 || line == "S") {
            in_run = false;
        }
    }
    return runs;
}

TEST(Import, EveryRealTrackImportsWholeAndOpensInKestrim)
{
    const char* names[] = {"walk-short", "drive-medium", "ride-melbourne-south",
                           "ride-newyork-west"};
    E2eTempDir temp("kestrim-import-test");
    const std::string& dir = temp.path;
    for (const char* name : names) {
        std::string gpx = source_path(std::string("../shared/data/tracks/") + name + ".gpx");
        if (access(gpx.c_str(), R_OK) != 0)
            GTEST_SKIP() << "the shared recorded tracks are not beside this checkout";
        std::string track = dir + "/" + name + ".track", out, err;
        ASSERT_TRUE(e2e_run(nullptr, {importer(), gpx, "-o", track}, 120, &out, &err)) << err;
        EXPECT_NE(out.find("kestrim " + track + "\n"), std::string::npos) << out;
        int points = count_of(e2e_read_file(gpx), "<trkpt ");
        std::string text = e2e_read_file(track);
        EXPECT_EQ(count_of(text, "D="), points) << name;
        EXPECT_EQ(count_of(text, "\n"), points + count_of(text, "T=") + count_of(text, "\nS\n"))
            << name;

        KestrimRun run;
        ASSERT_TRUE(start_kestrim(&run, {track})) << run.viewer.p.out;
        /* Each segment's first and last fixes have no cubic of their own. */
        int segments = runs_of_fixes(text);
        EXPECT_NE(run.viewer.p.out.find(
                      "CubicFrames size = " + std::to_string(points - 2 * segments) + "\n"),
                  std::string::npos)
            << name;
        /* Every point of these tracks has an elevation. */
        std::string fixes = std::to_string(points);
        if (points >= 1000)
            fixes.insert(fixes.size() - 3, ",");
        EXPECT_NE(run.viewer.p.out.find("heights: from A= on " + fixes + " of " + fixes +
                                        " fixes, geoid EGM96\n"),
                  std::string::npos)
            << name << ": " << run.viewer.p.out.substr(run.viewer.p.out.rfind("Bessel"));
        e2e_sleep(0.5);
        E2eImage image;
        ASSERT_TRUE(e2e_screenshot(run.display.d, run.window, &image));
        EXPECT_GT(e2e_count_red(image), 100) << name;
        ASSERT_TRUE(e2e_key(run.display.d, run.window, "q"));
        int code = -1;
        EXPECT_TRUE(e2e_wait_exit(&run.viewer.p, 20, &code));
        EXPECT_EQ(code, 0);
    }
}

/* The altitude after the speed: one decimal, as the style writes it. */
const std::regex ALTITUDE(",A=(-?[0-9]+\\.[0-9])");

TEST(Import, EveryRealTrackKeepsTheElevationOfEachPointToATenthOfAMetre)
{
    const char* names[] = {"walk-short", "drive-medium", "ride-melbourne-south",
                           "ride-newyork-west"};
    E2eTempDir temp("kestrim-import-test");
    for (const char* name : names) {
        std::string gpx = source_path(std::string("../shared/data/tracks/") + name + ".gpx");
        if (access(gpx.c_str(), R_OK) != 0)
            GTEST_SKIP() << "the shared recorded tracks are not beside this checkout";
        std::string track = temp.path + "/" + name + ".track", err;
        ASSERT_TRUE(e2e_run(nullptr, {importer(), gpx, "-o", track}, 120, nullptr, &err)) << err;
        std::vector<double> elevations = trkpt_elevations(e2e_read_file(gpx));
        std::string text = e2e_read_file(track);
        std::vector<std::string> lines = fix_lines(text);
        ASSERT_EQ(lines.size(), elevations.size()) << name;
        int with_elevation = 0, wrong = 0;
        std::string first_wrong;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string tail = after_speed(lines[i]);
            std::smatch altitude;
            bool right;
            if (std::isnan(elevations[i])) {
                right = tail == ",";
            } else {
                ++with_elevation;
                right = std::regex_match(tail, altitude, ALTITUDE) &&
                        std::fabs(std::stod(altitude[1]) - elevations[i]) <= 0.05 + 1e-9;
            }
            if (!right && wrong++ == 0)
                first_wrong = "line " + std::to_string(i + 1) + " (<ele> " +
                              std::to_string(elevations[i]) + "): " + lines[i];
        }
        EXPECT_GT(with_elevation, 0) << name;
        EXPECT_EQ(count_of(text, "A="), with_elevation) << name;
        EXPECT_EQ(wrong, 0) << name << ": first " << first_wrong;
    }
}

struct AltitudeCase {
    const char* inside; /* beside the point's time */
    const char* after;  /* what the line has after the speed */
};

TEST(Import, APointWithoutElevationHasAnEmptyFieldAfterTheSpeedAndNoAltitude)
{
    const AltitudeCase cases[] = {
        {"<ele>542.320923</ele>", ",A=542.3"},
        {"", ","},
        {"", ","},
        {"<ele>0</ele>", ",A=0.0"}, /* sea level is a height, not "unknown" */
        {"<ele>-430.47</ele>", ",A=-430.5"},
        {"<ele>8848.86</ele>", ",A=8848.9"},
        {"", ","}, /* the last point too */
    };
    std::vector<std::string> inside;
    for (const AltitudeCase& c : cases)
        inside.push_back(c.inside);
    E2eTempDir temp("kestrim-import-test");
    std::vector<std::string> lines = import_gpx(temp.path, "some", gpx_with(inside));
    ASSERT_EQ(lines.size(), inside.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(after_speed(lines[i]), cases[i].after) << "point " << i + 1 << ": " << lines[i];
}

struct SpeedCase {
    const char* name;
    std::vector<std::string> inside; /* of each point, beside its time */
    std::vector<std::string> speeds; /* V= of each line */
};

/* Speeds are computed when every point's speed is 0 (or missing, which
   reads as 0), whatever follows the speed on the line; a file's own speeds
   are kept. Three points 0.0001 degree apart a second apart: 30.346 mph
   measured on the ellipsoid, as the viewer measures them; 2 m/s in the
   file is 4.474 mph. */
TEST(Import, ComputesSpeedsOnlyWhereTheFileHasNoneWithOrWithoutElevations)
{
    const std::vector<std::string> computed = {"0.000", "30.346", "30.346"};
    const SpeedCase cases[] = {
        {"neither speeds nor elevations", {"", "", ""}, computed},
        {"elevations, no speeds",
         {"<ele>551.0</ele>", "<ele>552.5</ele>", "<ele>553.9</ele>"},
         computed},
        {"elevations on some points, no speeds",
         {"<ele>551.0</ele>", "", "<ele>0</ele>"},
         computed},
        {"speeds all 0, with elevations",
         {"<ele>551.0</ele><speed>0</speed>", "<ele>552.5</ele><speed>0</speed>",
          "<ele>553.9</ele><speed>0</speed>"},
         computed},
        {"speeds and elevations",
         {"<ele>551.0</ele><speed>0</speed>", "<ele>552.5</ele><speed>2</speed>",
          "<ele>553.9</ele><speed>2</speed>"},
         {"0.000", "4.474", "4.474"}},
        {"speeds, elevations on some points",
         {"<speed>2</speed>", "<ele>552.5</ele><speed>2</speed>", "<speed>0</speed>"},
         {"4.474", "4.474", "0.000"}},
    };
    for (const SpeedCase& c : cases) {
        E2eTempDir temp("kestrim-import-test");
        std::vector<std::string> lines = import_gpx(temp.path, "ride", gpx_with(c.inside));
        std::vector<std::string> speeds;
        for (const std::string& line : lines)
            speeds.push_back(speed_of(line));
        EXPECT_EQ(speeds, c.speeds) << c.name << ": " << e2e_read_file(temp.path + "/ride.track");
    }
}

TEST(Import, TheBundledSampleIsWhatTheImporterMakesOfItsSource)
{
    std::string gpx = source_path("../shared/data/tracks/walk-short.gpx");
    if (access(gpx.c_str(), R_OK) != 0)
        GTEST_SKIP() << "the shared recorded tracks are not beside this checkout";
    E2eTempDir temp("kestrim-import-test");
    std::string track = temp.path + "/walk-short.track", err;
    ASSERT_TRUE(e2e_run(nullptr, {importer(), gpx, "-o", track}, 60, nullptr, &err)) << err;
    std::string sample = e2e_read_file(source_path("data/walk-short.track"));
    EXPECT_TRUE(sample == e2e_read_file(track))
        << "data/walk-short.track is not the import of "
           "walk-short.gpx: remake it as data/README.md says";
    EXPECT_EQ(count_of(sample, ",A="), 296);
}

/* An RMC sentence with its checksum. */
std::string rmc(const std::string& talker, const char* time, char status, const char* lat,
                const char* lon)
{
    char body[128];
    snprintf(body, sizeof body, "%sRMC,%s,%c,%s,N,%s,E,022.4,084.4,230323,003.1,W", talker.c_str(),
             time, status, lat, lon);
    return nmea_sentence(body);
}

/* A GGA sentence: a GPS fix of 8 satellites at altitude alt above mean sea
   level, the geoid 46.9 m above the ellipsoid there. */
std::string gga(const std::string& talker, const char* time, const char* lat, const char* lon,
                const char* alt)
{
    char body[128];
    snprintf(body, sizeof body, "%sGGA,%s,%s,N,%s,E,1,08,0.9,%s,M,46.9,M,,", talker.c_str(), time,
             lat, lon, alt);
    return nmea_sentence(body);
}

TEST(Import, NmeaFromMultiGnssAndGpsReceiversAlikeWithoutInvalidFixes)
{
    E2eTempDir temp("kestrim-import-test");
    const std::string& dir = temp.path;
    std::string tracks[2];
    const char* talkers[] = {"GN", "GP"};
    for (int i = 0; i < 2; ++i) {
        std::string log = dir + "/" + talkers[i] + ".nmea";
        std::ofstream(log) << rmc(talkers[i], "123519", 'A', "4807.038", "01131.000")
                           << rmc(talkers[i], "123520", 'A', "4807.048", "01131.010")
                           << rmc(talkers[i], "123521", 'V', "4807.058", "01131.020")
                           << rmc(talkers[i], "123522", 'A', "4807.068", "01131.030");
        std::string err;
        ASSERT_TRUE(e2e_run(nullptr, {importer(), log}, 60, nullptr, &err)) << err;
        tracks[i] = e2e_read_file(dir + "/" + talkers[i] + ".track");
    }
    EXPECT_EQ(count_of(tracks[0], "D=2023-03-23T12:35:"), 3) << tracks[0];
    EXPECT_EQ(tracks[0].find("12:35:21"), std::string::npos) << "the invalid fix is left out";
    EXPECT_EQ(tracks[0], tracks[1]);
    EXPECT_EQ(count_of(tracks[0], "A="), 0) << "RMC has no altitude: " << tracks[0];
}

/* A receiver that sends each second's GGA before its RMC: gpsbabel puts the
   GGA's altitude above mean sea level (not above the ellipsoid, 46.9 m more)
   into the fix the RMC dates. */
TEST(Import, NmeaWithGgaGivesEachFixItsAltitude)
{
    E2eTempDir temp("kestrim-import-test");
    const std::string& dir = temp.path;
    for (const char* talker : {"GN", "GP"}) {
        std::string log = dir + "/" + talker + ".nmea";
        std::ofstream(log) << gga(talker, "123519", "4807.038", "01131.000", "545.4")
                           << rmc(talker, "123519", 'A', "4807.038", "01131.000")
                           << gga(talker, "123520", "4807.048", "01131.010", "-12.3")
                           << rmc(talker, "123520", 'A', "4807.048", "01131.010")
                           << gga(talker, "123521", "4807.058", "01131.020", "0.0")
                           << rmc(talker, "123521", 'A', "4807.058", "01131.020");
        std::string err;
        ASSERT_TRUE(e2e_run(nullptr, {importer(), log}, 60, nullptr, &err)) << err;
        std::vector<std::string> lines = fix_lines(e2e_read_file(dir + "/" + talker + ".track"));
        ASSERT_EQ(lines.size(), 3u) << talker;
        const char* expected[][2] = {{"D=2023-03-23T12:35:19,P=48.1173000 11.5166667", ",A=545.4"},
                                     {"D=2023-03-23T12:35:20,P=48.1174667 11.5168333", ",A=-12.3"},
                                     {"D=2023-03-23T12:35:21,P=48.1176333 11.5170000", ",A=0.0"}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[i].substr(0, lines[i].find(",V=")), expected[i][0]) << talker;
            EXPECT_EQ(after_speed(lines[i]), expected[i][1]) << talker << ": " << lines[i];
        }
    }
}

const char TRACK_LINE[] = "D=2010-08-05T14:25:08,P=45.7720898 14.3575674,V=0.385\n";

/* ASCII text in UTF-16 as encoding (iconv's name) has it: "UTF-16" with a
   little-endian byte order mark, "UTF-16LE" and "UTF-16BE" without one. */
std::string utf16(const std::string& ascii, const std::string& encoding)
{
    std::string text = encoding == "UTF-16" ? "\xff\xfe" : "";
    for (char c : ascii) {
        if (encoding == "UTF-16BE")
            text += '\0';
        text += c;
        if (encoding != "UTF-16BE")
            text += '\0';
    }
    return text;
}

/* What the content of a file tells, and what its name tells when the
   content cannot, as the viewer asks with --porcelain: one line on stdout,
   or one on stderr and status 1, or status 3 for a kind it cannot tell or
   a track, which the viewer reads itself. */
struct KindCase {
    const char* name;
    const char* file;
    std::string content;
    std::vector<std::string> options;
    int code;
    const char* said; /* stdout on success, a piece of stderr on a failure */
};

TEST(Import, TellsTheKindFromTheContentThenTheExtensionForTheViewer)
{
    const std::string rmcs = rmc("GP", "123519", 'A', "4807.038", "01131.000") +
                             rmc("GP", "123520", 'A', "4807.048", "01131.010");
    std::string long_header;
    while (long_header.size() < 8192)
        long_header += "# a logger's header, longer than the viewer's first look\n";
    const KindCase cases[] = {
        {"GPX named .txt", "ride.txt", SMALL_GPX, {}, 0, "gpx\tGPX\t3\n"},
        {"the content wins over the extension", "ride.kml", SMALL_GPX, {}, 0, "gpx\tGPX\t3\n"},
        {"NMEA without an extension", "log", rmcs, {}, 0, "nmea\tNMEA\t2\n"},
        {"NMEA named .gpx", "log.gpx", rmcs, {}, 0, "nmea\tNMEA\t2\n"},
        {"-f over everything", "ride.kml", SMALL_GPX, {"-f", "gpx"}, 0, "gpx\tGPX\t3\n"},
        {"a track file", "ride.gpx", TRACK_LINE, {}, 3, "ride.gpx is already a track file"},
        {"a track whose first fix follows a long header",
         "ride.txt",
         long_header + TRACK_LINE,
         {},
         3,
         "ride.txt is already a track file"},
        {"a track in UTF-16",
         "ride.txt",
         utf16(TRACK_LINE, "UTF-16"),
         {},
         1,
         "kestrim-import: ride.txt is UTF-16 text, which is not read here: convert it to UTF-8 "
         "first (iconv -f UTF-16 -t UTF-8)\n"},
        {"a track in UTF-16LE without a byte order mark, named .gpx",
         "ride.gpx",
         utf16(TRACK_LINE, "UTF-16LE"),
         {},
         1,
         "ride.gpx is UTF-16LE text"},
        {"text of no kind in UTF-16BE",
         "notes",
         utf16("eggs\n", "UTF-16BE"),
         {},
         1,
         "notes is UTF-16BE text"},
        {"NMEA in UTF-16LE without a byte order mark, which gpsbabel reads as nothing",
         "log.nmea",
         utf16(rmcs, "UTF-16LE"),
         {},
         1,
         "log.nmea is UTF-16LE text"},
        {"NMEA in UTF-16, read from a copy in UTF-8",
         "log",
         utf16(rmcs, "UTF-16"),
         {},
         0,
         "nmea\tNMEA\t2\n"},
        {"GPX in UTF-16, which expat reads",
         "ride.txt",
         utf16(SMALL_GPX, "UTF-16"),
         {},
         0,
         "gpx\tGPX\t3\n"},
        {"no kind and no extension", "notes", "a shopping list\n", {}, 3, "cannot tell what"},
        {"no kind and an unknown extension",
         "notes.xyz",
         "eggs\n",
         {},
         3,
         "unknown extension '.xyz'"},
        {"a known extension, content of none",
         "ride.gpx",
         "eggs\n",
         {},
         1,
         "could not read ride.gpx as GPX"},
        {"a known extension, content of none, through gpsbabel",
         "ride.gpx",
         "eggs\n",
         {"-f", "gpx"},
         1,
         "gpsbabel could not read"},
        {"a file that is not there, with a known extension",
         "missing.gpx",
         "",
         {},
         1,
         "cannot read"},
        {"a file that is not there, without", "missing", "", {}, 3, "cannot tell what"},
    };
    for (const KindCase& c : cases) {
        E2eTempDir temp("kestrim-import-test");
        if (!c.content.empty())
            write_file(temp.path + "/" + c.file, c.content);
        Snapshot before = snapshot(temp.path);
        std::vector<std::string> args = {"--porcelain"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", "out.track", "--", c.file});
        std::string out, err;
        int code = -1;
        import_in(temp.path, args, {}, &out, &err, &code);
        EXPECT_EQ(code, c.code) << c.name << ": " << err;
        if (c.code == 0) {
            EXPECT_EQ(out, c.said) << c.name;
            EXPECT_EQ(count_of(e2e_read_file(temp.path + "/out.track"), "D="),
                      atoi(c.said + std::string(c.said).rfind('\t')))
                << c.name;
        } else {
            EXPECT_EQ(out, "") << c.name;
            EXPECT_NE(err.find(c.said), std::string::npos) << c.name << ": " << err;
            EXPECT_EQ(count_of(err, "\n"), 1) << c.name << ": one line: " << err;
            EXPECT_EQ(snapshot(temp.path), before) << c.name;
        }
    }
}

/* The track filter needs times: a path without them (gpsbabel's KML
   line, a GPX of bare positions) keeps speed 0 and is still written. */
TEST(Import, ATrackWithoutTimesIsWrittenWithSpeedZeroAndAWarning)
{
    E2eTempDir temp("kestrim-import-test");
    write_file(temp.path + "/bare.gpx",
               "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\"><trk><trkseg>"
               "<trkpt lat=\"45.7\" lon=\"14.3\"><ele>12.5</ele></trkpt>"
               "<trkpt lat=\"45.8\" lon=\"14.3\"></trkpt></trkseg></trk></gpx>\n");
    std::string out, err;
    int code = -1;
    import_in(temp.path, {"bare.gpx"}, {}, &out, &err, &code);
    EXPECT_EQ(code, 0) << err;
    EXPECT_NE(err.find("warning: no speeds computed for bare.gpx"), std::string::npos) << err;
    std::vector<std::string> lines = fix_lines(e2e_read_file(temp.path + "/bare.track"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(speed_of(lines[0]) + after_speed(lines[0]), "0.000,A=12.5");
    EXPECT_EQ(entries_in(temp.path), 2) << "no temporary file left";
}

struct ErrorCase {
    const char* name;
    std::function<std::vector<std::string>(const std::string& dir)> args;
    std::vector<std::string> env;
    const char* said;
    int code;
};

TEST(Import, ErrorsSayWhatIsWrongExitNonZeroAndLeaveNothing)
{
    std::string gpx = source_path("../shared/data/tracks/walk-short.gpx");
    if (access(gpx.c_str(), R_OK) != 0)
        gpx = source_path("tests/fixtures/three-fixes.track"); /* any readable file */
    const ErrorCase cases[] = {
        {"gpsbabel missing, for a format read through it",
         [&](const std::string& d) {
             return std::vector<std::string>{"/bin/bash", importer(), "-f",          "gpx",
                                             gpx,         "-o",       d + "/a.track"};
         },
         {"PATH=/nonexistent"},
         "kestrim-import: gpsbabel is not installed (it converts GPS files; Debian: apt-get "
         "install gpsbabel)\n",
         1},
        {"gpsbabel there but unable to run",
         [](const std::string& d) {
             mkdir((d + "/bin").c_str(), 0755);
             write_file(d + "/bin/gpsbabel",
                        "#!/bin/sh\necho 'gpsbabel: error while loading shared libraries: "
                        "libQt5Core.so.5: cannot open shared object file' >&2\nexit 127\n",
                        0755);
             write_file(d + "/ride.gpx", SMALL_GPX);
             const char* path = getenv("PATH");
             return std::vector<std::string>{
                 "/usr/bin/env", "PATH=" + d + "/bin:" + (path ? path : "/usr/bin:/bin"),
                 importer(),     "-f",
                 "gpx",          d + "/ride.gpx",
                 "-o",           d + "/a.track"};
         },
         {},
         "kestrim-import: gpsbabel cannot be run (it converts GPS files): gpsbabel: error while "
         "loading shared libraries",
         1},
        {"kestrim-convert missing beside the script",
         [](const std::string& d) {
             mkdir((d + "/bin").c_str(), 0755);
             write_file(d + "/bin/kestrim-import", e2e_read_file(importer()), 0755);
             write_file(d + "/ride.gpx", SMALL_GPX);
             return std::vector<std::string>{d + "/bin/kestrim-import", d + "/ride.gpx"};
         },
         {},
         "kestrim-import: cannot find kestrim-convert beside ",
         1},
        {"a track file",
         [](const std::string& d) {
             write_file(d + "/ride.txt", TRACK_LINE);
             return std::vector<std::string>{importer(), d + "/ride.txt"};
         },
         {},
         "ride.txt is already a track file: open it with kestrim\n",
         1},
        {"UTF-16 text",
         [](const std::string& d) {
             write_file(d + "/ride.txt", utf16(TRACK_LINE, "UTF-16"));
             return std::vector<std::string>{importer(), d + "/ride.txt"};
         },
         {},
         "ride.txt is UTF-16 text, which is not read here: convert it to UTF-8 first",
         1},
        {"unknown extension",
         [](const std::string& d) {
             std::ofstream(d + "/ride.xyz") << "data\n";
             return std::vector<std::string>{importer(), d + "/ride.xyz"};
         },
         {},
         "unknown extension '.xyz'",
         1},
        {"unreadable input",
         [](const std::string& d) {
             return std::vector<std::string>{importer(), d + "/missing.gpx"};
         },
         {},
         "cannot read",
         1},
        {"empty input",
         [](const std::string& d) {
             std::ofstream(d + "/empty.gpx");
             return std::vector<std::string>{importer(), d + "/empty.gpx"};
         },
         {},
         "is empty",
         1},
        {"no track points",
         [](const std::string& d) {
             std::ofstream(d + "/waypoints.gpx")
                 << "<?xml version=\"1.0\"?><gpx version=\"1.0\"><wpt lat=\"45.7\" "
                    "lon=\"14.3\"><name>A</name></wpt></gpx>\n";
             return std::vector<std::string>{importer(), d + "/waypoints.gpx"};
         },
         {},
         "no track points",
         1},
        {"not the format it claims",
         [](const std::string& d) {
             std::ofstream(d + "/junk.gpx") << "\x01\x02 not xml at all <<<\n";
             return std::vector<std::string>{importer(), d + "/junk.gpx"};
         },
         {},
         "",
         1},
        {"no input",
         [](const std::string&) { return std::vector<std::string>{importer()}; },
         {},
         "usage:",
         2},
    };
    for (const ErrorCase& c : cases) {
        E2eTempDir temp("kestrim-import-test");
        const std::string& dir = temp.path;
        std::vector<std::string> argv = c.args(dir);
        int files_before = entries_in(dir);
        Snapshot before = snapshot(dir);
        std::string err;
        int code = -1;
        if (c.env.empty()) {
            e2e_run(nullptr, argv, 60, nullptr, &err, &code);
        } else {
            /* e2e_run has no environment of its own: go through env(1). */
            std::vector<std::string> with_env = {"/usr/bin/env"};
            with_env.insert(with_env.end(), c.env.begin(), c.env.end());
            with_env.insert(with_env.end(), argv.begin(), argv.end());
            e2e_run(nullptr, with_env, 60, nullptr, &err, &code);
        }
        EXPECT_EQ(code, c.code) << c.name << ": " << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.name << ": " << err;
        if (c.code == 1) {
            EXPECT_EQ(count_of(err, "\n"), 1) << c.name << ": one line: " << err;
        }
        EXPECT_EQ(entries_in(dir), files_before) << c.name << ": something was left behind";
        EXPECT_EQ(snapshot(dir), before) << c.name << ": a file was changed";
    }
}

struct OutputCase {
    const char* name;
    std::function<void(const std::string& dir)> setup; /* beside ride.gpx */
    std::vector<std::string> args;                     /* run in that folder */
    int code;
    const char* said;    /* in stderr on a failure, in stdout on success */
    const char* written; /* the track made on success, relative to the folder */
    mode_t mode;         /* the mode it must have */
};

void precious(const std::string& path)
{
    write_file(path, "precious\n", 0600);
}

void make_folder(const std::string& path)
{
    mkdir(path.c_str(), 0755);
}

TEST(Import, NeverReplacesItsInputNorAnExistingFileWithoutForceAndWritesIntoAFolder)
{
    const OutputCase cases[] = {
        {"an existing track",
         [](const std::string& d) { precious(d + "/ride.track"); },
         {"ride.gpx"},
         1,
         "ride.track exists: give --force",
         "",
         0},
        {"an existing track with --force keeps its mode",
         [](const std::string& d) { precious(d + "/ride.track"); },
         {"--force", "ride.gpx"},
         0,
         "written to ride.track\n",
         "ride.track",
         0600},
        {"-o naming the input",
         [](const std::string&) {},
         {"-o", "keep.gpx", "keep.gpx"},
         1,
         "keep.gpx is the input itself",
         "",
         0},
        {"-o naming the input by another name, with --force",
         [](const std::string&) {},
         {"--force", "-o", "./keep.gpx", "keep.gpx"},
         1,
         "is the input itself",
         "",
         0},
        {"the default output is the input",
         [](const std::string& d) { write_file(d + "/a.track", SMALL_GPX); },
         {"-f", "gpx", "a.track"},
         1,
         "a.track is the input itself",
         "",
         0},
        {"the default output is the input, with --force",
         [](const std::string& d) { write_file(d + "/a.track", SMALL_GPX); },
         {"--force", "-f", "gpx", "a.track"},
         1,
         "a.track is the input itself",
         "",
         0},
        {"a symlink to the input",
         [](const std::string& d) { (void)!symlink("ride.gpx", (d + "/link.track").c_str()); },
         {"--force", "-o", "link.track", "ride.gpx"},
         1,
         "is the input itself",
         "",
         0},
        {"a hard link to the input",
         [](const std::string& d) {
             (void)!link((d + "/ride.gpx").c_str(), (d + "/hard.track").c_str());
         },
         {"--force", "-o", "hard.track", "ride.gpx"},
         1,
         "is the input itself",
         "",
         0},
        {"a folder as output",
         [](const std::string& d) { make_folder(d + "/adir"); },
         {"-o", "adir", "ride.gpx"},
         0,
         "written to adir/ride.track\n",
         "adir/ride.track",
         0644},
        {"a folder with a slash, the input in another folder with dots",
         [](const std::string& d) {
             make_folder(d + "/adir");
             make_folder(d + "/src");
             write_file(d + "/src/walk.v2.gpx", SMALL_GPX);
         },
         {"-o", "adir/", "src/walk.v2.gpx"},
         0,
         "written to adir/walk.v2.track\n",
         "adir/walk.v2.track",
         0644},
        {"a folder whose track exists",
         [](const std::string& d) {
             make_folder(d + "/adir");
             precious(d + "/adir/ride.track");
         },
         {"-o", "adir", "ride.gpx"},
         1,
         "adir/ride.track exists",
         "",
         0},
        {"a folder holding the input, with --force",
         [](const std::string& d) {
             make_folder(d + "/adir");
             write_file(d + "/adir/x.track", SMALL_GPX);
         },
         {"--force", "-f", "gpx", "-o", "adir", "adir/x.track"},
         1,
         "is the input itself",
         "",
         0},
        {"a folder where the track would go, with --force",
         [](const std::string& d) { make_folder(d + "/ride.track"); },
         {"--force", "ride.gpx"},
         1,
         "ride.track is a folder",
         "",
         0},
        {"a missing folder",
         [](const std::string&) {},
         {"-o", "nodir/", "ride.gpx"},
         1,
         "no such folder: nodir/",
         "",
         0},
        {"a dot in a folder name is no extension",
         [](const std::string& d) {
             make_folder(d + "/my.dir");
             write_file(d + "/my.dir/ride", SMALL_GPX);
         },
         {"-f", "gpx", "my.dir/ride"},
         0,
         "written to my.dir/ride.track\n",
         "my.dir/ride.track",
         0644},
        {"an input beginning with a dash after --",
         [](const std::string& d) { write_file(d + "/-x.gpx", SMALL_GPX); },
         {"--", "-x.gpx"},
         0,
         "written to -x.track\n",
         "-x.track",
         0644},
        {"an input named -, which is no standard input",
         [](const std::string& d) { write_file(d + "/-", SMALL_GPX); },
         {"-f", "gpx", "--", "-"},
         0,
         "written to -.track\n",
         "-.track",
         0644},
        {"an input beginning with a dash, without --",
         [](const std::string& d) { write_file(d + "/-x.gpx", SMALL_GPX); },
         {"-x.gpx"},
         2,
         "unknown option -x.gpx",
         "",
         0},
        {"an output beginning with a dash",
         [](const std::string&) {},
         {"-o", "-y.track", "ride.gpx"},
         0,
         "written to -y.track\n",
         "-y.track",
         0644},
        {"two inputs", [](const std::string&) {}, {"ride.gpx", "keep.gpx"}, 2, "usage:", "", 0},
    };
    for (const OutputCase& c : cases) {
        E2eTempDir temp("kestrim-import-test");
        const std::string& dir = temp.path;
        write_file(dir + "/ride.gpx", SMALL_GPX, 0640);
        write_file(dir + "/keep.gpx", SMALL_GPX, 0600);
        c.setup(dir);
        Snapshot before = snapshot(dir);
        std::string out, err;
        int code = -1;
        import_in(dir, c.args, {}, &out, &err, &code);
        EXPECT_EQ(code, c.code) << c.name << ": " << err;
        const std::string& said = c.code == 0 ? out : err;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << out << err;
        Snapshot after = snapshot(dir);
        if (*c.written) {
            std::string track = e2e_read_file(dir + "/" + c.written);
            EXPECT_EQ(count_of(track, "D=2010-08-05T14:"), 3) << c.name << ": " << track;
            EXPECT_EQ(mode_of(dir + "/" + c.written), c.mode) << c.name;
            before.erase(c.written);
            after.erase(c.written);
        }
        EXPECT_EQ(after, before) << c.name << ": other files changed";
    }
}

/* The last line the importer printed, run by bash in dir with a stand-in
   kestrim first on PATH: the arguments the stand-in got. */
std::vector<std::string> pasted_arguments(const std::string& dir, const std::string& bin,
                                          const std::string& line)
{
    std::string out, err;
    e2e_run(nullptr,
            {"/usr/bin/env", "-C", dir, "PATH=" + bin + ":/usr/bin:/bin", "bash", "-c", line}, 30,
            &out, &err);
    std::vector<std::string> args;
    for (size_t from = 0, nul; (nul = out.find('\0', from)) != std::string::npos; from = nul + 1)
        args.push_back(out.substr(from, nul - from));
    return args;
}

TEST(Import, ThePrintedCommandPastedIntoAShellOpensExactlyTheTrack)
{
    E2eTempDir bin("kestrim-import-bin");
    /* NUL after each argument: a name may hold a newline. */
    write_file(bin.path + "/kestrim", "#!/bin/sh\nprintf '%s\\0' \"$@\"\n", 0755);
    /* The importer with its converter and no kestrim beside them, as in a
       folder of the sources: the line names the kestrim on PATH. */
    E2eTempDir tools("kestrim-import-tools");
    std::string alone = tools.path + "/kestrim-import";
    write_file(alone, e2e_read_file(importer()), 0755);
    write_file(tools.path + "/kestrim-convert", e2e_read_file(build_path("kestrim-convert")), 0755);
    const char* names[] = {"my ride",        "it's \"quoted\"", "$(touch pwned)", "`touch pwned`",
                           "semi;colon & x", "tab\tnew\nline",  "star *?",        "-dash"};
    for (const char* name : names) {
        E2eTempDir temp("kestrim-import-test");
        const std::string& dir = temp.path;
        std::string gpx = std::string(name) + ".gpx", track = std::string(name) + ".track";
        write_file(dir + "/" + gpx, SMALL_GPX);
        std::vector<std::string> args = {gpx};
        if (name[0] == '-')
            args.insert(args.begin(), "--");
        std::string out, err;
        int code = -1;
        import_in(dir, args, {}, &out, &err, &code, alone);
        ASSERT_EQ(code, 0) << name << ": " << err;
        ASSERT_FALSE(out.empty());
        size_t start = out.rfind('\n', out.size() - 2);
        std::string line = out.substr(start == std::string::npos ? 0 : start + 1);
        std::vector<std::string> expected = {track};
        if (name[0] == '-')
            expected.insert(expected.begin(), "--");
        EXPECT_EQ(pasted_arguments(dir, bin.path, line), expected) << name << ": " << line;
        Snapshot files = snapshot(dir);
        EXPECT_EQ(files.size(), 2u) << name << ": something was run";
        EXPECT_EQ(files.count(track), 1u) << name;
    }
}

/* Processes whose parent is parent and whose name is comm. */
std::vector<pid_t> children_named(pid_t parent, const std::string& comm)
{
    std::vector<pid_t> found;
    DIR* d = opendir("/proc");
    if (!d)
        return found;
    while (dirent* e = readdir(d)) {
        pid_t pid = atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::string stat = e2e_read_file("/proc/" + std::string(e->d_name) + "/stat");
        size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        int ppid = 0;
        char state = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent &&
            stat.substr(open + 1, close - open - 1) == comm)
            found.push_back(pid);
    }
    closedir(d);
    return found;
}

/* Running: there, and not a zombie waiting to be reaped. */
bool running(pid_t pid)
{
    std::string stat = e2e_read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

/* True once none of pids runs, false if one still does after timeout_s. */
bool all_ended(const std::vector<pid_t>& pids, double timeout_s)
{
    for (double waited = 0;; waited += 0.05) {
        bool any = false;
        for (pid_t pid : pids)
            any = any || running(pid);
        if (!any)
            return true;
        if (waited >= timeout_s)
            return false;
        e2e_sleep(0.05);
    }
}

/* Whatever a failed test left running is ended at the end of the scope. */
struct KillAtEnd {
    std::vector<pid_t> pids;
    ~KillAtEnd()
    {
        for (pid_t pid : pids)
            if (running(pid))
                kill(pid, SIGKILL);
    }
};

/* Spawns with TERM, HUP and INT at their defaults, as a terminal would give
   them: a test binary started in the background of a script has INT
   ignored, and an ignored signal stays ignored for bash, trap or not. */
bool spawn_catching_signals(const std::vector<std::string>& argv, E2eProcess* p,
                            const std::vector<std::string>& env)
{
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction dfl {
    }, old[3];
    dfl.sa_handler = SIG_DFL;
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], &dfl, &old[i]);
    E2eDisplay no_display;
    bool started = e2e_spawn(no_display, argv, p, env);
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], &old[i], nullptr);
    return started;
}

/* A GPX of n fixes a second apart and no speeds, about 100 bytes a fix. */
void write_big_gpx(const std::string& path, int n)
{
    std::ofstream gpx(path);
    gpx << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"test\" "
           "xmlns=\"http://www.topografix.com/GPX/1/0\"><trk><trkseg>\n";
    char point[160];
    for (int i = 0; i < n; ++i) {
        snprintf(point, sizeof point,
                 "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>300.0</ele>"
                 "<time>2020-01-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
                 45 + i * 1e-5, 14 + i * 1e-5, 1 + i / 86400, i / 3600 % 24, i / 60 % 60, i % 60);
        gpx << point;
    }
    gpx << "</trkseg></trk></gpx>\n";
}

struct SignalCase {
    const char* name;
    int signal;
};
const SignalCase SIGNALS[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}, {"INT", SIGINT}};

/* The folders of one signalled import: the output folder holds a file of
   the user's and must hold just that afterwards, TMPDIR must stay empty. */
struct SignalFolders {
    E2eTempDir input{"kestrim-import-in"}, output{"kestrim-import-out"}, tmp{"kestrim-import-tmp"};
    Snapshot before;
    SignalFolders()
    {
        precious(output.path + "/notes.txt");
        before = snapshot(output.path);
    }
};

/* gpsbabel runs for a FORMAT given with -f. */
TEST(Import, ASignalWhileGpsbabelRunsEndsItAtOnceAndLeavesNothing)
{
    E2eTempDir data("kestrim-import-big");
    std::string big = data.path + "/big.gpx";
    write_big_gpx(big, 100000); /* 10 MB: gpsbabel takes seconds over it */
    for (const SignalCase& s : SIGNALS) {
        SignalFolders folders;
        E2eProcessGuard importer_run;
        E2eProcess* p = &importer_run.p;
        ASSERT_TRUE(
            spawn_catching_signals({importer(), "-f", "gpx", "-o", folders.output.path, big}, p,
                                   {"TMPDIR=" + folders.tmp.path}));
        KillAtEnd left;
        for (int i = 0; i < 400 && left.pids.empty(); ++i) {
            left.pids = children_named(p->pid, "gpsbabel");
            e2e_sleep(0.025);
        }
        ASSERT_FALSE(left.pids.empty()) << s.name << ": gpsbabel did not start";
        ASSERT_TRUE(running(left.pids[0])) << s.name << ": gpsbabel was done before the signal";
        kill(p->pid, s.signal);
        int code = -1;
        EXPECT_TRUE(e2e_wait_exit(p, 3, &code)) << s.name << ": still running";
        EXPECT_EQ(code, 128 + s.signal) << s.name << ": " << e2e_stderr(*p);
        EXPECT_TRUE(all_ended(left.pids, 1)) << s.name << ": gpsbabel still runs";
        EXPECT_EQ(snapshot(folders.output.path), folders.before) << s.name;
        EXPECT_EQ(snapshot(folders.tmp.path), Snapshot()) << s.name;
    }
}

struct DeafCase {
    const char* program; /* the stand-in, deaf to the signals */
    const char* writes;  /* its line for an argument $1 (and $2): a partial track */
    bool on_path;        /* else beside a copy of the importer */
    std::vector<std::string> options;
};

/* gpsbabel (for -f) and kestrim-convert (for the kinds read natively)
   alike. */
TEST(Import, ASignalEndsAGpsbabelThatIgnoresItAndWhatItStarted)
{
    const DeafCase cases[] = {
        {"gpsbabel", "[ \"$1\" = -F ] && echo D=partial", true, {"-f", "gpx"}},
        {"kestrim-convert", "[ \"$1\" = -o ] && echo D=partial >\"$2\"", false, {}},
    };
    std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    for (const DeafCase& c : cases) {
        /* The stand-in writes a partial track, starts a child, says both
           pids and waits, deaf to the three signals (its child inherits
           that). */
        E2eTempDir bin("kestrim-import-bin");
        write_file(bin.path + "/" + c.program,
                   std::string("#!/bin/bash\n"
                               "trap '' TERM HUP INT\n"
                               "while [ $# -gt 0 ]; do ") +
                       c.writes +
                       "; shift; done\n"
                       "sleep 60 &\n"
                       "echo $$ $! >\"$PIDS.new\" && mv \"$PIDS.new\" \"$PIDS\"\n"
                       "wait\n",
                   0755);
        std::string run = importer();
        if (!c.on_path) {
            run = bin.path + "/kestrim-import";
            write_file(run, e2e_read_file(importer()), 0755);
        }
        for (const SignalCase& s : SIGNALS) {
            std::string name = std::string(c.program) + ", " + s.name;
            SignalFolders folders;
            std::string gpx = folders.input.path + "/ride.gpx";
            std::string pids_file = folders.input.path + "/pids";
            write_file(gpx, SMALL_GPX);
            E2eProcessGuard importer_run;
            E2eProcess* p = &importer_run.p;
            std::vector<std::string> argv = {run};
            argv.insert(argv.end(), c.options.begin(), c.options.end());
            argv.insert(argv.end(), {"-o", folders.output.path, gpx});
            ASSERT_TRUE(
                spawn_catching_signals(argv, p,
                                       {"PATH=" + bin.path + ":" + path,
                                        "TMPDIR=" + folders.tmp.path, "PIDS=" + pids_file}));
            KillAtEnd left;
            for (int i = 0; i < 400 && left.pids.empty(); ++i) {
                int deaf = 0, child = 0;
                if (sscanf(e2e_read_file(pids_file).c_str(), "%d %d", &deaf, &child) == 2)
                    left.pids = {deaf, child};
                e2e_sleep(0.025);
            }
            ASSERT_EQ(left.pids.size(), 2u) << name << ": the stand-in did not start";
            kill(p->pid, s.signal);
            int code = -1;
            EXPECT_TRUE(e2e_wait_exit(p, 3, &code)) << name << ": still running";
            EXPECT_EQ(code, 128 + s.signal) << name << ": " << e2e_stderr(*p);
            EXPECT_TRUE(all_ended(left.pids, 1)) << name << ": the stand-in or its child runs";
            EXPECT_EQ(snapshot(folders.output.path), folders.before) << name;
            EXPECT_EQ(snapshot(folders.tmp.path), Snapshot()) << name;
        }
    }
}

/* A GPX of one fix a point, each with the given <time> (none for nullptr). */
std::string gpx_of_times(const std::vector<const char*>& times)
{
    std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">"
                      "<trk><trkseg>\n";
    for (size_t i = 0; i < times.size(); ++i) {
        gpx += "<trkpt lat=\"45." + std::to_string(i + 1) + "\" lon=\"14.3\">";
        if (times[i])
            gpx += std::string("<time>") + times[i] + "</time>";
        gpx += "</trkpt>\n";
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

/* A tmpfs mounted with options on a folder of its own for the scope; path
   is "" where mounting is not permitted (no root, or a container that
   forbids it), and why says what mount said then. */
struct SmallDisk {
    E2eTempDir folder{"kestrim-import-disk"};
    std::string path, why;
    explicit SmallDisk(const std::string& options)
    {
        int code = -1;
        e2e_run(nullptr, {"mount", "-t", "tmpfs", "-o", options, "tmpfs", folder.path}, 30, nullptr,
                &why, &code);
        if (code == 0)
            path = folder.path;
    }
    ~SmallDisk()
    {
        if (!path.empty())
            e2e_run(nullptr, {"umount", path}, 30);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
};

/* The importer's command line, with --porcelain first when asked, under
   bash's ulimit limit (as "-f 100") when one is given. */
std::vector<std::string> importer_command(const std::string& limit, bool porcelain,
                                          const std::vector<std::string>& args)
{
    std::vector<std::string> argv;
    if (!limit.empty())
        argv = {"/bin/bash", "-c", "ulimit " + limit + " && exec \"$@\"", "bash"};
    argv.push_back(importer());
    if (porcelain)
        argv.push_back("--porcelain");
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

struct WriteFailureCase {
    const char* name;
    const char* disk;  /* tmpfs options of the output's folder; nullptr: a plain folder */
    const char* limit; /* a ulimit over the importer; "" for none */
    const char* reason;
    std::vector<std::string> options;
};

/* Every write of kestrim-convert is checked, also when it reads gpsbabel's
   GPX. The old and the new track are 310,000 bytes each (5,000 fixes). */
TEST(Import, AWriteThatFailsLeavesTheOldTrackAsItWasAndSaysWhyInOneLine)
{
    const WriteFailureCase cases[] = {
        {"a disk without room for the new track beside the old",
         "size=400k",
         "",
         "No space left on device",
         {}},
        {"the same, read through gpsbabel",
         "size=400k",
         "",
         "No space left on device",
         {"-f", "gpx"}},
        {"a file size limit", nullptr, "-f 100", "File too large", {}},
    };
    E2eTempDir data("kestrim-import-big");
    std::string gpx = data.path + "/ride.gpx", old_track;
    write_big_gpx(gpx, 5000);
    for (int i = 0; i < 5000; ++i)
        old_track += "D=2010-08-05T14:25:08,P=45.7720898 14.3575674,V=0.385,A=551.0\n";
    std::string not_mounted;
    for (const WriteFailureCase& c : cases) {
        for (bool porcelain : {false, true}) {
            SmallDisk disk(c.disk ? c.disk : "size=4m");
            E2eTempDir plain("kestrim-import-out"), tmp("kestrim-import-tmp");
            const std::string& dir = c.disk ? disk.path : plain.path;
            if (dir.empty()) {
                not_mounted = disk.why;
                continue;
            }
            std::string track = dir + "/ride.track";
            write_file(track, old_track, 0640);
            Snapshot before = snapshot(dir);
            std::vector<std::string> argv = {"/usr/bin/env", "TMPDIR=" + tmp.path};
            std::vector<std::string> args = c.options;
            args.insert(args.end(), {"--force", "-o", track, gpx});
            for (const std::string& word : importer_command(c.limit, porcelain, args))
                argv.push_back(word);
            std::string out, err;
            int code = -1;
            e2e_run(nullptr, argv, 120, &out, &err, &code);
            std::string name = std::string(c.name) + (porcelain ? ", --porcelain" : "");
            EXPECT_EQ(code, 1) << name << ": " << out << err;
            EXPECT_EQ(err, "kestrim-import: cannot write " + track + ": " + c.reason + "\n")
                << name;
            EXPECT_EQ(out, "") << name;
            EXPECT_EQ(snapshot(dir), before) << name << ": the old track changed";
            EXPECT_EQ(snapshot(tmp.path), Snapshot()) << name;
        }
    }
    if (!not_mounted.empty())
        GTEST_SKIP() << "no tmpfs could be mounted for the full disks: " << not_mounted;
}

struct TempFolderCase {
    const char* name;
    const char* disk; /* tmpfs options of TMPDIR; nullptr: a folder that is not there */
    size_t fill;      /* bytes of a file put there first */
    bool leap_second; /* in the GPX read through gpsbabel, so that a copy of it is made in TMPDIR */
    const char* said; /* the line, up to TMPDIR; nullptr: the import succeeds */
    const char* reason;
};

/* TMPDIR holds a private folder, and the copy of a file whose leap seconds
   gpsbabel cannot read: where it cannot, the line says why; a full one
   that nothing needs room in does not stop an import. */
TEST(Import, ATempFolderThatCannotBeWrittenIsNamedWithTheSystemsReason)
{
    const TempFolderCase cases[] = {
        {"without a free inode", "size=64k,nr_inodes=2", 1, false,
         "cannot make a temporary folder in ", "No space left on device"},
        {"full, and a copy to make", "size=64k", 128 * 1024, true,
         "cannot make a temporary file in ", "No space left on device"},
        {"full, and nothing to copy", "size=64k", 128 * 1024, false, nullptr, ""},
        {"read-only", "ro,size=64k", 0, false, "cannot make a temporary folder in ",
         "Read-only file system"},
        {"not there", nullptr, 0, false, "cannot make a temporary folder in ",
         "No such file or directory"},
    };
    std::string not_mounted;
    for (const TempFolderCase& c : cases) {
        for (bool porcelain : {false, true}) {
            SmallDisk disk(c.disk ? c.disk : "size=64k");
            E2eTempDir out_dir("kestrim-import-out");
            std::string tmp = c.disk ? disk.path : out_dir.path + "/missing";
            if (tmp.empty()) {
                not_mounted = disk.why;
                continue;
            }
            if (c.fill > 0)
                write_file(tmp + "/filler", std::string(c.fill, 'x'));
            write_file(out_dir.path + "/ride.gpx",
                       c.leap_second ? gpx_of_times({"2016-12-31T23:59:60Z"}) : SMALL_GPX);
            std::vector<std::string> argv = {"/usr/bin/env", "TMPDIR=" + tmp};
            std::vector<std::string> args = {"-o", out_dir.path + "/ride.track",
                                             out_dir.path + "/ride.gpx"};
            if (c.leap_second)
                args.insert(args.begin(), {"-f", "gpx"});
            for (const std::string& word : importer_command("", porcelain, args))
                argv.push_back(word);
            std::string out, err;
            int code = -1;
            e2e_run(nullptr, argv, 60, &out, &err, &code);
            std::string name = std::string(c.name) + (porcelain ? ", --porcelain" : "");
            if (!c.said) {
                EXPECT_EQ(code, 0) << name << ": " << err;
                EXPECT_EQ(err, "") << name;
                EXPECT_EQ(entries_in(out_dir.path), 2) << name << ": no track";
                continue;
            }
            EXPECT_EQ(code, 1) << name << ": " << out << err;
            EXPECT_EQ(err, std::string("kestrim-import: ") + c.said + tmp + ": " + c.reason + "\n")
                << name;
            EXPECT_EQ(entries_in(out_dir.path), 1) << name << ": something was written";
        }
    }
    if (!not_mounted.empty())
        GTEST_SKIP() << "no tmpfs could be mounted for TMPDIR: " << not_mounted;
}

/* A file's kind is told from its first 64 KB: a file without a newline is
   not read whole, nor held in memory, to look at its first line. */
TEST(Import, AHugeFileWithoutNewlinesIsToldApartByItsStartWithinBoundedMemory)
{
    E2eTempDir temp("kestrim-import-test");
    std::string huge = temp.path + "/huge";
    write_file(huge, "AXCTheader of a logger, then no newline for 2 GB");
    ASSERT_EQ(truncate(huge.c_str(), 2LL << 30), 0) << "a sparse file of 2 GB";
    for (bool porcelain : {false, true}) {
        std::vector<std::string> argv = {"/usr/bin/env", "-C", temp.path};
        for (const std::string& word :
             importer_command("-v 400000", porcelain, {"-o", "out.track", "--", "huge"}))
            argv.push_back(word);
        std::string out, err;
        int code = -1;
        e2e_run(nullptr, argv, 60, &out, &err, &code);
        EXPECT_EQ(code, porcelain ? 3 : 1) << err;
        EXPECT_EQ(err.rfind("kestrim-import: cannot tell what huge holds", 0), 0u) << err;
        EXPECT_EQ(count_of(err, "\n"), 1) << "one line: " << err;
    }
    EXPECT_EQ(entries_in(temp.path), 1);
}

/* The D= value of each fix line. */
std::vector<std::string> times_of(const std::string& track)
{
    std::vector<std::string> times;
    for (const std::string& line : fix_lines(track))
        times.push_back(line.substr(0, line.find(',')));
    return times;
}

struct TimeCase {
    const char* in_file; /* nullptr: no <time> */
    const char* written; /* after D= */
};

/* Times keep their milliseconds and any year of four digits; one that
   cannot be read or represented is the track format's "no time", with a
   warning, and so is a point without a time (never 1970-01-01). */
TEST(Import, TimesKeepTheirMillisecondsAndYearsAndOnesNotRepresentableAreNoTime)
{
    const TimeCase cases[] = {
        {"1901-06-01T10:00:00Z", "1901-06-01T10:00:00"},
        {"2200-06-01T10:00:00Z", "2200-06-01T10:00:00"},
        {"2020-06-01T10:00:00.25Z", "2020-06-01T10:00:00.250"},
        {"2020-06-01T12:00:00.5+02:00", "2020-06-01T10:00:00.500"},
        {"2020-06-01T10:00:00Z", "2020-06-01T10:00:00"},
        {"2020-13-45T10:00:00Z", "0000-00-00T00:00:00"},
        {"10000-01-01T10:00:00Z", "0000-00-00T00:00:00"},
        {nullptr, "0000-00-00T00:00:00"},
    };
    std::vector<const char*> times;
    std::vector<std::string> expected;
    for (const TimeCase& c : cases) {
        times.push_back(c.in_file);
        expected.push_back(std::string("D=") + c.written);
    }
    E2eTempDir temp("kestrim-import-test");
    write_file(temp.path + "/times.gpx", gpx_of_times(times));
    std::string out, err;
    int code = -1;
    import_in(temp.path, {"--porcelain", "-o", "times.track", "times.gpx"}, {}, &out, &err, &code);
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(out, "gpx\tGPX\t8\n");
    EXPECT_EQ(times_of(e2e_read_file(temp.path + "/times.track")), expected);
    EXPECT_EQ(count_of(err, "kestrim-import: warning: 3 of the 8 fixes of times.gpx have no time "
                            "that can be read; they are kept without one\n"),
              1)
        << err;
    for (const std::string& line : e2e_lines(err))
        EXPECT_EQ(line.rfind("kestrim-import: warning: ", 0), 0u) << line;
}

/* Two tracks, the first of two segments, the second without elevations;
   the first track's name has a newline. */
const char TWO_TRACKS_GPX[] =
    "<?xml version=\"1.0\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<trk><name>Morning\nwalk</name>\n<trkseg>\n"
    "<trkpt lat=\"45.7721750\" lon=\"14.3576592\"><ele>540.0</ele>"
    "<time>2010-08-05T14:23:59Z</time></trkpt>\n"
    "<trkpt lat=\"45.7722750\" lon=\"14.3577592\"><ele>541.0</ele>"
    "<time>2010-08-05T14:24:00Z</time></trkpt>\n"
    "</trkseg>\n<trkseg>\n"
    "<trkpt lat=\"45.7732750\" lon=\"14.3587592\"><ele>542.0</ele>"
    "<time>2010-08-05T14:30:00Z</time></trkpt>\n"
    "<trkpt lat=\"45.7733750\" lon=\"14.3588592\"><ele>543.0</ele>"
    "<time>2010-08-05T14:30:01Z</time></trkpt>\n"
    "</trkseg>\n</trk>\n"
    "<trk><name>Evening</name>\n<trkseg>\n"
    "<trkpt lat=\"45.7621750\" lon=\"14.3476592\"><time>2010-08-05T19:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"45.7622750\" lon=\"14.3477592\"><time>2010-08-05T19:00:02Z</time></trkpt>\n"
    "</trkseg>\n</trk>\n</gpx>\n";

/* Its track: no step across the break between the segments, nor between
   the tracks (speed 0 at each one's first fix). */
const char TWO_TRACKS[] = "T=Morning walk\n"
                          "D=2010-08-05T14:23:59,P=45.7721750 14.3576592,V=0.000,A=540.0\n"
                          "D=2010-08-05T14:24:00,P=45.7722750 14.3577592,V=30.346,A=541.0\n"
                          "S\n"
                          "D=2010-08-05T14:30:00,P=45.7732750 14.3587592,V=0.000,A=542.0\n"
                          "D=2010-08-05T14:30:01,P=45.7733750 14.3588592,V=30.346,A=543.0\n"
                          "T=Evening\n"
                          "D=2010-08-05T19:00:00,P=45.7621750 14.3476592,V=0.000,\n"
                          "D=2010-08-05T19:00:02,P=45.7622750 14.3477592,V=15.174,\n";

/* A flight whose B records give a pressure altitude (540 m on) and a GNSS
   altitude (560 m on). */
const char BOTH_ALTITUDES_IGC[] = "AXCT001\r\nHFDTE050810\r\n"
                                  "B1423594546330N01421459EA0054000560\r\n"
                                  "B1424004546336N01421465EA0054100561\r\n"
                                  "B1424014546342N01421471EA0054200562\r\n";

struct PiecesCase {
    const char* name;
    const char* file;
    std::string content;
    std::vector<std::string> options;
    const char* porcelain;
    std::string track; /* all of it */
};

/* Each track begins with T=name (on one line), each further segment of it
   with S; gpsbabel's GPX for -f keeps them. An IGC file's two altitudes
   make one fix, not two tracks; a point without a time has none, never
   1970. */
TEST(Import, WritesTracksAndSegmentsAndEachFixOnceWithOrWithoutGpsbabel)
{
    const PiecesCase cases[] = {
        {"two tracks", "two.gpx", TWO_TRACKS_GPX, {}, "gpx\tGPX\t6\n", TWO_TRACKS},
        {"two tracks through gpsbabel",
         "two.gpx",
         TWO_TRACKS_GPX,
         {"-f", "gpx"},
         "gpx\tGPX\t6\n",
         TWO_TRACKS},
        {"an IGC flight with both altitudes",
         "flight.igc",
         BOTH_ALTITUDES_IGC,
         {},
         "igc\tIGC\t3\n",
         "T=2010-08-05\n"
         "D=2010-08-05T14:23:59,P=45.7721667 14.3576500,V=0.000,A=560.0\n"
         "D=2010-08-05T14:24:00,P=45.7722667 14.3577500,V=30.346,A=561.0\n"
         "D=2010-08-05T14:24:01,P=45.7723667 14.3578500,V=30.346,A=562.0\n"},
        {"points without times",
         "bare.gpx",
         gpx_of_times({nullptr, nullptr}),
         {},
         "gpx\tGPX\t2\n",
         "T=\n"
         "D=0000-00-00T00:00:00,P=45.1000000 14.3000000,V=0.000,\n"
         "D=0000-00-00T00:00:00,P=45.2000000 14.3000000,V=0.000,\n"},
    };
    for (const PiecesCase& c : cases) {
        E2eTempDir temp("kestrim-import-test");
        write_file(temp.path + "/" + c.file, c.content);
        std::vector<std::string> args = {"--porcelain"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", "out.track", c.file});
        std::string out, err;
        int code = -1;
        import_in(temp.path, args, {}, &out, &err, &code);
        EXPECT_EQ(code, 0) << c.name << ": " << err;
        EXPECT_EQ(out, c.porcelain) << c.name;
        EXPECT_EQ(e2e_read_file(temp.path + "/out.track"), c.track) << c.name;
    }
}

struct LeapCase {
    const char* file;
    std::string content;
    std::vector<std::string> times; /* of the track written */
    std::vector<std::string> options;
};

/* A leap second is read as the second after it, the next day's midnight,
   as the viewer reads it in a track, and the file is left as it was.
   gpsbabel would read 23:59:60 as 00:00:00 of the same day: for -f the
   importer hands it the second after (in NMEA 23:59:59.999: gpsbabel
   merges two fixes of one time). */
TEST(Import, ALeapSecondStaysAtTheEndOfItsDayInEveryFormatThatHasOne)
{
    const char* when[] = {"2016-12-31T23:59:59Z", "2016-12-31T23:59:60Z", "2017-01-01T00:00:00Z"};
    std::string gpx = gpx_of_times({when[0], when[1], when[2]});
    std::string kml = "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                      "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document><Placemark>"
                      "<gx:Track>\n";
    std::string tcx = "<?xml version=\"1.0\"?>\n<TrainingCenterDatabase xmlns=\"http://"
                      "www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\"><Courses><Course>"
                      "<Name>x</Name><Track>\n";
    for (const char* w : when)
        kml += std::string("<when>") + w + "</when>";
    for (int i = 0; i < 3; ++i) {
        std::string lat = "45." + std::to_string(i + 1);
        kml += "<gx:coord>14.3 " + lat + " 0</gx:coord>";
        tcx += std::string("<Trackpoint><Time>") + when[i] + "</Time><Position><LatitudeDegrees>" +
               lat +
               "</LatitudeDegrees><LongitudeDegrees>14.3</LongitudeDegrees></Position>"
               "</Trackpoint>\n";
    }
    kml += "\n</gx:Track></Placemark></Document></kml>\n";
    tcx += "</Track></Course></Courses></TrainingCenterDatabase>\n";
    std::string nmea =
        nmea_sentence("GPRMC,235959,A,4807.038,N,01131.000,E,022.4,084.4,311216,003.1,W") +
        nmea_sentence("GPRMC,235960,A,4807.048,N,01131.010,E,022.4,084.4,311216,003.1,W") +
        nmea_sentence("GPRMC,000000,A,4807.058,N,01131.020,E,022.4,084.4,010117,003.1,W");
    const std::vector<std::string> carried = {"D=2016-12-31T23:59:59", "D=2017-01-01T00:00:00",
                                              "D=2017-01-01T00:00:00"};
    const LeapCase cases[] = {
        {"leap.gpx", gpx, carried, {}},
        {"leap.kml", kml, carried, {}},
        {"leap.tcx", tcx, carried, {}},
        {"leap.nmea", nmea, carried, {}},
        {"leap.gpx", gpx, carried, {"-f", "gpx"}},
        {"leap.kml", kml, carried, {"-f", "kml"}},
        {"leap.tcx", tcx, carried, {"-f", "gtrnctr"}},
        {"leap.nmea",
         nmea,
         {"D=2016-12-31T23:59:59", "D=2016-12-31T23:59:59.999", "D=2017-01-01T00:00:00"},
         {"-f", "nmea"}},
    };
    for (const LeapCase& c : cases) {
        E2eTempDir temp("kestrim-import-test"), tmp("kestrim-import-tmp");
        write_file(temp.path + "/" + c.file, c.content);
        std::string out, err;
        int code = -1;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", "leap.track", c.file});
        import_in(temp.path, args, {"TMPDIR=" + tmp.path}, &out, &err, &code);
        std::string name = c.file + (c.options.empty() ? "" : " with " + c.options[1]);
        EXPECT_EQ(code, 0) << name << ": " << err;
        EXPECT_EQ(times_of(e2e_read_file(temp.path + "/leap.track")), c.times) << name;
        EXPECT_EQ(e2e_read_file(temp.path + "/" + c.file), c.content) << name;
        EXPECT_EQ(snapshot(tmp.path), Snapshot()) << name;
    }
}

TEST(Import, RunsFromAnInstallWhosePathOrTempFolderHasAComma)
{
    for (const char* tmp_name : {"tmp", "tmp,too"}) {
        E2eTempDir temp("kestrim-import-test");
        std::string prefix = temp.path + "/opt,kestrim", tmp = temp.path + "/" + tmp_name;
        for (const std::string& folder : {prefix, prefix + "/tools", tmp})
            mkdir(folder.c_str(), 0755);
        write_file(prefix + "/tools/kestrim-import", e2e_read_file(importer()), 0755);
        write_file(prefix + "/tools/kestrim-convert", e2e_read_file(build_path("kestrim-convert")),
                   0755);
        write_file(temp.path + "/ride.gpx", SMALL_GPX);
        std::string out, err;
        int code = -1;
        e2e_run(nullptr,
                {"/usr/bin/env", "TMPDIR=" + tmp, prefix + "/tools/kestrim-import", "--porcelain",
                 "-o", temp.path + "/ride.track", temp.path + "/ride.gpx"},
                60, &out, &err, &code);
        EXPECT_EQ(code, 0) << tmp_name << ": " << err;
        EXPECT_EQ(out, "gpx\tGPX\t3\n") << tmp_name;
        EXPECT_EQ(count_of(e2e_read_file(temp.path + "/ride.track"), "D=2010-08-05T14:"), 3);
        EXPECT_EQ(entries_in(tmp), 0) << tmp_name;
    }
}

/* The CRC of FIT files: CRC-16 with the reflected polynomial 0xA001. */
unsigned fit_crc(const std::string& bytes)
{
    unsigned crc = 0;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

/* value's bytes, least significant first. */
std::string little_endian(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

/* A FIT file of three fixes a second apart from 2010-08-05T14:23:59Z: its
   header, the definition of record messages (timestamp, latitude and
   longitude in semicircles, altitude), three of them, and the CRC. */
std::string fit_file()
{
    std::string data = std::string("\x40\x00\x00", 3) + little_endian(20, 2) + '\x04' +
                       std::string("\xfd\x04\x86\x00\x04\x85\x01\x04\x85\x02\x02\x84", 12);
    const uint32_t start = 1281018239u - 631065600u; /* seconds from 1989-12-31 */
    for (int i = 0; i < 3; ++i) {
        double latitude = 45.772175 + i * 1e-4, longitude = 14.3576592 + i * 1e-4;
        data +=
            '\0' + little_endian(start + i, 4) +
            little_endian(static_cast<int32_t>(std::lround(latitude * 2147483648.0 / 180)), 4) +
            little_endian(static_cast<int32_t>(std::lround(longitude * 2147483648.0 / 180)), 4) +
            little_endian((551 + 500) * 5, 2);
    }
    std::string header = std::string("\x0e\x10", 2) + little_endian(2093, 2) +
                         little_endian(static_cast<uint32_t>(data.size()), 4) + ".FIT";
    header += little_endian(fit_crc(header), 2);
    std::string file = header + data;
    return file + little_endian(fit_crc(file), 2);
}

struct FitCase {
    const char* name;
    size_t cut; /* bytes cut off its end */
    bool spoil; /* a bit of its checksum flipped */
    int code;
    const char* out;
    const char* err; /* the whole of it */
};

/* gpsbabel reads a FIT file whose checksum is wrong only when told to:
   then as far as it is sound, with a warning. */
TEST(Import, AFitFileWithABadChecksumIsReadAsFarAsItIsSoundWithAWarning)
{
    const char* warning =
        "kestrim-import: warning: ride.fit has a bad checksum: read as far as it is sound\n";
    const FitCase cases[] = {
        {"sound", 0, false, 0, "garmin_fit\tFIT\t3\n", ""},
        {"a bad checksum", 0, true, 0, "garmin_fit\tFIT\t3\n", warning},
        {"cut short in its last fix", 8, false, 0, "garmin_fit\tFIT\t2\n", warning},
        {"cut short before its first fix", 60, false, 1, "",
         "kestrim-import: no track points in ride.fit, which has a bad checksum: it is damaged "
         "before its first fix\n"},
    };
    const std::vector<std::string> times = {"D=2010-08-05T14:23:59", "D=2010-08-05T14:24:00",
                                            "D=2010-08-05T14:24:01"};
    for (const FitCase& c : cases) {
        E2eTempDir temp("kestrim-import-test");
        std::string fit = fit_file();
        fit.resize(fit.size() - c.cut);
        if (c.spoil)
            fit.back() ^= 0x10;
        write_file(temp.path + "/ride.fit", fit);
        std::string out, err;
        int code = -1;
        import_in(temp.path, {"--porcelain", "-o", "ride.track", "ride.fit"}, {}, &out, &err,
                  &code);
        EXPECT_EQ(code, c.code) << c.name << ": " << err;
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        if (c.code == 0) {
            std::vector<std::string> read = times_of(e2e_read_file(temp.path + "/ride.track"));
            EXPECT_EQ(read, std::vector<std::string>(times.begin(), times.begin() + read.size()))
                << c.name;
        }
    }
}

TEST(ManualPage, RendersWithoutWarnings)
{
    std::string out, err;
    ASSERT_TRUE(e2e_run(
        nullptr,
        {"/usr/bin/env", "MANWIDTH=80", "man", "--warnings", "-l", source_path("docs/kestrim.1")},
        60, &out, &err))
        << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("kestrim-import"), std::string::npos);
    EXPECT_NE(out.find("MOUSE AND MENUS"), std::string::npos);
}

} // namespace
