/*
 * room.h - the navigation room: zoom, turns and the map's scale.
 *
 * What it offers, a header a line (each says its entry points):
 *   map_scale.h            the numbers behind the scale bar and the north arrow: plain
 *                          functions, with no GL
 *   turns.h                turning the track by keys: about the screen's axes through the
 *                          centre of the view, and north up as maps are
 *   zoom.h                 the wheel's zoom: the picture scaled about a point of the window,
 *                          which stays where it is
 */
#ifndef KESTRIM_NAVIGATION_ROOM_H
#define KESTRIM_NAVIGATION_ROOM_H

#include "map_scale.h"
#include "turns.h"
#include "zoom.h"

#endif
