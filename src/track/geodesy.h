/*
 * geodesy.h - geodetic to Earth-centred coordinates on WGS 84, and the
 * height of the geoid above the ellipsoid.
 *
 * The one place that knows which geodesy libraries do the work:
 * GeographicLib converts, PROJ reads the EGM96 geoid grid.
 *
 * Entry points: geodetic_to_ecef(), geodesic_distance(), geoid_undulation(),
 * geoid_grid_found(), geoid_grid_settled(), geoid_undulation_on_helper(),
 * geoid_undulation_quietly(), forget_thread_geoid(),
 * GEOID_NAME.
 */
#ifndef KESTRIM_GEODESY_H
#define KESTRIM_GEODESY_H

/* The geoid whose heights GPS altitudes are measured from. */
extern const char GEOID_NAME[];

/* Latitude and longitude in degrees, height above the ellipsoid in metres,
   to X, Y, Z in metres. */
void geodetic_to_ecef(double latitude, double longitude, double height, double* x, double* y,
                      double* z);

/* The length in metres of the shortest path on the WGS 84 ellipsoid between
   two places given by latitude and longitude in degrees. */
double geodesic_distance(double latitude1, double longitude1, double latitude2, double longitude2);

/* The geoid's height above the WGS 84 ellipsoid at a place, in metres:
   add it to an altitude above mean sea level to get the height above the
   ellipsoid.  0 where the grid cannot be found or read (a file cut
   short); that is said once. */
double geoid_undulation(double latitude, double longitude);

/* True once the geoid grid has been found and reads from its first row
   to its last; looks for it on first call. */
bool geoid_grid_found();

/* True once the grid has been looked for (geoid_grid_found()), on any
   thread. */
bool geoid_grid_settled();

/* On any thread, saying nothing: geoid_undulation() at the place into
   *undulation, the same to the last bit; false, and nothing done, before
   the grid has been looked for, or when this thread cannot open it. */
bool geoid_undulation_on_helper(double latitude, double longitude, double* undulation);

/* As geoid_undulation(), on any thread, saying nothing: the grid looked
   for once under a lock, read through the calling thread's own copy,
   opened on its first call.  The line of a missing grid is left for the
   next geoid_grid_found() to say. */
double geoid_undulation_quietly(double latitude, double longitude);

/* The calling thread's copy of the grid closed: a helper's last call. */
void forget_thread_geoid();

#endif
