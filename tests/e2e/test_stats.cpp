/*
 * test_stats.cpp - "kestrim --stats" of the real binary without a display:
 * each shared GPX track and its import against PROJ's geod, summing the
 * geodesics between the fixes as the import writes them, and each track
 * of a set within its segments; the units; the
 * files and command lines it refuses; and a track too big for its memory.
 */
#include "support/kestrim_run.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Time limit for each run of kestrim and kestrim-import in this file; geod's run uses its own 60
// seconds.
const double RUN_SECONDS = 120.0; /* a conversion under ASan */

std::string shared_tracks()
{
    return source_path("../shared/data/tracks");
}

/* The GPX files of the shared folder; none where it is absent. */
std::vector<std::string> shared_gpx_files()
{
    std::vector<std::string> files;
    DIR* d = opendir(shared_tracks().c_str());
    // The loop runs only if opendir succeeded, so a missing folder gives an empty list, which the
    // first test turns into a skip.
    while (d != nullptr) {
        dirent* e = readdir(d);
        if (e == nullptr)
            break;
        std::string name = e->d_name;
        // Keeps names that are longer than ".gpx" and end in it exactly, so a name of just ".gpx"
        // is left out; the match is case-sensitive, so "x.GPX" is not taken.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gpx") == 0)
            files.push_back(shared_tracks() + "/" + name);
    }
    if (d != nullptr)
        closedir(d);
    // readdir gives no fixed order, so sorting makes the tracks run in the same order on every
    // system.
    std::sort(files.begin(), files.end());
    return files;
}

// code starts at -1, which matches none of the exit codes the tests expect (0, 1 and 2).
struct StatsRun {
    int code = -1;
    std::string out, err;
};

/* kestrim with args and no DISPLAY at all: a window could not open. */
StatsRun run_kestrim(const std::vector<std::string>& args)
{
    // env -u DISPLAY removes DISPLAY from the environment before the binary starts; the test's
    // args are appended, so kestrim sees them as its own arguments.
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", KESTRIM_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    StatsRun run;
    e2e_run(nullptr, argv, RUN_SECONDS, &run.out, &run.err, &run.code);
    // Every run is checked for sanitizer reports, undefined-behaviour messages and an attempt to
    // open a window, whatever its test then expects of the output.
    EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error:"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("failed to open display"), std::string::npos)
        << "no window: " << run.err;
    return run;
}

/* The statistics block of --stats' output: all but its last line, which
   says what was read. */
std::string block_of(const std::string& out)
{
    // Starting rfind at size-2 skips the output's final newline and finds the one before the last
    // line. For "a\nb\nread x\n" (11 chars) it searches from index 9 and finds index 3, so the
    // block is "a\nb\n".
    size_t last = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    // With one line or none there is no earlier newline, and the block is empty.
    return last == std::string::npos ? "" : out.substr(0, last + 1);
}

// The coordinates stay strings so that geod gets exactly the digits in the file, not a reformatted
// double.
struct Place {
    std::string latitude, longitude; /* degrees, as the line writes them */
    bool after_break;                /* the first of a track or segment (T= or S before it) */
};

/* The places of a track file's fix lines, to all the digits the viewer
   reads (its record keeps floats; its statistics, these). */
std::vector<Place> places_of(const std::string& track)
{
    std::vector<Place> places;
    std::ifstream in(track);
    // Starts true, so the file's first fix is never paired with anything before it.
    bool after_break = true;
    for (std::string line; std::getline(in, line);) {
        // A T= or S line only flags the next fix; the line itself then fails the D= test below and
        // is passed over.
        if (line.compare(0, 2, "T=") == 0 || line == "S")
            after_break = true;
        size_t at = line.find(",P=");
        // Only D= lines that carry a ",P=" field count as fixes; others leave the break flag as it
        // is.
        if (line.compare(0, 2, "D=") != 0 || at == std::string::npos)
            continue;
        // Takes the text between ",P=" and ",V="; without ",V=" the length wraps to a huge value
        // and substr takes the rest of the line.
        std::istringstream place(line.substr(at + 3, line.find(",V=") - at - 3));
        Place p;
        place >> p.latitude >> p.longitude;
        p.after_break = after_break;
        after_break = false;
        places.push_back(p);
    }
    return places;
}

/* The sum in metres of geod's geodesics between consecutive places of
   one segment: the way across a break is no distance. */
double geod_metres(const std::vector<Place>& places, const std::string& folder)
{
    std::string pairs = folder + "/pairs";
    size_t steps = 0;
    {
        // The stream lives in its own block, so it is closed and flushed before geod reads the
        // file.
        std::ofstream out(pairs);
        for (size_t i = 1; i < places.size(); ++i) {
            // The step into a segment's first fix is neither written nor counted, so nothing is
            // measured across a break.
            if (places[i].after_break)
                continue;
            // Each line is lat1 lon1 lat2 lon2, the order geod -I reads for the inverse problem.
            out << places[i - 1].latitude << " " << places[i - 1].longitude << " "
                << places[i].latitude << " " << places[i].longitude << "\n";
            ++steps;
        }
    }
    std::string out, err;
    // geod -I on the WGS84 ellipsoid prints forward azimuth, back azimuth and distance in metres
    // for each input line.
    EXPECT_TRUE(
        e2e_run(nullptr, {"geod", "-I", "+ellps=WGS84", "-f", "%.6f", pairs}, 60, &out, &err))
        << err << e2e_missing_program_message("geod");
    std::istringstream lines(out);
    double sum = 0.0;
    size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        double forward, back, metres;
        EXPECT_EQ(sscanf(line.c_str(), "%lf %lf %lf", &forward, &back, &metres), 3) << line;
        sum += metres;
    }
    // One output line per pair written, so a lost or extra line fails here.
    EXPECT_EQ(count, steps);
    return sum;
}

TEST(Stats, EverySharedTrackAndItsImportAgreeWithGeod)
{
    std::vector<std::string> tracks = shared_gpx_files();
    if (tracks.empty())
        GTEST_SKIP() << "the shared recorded tracks are not beside this checkout";
    E2eTempDir dir("kestrim-stats");
    for (const std::string& gpx : tracks) {
        std::string name = gpx.substr(gpx.rfind('/') + 1);
        // The track file takes the GPX's base name with ".track" in the temporary folder.
        std::string track = dir.path + "/" + name.substr(0, name.size() - 4) + ".track", err;
        ASSERT_TRUE(e2e_run(nullptr, {build_path("kestrim-import"), gpx, "-o", track}, RUN_SECONDS,
                            nullptr, &err))
            << err;
        /* Converted as the import converts it (read natively, test_native_read.cpp). */
        StatsRun direct = run_kestrim({"--stats", "--format", "gpx", gpx});
        StatsRun imported = run_kestrim({"--stats", track});
        EXPECT_EQ(direct.code, 0) << name << "\n" << direct.out;
        EXPECT_EQ(imported.code, 0) << name << "\n" << imported.out;
        // Reading the GPX directly and reading its import must give byte-identical statistics
        // blocks.
        EXPECT_EQ(block_of(direct.out), block_of(imported.out))
            << name << ": the block, the same for both";
        // What follows the block is the last line, which says what was read.
        std::string read = imported.out.substr(block_of(imported.out).size());
        std::string converted = direct.out.substr(block_of(direct.out).size());
        std::string read_head = "read " + track + " (track): ";
        std::string converted_head = "converted " + gpx + " (GPX) with gpsbabel: ";
        EXPECT_EQ(read.compare(0, read_head.size(), read_head), 0) << read;
        EXPECT_EQ(converted.compare(0, converted_head.size(), converted_head), 0) << converted;
        // After their different heads, the counts of fixes, tracks and segments must be the same.
        EXPECT_EQ(read.substr(read_head.size()), converted.substr(converted_head.size()))
            << name << ": the same fixes, tracks and segments";
        EXPECT_EQ(imported.out.compare(0, 7, "fixes: "), 0) << imported.out;

        std::vector<Place> places = places_of(track);
        std::string fixes = e2e_labelled(imported.out, "fixes");
        // The count equals the places parsed here, so every D= line with a P= field was taken and
        // none skipped.
        EXPECT_EQ(fixes, std::to_string(places.size()) + " (0 skipped)")
            << name << ": digits alone";
        EXPECT_NE(fixes.find(" (0 skipped)"), std::string::npos) << name << ": " << fixes;

        double metres = geod_metres(places, dir.path);
        double km = 0;
        ASSERT_EQ(sscanf(e2e_labelled(imported.out, "distance").c_str(), "%lf km", &km), 1)
            << imported.out;
        // Kilometres are printed to three decimals, so rounding alone may be off by up to 0.5 m.
        EXPECT_NEAR(km * 1000.0, metres, 1.0) << name;

        StatsRun imperial = run_kestrim({"--units", "imperial", "--stats", track});
        double miles = 0;
        ASSERT_EQ(sscanf(e2e_labelled(imperial.out, "distance").c_str(), "%lf mi", &miles), 1)
            << imperial.out;
        // A mile is 1609.344 m; three decimals of a mile can be off by 0.0005 mi, about 0.8 m,
        // which is added to the metre allowed.
        EXPECT_NEAR(miles * 1609.344, metres, 1.0 + 0.0005 * 1609.344) << name;
        EXPECT_NE(e2e_labelled(imperial.out, "max speed").find(" mph"), std::string::npos)
            << imperial.out;
    }
}

TEST(Stats, AFileThatCannotBeReadSaysWhyInOneLine)
{
    E2eTempDir dir("kestrim-stats");
    std::string waypoints = dir.path + "/waypoints.gpx";
    // A GPX file that holds a waypoint and no track.
    std::ofstream(waypoints) << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">\n"
                                "<wpt lat=\"45.7\" lon=\"14.3\"><name>A</name></wpt>\n</gpx>\n";
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.path + "/missing.track", "No such file or directory"},
        {dir.path + "/missing.gpx", "cannot read"},
        {waypoints, "no track points"},
    };
    // Each case must exit 1, and the output must be one line that starts "kestrim: cannot open
    // <path>: " and carries its reason.
    for (const auto& c : cases) {
        StatsRun run = run_kestrim({"--stats", c.path});
        EXPECT_EQ(run.code, 1) << c.path << "\n" << run.out;
        std::string head = "kestrim: cannot open " + c.path + ": ";
        EXPECT_EQ(run.out.compare(0, head.size(), head), 0) << run.out;
        EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
        // Exactly one newline: the whole output is that single line.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
}

/* A track file of one named track in two segments: fixes a few seconds
   apart wandering from (latitude, longitude), its altitude climbing. */
void write_two_segment_track(const std::string& path, const std::string& name, double start,
                             double latitude, double longitude)
{
    std::ofstream out(path);
    out << "T=" << name << "\n";
    // 240 fixes with a segment break before fix 150: 150 in the first segment and 90 in the
    // second.
    for (int i = 0; i < 240; ++i) {
        if (i == 150)
            out << "S\n";
        // Fixes 7 s apart, with the second segment an hour later: fix 149 is at start+1043 and fix
        // 150 at start+4650.
        double t = start + 7.0 * i + (i >= 150 ? 3600 : 0);
        // The last argument climbs 0.5 per fix, so 238 steps within the segments climb 119.
        out << track_line(t, latitude + 0.00031 * i + 0.0001 * sin(i * 0.7),
                          longitude + 0.00047 * i * cos(i * 0.01), 10.0, 200.0 + 0.5 * i);
    }
}

TEST(Stats, EachTrackOfASetAgreesWithGeodWithinItsSegments)
{
    E2eTempDir dir("kestrim-stats");
    const struct {
        std::string file, name;
        double start, latitude, longitude;
    } files[] = {
        {dir.path + "/b.track", "Second", 1682928000 + 86400, 45.5, 14.25},
        {dir.path + "/a.track", "First", 1682928000, -33.9, 151.2},
        {dir.path + "/c.track", "Third", 1682928000 + 2 * 86400, 64.1, -21.9},
    };
    for (const auto& f : files)
        write_two_segment_track(f.file, f.name, f.start, f.latitude, f.longitude);
    for (const char* units : {"metric", "imperial"}) {
        bool metric = strcmp(units, "metric") == 0;
        // The folder itself is given, so all three files are read as one set.
        StatsRun run = run_kestrim({"--units", units, "--stats", dir.path});
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(e2e_labelled(run.out, "tracks"), "3") << run.out;
        /* In the order they began: a, b, c. */
        size_t order[] = {1, 0, 2}, from = 0;
        double total = 0;
        for (size_t k : order) {
            std::string label = "  " + files[k].name + " (" + files[k].file + ")  ";
            size_t at = run.out.find(label, from);
            ASSERT_NE(at, std::string::npos) << label << "\n" << run.out;
            // The search for the next track starts after this one's label, so the tracks must
            // appear in this order.
            from = at + label.size();
            int fixes = 0;
            double distance = 0, ascent = 0;
            char unit[8] = "", height[8] = "", elapsed[16] = "", moving[16] = "";
            // The widths 7 and 15 leave room for the terminating zero in the 8- and 16-byte
            // buffers.
            ASSERT_EQ(sscanf(run.out.c_str() + from, "%d fixes  %lf %7s  %15s  %15s  %lf %7s",
                             &fixes, &distance, unit, elapsed, moving, &ascent, height),
                      7)
                << run.out.substr(from, 120);
            EXPECT_EQ(fixes, 240);
            double metres = geod_metres(places_of(files[k].file), dir.path);
            total += metres;
            EXPECT_STREQ(unit, metric ? "km" : "mi");
            // A mile's last printed decimal is about 1.6 m, so the imperial tolerance is wider.
            EXPECT_NEAR(distance * (metric ? 1000.0 : 1609.344), metres, metric ? 1.0 : 1.7)
                << files[k].name;
            /* 239 steps of 7 s and the hour between the segments; 238 within them. */
            EXPECT_STREQ(elapsed, "1:27:53") << files[k].name;
            EXPECT_STREQ(moving, "0:27:46") << files[k].name << ": within its segments";
            EXPECT_STREQ(height, metric ? "m" : "ft");
            // Feet become metres at 0.3048 each; 238 steps of 0.5 within the segments is 119 m,
            // and 0.5 allows for rounding to whole units.
            EXPECT_NEAR(ascent * (metric ? 1.0 : 0.3048), 238 * 0.5, 0.5) << files[k].name;
        }
        double km = 0;
        // Reads only the number of the set's distance line, in either unit.
        ASSERT_EQ(sscanf(e2e_labelled(run.out, "distance").c_str(), "%lf", &km), 1);
        EXPECT_NEAR(km * (metric ? 1000.0 : 1609.344), total, metric ? 1.0 : 1.7)
            << "the set's, their sum";
    }
}

TEST(Stats, ATrackWithoutFixesAndTheCommandLinesRefused)
{
    E2eTempDir dir("kestrim-stats");
    std::string empty = dir.path + "/empty.track";
    // The single D= line has no P=, so it is skipped: 0 fixes, 1 skipped. The comment line is not
    // counted.
    std::ofstream(empty) << "D=2010-08-05T14:23:59\n# nothing else\n";
    StatsRun run = run_kestrim({"--stats", empty});
    EXPECT_EQ(run.code, 0);
    // Exit 0 even with no fixes; the block stops after "start: none", followed by the read line.
    EXPECT_EQ(run.out, "fixes: 0 (1 skipped)\nstart: none\nread " + empty +
                           " (track): 0 fixes in 0 tracks, 0 segments\n");

    const struct {
        std::vector<std::string> args;
        const char* said;
    } refused[] = {
        {{"--stats"}, "kestrim: a file must be given to --stats\n"},
        {{"--units", "furlongs", "--stats", empty},
         "kestrim: units are metric or imperial, not "
         "furlongs\n"},
        {{"--stats", empty, "--units"}, "kestrim: metric or imperial must follow --units\n"},
    };
    // Each refused command line exits 2 and prints its message first, then a usage text.
    for (const auto& r : refused) {
        StatsRun bad = run_kestrim(r.args);
        EXPECT_EQ(bad.code, 2) << bad.out;
        EXPECT_EQ(bad.out.compare(0, strlen(r.said), r.said), 0) << bad.out;
        EXPECT_NE(bad.out.find("usage: kestrim "), std::string::npos) << bad.out;
    }
}

/* The load's messages are held back while it runs; the line that says the
   memory ran out must still reach the user. */
TEST(Stats, RunningOutOfMemorySaysSoInOneLineAndExits1)
{
#ifdef KESTRIM_SANITIZED
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory beyond any address-space limit";
#endif
    const int count = 1000000;
    E2eTempDir dir("kestrim-stats");
    std::string big = dir.path + "/million.track";
    {
        std::string block;
        // One 1000-line block is built once and written a thousand times, which gives a million
        // fix lines.
        for (int i = 0; i < 1000; ++i)
            block += track_line(1281018308 + i, 45.75 + i * 1e-5, 14.25, 5, 500 + i % 7);
        std::ofstream out(big, std::ios::binary);
        for (int i = 0; i < count / 1000; ++i)
            out << block;
        // The stream is checked after writing, so a short write fails here rather than later.
        ASSERT_TRUE(static_cast<bool>(out));
    }
    const long megabytes = 400; /* far from enough for a million fixes */
    // ulimit -v takes kibibytes: 400,000,000 / 1024 gives 390625.
    std::string limit = std::to_string(megabytes * 1000000 / 1024);
    StatsRun run;
    std::string err;
    // The shell sets the limit, then execs kestrim with $0 as the binary and $1 as the file, so
    // the limit and the exit code are kestrim's own.
    e2e_run(nullptr,
            {"/usr/bin/env", "-u", "DISPLAY", "/bin/sh", "-c",
             "ulimit -v " + limit + " && exec \"$0\" --stats \"$1\"", KESTRIM_BINARY, big},
            RUN_SECONDS, &run.out, &err, &run.code);
    EXPECT_EQ(run.code, 1) << run.out << err;
    std::vector<std::string> lines = e2e_lines(run.out);
    // Exactly one line on stdout, even though the load's messages are held back.
    ASSERT_EQ(lines.size(), 1u) << run.out << err;
    long long fixes = 0;
    EXPECT_EQ(sscanf(lines[0].c_str(), "not enough memory for %lld", &fixes), 1) << lines[0];
    EXPECT_NE(lines[0].find(" MB allowed"), std::string::npos) << lines[0];
    // No bad_alloc text on stderr: the failure is reported as the one line above.
    EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << err;
}

} // namespace
