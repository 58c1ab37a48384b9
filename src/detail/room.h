/*
 * room.h - the detail room: the level of detail: which points the window can tell apart.
 *
 * What it offers, a header a line (each says its entry points):
 *   level_of_detail.h      coarser copies of a long run of points, and the copy each part of
 *                          the window needs
 *   merged_levels.h        the levels of detail that merge the points of every track and
 *                          piece falling in one cell of a grid (level_of_detail.h tells how
 *                          they are drawn)
 */
#ifndef KESTRIM_DETAIL_ROOM_H
#define KESTRIM_DETAIL_ROOM_H

#include "level_of_detail.h"
#include "merged_levels.h"

#endif
