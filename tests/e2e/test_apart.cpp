/*
 * test_apart.cpp - the tracks of a set told apart by the real binary:
 * "kestrim --keys ... --screenshot" over three GPX files, k on to the
 * colouring by track (past speed and recorded speed: no heights), each
 * track in its hue in the order shown; t then leaves the first in its hue
 * and the others pale; one file of one track says "one track" and draws
 * the same picture.
 */
#include "support/kestrim_run.h"

#include "curves/colouring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

const double RUN_SECONDS = 120.0; /* under ASan */
const time_t MAY_1 = 1682928000;  /* 2023-05-01 08:00:00 UTC */

struct ApartRun {
    int code = -1;
    std::string out, err;
};

/* kestrim with args, its picture drawn in a private display of its own. */
ApartRun run_kestrim(const std::vector<std::string>& args, const std::string& tmpdir)
{
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", "TMPDIR=" + tmpdir,
                                     KESTRIM_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    ApartRun run;
    e2e_run(nullptr, argv, RUN_SECONDS, &run.out, &run.err, &run.code);
    EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error:"), std::string::npos) << run.err;
    return run;
}

/* A GPX file of one track named name (none when empty), 40 fixes a minute
   apart from start, going north-east from (latitude, longitude). */
void write_gpx(const std::string& path, const std::string& name, time_t start, double latitude,
               double longitude)
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\"><trk>";
    if (!name.empty())
        out << "<name>" << name << "</name>";
    out << "<trkseg>\n";
    for (int i = 0; i < 40; ++i) {
        time_t t = start + 60 * i;
        char when[32], point[160];
        struct tm utc;
        gmtime_r(&t, &utc);
        strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
        snprintf(point, sizeof point, "<trkpt lat=\"%.6f\" lon=\"%.6f\"><time>%s</time></trkpt>\n",
                 latitude + i * 0.0005, longitude + i * 0.001, when);
        out << point;
    }
    out << "</trkseg></trk></gpx>\n";
}

E2eRgb hue_of(size_t track, bool pale)
{
    float rgb[3];
    track_colour(track, rgb);
    unsigned char c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<unsigned char>((pale ? 1 - (1 - rgb[k]) * 0.25f : rgb[k]) * 255 + 0.5f);
    return {c[0], c[1], c[2]};
}

const int SEEN = 30; /* pixels of a hue that make a track seen in it */

TEST(Apart, ASetsTracksShowInTheirHuesAndTPalesTheOthers)
{
    E2eTempDir dir("kestrim-apart");
    std::string early = dir.path + "/early.gpx", middle = dir.path + "/middle.gpx",
                late = dir.path + "/late.gpx";
    write_gpx(early, "Morning ride", MAY_1, 46.00, 14.50);
    write_gpx(middle, "", MAY_1 + 86400, 46.10, 14.50);
    write_gpx(late, "Evening walk", MAY_1 + 2 * 86400, 46.05, 14.62);
    const struct {
        const char* keys;
        const char* said; /* the last line before the picture's */
        bool pale[3];
    } cases[] = {
        {"k k k", "colouring: by track", {false, false, false}},
        {"k k k t", "track 1 of 3: Morning ride (", {false, true, true}},
        {"k k k T T", "track 2 of 3: ", {true, false, true}},
    };
    for (const auto& c : cases) {
        std::string out = dir.path + "/set.png";
        remove(out.c_str());
        /* Given in no order: the hues follow the order the tracks began. */
        ApartRun run =
            run_kestrim({"--keys", c.keys, "--screenshot", out, late, early, middle}, dir.path);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        std::vector<std::string> lines = e2e_lines(run.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2].compare(0, strlen(c.said), c.said), 0) << c.keys << "\n"
                                                                                 << run.out;
        E2eImage picture;
        ASSERT_TRUE(e2e_read_png(out, &picture));
        /* Above the legend, whose swatch has the selected track's hue. */
        E2eGeometry above_legend = {0, 0, picture.width, picture.height - 70};
        for (size_t track = 0; track < 3; ++track) {
            int full = e2e_count_near(picture, hue_of(track, false), 3, &above_legend),
                pale = e2e_count_near(picture, hue_of(track, true), 3, &above_legend);
            if (c.pale[track]) {
                EXPECT_EQ(full, 0) << c.keys << ", track " << track;
                EXPECT_GT(pale, SEEN) << c.keys << ", track " << track;
            } else {
                EXPECT_GT(full, SEEN) << c.keys << ", track " << track;
                EXPECT_EQ(pale, 0) << c.keys << ", track " << track;
            }
        }
    }
}

/* A file of one track has no other to select nor to colour apart: t says
   so, k never reaches "by track", and the picture is the one of no key. */
TEST(Apart, OneTracksPictureStaysWhateverTAndTDo)
{
    E2eTempDir dir("kestrim-apart");
    std::string ride = dir.path + "/ride.gpx", plain = dir.path + "/plain.png",
                keyed = dir.path + "/keyed.png";
    write_gpx(ride, "Morning ride", MAY_1, 46.00, 14.50);
    ApartRun before = run_kestrim({"--screenshot", plain, ride}, dir.path);
    ASSERT_EQ(before.code, 0) << before.out << before.err;
    ApartRun after = run_kestrim({"--keys", "t T", "--screenshot", keyed, ride}, dir.path);
    ASSERT_EQ(after.code, 0) << after.out << after.err;
    EXPECT_NE(after.out.find("\none track\none track\npicture written to " + keyed + "\n"),
              std::string::npos)
        << after.out;
    E2eImage a, b;
    ASSERT_TRUE(e2e_read_png(plain, &a));
    ASSERT_TRUE(e2e_read_png(keyed, &b));
    EXPECT_EQ(e2e_pixels_differing(a, b), 0);
}

} // namespace
