/*
 * map_scale.h - the numbers behind the scale bar and the north arrow:
 * plain functions, with no GL.
 *
 * Lengths are said in the user's units (units.h): m and km, or ft and mi.
 *
 * Entry points: round_scale_length(), scale_length(), format_length(),
 * local_north(), pixels_per_unit_across().
 */
#ifndef KESTRIM_MAP_SCALE_H
#define KESTRIM_MAP_SCALE_H

#include <cstddef>

/* The longest round length (1, 2 or 5 times a power of ten metres) not
   longer than most metres; 0 when most is not positive and finite. */
double round_scale_length(double most);

/* The longest round length in the user's units not longer than most
   metres, in metres: a round number of metres or kilometres, or of feet
   below a mile and of miles from one on; 0 as round_scale_length(). */
double scale_length(double most);

/* "50 m", "1 km", "20 km", "0.5 m" (or "500 ft", "2 mi"): a round length
   as the bar says it. */
void format_length(double metres, char* text, size_t size);

/* The unit vector of local north at the Earth-centred point (x, y, z): the
   Earth's axis projected into the plane square to the point's direction
   from the centre.  All zero at a pole or the centre, where there is no
   north. */
void local_north(double x, double y, double z, double north[3]);

/* Window pixels that one unit of the scene spans at the point `at` of the
   scene, laid square to the line of sight, as the column-major modelview
   and projection and the viewport (x, y, width, height) draw it: what
   the scene's own scale and turn, the camera, the projection and any
   zoom before it make of a unit there.  0 when the point is not before
   the eye or the matrices flatten the scene. */
double pixels_per_unit_across(const double modelview[16], const double projection[16],
                              const int viewport[4], const double at[3]);

#endif
