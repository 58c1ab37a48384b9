/*
 * track_selection.h - which track of the frames the viewer singles out.
 *
 * None at start: every track is shown alike.  Key t selects the next
 * track of frame_tracks() (pieces.h), T the previous, wrapping (from none,
 * t the first and T the last), and a none again; each says one line
 * ("track 3 of 12: Morning ride (ride1.gpx)", "all tracks").  A load of
 * only one track has nothing to single out: t and T say "one track" and
 * select nothing.  A new load (track_generation) selects none.
 *
 * Entry points: NO_TRACK, selected_track(), select_next_track(),
 * select_previous_track(), select_all_tracks(), track_is_dimmed(),
 * selected_frames(), track_label(), track_selection_generation,
 * forget_track_selection().
 */
#ifndef KESTRIM_TRACK_SELECTION_H
#define KESTRIM_TRACK_SELECTION_H

#include <cstddef>
#include <string>

static const long NO_TRACK = -1;

extern long track_selection_generation; /* goes up whenever the selection may have changed */

/* The index into frame_tracks() of the selected track; NO_TRACK: none. */
long selected_track();

/* Keys t, T and a; each says its line. */
void select_next_track();
void select_previous_track();
void select_all_tracks();

/* True when a track is selected and it is another: it is drawn dimmed. */
bool track_is_dimmed(size_t track);

/* The frames of the selected track, [*first, *end); false when none is. */
bool selected_frames(size_t* first, size_t* end);

/* "Morning ride (ride1.gpx)", or the file alone when it has no name. */
std::string track_label(size_t track);

/* None selected, as before any load. */
void forget_track_selection();

#endif
