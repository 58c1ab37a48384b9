/*
 * forget.cpp - the loaded track forgotten, room by room.
 *
 * Entry points: see forget.h.
 */
#include "forget.h"

#include "../curves/colouring.h"
#include "../curves/curve_lists.h"
#include "../figures/statistics.h"
#include "../figures/step.h"
#include "../relief/heights.h"
#include "../replay/replay.h"
#include "../replay/replay_marker.h"
#include "../state/track_selection.h"
#include "../track/extent.h"
#include "../track/forget_frames.h"

void forget_track()
{
    forget_frames();
    clear_curve_lists();
    forget_colouring();
    forget_heights();
    forget_statistics();
    forget_steps();
    forget_replay();
    forget_replay_marker();
    forget_track_selection();
    /* Last: whatever is built from the track is out of date from here on. */
    ++track_generation;
}
