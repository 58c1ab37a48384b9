/*
 * pieces.h - the tracks and segments the frames are made of.
 *
 * A file holds tracks (separate recordings: a day's logs, a flight) and
 * each track segments (the runs between pauses, timer stops, lost
 * signal).  Beside frames, which keeps one record a fix, this table says
 * where each segment begins and how many frames it holds, and which track
 * it belongs to.  Nothing is measured, fitted or drawn across the break
 * between two segments.
 *
 * A reader calls begin_track_piece() and begin_segment_piece() before the
 * frames they begin, and finish_pieces() at its end; segments and tracks
 * that got no frame are dropped there (and still counted in
 * tracks_in_file and segments_in_file, as the file has them).  Frames read without any piece
 * (a track file without T= and S lines) are one track of one segment.
 *
 * Entry points: TrackPiece, SegmentPiece, track_pieces, segment_pieces,
 * tracks_in_file, segments_in_file,
 * begin_track_piece(), begin_segment_piece(), begin_track_piece_at(),
 * begin_segment_piece_at(), finish_pieces(),
 * frame_segments(), frame_tracks(), segment_of_frame(), forget_pieces().
 */
#ifndef KESTRIM_PIECES_H
#define KESTRIM_PIECES_H

#include <cstddef>
#include <string>
#include <vector>

struct TrackPiece {
    std::string name;     /* as the file names it; "" when it names none */
    std::string file;     /* the file it was read from, as the user named it */
    size_t first_segment; /* index into segment_pieces */
    size_t segment_count;
};

struct SegmentPiece {
    size_t first; /* index into frames of its first frame */
    size_t count; /* its frames, at least one once finished */
    size_t track; /* index into track_pieces */
};

extern std::vector<TrackPiece> track_pieces;     /* of the load, in file order */
extern std::vector<SegmentPiece> segment_pieces; /* of the load, in frame order */
extern size_t tracks_in_file;                    /* as the file has them, those without a fix too */
extern size_t segments_in_file;                  /* likewise */

/* The next frame begins a new track, and its first segment. */
void begin_track_piece(const char* name, const char* file);

/* The next frame begins a new segment of the track under way (a first
   track, unnamed, of file when none has begun); right after
   begin_track_piece(), before any frame, it is that track's first. */
void begin_segment_piece(const char* file);

/* The same, for a reader that puts its frames in place later: frame is
   the index in frames of the frame the piece begins with. */
void begin_track_piece_at(const char* name, const char* file, size_t frame);
void begin_segment_piece_at(const char* file, size_t frame);

/* The read is over: each piece's count settled, the empty ones dropped,
   and frames left without a piece made one more segment. */
void finish_pieces(const char* file);

/* The segments of frames as they stand: the table, or one segment over
   all frames when the table does not cover them (frames put together
   without a reader, as the tests do). */
const std::vector<SegmentPiece>& frame_segments();

/* The tracks, in the same way: one track over every segment when the
   table does not cover the frames. */
const std::vector<TrackPiece>& frame_tracks();

/* The index into frame_segments() of the segment frame i is in. */
size_t segment_of_frame(size_t i);

/* No pieces, as before any load. */
void forget_pieces();

#endif
