/*
 * room.h - the load room: the load pipeline: a file to frames, curves and figures.
 *
 * What it offers, a header a line (each says its entry points):
 *   forget.h               forgetting the loaded track, so that the viewer can start over
 *                          with another
 *   load.h                 the load driver: a track file to frames, extent and centre, curves
 *                          and figures
 */
#ifndef KESTRIM_LOAD_ROOM_H
#define KESTRIM_LOAD_ROOM_H

#include "forget.h"
#include "load.h"

#endif
