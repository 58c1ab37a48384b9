/*
 * test_track_set.cpp - a set of files read as one: the tracks in the
 * order they began, then by file name, those without a time last; and
 * the same frames, fixes and pieces whether the files are walked ahead
 * on helper threads or read one after the other; heights filled in only
 * from a fix of the same file.
 */
#include "support/harness.h"

#include "load/forget.h"
#include "figures/statistics.h"
#include "load/load.h"
#include "load/load_hooks.h"
#include "load/track_set.h"
#include "track/frame_fixes.h"
#include "track/pieces.h"
#include "track/track_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

/* A GPX track of count fixes a minute apart from start (UTC seconds; NaN:
   none), creeping north from latitude; a segment break every break_every
   fixes (0: none). */
std::string gpx_track(const std::string& name, double start, double latitude, int count,
                      int break_every = 0)
{
    std::string text = "<trk><name>" + name + "</name><trkseg>\n";
    for (int i = 0; i < count; ++i) {
        if (break_every > 0 && i > 0 && i % break_every == 0)
            text += "</trkseg><trkseg>\n";
        char point[256];
        int length = snprintf(point, sizeof point, "<trkpt lat=\"%.6f\" lon=\"14.5\"><ele>%d</ele>",
                              latitude + i * 0.0005, 300 + i % 17);
        if (!std::isnan(start)) {
            time_t t = static_cast<time_t>(start) + 60 * i;
            struct tm utc;
            gmtime_r(&t, &utc);
            length += static_cast<int>(strftime(point + length, sizeof point - length,
                                                "<time>%Y-%m-%dT%H:%M:%SZ</time>", &utc));
        }
        snprintf(point + length, sizeof point - length, "</trkpt>\n");
        text += point;
    }
    return text + "</trkseg></trk>\n";
}

void write_gpx(const std::string& path, const std::string& tracks)
{
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">\n"
                        << tracks << "</gpx>\n";
}

const double MAY_1 = 1682924400; /* 2023-05-01 07:00:00 UTC */
const double DAY = 86400;

/* What a read left in the frames, fixes and pieces, to compare. */
struct Loaded {
    std::vector<double> values; /* each frame's place, view and time */
    std::vector<std::string> tracks;
    std::vector<size_t> segment_starts;
};

Loaded read_set(const std::vector<SetFile>& files, unsigned readers)
{
    forget_track();
    set_readers = readers;
    std::vector<FileRead> reads = read_track_set(files, nullptr);
    set_readers = 0;
    Loaded loaded;
    for (size_t i = 0; i < frames.size(); ++i) {
        const TrackPoint* p = frames[i];
        FrameFix f = frame_fix(i);
        for (double v : {p->latitude, p->longitude, p->view_x, p->view_y, p->view_z, p->altitude,
                         f.time, f.latitude, f.longitude})
            loaded.values.push_back(v);
    }
    for (const TrackPiece& t : frame_tracks())
        loaded.tracks.push_back(t.name + " (" + t.file + ")");
    for (const SegmentPiece& s : frame_segments())
        loaded.segment_starts.push_back(s.first);
    return loaded;
}

TEST(TrackSet, TracksComeInTheOrderTheyBeganThenByFileNameAndWithoutTimeLast)
{
    E2eTempDir dir("kestrim-set");
    const std::string a = dir.path + "/a.gpx", b = dir.path + "/b.gpx", c = dir.path + "/c.gpx";
    /* a holds the latest track and one without time; b the earliest; c
       one that began when a's first did, so its file's name decides. */
    write_gpx(a,
              gpx_track("a late", MAY_1 + 2 * DAY, 46.0, 5) + gpx_track("a untimed", NAN, 46.1, 4));
    write_gpx(b, gpx_track("b early", MAY_1, 46.2, 6, 3));
    write_gpx(c, gpx_track("c late too", MAY_1 + 2 * DAY, 46.3, 3));
    std::vector<SetFile> files = {{c, true}, {a, true}, {b, true}};
    Loaded loaded = read_set(files, 1);
    EXPECT_EQ(loaded.tracks,
              (std::vector<std::string>{"b early (" + b + ")", "a late (" + a + ")",
                                        "c late too (" + c + ")", "a untimed (" + a + ")"}));
    /* b's two segments, then one each: each begins where the last ended. */
    EXPECT_EQ(loaded.segment_starts, (std::vector<size_t>{0, 3, 6, 11, 14}));
    EXPECT_EQ(frames.size(), 18u);
    EXPECT_EQ(frame_fixes.size(), frames.size());
}

TEST(TrackSet, FilesWalkedAheadOnHelpersGiveTheFramesOfOneReadAfterTheOther)
{
    E2eTempDir dir("kestrim-set");
    std::vector<SetFile> files;
    /* Files of several sizes and kinds, one that cannot be read among
       them, and more of them than helpers, so that walks wait their turn. */
    for (int k = 0; k < 12; ++k) {
        std::string path = dir.path + "/ride" + std::to_string(k) + ".gpx";
        write_gpx(path, gpx_track("ride " + std::to_string(k), MAY_1 + (k % 5) * DAY,
                                  45.0 + k * 0.1, 50 + 400 * (k % 3), k % 4 == 0 ? 0 : 7));
        files.push_back({path, true});
    }
    std::string lines = dir.path + "/walk.track";
    std::ofstream(lines) << "T=walk\nD=2023-05-03T08:00:00,P=45.5 14.2,V=3.0,A=400\n"
                            "D=2023-05-03T08:01:00,P=45.501 14.2,V=3.0,A=401\n";
    files.insert(files.begin() + 5, {lines, true});
    std::string broken = dir.path + "/broken.gpx";
    std::ofstream(broken) << "<?xml version=\"1.0\"?>\n<gpx><trk><trkseg><trkpt lat=";
    files.insert(files.begin() + 2, {broken, false});

    Loaded serial = read_set(files, 1);
    ASSERT_GT(serial.values.size(), 0u);
    for (unsigned readers : {2u, 4u, 16u}) {
        Loaded parallel = read_set(files, readers);
        EXPECT_EQ(parallel.tracks, serial.tracks) << readers << " readers";
        EXPECT_EQ(parallel.segment_starts, serial.segment_starts) << readers << " readers";
        ASSERT_EQ(parallel.values.size(), serial.values.size()) << readers << " readers";
        size_t differing = 0;
        for (size_t i = 0; i < serial.values.size(); ++i) {
            double s = serial.values[i], p = parallel.values[i];
            differing += !(s == p || (std::isnan(s) && std::isnan(p)));
        }
        EXPECT_EQ(differing, 0u) << readers << " readers: to the last bit";
    }
}

TEST(TrackSet, AFileWithoutHeightsTakesNoneFromAnotherFile)
{
    E2eTempDir dir("kestrim-set");
    const std::string high = dir.path + "/high.gpx", flat = dir.path + "/flat.track";
    write_gpx(high, gpx_track("high", MAY_1, 46.0, 5));
    /* One fix of its own with an altitude, the rest without: they take it. */
    std::ofstream(flat) << "T=flat\nD=2023-05-02T08:00:00,P=-16.8 179.9,V=1.0\n"
                           "D=2023-05-02T08:01:00,P=-16.801 179.9,V=1.0\n";
    std::string mixed = dir.path + "/mixed.track";
    std::ofstream(mixed) << "T=mixed\nD=2023-05-03T08:00:00,P=61.2 -149.9,V=1.0\n"
                            "D=2023-05-03T08:01:00,P=61.201 -149.9,V=1.0,A=50\n"
                            "D=2023-05-03T08:02:00,P=61.202 -149.9,V=1.0\n";
    forget_track();
    testing::internal::CaptureStdout();
    load_track_set_figures({{high, true}, {flat, true}, {mixed, true}}, nullptr, "set");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(frames.size(), 10u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(std::isnan(frames[i]->altitude)) << i;
    EXPECT_TRUE(std::isnan(frames[5]->altitude));
    EXPECT_TRUE(std::isnan(frames[6]->altitude));
    for (size_t i = 7; i < 10; ++i)
        EXPECT_EQ(frames[i]->altitude, 50.0) << i;
    EXPECT_TRUE(statistics_of_track(0).has_heights);
    EXPECT_FALSE(statistics_of_track(1).has_heights);
}

} // namespace
