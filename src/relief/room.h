/*
 * room.h - the relief room: heights above the geoid and their exaggeration.
 *
 * What it offers, a header a line (each says its entry points):
 *   heights.h              the height of each fix: its altitude above mean sea level from the
 *                          A= field, turned into a height above the ellipsoid with the geoid,
 *                          and stretched by the vertical exaggeration
 */
#ifndef KESTRIM_RELIEF_ROOM_H
#define KESTRIM_RELIEF_ROOM_H

#include "heights.h"

#endif
