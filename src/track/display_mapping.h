/*
 * display_mapping.h - Earth-centred metres to display kilometres.
 *
 * A display coordinate is the metres below a coordinate's ten-kilometre
 * digit, in kilometres.  A track is mapped relative to the ten-kilometre
 * block of its first fix, so that a track crossing a block edge stays in
 * one piece instead of wrapping back by 10 km.
 *
 * A set of several files is mapped the same way, from the first fix of
 * the set: tracks continents apart are thousands of kilometres from it.
 * Its view is then looked at from above the set's centre, along the
 * Earth's radius there (view_from_above()), since the line from the
 * anchor's block through the centre would run along the set itself.
 *
 * Entry points: DisplayPosition, scale_coordinate(), display_block_base(),
 * set_display_anchor(), clear_display_anchor(), display_anchor_is_set(),
 * to_display(), look_from_above(), view_from_above(), above_direction().
 */
#ifndef KESTRIM_DISPLAY_MAPPING_H
#define KESTRIM_DISPLAY_MAPPING_H

/* A position in the track's display kilometres. */
struct DisplayPosition {
    double x, y, z;
};

/* Signed remainder of |x| modulo 10000 m, in kilometres. */
double scale_coordinate(double x);

/* Start of the ten-kilometre block that holds x, on the side of x's sign. */
double display_block_base(double x);

/* Anchor the mapping at the blocks of this Earth-centred position. */
void set_display_anchor(double x, double y, double z);

/* Forget the anchor; the mapping is then relative to the origin. */
void clear_display_anchor();

/* True once a track's first fix has anchored the mapping. */
bool display_anchor_is_set();

/* The track's display position of an Earth-centred position; every
   position drawn or kept in display units comes through here. */
DisplayPosition to_display(double x, double y, double z);

/* Whether the camera looks down along the Earth's radius (a set) or
   along the line from the anchor's block through the centre (a file, as
   it always has); cleared with the anchor. */
void look_from_above(bool on);
bool view_from_above();

/* The Earth's radius through a display position: its Earth-centred
   position, whose direction is up there. */
DisplayPosition above_direction(double x, double y, double z);

#endif
