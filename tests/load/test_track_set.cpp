/*
 * test_track_set.cpp - a set of files read as one: the tracks in the
 * order they began, then by file name, those without a time last; and
 * the same frames, fixes, pieces and lines whether the files are walked
 * ahead on helper threads and converted side by side or read one after
 * the other; heights filled in only from a fix of the same file.
 */
#include "support/harness.h"
#include "support/kestrim_run.h"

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
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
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

/* What a read left in the frames, fixes and pieces (places, heights and
   times), and what each file's read said, to compare. */
struct Loaded {
    std::vector<double> values; /* each frame's place, view and time */
    std::vector<std::string> tracks;
    std::vector<size_t> segment_starts;
    std::vector<std::string> said; /* each file's, or its failure's line */
};

Loaded read_set(const std::vector<SetFile>& files, unsigned readers, const char* format = nullptr)
{
    forget_track();
    set_readers = readers;
    std::vector<FileRead> reads = read_track_set(files, format);
    set_readers = 0;
    Loaded loaded;
    for (const FileRead& read : reads)
        loaded.said.push_back(read.opened ? read.said : read.failure);
    for (size_t i = 0; i < frames.size(); ++i) {
        const TrackPoint* p = frames[i];
        FrameFix f = frame_fix(i);
        for (double v : std::initializer_list<double>{
                 p->latitude, p->longitude, p->view_x, p->view_y, p->view_z, p->altitude, p->ecef_x,
                 p->ecef_y, p->ecef_z, p->geoid_undulation, f.time, f.latitude, f.longitude})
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

/* A track file of count fixes a minute apart from start, creeping east
   from longitude; each fix line written as the line writes it, with
   bad_lines fix lines that are skipped among them, a second track of its
   own after the first half, and CR LF line ends when crlf. */
std::string track_text(const std::string& name, double start, double longitude, int count,
                       int bad_lines, bool crlf)
{
    const char* end = crlf ? "\r\n" : "\n";
    std::string text = "T=" + name + end;
    for (int i = 0; i < count; ++i) {
        if (i == count / 2)
            text += "T=" + name + " back" + end + "S" + end;
        if (i < bad_lines)
            text += std::string("D=2023-05-01T07:00:00,P=46.0") + end; /* too few fields */
        time_t t = static_cast<time_t>(start) + 60 * i;
        struct tm utc;
        gmtime_r(&t, &utc);
        char line[160];
        strftime(line, sizeof line, "D=%Y-%m-%dT%H:%M:%S", &utc);
        text += line;
        /* Places to more digits than a float holds, so that frame_fixes
           keeps the line's own. */
        snprintf(line, sizeof line, ",P=46.1234567891 %.10f,V=%d.5%s", longitude + i * 0.000731,
                 i % 9, i % 3 == 0 ? ",A=412.5" : "");
        text += line + std::string(end);
    }
    return text;
}

/* A CSV of gpsbabel's unicsv format, of count fixes a minute apart. */
std::string unicsv_text(double latitude, int count, int day)
{
    std::string text = "lat,lon,alt,utc_d,utc_t\n";
    for (int i = 0; i < count; ++i) {
        char line[128];
        snprintf(line, sizeof line, "%.6f,15.25,%d,2023/05/%02d,09:%02d:%02d\n",
                 latitude + i * 0.0004, 200 + i, day, i / 60, i % 60);
        text += line;
    }
    return text;
}

/* PATH with the folder in front, for the time of a test. */
struct PathInFront {
    std::string before;
    explicit PathInFront(const std::string& folder)
    {
        const char* path = getenv("PATH");
        before = path != nullptr ? path : "/usr/bin:/bin";
        setenv("PATH", (folder + ":" + before).c_str(), 1);
    }
    ~PathInFront()
    {
        setenv("PATH", before.c_str(), 1);
    }
};

std::string folder_of(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

TEST(TrackSet, FilesWalkedAheadOnHelpersGiveTheFramesOfOneReadAfterTheOther)
{
    E2eTempDir dir("kestrim-set");
    PathInFront converter(folder_of(build_path("kestrim-import")));
    std::vector<SetFile> files;
    /* Files of several sizes and kinds, one that cannot be read among
       them, and more of them than helpers, so that walks wait their turn. */
    for (int k = 0; k < 12; ++k) {
        std::string path = dir.path + "/ride" + std::to_string(k) + ".gpx";
        write_gpx(path, gpx_track("ride " + std::to_string(k), MAY_1 + (k % 5) * DAY,
                                  45.0 + k * 0.1, 50 + 400 * (k % 3), k % 4 == 0 ? 0 : 7));
        files.push_back({path, false});
    }
    std::string lines = dir.path + "/walk.track";
    std::ofstream(lines) << "T=walk\nD=2023-05-03T08:00:00,P=45.5 14.2,V=3.0,A=400\n"
                            "D=2023-05-03T08:01:00,P=45.501 14.2,V=3.0,A=401\n";
    files.insert(files.begin() + 5, {lines, false});
    std::string broken = dir.path + "/broken.gpx";
    std::ofstream(broken) << "<?xml version=\"1.0\"?>\n<gpx><trk><trkseg><trkpt lat=";
    files.insert(files.begin() + 2, {broken, false});
    /* Track files among them: with tracks and segments, skipped lines
       (more than one file's diagnostics say, in one), CR LF ends, one
       named otherwise that starts with a fix line, one without time. */
    for (int k = 0; k < 5; ++k) {
        std::string path = dir.path + "/commute" + std::to_string(k) + ".track";
        std::ofstream(path) << track_text("commute " + std::to_string(k), MAY_1 + k * DAY / 3,
                                          14.0 + k * 0.01, 30 + 200 * (k % 2), k == 3 ? 25 : k % 2,
                                          k == 2);
        files.insert(files.begin() + 3 * k + 1, {path, false});
    }
    std::string logged = dir.path + "/logged.txt";
    std::ofstream(logged) << track_text("logged", MAY_1 - DAY, 13.5, 40, 0, false);
    files.push_back({logged, false});
    std::string untimed = dir.path + "/untimed.track";
    std::ofstream(untimed) << "T=untimed\nD=0000-00-00T00:00:00,P=44.9 13.9,V=0.0\n"
                              "D=0000-00-00T00:00:00,P=44.901 13.9,V=0.0\n";
    files.insert(files.begin(), {untimed, false});
    /* Files gpsbabel converts: CSVs named with its format, one it cannot
       read; and a GPX in UTF-16 from the folder, which the converter tells
       by its content. */
    for (int k = 0; k < 3; ++k) {
        std::string path = dir.path + "/logger" + std::to_string(k) + ".csv";
        std::ofstream(path) << unicsv_text(47.0 + k * 0.01, 20 + 60 * k, 4 + k);
        files.insert(files.begin() + 4 * k + 2, {path, true});
    }
    std::string empty_csv = dir.path + "/empty.csv";
    std::ofstream(empty_csv) << "nothing,of,use\n";
    files.insert(files.begin() + 7, {empty_csv, true});
    std::string wide = dir.path + "/wide.gpx";
    std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">\n" +
                      gpx_track("wide", MAY_1 + 6 * DAY, 44.0, 25, 10) + "</gpx>\n";
    std::string utf16 = "\xff\xfe";
    for (char c : gpx)
        utf16 += std::string(1, c) + '\0';
    std::ofstream(wide, std::ios::binary) << utf16;
    files.insert(files.begin() + 11, {wide, false});

    /* Helpers first, before the load has looked for the geoid grid, which
       they then read through their own; then one after the other. */
    Loaded first = read_set(files, 16, "unicsv");
    Loaded serial = read_set(files, 1, "unicsv");
    ASSERT_GT(serial.values.size(), 0u);
    /* Every kind was read, and the one failure of each kind said. */
    std::string all_tracks;
    for (const std::string& track : serial.tracks)
        all_tracks += track + "\n";
    for (const char* shown :
         {"ride 7", "commute 3 back", "logged", "untimed", "logger1.csv", "logger2.csv", "wide"})
        EXPECT_NE(all_tracks.find(shown), std::string::npos) << shown << " in\n" << all_tracks;
    std::string all_said;
    for (const std::string& said : serial.said)
        all_said += said;
    for (const char* line :
         {"commute3.track:8: fix line does not match", "\u2026 and 5 more lines skipped",
          "cannot open " /* broken.gpx */, "empty.csv: "})
        EXPECT_NE(all_said.find(line), std::string::npos) << line << " in\n" << all_said;
    for (unsigned readers : {0u, 2u, 4u, 16u}) {
        Loaded parallel = readers == 0 ? first : read_set(files, readers, "unicsv");
        std::string run =
            readers == 0 ? "16 readers, the first read" : std::to_string(readers) + " readers";
        EXPECT_EQ(parallel.tracks, serial.tracks) << run;
        EXPECT_EQ(parallel.said, serial.said) << run;
        EXPECT_EQ(parallel.segment_starts, serial.segment_starts) << run;
        ASSERT_EQ(parallel.values.size(), serial.values.size()) << run;
        size_t differing = 0;
        for (size_t i = 0; i < serial.values.size(); ++i) {
            double s = serial.values[i], p = parallel.values[i];
            differing += !(s == p || (std::isnan(s) && std::isnan(p)));
        }
        EXPECT_EQ(differing, 0u) << run << ": to the last bit";
    }
}

/* A stand-in kestrim-import that waits for another conversion of the set
   to begin beside it, and says so when none does within its patience. */
const char SIDE_BY_SIDE_CONVERTER[] =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do\n"
    "  case $1 in -o) out=$2; shift 2 ;; --) input=$2; break ;; *) shift ;; esac\n"
    "done\n"
    "touch \"$input.begun\"\n"
    "tries=0\n"
    "while [ \"$(ls \"${input%/*}\" | grep -c '[.]begun$')\" -lt 2 ] && [ $tries -lt 60 ]; do\n"
    "  sleep 0.05; tries=$((tries + 1))\n"
    "done\n"
    "[ $tries -lt 60 ] || echo 'kestrim-import: warning: converted alone' >&2\n"
    "printf 'T=%s\\nD=2023-05-02T07:00:00,P=46.1 14.5,V=1.0\\n' \"${input##*/}\" > \"$out\"\n"
    "printf 'x\\tStand-in\\t1\\n'\n";

TEST(TrackSet, TheFilesGpsbabelConvertsAreConvertedSideBySide)
{
    E2eTempDir bin("kestrim-set-bin");
    std::string stand_in = bin.path + "/kestrim-import";
    std::ofstream(stand_in) << SIDE_BY_SIDE_CONVERTER;
    chmod(stand_in.c_str(), 0755);
    PathInFront converter(bin.path);
    /* With one reader the first conversion is alone: the stand-in tells. */
    for (unsigned readers : {1u, 2u}) {
        E2eTempDir dir("kestrim-set");
        std::vector<SetFile> files;
        for (const char* name : {"/a.log", "/b.log"}) {
            std::ofstream(dir.path + name) << "some logger's own format\n";
            files.push_back({dir.path + name, true});
        }
        Loaded loaded = read_set(files, readers, "x");
        ASSERT_EQ(loaded.tracks.size(), 2u) << readers << " readers";
        bool alone = loaded.said[0].find("converted alone") != std::string::npos;
        EXPECT_EQ(alone, readers == 1) << readers << " readers: " << loaded.said[0];
        EXPECT_EQ(loaded.said[1].find("converted alone"), std::string::npos) << loaded.said[1];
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
