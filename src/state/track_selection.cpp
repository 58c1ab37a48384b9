/*
 * track_selection.cpp - the track singled out by keys t, T and a.
 *
 * The selection is kept with the track_generation it was made for, so
 * that a new load finds none without being told.
 *
 * Entry points: see track_selection.h.
 */
#include "track_selection.h"

#include "../base/messages.h"
#include "../track/extent.h"
#include "../track/pieces.h"
#include "../track/track_point.h"

long track_selection_generation = 0;

static long chosen = NO_TRACK; /* into frame_tracks() */
static long chosen_for = -1;   /* the track_generation it was chosen in */

/* Tracks of the frames as they stand; none without a frame. */
static size_t track_count()
{
    return frames.empty() ? 0 : frame_tracks().size();
}

long selected_track()
{
    if (chosen_for != track_generation || chosen >= static_cast<long>(track_count()))
        return NO_TRACK;
    return chosen;
}

std::string track_label(size_t track)
{
    const TrackPiece& piece = frame_tracks()[track];
    return piece.name.empty() ? piece.file : piece.name + " (" + piece.file + ")";
}

static void choose(long track)
{
    chosen = track;
    chosen_for = track_generation;
    ++track_selection_generation;
    if (track == NO_TRACK)
        say("all tracks\n");
    else
        say("track %ld of %zu: %s\n", track + 1, track_count(),
            track_label(static_cast<size_t>(track)).c_str());
}

/* Steps from the selection by one track, forward or back, wrapping; from
   none to the first or the last.  With fewer than two tracks there is no
   other to step to. */
static void step_selection(bool forward)
{
    long count = static_cast<long>(track_count());
    if (count < 2) {
        say(count == 0 ? "no track\n" : "one track\n");
        return;
    }
    long now = selected_track();
    if (now == NO_TRACK)
        choose(forward ? 0 : count - 1);
    else
        choose((now + (forward ? 1 : count - 1)) % count);
}

void select_next_track()
{
    step_selection(true);
}

void select_previous_track()
{
    step_selection(false);
}

void select_all_tracks()
{
    choose(NO_TRACK);
}

bool track_is_dimmed(size_t track)
{
    long now = selected_track();
    return now != NO_TRACK && static_cast<size_t>(now) != track;
}

bool selected_frames(size_t* first, size_t* end)
{
    long now = selected_track();
    if (now == NO_TRACK)
        return false;
    const TrackPiece& track = frame_tracks()[static_cast<size_t>(now)];
    const std::vector<SegmentPiece>& segments = frame_segments();
    const SegmentPiece& last = segments[track.first_segment + track.segment_count - 1];
    *first = segments[track.first_segment].first;
    *end = last.first + last.count;
    return true;
}

void forget_track_selection()
{
    chosen = NO_TRACK;
    chosen_for = -1;
    ++track_selection_generation;
}
