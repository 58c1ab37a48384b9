/*
 * test_piece_read.cpp - a track file read in pieces on helper threads
 * gives what a read on one thread gives, to the last bit: records, full
 * fixes, tracks and segments, counts, bounds, the display anchor and
 * every line said, whatever the pieces' size and wherever their cuts
 * fall (pieces of a byte or two cut at every line).
 */
#include "support/harness.h"

#include "load/forget.h"
#include "track/display_mapping.h"
#include "track/frame_fixes.h"
#include "track/piece_read.h"
#include "track/pieces.h"
#include "track/track_file.h"
#include "track/track_point.h"
#include "track/track_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* Everything a read leaves behind. */
struct ReadResult {
    std::string said;
    std::vector<TrackPoint> records;
    std::vector<FrameFix> fixes;
    std::vector<TrackPiece> tracks;
    std::vector<SegmentPiece> segments;
    size_t tracks_in_file, segments_in_file;
    long long fix_count;
    float bounds[6];
    DisplayPosition origin_shown; /* where the anchor puts the Earth's centre */
};

ReadResult read_with(const std::string& path, unsigned readers, long long piece_bytes)
{
    forget_track();
    line_readers = readers;
    read_piece_bytes = piece_bytes;
    testing::internal::CaptureStdout();
    open_file(path.c_str());
    finish_pieces(path.c_str());
    ReadResult r;
    r.said = testing::internal::GetCapturedStdout();
    for (const TrackPoint* p : frames)
        r.records.push_back(*p);
    r.fixes = frame_fixes;
    r.tracks = track_pieces;
    r.segments = segment_pieces;
    r.tracks_in_file = tracks_in_file;
    r.segments_in_file = segments_in_file;
    r.fix_count = fix_count;
    float bounds[6] = {bound_min_x, bound_min_y, bound_min_z,
                       bound_max_x, bound_max_y, bound_max_z};
    memcpy(r.bounds, bounds, sizeof bounds);
    r.origin_shown = to_display(0, 0, 0);
    line_readers = 0;
    read_piece_bytes = 0;
    forget_track();
    return r;
}

void expect_same_read(const ReadResult& one, const ReadResult& pieces, const std::string& label)
{
    SCOPED_TRACE(label);
    EXPECT_EQ(pieces.said, one.said);
    ASSERT_EQ(pieces.records.size(), one.records.size());
    for (size_t i = 0; i < one.records.size(); ++i)
        ASSERT_EQ(memcmp(&pieces.records[i], &one.records[i], sizeof(TrackPoint)), 0)
            << "record " << i;
    ASSERT_EQ(pieces.fixes.size(), one.fixes.size());
    for (size_t i = 0; i < one.fixes.size(); ++i)
        ASSERT_EQ(memcmp(&pieces.fixes[i], &one.fixes[i], sizeof(FrameFix)), 0) << "fix " << i;
    ASSERT_EQ(pieces.tracks.size(), one.tracks.size());
    for (size_t i = 0; i < one.tracks.size(); ++i) {
        EXPECT_EQ(pieces.tracks[i].name, one.tracks[i].name);
        EXPECT_EQ(pieces.tracks[i].file, one.tracks[i].file);
        EXPECT_EQ(pieces.tracks[i].first_segment, one.tracks[i].first_segment);
        EXPECT_EQ(pieces.tracks[i].segment_count, one.tracks[i].segment_count);
    }
    ASSERT_EQ(pieces.segments.size(), one.segments.size());
    for (size_t i = 0; i < one.segments.size(); ++i) {
        EXPECT_EQ(pieces.segments[i].first, one.segments[i].first);
        EXPECT_EQ(pieces.segments[i].count, one.segments[i].count);
        EXPECT_EQ(pieces.segments[i].track, one.segments[i].track);
    }
    EXPECT_EQ(pieces.tracks_in_file, one.tracks_in_file);
    EXPECT_EQ(pieces.segments_in_file, one.segments_in_file);
    EXPECT_EQ(pieces.fix_count, one.fix_count);
    EXPECT_EQ(memcmp(pieces.bounds, one.bounds, sizeof one.bounds), 0);
    EXPECT_EQ(pieces.origin_shown.x, one.origin_shown.x);
    EXPECT_EQ(pieces.origin_shown.y, one.origin_shown.y);
    EXPECT_EQ(pieces.origin_shown.z, one.origin_shown.z);
}

/* The nth fix of a walk, with altitude (the geoid asked) on most. */
std::string fix_line(int n)
{
    char line[160];
    snprintf(line, sizeof line, "D=2010-08-05T14:%02d:%02d.5,P=45.%07d 14.%07d,V=%d.25%s", n / 60,
             n % 60, 7721750 + n * 911, 3576592 + n * 577, n % 7,
             n % 5 == 0 ? "" : (",A=" + std::to_string(300 + n)).c_str());
    return line;
}

/* A file with every kind of line: fixes, comments, blank lines, T= and S
   lines (empty tracks and segments among them), lines skipped for every
   reason, line ends of all three kinds, an overlong line, more than
   twenty skipped lines, and a last fix cut short without a line end. */
std::string every_kind_of_line(bool bad_start)
{
    std::string text;
    if (bad_start) /* the first sound fix deep in the file, far from the first piece */
        for (int i = 0; i < 25; ++i)
            text += i % 2 ? "D=2010-08-05T14:00\n" : "# no fix yet\n";
    for (int n = 0; n < 160; ++n) {
        if (n % 40 == 0)
            text += "T=walk " + std::to_string(n / 40) + "  \n";
        if (n % 40 == 5)
            text += "T=empty\nS\n";
        if (n % 13 == 7)
            text += "S\n";
        if (n % 11 == 3)
            text += "D=2010-08-05T14:23:59,P=95.0 14.0,V=1\n"; /* beyond the pole */
        if (n % 17 == 4)
            text += "D=2010-08-05T14:23:59,P=45.0 14.0\n"; /* no speed */
        if (n % 19 == 9)
            text += fix_line(n) + ",A=nan\n"; /* after a sound altitude */
        if (n % 23 == 2)
            text += "D=2010-08-05T14:23:59,P=45.0 14.0,V=1,A=200000\n";
        if (n % 29 == 11)
            text += "   \t\n\n# comment\n";
        if (n == 77)
            text += std::string(400, 'D') + "\n";
        const char* end = n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\n" : "\r";
        text += fix_line(n) + end;
    }
    text += "D=2010-08-05T15:00:00,P=45.9 14.9,V=2"; /* cut short: no line end */
    return text;
}

TEST(PieceRead, EqualsTheReadOnOneThreadWhereverThePiecesAreCut)
{
    for (bool bad_start : {false, true}) {
        std::string path = e2e_temp_file(every_kind_of_line(bad_start));
        ReadResult one = read_with(path, 1, 0);
        ASSERT_GT(one.records.size(), 100u);
        ASSERT_GT(one.tracks.size(), 3u);
        ASSERT_NE(one.said.find("more lines skipped"), std::string::npos) << one.said;
        const struct {
            unsigned readers;
            long long piece_bytes;
        } cuts[] = {{2, 1}, {3, 2}, {2, 7}, {4, 33}, {2, 300}, {3, 4096}, {8, 64}};
        for (const auto& cut : cuts) {
            ASSERT_TRUE((line_readers = cut.readers, read_piece_bytes = cut.piece_bytes,
                         can_read_in_pieces(1)));
            expect_same_read(one, read_with(path, cut.readers, cut.piece_bytes),
                             (bad_start ? "bad start, " : "") + std::to_string(cut.readers) +
                                 " readers, pieces of " + std::to_string(cut.piece_bytes));
        }
        remove(path.c_str());
    }
}

/* The file's first sound fix ends a first piece that is slow to read
   (lines the fast scanner leaves to sscanf), the second piece's fixes
   lie in another ten-kilometre block: its helper, there long before,
   waits for the first piece to anchor the display. */
TEST(PieceRead, AHelperAheadWaitsForTheFirstFixOfTheFileToAnchor)
{
    std::string slow;
    for (int i = 0; i < 20000; ++i)
        slow += "D=2010-08-05T14:23:59,P=+95.0 14.0,V=1\n";
    std::string text = slow + "D=2010-08-05T14:00:00,P=45.0 14.0,V=1\n";
    for (int n = 0; n < 50; ++n)
        text += fix_line(n) + "\n";
    std::string path = e2e_temp_file(text);
    ReadResult one = read_with(path, 1, 0);
    ReadResult pieces = read_with(path, 2, static_cast<long long>(slow.size()) + 1);
    EXPECT_NE(pieces.origin_shown.x, to_display(0, 0, 0).x); /* anchored at all */
    expect_same_read(one, pieces, "slow first piece");
    remove(path.c_str());
}

/* A file of nothing but lines that are skipped: no piece anchors the
   display, and the lines are counted and said as on one thread. */
TEST(PieceRead, AFileWithoutASoundFixSaysTheSameAndKeepsNothing)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "D=2010-08-05T14:23:59,P=45.0 14.0\r\n# comment\n";
    std::string path = e2e_temp_file(text);
    ReadResult one = read_with(path, 1, 0);
    ReadResult pieces = read_with(path, 3, 5);
    EXPECT_TRUE(pieces.records.empty());
    expect_same_read(one, pieces, "no sound fix");
    remove(path.c_str());
}

/* In a process of its own, as the geoid grid is looked for once a
   process: PROJ's data folder without the grid, the file at path read by
   readers line readers in pieces of piece_bytes, what it said on stderr. */
[[noreturn]] void read_without_grid(const std::string& path, unsigned readers,
                                    long long piece_bytes)
{
    std::string folder = e2e_temp_root() + "/kestrim-no-geoid-XXXXXX";
    if (mkdtemp(&folder[0]) == nullptr)
        _exit(2);
    /* PROJ's database beside it, as in its own folder, so that only the
       grid is missing. */
    std::string database = "/usr/share/proj/proj.db";
    if (access(database.c_str(), R_OK) != 0)
        database = "/usr/local/share/proj/proj.db";
    if (symlink(database.c_str(), (folder + "/proj.db").c_str()) != 0)
        _exit(2);
    setenv("PROJ_DATA", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    forget_track();
    line_readers = readers;
    read_piece_bytes = piece_bytes;
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    open_file(path.c_str());
    fflush(stdout);
    remove((folder + "/proj.db").c_str());
    rmdir(folder.c_str());
    _exit(frames.size() == 3 ? 0 : 1);
}

/* The line of a missing geoid grid stands where the first fix with an
   altitude asked for it, between the diagnostics of the lines before and
   after it, though a helper asked first. */
TEST(PieceRead, TheLineOfAMissingGeoidStandsWhereItsFirstFixAsked)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    /* A name of its own, not a fresh one: the child that reads it runs
       this body again up to the read. */
    std::string path = e2e_temp_root() + "/kestrim-piece-read-geoid.track";
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fprintf(file, "D=2010-08-05T14:23:59,P=95.0 14.0,V=1\n%s\n%s\nD=2010\n%s\n",
            fix_line(6).c_str(), fix_line(5).c_str(), fix_line(7).c_str());
    fclose(file);
    const std::string said = "Reading coordinates from " + path + "\ntrack_reader.cpp: " + path +
                             ":1: fix has a latitude beyond 90 degrees, skipped\n"
                             "geoid grid egm96_15.gtx not found (Debian package proj-data): "
                             "altitudes are taken as heights above the ellipsoid\n"
                             "track_reader.cpp: " +
                             path + ":4: fix line does not match \"" + FIX_LINE_TEMPLATE +
                             "\" (1 of 9 fields), skipped\n";
    const struct {
        unsigned readers;
        long long piece_bytes;
    } reads[] = {{1, 0}, {3, 1}, {2, 60}, {2, 4096}};
    for (const auto& read : reads)
        EXPECT_EXIT(read_without_grid(path, read.readers, read.piece_bytes),
                    testing::ExitedWithCode(0), "^" + e2e_literally(said) + "$")
            << read.readers << " readers, pieces of " << read.piece_bytes;
    remove(path.c_str());
}

} // namespace
