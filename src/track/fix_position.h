/*
 * fix_position.h - where a fix is: Earth-centred metres and the track's
 * display kilometres, worked out the one way the reader and a change of
 * the heights both use.
 *
 * Entry points: fix_ecef(), place_track_point().
 */
#ifndef KESTRIM_FIX_POSITION_H
#define KESTRIM_FIX_POSITION_H

#include "track_point.h"

/* The Earth-centred position of a fix height metres above the ellipsoid,
   into ecef; false when that is no finite position. */
bool fix_ecef(double latitude, double longitude, double height, double ecef[3]);

/* A record at an Earth-centred position: its Earth-centred coordinates
   and, through the track's display mapping, its display ones. */
void place_track_point(TrackPoint* point, const double ecef[3]);

#endif
