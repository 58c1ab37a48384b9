/*
 * test_many.cpp - "kestrim FILE|FOLDER...": folders walked for their GPS
 * files (nested, with broken and foreign files, a link loop, a link back
 * up, an empty folder, one that cannot be read), files named beside
 * them, one missing; each read line in the order the tracks began; none
 * opened ends 1, --stats or not; and tracks continents apart, across the antimeridian,
 * all drawn in the start view of the set.
 */
#include "support/kestrim_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

const double RUN_SECONDS = 120.0; /* under ASan */

struct ManyRun {
    int code = -1;
    std::string out, err;
};

/* kestrim with args and no DISPLAY, behind prefix (setpriv) if given; a
   --screenshot draws in a private display of its own. */
ManyRun run_kestrim(const std::vector<std::string>& args, const std::string& tmpdir,
                    const std::vector<std::string>& prefix = {})
{
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {"/usr/bin/env", "-u", "DISPLAY", "TMPDIR=" + tmpdir, KESTRIM_BINARY});
    argv.insert(argv.end(), args.begin(), args.end());
    ManyRun run;
    e2e_run(nullptr, argv, RUN_SECONDS, &run.out, &run.err, &run.code);
    EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error:"), std::string::npos) << run.err;
    return run;
}

/* A GPX file of one track of count fixes a minute apart from start (UTC
   seconds), stepping east by step degrees from (latitude, longitude),
   longitudes past 180 written as the other side's. */
void write_gpx(const std::string& path, const std::string& name, time_t start, double latitude,
               double longitude, int count, double step = 0.001)
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\"><trk><name>" << name
        << "</name><trkseg>\n";
    for (int i = 0; i < count; ++i) {
        double lon = longitude + i * step;
        if (lon > 180)
            lon -= 360;
        time_t t = start + 60 * i;
        char when[32];
        struct tm utc;
        gmtime_r(&t, &utc);
        strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
        char point[160];
        snprintf(point, sizeof point, "<trkpt lat=\"%.6f\" lon=\"%.6f\"><time>%s</time></trkpt>\n",
                 latitude, lon, when);
        out << point;
    }
    out << "</trkseg></trk></gpx>\n";
}

const time_t MARCH_1 = 1677657600; /* 2023-03-01 08:00:00 UTC */
const time_t APRIL_1 = 1680336000;
const time_t MAY_1 = 1682928000;

std::vector<std::string> lines_starting(const std::string& out, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : e2e_lines(out))
        if (line.compare(0, start.size(), start) == 0)
            found.push_back(line);
    return found;
}

/* rides/ with GPS files in nested folders among others that are not, a
   broken one, an empty folder, a link to itself and a link back up. */
struct Rides {
    E2eTempDir dir{"kestrim-many"};
    std::string rides, may, april, broken;
    Rides()
    {
        rides = dir.path + "/rides";
        mkdir(rides.c_str(), 0755);
        mkdir((rides + "/2023").c_str(), 0755);
        mkdir((rides + "/2023/spring").c_str(), 0755);
        mkdir((rides + "/empty").c_str(), 0755);
        may = rides + "/2023/may.gpx";
        write_gpx(may, "May ride", MAY_1, 46.0, 14.5, 30);
        april = rides + "/2023/spring/april.track";
        std::ofstream(april) << "T=April walk\nD=2023-04-01T08:00:00,P=46.1 14.5,V=3.0\n"
                                "D=2023-04-01T08:01:00,P=46.101 14.5,V=3.0\n";
        broken = rides + "/2023/broken.gpx";
        std::ofstream(broken) << "<?xml version=\"1.0\"?>\n<gpx><trk><trkseg><trkpt lat=";
        std::ofstream(rides + "/notes.txt") << "rides of 2023\n";
        std::ofstream(rides + "/2023/photo.png") << "\x89PNG\r\n\x1a\n....";
        symlink("loop", (rides + "/loop").c_str());
        symlink("..", (rides + "/2023/spring/up").c_str());
    }
};

TEST(Many, FoldersAndFilesOpenAsOneSetInTheOrderTheirTracksBegan)
{
    Rides r;
    std::string march = r.dir.path + "/march.gpx", missing = r.dir.path + "/missing.gpx";
    write_gpx(march, "", MARCH_1, 45.9, 14.5, 10);
    ManyRun run = run_kestrim({"--stats", r.rides, missing, march}, r.dir.path);
    EXPECT_EQ(run.code, 0) << run.out;
    /* Each file once, however often the links lead to it; in the order
       the tracks began, not the order given. */
    EXPECT_EQ(
        lines_starting(run.out, "read "),
        (std::vector<std::string>{"read " + march + " (GPX): 10 fixes in 1 track, 1 segment",
                                  "read " + r.april + " (track): 2 fixes in 1 track, 1 segment",
                                  "read " + r.may + " (GPX): 30 fixes in 1 track, 1 segment"}));
    std::vector<std::string> failed = lines_starting(run.out, "kestrim: ");
    ASSERT_EQ(failed.size(), 2u) << run.out;
    EXPECT_EQ(failed[0].compare(0, 22 + r.broken.size(), "kestrim: cannot open " + r.broken + ":"),
              0)
        << failed[0];
    EXPECT_EQ(failed[1].compare(0, 22 + missing.size(), "kestrim: cannot open " + missing + ":"), 0)
        << failed[1];
    EXPECT_EQ(e2e_labelled(run.out, "fixes"), "42 (0 skipped)");
    EXPECT_EQ(e2e_labelled(run.out, "tracks"), "3");
    std::vector<std::string> tracks = lines_starting(run.out, "2023-");
    ASSERT_EQ(tracks.size(), 3u) << run.out;
    EXPECT_EQ(tracks[0].compare(0, 25 + march.size(), "2023-03-01 08:00:00 UTC  " + march), 0)
        << tracks[0];
    EXPECT_NE(tracks[1].find("  April walk (" + r.april + ")  2 fixes  "), std::string::npos)
        << tracks[1];
    EXPECT_NE(tracks[2].find("  May ride (" + r.may + ")  30 fixes  "), std::string::npos)
        << tracks[2];
    for (const char* passed_over : {"notes.txt", "photo.png", "loop", "empty"})
        EXPECT_EQ(run.out.find(passed_over), std::string::npos) << passed_over << "\n" << run.out;
}

TEST(Many, WhenNoFileOpensEachSaysWhyAndTheStatusIs1)
{
    E2eTempDir dir("kestrim-many");
    std::string empty = dir.path + "/empty", foreign = dir.path + "/foreign";
    mkdir(empty.c_str(), 0755);
    mkdir(foreign.c_str(), 0755);
    std::ofstream(foreign + "/notes.txt") << "no fixes here\n";
    std::ofstream(foreign + "/broken.kml") << "<?xml version=\"1.0\"?><kml><Document><Placemark>";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> said;
    } cases[] = {
        {{dir.path + "/a.gpx", dir.path + "/b.track"},
         {"kestrim: cannot open " + dir.path + "/a.gpx: ",
          "kestrim: cannot open " + dir.path + "/b.track: "}},
        {{empty}, {"kestrim: no GPS file in " + empty}},
        {{foreign}, {"kestrim: cannot open " + foreign + "/broken.kml: "}},
    };
    for (const auto& c : cases) {
        for (bool stats : {true, false}) {
            /* The viewer draws its start view, where a display opens. */
            std::vector<std::string> args = c.args;
            std::vector<std::string> option = {"--screenshot", dir.path + "/none.png"};
            if (stats)
                option = {"--stats"};
            args.insert(args.begin(), option.begin(), option.end());
            ManyRun run = run_kestrim(args, dir.path);
            EXPECT_EQ(run.code, 1) << run.out;
            std::vector<std::string> failed = lines_starting(run.out, "kestrim: ");
            ASSERT_EQ(failed.size(), c.said.size()) << run.out;
            for (size_t k = 0; k < failed.size(); ++k)
                EXPECT_EQ(failed[k].compare(0, c.said[k].size(), c.said[k]), 0) << failed[k];
            if (stats) {
                EXPECT_EQ(e2e_lines(run.out).size(), c.said.size()) << "only those: " << run.out;
            }
        }
    }
}

TEST(Many, AFolderThatCannotBeReadIsSaidOnceAndTheRestOpen)
{
    Rides r;
    std::string locked = r.rides + "/locked";
    mkdir(locked.c_str(), 0755);
    write_gpx(locked + "/hidden.gpx", "hidden", APRIL_1, 46.0, 14.0, 5);
    chmod(locked.c_str(), 0);
    /* For root, setpriv drops the capabilities that read any folder. */
    std::vector<std::string> prefix;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) {
            chmod(locked.c_str(), 0755);
            GTEST_SKIP() << "as root the folder is readable, and setpriv is missing";
        }
        prefix = {"setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--"};
    }
    ManyRun run = run_kestrim({"--stats", r.rides}, r.dir.path, prefix);
    chmod(locked.c_str(), 0755); /* for the folder's removal */
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(lines_starting(run.out, "kestrim: cannot read folder "),
              (std::vector<std::string>{"kestrim: cannot read folder " + locked +
                                        ": Permission denied"}));
    EXPECT_EQ(lines_starting(run.out, "read ").size(), 2u) << run.out;
    EXPECT_EQ(run.out.find("hidden"), std::string::npos) << run.out;
}

/* The pixels of the picture that are the track's red, in groups of those
   within radius of each other. */
std::vector<std::vector<std::pair<int, int>>> red_groups(const E2eImage& picture, int radius)
{
    std::vector<std::vector<std::pair<int, int>>> groups;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (!e2e_is_red(e2e_pixel(picture, x, y)))
                continue;
            bool placed = false;
            for (auto& group : groups) {
                int gx = group[0].first, gy = group[0].second;
                if (std::abs(gx - x) <= radius && std::abs(gy - y) <= radius) {
                    group.push_back({x, y});
                    placed = true;
                    break;
                }
            }
            if (!placed)
                groups.push_back({{x, y}});
        }
    return groups;
}

TEST(Many, TracksContinentsApartAndAcrossTheAntimeridianAllLoadAndDraw)
{
    E2eTempDir dir("kestrim-many");
    std::string slovenia = dir.path + "/slovenia.gpx", fiji = dir.path + "/fiji.gpx",
                alaska = dir.path + "/alaska.gpx", out = dir.path + "/set.png";
    write_gpx(slovenia, "Slovenia", MAY_1, 46.0, 14.5, 40, 0.002);
    write_gpx(fiji, "Taveuni", MAY_1 + 86400, -16.8, 179.96, 40, 0.002); /* over 180 to -180 */
    write_gpx(alaska, "Anchorage", MAY_1 + 2 * 86400, 61.2, -149.9, 40, 0.002);
    std::string names = slovenia + " " + fiji + " " + alaska;

    ManyRun stats = run_kestrim({"--stats", alaska, fiji, slovenia}, dir.path);
    EXPECT_EQ(stats.code, 0) << stats.out;
    std::vector<std::string> tracks = lines_starting(stats.out, "2023-");
    ASSERT_EQ(tracks.size(), 3u) << stats.out;
    /* 39 steps of 0.002 degrees of longitude at 16.8 degrees south: the
       way across the antimeridian is no way round the Earth. */
    double km = 0;
    size_t at = tracks[1].find("40 fixes  ");
    ASSERT_NE(at, std::string::npos) << tracks[1];
    ASSERT_EQ(sscanf(tracks[1].c_str() + at + 10, "%lf km", &km), 1) << tracks[1];
    EXPECT_NEAR(km, 39 * 0.002 * 111.32 * cos(16.8 * M_PI / 180), 0.1) << tracks[1];

    ManyRun view = run_kestrim({"--screenshot", out, slovenia, fiji, alaska}, dir.path);
    ASSERT_EQ(view.code, 0) << view.out << view.err;
    /* What each file read, then the original program's lines once. */
    std::vector<std::string> lines = e2e_lines(view.out);
    auto line_at = [&lines](const std::string& start) {
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].compare(0, start.size(), start) == 0)
                return static_cast<long>(k);
        return -1l;
    };
    std::vector<std::string> given = lines_starting(view.out, "file /");
    ASSERT_EQ(given.size(), 1u) << view.out;
    EXPECT_EQ(given[0], "file " + names);
    EXPECT_EQ(lines_starting(view.out, "Reading coordinates from "),
              (std::vector<std::string>{"Reading coordinates from " + names}));
    EXPECT_EQ(lines_starting(view.out, "calculate center of gravity").size(), 1u);
    EXPECT_LT(line_at("read " + slovenia), line_at("read " + fiji));
    EXPECT_LT(line_at("read " + fiji), line_at("read " + alaska));
    EXPECT_LT(line_at("read " + alaska), line_at("Reading coordinates from "));
    /* Each track a spot of its own, none behind another or the centre. */
    E2eImage picture;
    ASSERT_TRUE(e2e_read_png(out, &picture));
    EXPECT_EQ(red_groups(picture, 20).size(), 3u);
}

} // namespace
