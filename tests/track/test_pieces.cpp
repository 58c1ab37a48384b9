/*
 * test_pieces.cpp - tracks and segments of a track file: the T= and S
 * lines read into the table of pieces, and frames without them.
 */
#include "support/harness.h"

#include "load/forget.h"
#include "track/pieces.h"
#include "track/track_point.h"
#include "track/track_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

/* A fix line n seconds after a start, a little north each time. */
std::string fix(int n)
{
    char line[96];
    snprintf(line, sizeof line, "D=2010-08-05T14:%02d:%02d,P=%.7f 14.0,V=1.0\n", n / 60, n % 60,
             45.0 + n * 0.0001);
    return line;
}

/* The table after reading text as the load reads a track file. */
void read_pieces(const std::string& text)
{
    forget_track();
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    read_track_stream(in, "pieces.track");
    finish_pieces("pieces.track");
    testing::internal::GetCapturedStdout();
}

/* The segments as "first+count@track", and the tracks as "name:segments". */
std::string segments_text()
{
    std::string text;
    for (const SegmentPiece& s : frame_segments())
        text += std::to_string(s.first) + "+" + std::to_string(s.count) + "@" +
                std::to_string(s.track) + " ";
    return text;
}

std::string tracks_text()
{
    std::string text;
    for (const TrackPiece& t : frame_tracks())
        text += t.name + ":" + std::to_string(t.segment_count) + " ";
    return text;
}

TEST(Pieces, TrackAndSegmentLinesMakeTheTable)
{
    struct Case {
        const char* what;
        std::string text;
        const char* segments;
        const char* tracks;
        size_t tracks_in_file, segments_in_file; /* empty ones too */
    } cases[] = {
        {"no piece lines: one track of one segment", fix(0) + fix(1) + fix(2), "0+3@0 ", ":1 ", 1,
         1},
        {"two tracks, the first of two segments",
         "T=Morning\n" + fix(0) + fix(1) + "S\n" + fix(2) + "T=Evening ride \r\n" + fix(3),
         "0+2@0 2+1@0 3+1@1 ", "Morning:2 Evening ride:1 ", 2, 3},
        {"a track's first segment begun again is still its first",
         "T=a\nS\n" + fix(0) + "S\n" + fix(1), "0+1@0 1+1@0 ", "a:2 ", 1, 2},
        {"empty segments and tracks dropped, and counted",
         "T=empty\nS\nT=full\nS\nS\n" + fix(0) + fix(1) + "S\nT=\n", "0+2@0 ", "full:1 ", 3, 5},
        {"fixes before the first track: a track of their own", fix(0) + "T=named\n" + fix(1),
         "0+1@0 1+1@1 ", ":1 named:1 ", 2, 2},
        {"a segment before any track begins an unnamed one", "S\n" + fix(0) + "S\n" + fix(1),
         "0+1@0 1+1@0 ", ":2 ", 1, 2},
        {"lines only like them are no pieces", "Segment\nT name\n" + fix(0) + "S x\n" + fix(1),
         "0+2@0 ", ":1 ", 1, 1},
    };
    for (const Case& c : cases) {
        read_pieces(c.text);
        EXPECT_EQ(segments_text(), c.segments) << c.what;
        EXPECT_EQ(tracks_text(), c.tracks) << c.what;
        EXPECT_EQ(tracks_in_file, c.tracks_in_file) << c.what;
        EXPECT_EQ(segments_in_file, c.segments_in_file) << c.what;
    }
}

TEST(Pieces, SegmentOfAFrameAndFramesMadeWithoutAReader)
{
    read_pieces("T=a\n" + fix(0) + fix(1) + "S\n" + fix(2) + "T=b\n" + fix(3) + fix(4));
    const size_t expected[] = {0, 0, 1, 2, 2};
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(segment_of_frame(i), expected[i]) << "frame " << i;
    EXPECT_EQ(frame_tracks()[1].file, "pieces.track");

    /* A frame appended past the table: the table no longer says where
       the frames are, so they are one segment again. */
    frames.push_back(frames.back());
    EXPECT_EQ(segments_text(), "0+6@0 ");
    forget_track();
    EXPECT_EQ(segments_text(), "");
    EXPECT_EQ(tracks_text(), "");
}

} // namespace
