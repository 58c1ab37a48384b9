/*
 * fix_position.cpp - a fix's Earth-centred and display coordinates.
 *
 * Entry points: fix_ecef(), place_track_point().
 */
#include "fix_position.h"

#include "display_mapping.h"
#include "geodesy.h"

#include <cmath>

bool fix_ecef(double latitude, double longitude, double height, double ecef[3])
{
    geodetic_to_ecef(latitude, longitude, height, &ecef[0], &ecef[1], &ecef[2]);
    // The result is false when any of the three coordinates is NaN or infinite, as a NaN latitude
    // or height gives; ecef is filled in either way.
    return std::isfinite(ecef[0]) && std::isfinite(ecef[1]) && std::isfinite(ecef[2]);
}

void place_track_point(TrackPoint* point, const double ecef[3])
{
    point->ecef_x = ecef[0];
    point->ecef_y = ecef[1];
    point->ecef_z = ecef[2];
    // The display position is worked out from the same Earth-centred values just stored, so the
    // record's view and ecef fields describe one place.
    DisplayPosition display = to_display(ecef[0], ecef[1], ecef[2]);
    point->view_x = display.x;
    point->view_y = display.y;
    point->view_z = display.z;
}
