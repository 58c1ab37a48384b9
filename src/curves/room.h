/*
 * room.h - the curves room: curve fitting, the curve lists, the colourings' values.
 *
 * What it offers, a header a line (each says its entry points):
 *   colouring.h            what the colours of the track's points say
 *   curve_controls.h       which Bessel segment is drawn alone, the width of the speed-colour
 *                          bands, and the colour of a band
 *   curve_fitting.h        tangents, cubic and linear segments and Bessel tables fitted
 *                          through the frames, and the curve lists sampled from them
 *   curve_lists.h          the points sampled on the curves fitted through a track
 */
#ifndef KESTRIM_CURVES_ROOM_H
#define KESTRIM_CURVES_ROOM_H

#include "colouring.h"
#include "curve_controls.h"
#include "curve_fitting.h"
#include "curve_lists.h"

#endif
