/*
 * room.h - the scene room: the track, its curves and the replay's marker drawn in 3D.
 *
 * What it offers, a header a line (each says its entry points):
 *   curve_drawing.h        drawing the track, its curves and its centre of gravity
 *   point_buffers.h        a long run of points in GL buffer objects, with its levels of
 *                          detail (level_of_detail.h), drawn as GL points
 *   replay_drawing.h       the replay's marker in the window: a magenta point with a trail of
 *                          the last minute, and its time beside it when the information panel
 *                          is off; for tracks played together, one a track shown
 */
#ifndef KESTRIM_SCENE_ROOM_H
#define KESTRIM_SCENE_ROOM_H

#include "curve_drawing.h"
#include "point_buffers.h"
#include "replay_drawing.h"

#endif
