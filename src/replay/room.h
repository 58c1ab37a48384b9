/*
 * room.h - the replay room: the replay's clock, marker and panel lines.
 *
 * What it offers, a header a line (each says its entry points):
 *   replay.h               the ride played again: a moment of the track that travels by the
 *                          fixes' times
 *   replay_marker.h        the replay's marker as the window shows it: where it stands in
 *                          display units, its trail of the last minute, the panel's lines for
 *                          it, and the centre the view keeps while it follows it
 */
#ifndef KESTRIM_REPLAY_ROOM_H
#define KESTRIM_REPLAY_ROOM_H

#include "replay.h"
#include "replay_marker.h"

#endif
