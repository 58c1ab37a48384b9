/*
 * test_level_of_detail.cpp - the picture the levels of detail draw at rest
 * against the one every point draws (--no-lod), in the real viewer's
 * --screenshot: on the recorded tracks, the sample, a generated track of a
 * million fixes, and a set of passes along one road, whose points the
 * coarser levels merge, with the panels off so that only the track is
 * judged.
 */
#include "support/kestrim_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const double RUN_SECONDS = 240.0; /* a million fixes under ASan */
const double MOST_DIFFERING_SHARE = 0.01;

/* A random walk of count fixes a second apart, at walking, cycling and
   driving paces with pauses, as a year of logging records them. */
bool write_walk(const std::string& path, long count)
{
    FILE* out = fopen(path.c_str(), "w");
    if (out == nullptr)
        return false;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    double lat = 47.3, lon = 8.5, heading = 0, speed = 5, altitude = 400;
    for (long i = 0; i < count; ++i) {
        if (i % 600 == 0) /* a new leg every ten minutes */
            speed = unit(random) < 0.2 ? 0 : 1 + unit(random) * 25;
        heading += (unit(random) - 0.5) * 0.1;
        lat += speed * cos(heading) / 111200;
        lon += speed * sin(heading) / (111200 * cos(lat * M_PI / 180));
        altitude += (unit(random) - 0.5) * 0.5;
        fputs(track_line(1300000000.0 + i, lat, lon, speed * 2.2369, altitude).c_str(), out);
    }
    return fclose(out) == 0;
}

/* passes files of count fixes each, in dir, along one winding road of
   15 km: each pass at its own pace, off the road and above it by its own
   few times spread metres, and wandering slowly as a receiver's error
   does. */
std::vector<std::string> write_passes(const std::string& dir, int passes, long count, double spread)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> metres(0, 1);
    const double step = 5;
    std::vector<double> road_x(1, 0), road_y(1, 0);
    for (double heading = 0; road_x.size() < 3000;) {
        heading += (unit(random) - 0.5) * 0.16;
        road_x.push_back(road_x.back() + step * cos(heading));
        road_y.push_back(road_y.back() + step * sin(heading));
    }
    std::vector<std::string> paths;
    for (int k = 0; k < passes; ++k) {
        std::string path = dir + "/pass-" + std::to_string(k) + ".track";
        FILE* out = fopen(path.c_str(), "w");
        if (out == nullptr)
            return {};
        double pace = 2 + 2 * unit(random), along = 0, error[3] = {0, 0, 0};
        double off[3] = {2 * spread * metres(random), 2 * spread * metres(random),
                         3 * spread * metres(random)};
        for (long i = 0; i < count; ++i) {
            for (double& e : error)
                e = 0.98 * e + 0.3 * spread * metres(random);
            size_t at = std::min(static_cast<size_t>(along / step), road_x.size() - 2);
            double share = along / step - static_cast<double>(at);
            double x = road_x[at] + share * (road_x[at + 1] - road_x[at]) + off[0] + error[0];
            double y = road_y[at] + share * (road_y[at + 1] - road_y[at]) + off[1] + error[1];
            double speed = pace * (1 + 0.1 * sin(i / 60.0));
            fputs(track_line(1300000000.0 + 43200.0 * k + i, 47.3 + y / 111200,
                             8.5 + x / (111200 * cos(47.3 * M_PI / 180)), speed * 2.2369,
                             400 + off[2] + error[2])
                      .c_str(),
                  out);
            along = std::min(along + speed, step * static_cast<double>(road_x.size() - 1));
        }
        if (fclose(out) != 0)
            return {};
        paths.push_back(path);
    }
    return paths;
}

/* The start view of the tracks, after keys, as the viewer draws it. */
bool picture_of(const std::vector<std::string>& tracks, const std::string& keys, bool every_point,
                const std::string& png, E2eImage* picture, std::string* said)
{
    std::vector<std::string> argv = {"env",          "-u", "DISPLAY", KESTRIM_BINARY,
                                     "--screenshot", png,  "--keys",  keys};
    if (every_point)
        argv.push_back("--no-lod");
    argv.insert(argv.end(), tracks.begin(), tracks.end());
    return e2e_run(nullptr, argv, RUN_SECONDS, said) && e2e_read_png(png, picture);
}

int coloured_pixels(const E2eImage& picture)
{
    return e2e_count_pixels(picture,
                            [](const E2eRgb& p) { return p.r != 255 || p.g != 255 || p.b != 255; });
}

/* The share of the track's pixels that differ between the two pictures,
   at most most_differing. */
void expect_alike(const std::vector<std::string>& track, const std::string& keys,
                  const std::string& label, const std::string& dir,
                  double most_differing = MOST_DIFFERING_SHARE)
{
    E2eImage thinned, whole;
    std::string said;
    ASSERT_TRUE(picture_of(track, keys, false, dir + "/lod.png", &thinned, &said)) << label << said;
    ASSERT_TRUE(picture_of(track, keys, true, dir + "/all.png", &whole, &said)) << label << said;
    int coloured = coloured_pixels(whole);
    ASSERT_GT(coloured, 50) << label << ": the track is drawn";
    int differing = e2e_pixels_differing(thinned, whole);
    EXPECT_LE(differing, most_differing * coloured)
        << label << " (" << keys << "): " << differing << " of " << coloured << " pixels differ";
}

void expect_alike(const std::string& track, const std::string& keys, const std::string& label,
                  const std::string& dir)
{
    expect_alike(std::vector<std::string>{track}, keys, label, dir);
}

TEST(LevelOfDetail, AtRestTheRecordedTracksLookAsWithEveryPoint)
{
    E2eTempDir dir("kestrim-lod");
    expect_alike(source_path("data/walk-short.track"), "o", "the sample", dir.path);
    const char* names[] = {"walk-short", "drive-medium", "ride-melbourne-south",
                           "ride-newyork-west"};
    for (const char* name : names) {
        std::string gpx = source_path(std::string("../shared/data/tracks/") + name + ".gpx");
        if (access(gpx.c_str(), R_OK) != 0)
            GTEST_SKIP() << "the shared recorded tracks are not beside this checkout";
        expect_alike(gpx, "o", name, dir.path);
        expect_alike(gpx, "o b 2", name, dir.path);
    }
}

TEST(LevelOfDetail, AtRestPassesAlongOneRoadLookAsWithEveryPoint)
{
    /* Forty passes within a metre of one another, which the coarser levels
       merge: the road keeps its pixels.  Coloured by value each pixel shows
       the point nearest the eye on it, which among passes so close is any
       of them: a merged cell keeps one, and many pixels change colour, as
       they do with the chunks' thinning alone; but not most of them, as
       they would with colours taken from other points than those kept. */
    E2eTempDir dir("kestrim-lod-passes");
    std::vector<std::string> passes = write_passes(dir.path, 40, 5000, 0.1);
    ASSERT_EQ(passes.size(), 40u);
    expect_alike(passes, "o", "passes along one road", dir.path);
    expect_alike(passes, "o k", "passes along one road, by speed", dir.path, 0.45);
}

TEST(LevelOfDetail, AtRestAMillionFixesLookAsWithEveryPoint)
{
    E2eTempDir dir("kestrim-lod-million");
    std::string track = dir.path + "/million.track";
    ASSERT_TRUE(write_walk(track, 1000000));
    expect_alike(track, "o", "a million fixes", dir.path);
    expect_alike(track, "o PgUp PgUp PgUp PgUp PgUp PgUp", "a million fixes zoomed in", dir.path);
}

} // namespace
