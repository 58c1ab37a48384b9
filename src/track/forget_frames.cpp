/*
 * forget_frames.cpp - the track room's state back to its start.
 *
 * Entry points: see forget_frames.h.
 */
#include "forget_frames.h"

#include "display_mapping.h"
#include "extent.h"
#include "frame_fixes.h"
#include "pieces.h"
#include "track_point.h"
#include "track_reader.h"

#include <vector>

void forget_frames()
{
    TrackList().swap(frames);
    /* The count first: the next load notes it as the count before it. */
    fix_count = 0;
    start_frame_fixes();
    std::vector<FrameFix>().swap(frame_fixes);
    forget_pieces();
    reset_bounds();
    clear_display_anchor();
    forget_extent();
}
