/*
 * room.h - the state room: the viewer's state: mode, camera, pointer, switches; the table of
 * keys.
 *
 * What it offers, a header a line (each says its entry points):
 *   keys.h                 the table of the window's controls: every key, the action it runs,
 *                          its line of help and its entry in the manual, and the pointer's
 *                          controls beside them
 *   track_selection.h      which track of the frames the viewer singles out
 *   viewer_state.h         the process-wide state of the view: mode, projection, shading and
 *                          curve switches, camera, pointer and model rotation
 */
#ifndef KESTRIM_STATE_ROOM_H
#define KESTRIM_STATE_ROOM_H

#include "keys.h"
#include "track_selection.h"
#include "viewer_state.h"

#endif
