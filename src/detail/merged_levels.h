/*
 * merged_levels.h - the levels of detail that merge the points of every
 * track and piece falling in one cell of a grid (level_of_detail.h tells
 * how they are drawn).
 *
 * Entry points: build_merged_levels(), merged_level_worth().
 */
#ifndef KESTRIM_MERGED_LEVELS_H
#define KESTRIM_MERGED_LEVELS_H

#include "level_of_detail.h"

#include <cstddef>

/* The tiles, the chunks' tiles and the merged levels of the count points
   xyz into levels, whose chunks' levels are built already; coarsest is
   their coarsest spacing.  Merged levels that save too little against the
   chunks' levels are left out, and with none left, the tiles too. */
void build_merged_levels(const float* xyz, size_t count, double coarsest, PointLevels* levels);

/* True when a merged level of kept points and radius draws markedly
   fewer points than the chunks' level a view that allows it for coloured
   points would draw: the coarsest no coarser than radius /
   MERGED_TOLERANCE_SHARE (level_of_detail.h). */
bool merged_level_worth(const PointLevels& levels, double radius, size_t kept);

#endif
