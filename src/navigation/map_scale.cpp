/*
 * map_scale.cpp - round lengths, local north and the pixels of a unit.
 *
 * North is taken square to the geocentric direction rather than to the
 * ellipsoid's normal: the two differ by a fifth of a degree at most, far
 * less than an arrow on the screen shows.
 *
 * Entry points: see map_scale.h.
 */
#include "map_scale.h"

#include "../base/units.h"

#include <cmath>
#include <cstdio>

static const double ROUND_STEPS[] = {5.0, 2.0, 1.0}; /* times a power of ten */

double round_scale_length(double most)
{
    if (!(most > 0) || !std::isfinite(most))
        return 0.0;
    double power = pow(10.0, floor(log10(most)));
    for (double step : ROUND_STEPS)
        if (step * power <= most * (1 + 1e-12))
            return step * power;
    return power;
}

/* A round number of units of `per` metres, not longer than most metres. */
static double round_length_in(double most, double per)
{
    return round_scale_length(most / per) * per;
}

double scale_length(double most)
{
    if (chosen_units() != UNITS_IMPERIAL)
        return round_scale_length(most);
    return most >= METRES_PER_MILE ? round_length_in(most, METRES_PER_MILE)
                                   : round_length_in(most, METRES_PER_FOOT);
}

/* A mile, less what a round trip through feet or miles may leave. */
static bool at_least_a_mile(double metres)
{
    return metres >= METRES_PER_MILE * (1 - 1e-12);
}

void format_length(double metres, char* text, size_t size)
{
    if (chosen_units() == UNITS_IMPERIAL) {
        if (at_least_a_mile(metres))
            snprintf(text, size, "%g mi", metres / METRES_PER_MILE);
        else
            snprintf(text, size, "%g ft", metres / METRES_PER_FOOT);
        return;
    }
    if (metres >= METRES_PER_KM)
        snprintf(text, size, "%g km", metres / METRES_PER_KM);
    else
        snprintf(text, size, "%g m", metres);
}

void local_north(double x, double y, double z, double north[3])
{
    double length = sqrt(x * x + y * y + z * z);
    north[0] = north[1] = north[2] = 0.0;
    if (!(length > 0))
        return;
    double up[3] = {x / length, y / length, z / length};
    /* The axis (0, 0, 1) less its part along up. */
    double n[3] = {-up[2] * up[0], -up[2] * up[1], 1.0 - up[2] * up[2]};
    double n_length = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (n_length < 1e-12)
        return;
    for (int i = 0; i < 3; ++i)
        north[i] = n[i] / n_length;
}

/* The eye coordinates of a point of the scene: the modelview's product
   with (at, 1). */
static void to_eye(const double m[16], const double at[3], double eye[4])
{
    for (int r = 0; r < 4; ++r)
        eye[r] = m[r] * at[0] + m[4 + r] * at[1] + m[8 + r] * at[2] + m[12 + r];
}

/* The window x and y of eye coordinates; false behind the eye. */
static bool eye_to_window(const double p[16], const int viewport[4], const double eye[4],
                          double window[2])
{
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
    if (!(clip[3] > 0))
        return false;
    window[0] = viewport[0] + viewport[2] * (clip[0] / clip[3] + 1) / 2;
    window[1] = viewport[1] + viewport[3] * (clip[1] / clip[3] + 1) / 2;
    return std::isfinite(window[0]) && std::isfinite(window[1]);
}

/* The length of the scene's vector that the modelview turns into a unit
   along the eye's x axis: the first column of the inverse of its 3 x 3
   part, by cofactors.  0 for a part that flattens the scene. */
static double scene_length_of_eye_unit(const double m[16])
{
    /* a(r, c) = m[4 c + r], column-major. */
    auto a = [m](int r, int c) { return m[4 * c + r]; };
    double c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    double c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    double c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    double det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    if (!(fabs(det) > 0) || !std::isfinite(det))
        return 0.0;
    /* The inverse's first column is the first row's cofactors over det. */
    return sqrt(c00 * c00 + c01 * c01 + c02 * c02) / fabs(det);
}

double pixels_per_unit_across(const double modelview[16], const double projection[16],
                              const int viewport[4], const double at[3])
{
    double along = scene_length_of_eye_unit(modelview);
    if (!(along > 0) || !std::isfinite(along))
        return 0.0;
    /* A unit of the scene along the eye's x axis, which is square to the
       line of sight, is 1 / along in eye coordinates. */
    double eye[4], across[4], a[2], b[2];
    to_eye(modelview, at, eye);
    for (int r = 0; r < 4; ++r)
        across[r] = eye[r];
    across[0] += eye[3] / along;
    if (!eye_to_window(projection, viewport, eye, a) ||
        !eye_to_window(projection, viewport, across, b))
        return 0.0;
    double pixels = hypot(b[0] - a[0], b[1] - a[1]);
    return std::isfinite(pixels) ? pixels : 0.0;
}
