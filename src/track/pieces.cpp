/*
 * pieces.cpp - the table of tracks and segments.
 *
 * Entry points: see pieces.h.
 */
#include "pieces.h"

#include "track_point.h"

#include <algorithm>

std::vector<TrackPiece> track_pieces;     /* filled by the reader */
std::vector<SegmentPiece> segment_pieces; /* filled by the reader */

size_t tracks_in_file = 0;   /* set by finish_pieces() */
size_t segments_in_file = 0; /* set by finish_pieces() */

/* The track begun last has its first segment open and still empty: the
   reader's own first segment of it is that one, not a second. */
static bool first_segment_open = false;

/* What frame_segments() and frame_tracks() hand out when the table does
   not cover the frames: one piece over all of them. */
static std::vector<SegmentPiece> whole_segment;
static std::vector<TrackPiece> whole_track;

void begin_track_piece(const char* name, const char* file)
{
    begin_track_piece_at(name, file, frames.size());
}

void begin_track_piece_at(const char* name, const char* file, size_t frame)
{
    TrackPiece track = {name != nullptr ? name : "", file != nullptr ? file : "",
                        segment_pieces.size(), 0};
    track_pieces.push_back(track);
    segment_pieces.push_back(SegmentPiece{frame, 0, track_pieces.size() - 1});
    first_segment_open = true;
}

void begin_segment_piece(const char* file)
{
    begin_segment_piece_at(file, frames.size());
}

void begin_segment_piece_at(const char* file, size_t frame)
{
    if (track_pieces.empty()) {
        begin_track_piece_at("", file, frame);
        first_segment_open = false;
        return;
    }
    bool still_empty = segment_pieces.back().first == frame;
    if (first_segment_open && still_empty) {
        first_segment_open = false;
        return;
    }
    first_segment_open = false;
    segment_pieces.push_back(SegmentPiece{frame, 0, track_pieces.size() - 1});
}

/* The segments' counts from where the next one begins; the empty ones,
   and the tracks left without a segment, dropped. */
static void settle_pieces()
{
    std::vector<SegmentPiece> kept;
    std::vector<TrackPiece> tracks;
    std::vector<size_t> new_index(track_pieces.size(), SIZE_MAX);
    for (size_t k = 0; k < segment_pieces.size(); ++k) {
        SegmentPiece s = segment_pieces[k];
        size_t end = k + 1 < segment_pieces.size() ? segment_pieces[k + 1].first : frames.size();
        s.count = end > s.first ? end - s.first : 0;
        if (s.count == 0)
            continue;
        if (new_index[s.track] == SIZE_MAX) {
            new_index[s.track] = tracks.size();
            TrackPiece t = track_pieces[s.track];
            t.first_segment = kept.size();
            t.segment_count = 0;
            tracks.push_back(t);
        }
        s.track = new_index[s.track];
        ++tracks[s.track].segment_count;
        kept.push_back(s);
    }
    segment_pieces.swap(kept);
    track_pieces.swap(tracks);
}

void finish_pieces(const char* file)
{
    /* Frames before the first piece: a segment of their own. */
    if (!frames.empty() && (segment_pieces.empty() || segment_pieces[0].first > 0)) {
        track_pieces.insert(track_pieces.begin(),
                            TrackPiece{"", file != nullptr ? file : "", 0, 0});
        for (SegmentPiece& s : segment_pieces)
            ++s.track;
        segment_pieces.insert(segment_pieces.begin(), SegmentPiece{0, 0, 0});
    }
    tracks_in_file = track_pieces.size();
    segments_in_file = segment_pieces.size();
    first_segment_open = false;
    settle_pieces();
}

/* The table's segments end where frames end. */
static bool table_covers_frames()
{
    if (segment_pieces.empty() || segment_pieces[0].first != 0)
        return false;
    const SegmentPiece& last = segment_pieces.back();
    return last.first + last.count == frames.size() && last.count > 0;
}

const std::vector<SegmentPiece>& frame_segments()
{
    if (table_covers_frames())
        return segment_pieces;
    /* Rebuilt only when it changes, so that threads reading it at once
       (the statistics beside the fitting) never write it together. */
    size_t count = frames.size();
    if (count == 0 ? !whole_segment.empty()
                   : whole_segment.size() != 1 || whole_segment[0].count != count) {
        whole_segment.clear();
        if (count > 0)
            whole_segment.push_back(SegmentPiece{0, count, 0});
    }
    return whole_segment;
}

const std::vector<TrackPiece>& frame_tracks()
{
    if (table_covers_frames())
        return track_pieces;
    if (frames.empty() != whole_track.empty()) {
        whole_track.clear();
        if (!frames.empty())
            whole_track.push_back(TrackPiece{"", "", 0, 1});
    }
    return whole_track;
}

size_t segment_of_frame(size_t i)
{
    const std::vector<SegmentPiece>& segments = frame_segments();
    auto after =
        std::upper_bound(segments.begin(), segments.end(), i,
                         [](size_t frame, const SegmentPiece& s) { return frame < s.first; });
    return after == segments.begin() ? 0 : static_cast<size_t>(after - segments.begin()) - 1;
}

void forget_pieces()
{
    std::vector<TrackPiece>().swap(track_pieces);
    std::vector<SegmentPiece>().swap(segment_pieces);
    whole_segment.clear();
    whole_track.clear();
    tracks_in_file = segments_in_file = 0;
    first_segment_open = false;
}
