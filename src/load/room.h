/*
 * room.h - the load room: the load pipeline: a file to frames, curves and figures.
 *
 * What it offers, a header a line (each says its entry points):
 *   forget.h               forgetting the loaded track, so that the viewer can start over
 *                          with another
 *   load.h                 the load driver: a track file to frames, extent and centre, curves
 *                          and figures
 *   track_set.h            several GPS files read as one set: each into lists of its own,
 *                          then their tracks put together in the frames, ordered by when each
 *                          began
 */
#ifndef KESTRIM_LOAD_ROOM_H
#define KESTRIM_LOAD_ROOM_H

#include "forget.h"
#include "load.h"
#include "track_set.h"

#endif
