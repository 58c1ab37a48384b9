/*
 * room.h - the figures room: the steps between fixes and the statistics of the track.
 *
 * What it offers, a header a line (each says its entry points):
 *   statistics.h           the figures of the loaded track: how many fixes, when, how long,
 *                          how far, how fast and how high, and their text
 *   step.h                 the way from one fix to another: how far, how long, how fast
 */
#ifndef KESTRIM_FIGURES_ROOM_H
#define KESTRIM_FIGURES_ROOM_H

#include "statistics.h"
#include "step.h"

#endif
