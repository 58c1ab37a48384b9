/*
 * test_map_scale.cpp - the round lengths of the scale bar, the direction
 * of local north and the pixels a unit of the scene spans, without a
 * window.
 */
#include "navigation/map_scale.h"

#include "base/units.h"
#include "track/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(MapScale, TheBarTakesTheLongestRoundLengthThatFits)
{
    const struct {
        double most, round;
        const char* text;
    } cases[] = {
        {1.0, 1.0, "1 m"},           {9.99, 5.0, "5 m"},       {10.0, 10.0, "10 m"},
        {19.9, 10.0, "10 m"},        {49.0, 20.0, "20 m"},     {73.0, 50.0, "50 m"},
        {999.0, 500.0, "500 m"},     {1000.0, 1000.0, "1 km"}, {2400.0, 2000.0, "2 km"},
        {87000.0, 50000.0, "50 km"}, {0.7, 0.5, "0.5 m"},      {0.0, 0.0, "0 m"},
        {-3.0, 0.0, "0 m"},          {NAN, 0.0, "0 m"},        {INFINITY, 0.0, "0 m"},
    };
    for (const auto& c : cases) {
        double round = round_scale_length(c.most);
        EXPECT_DOUBLE_EQ(round, c.round) << c.most;
        char text[32];
        format_length(round, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.most;
    }
}

/* In imperial units the bar is a round number of feet below a mile and
   of miles from one on; in metric, the round metres as ever. */
TEST(MapScale, TheBarIsRoundInTheUsersUnits)
{
    const struct {
        double most;
        const char* imperial;
        const char* metric;
    } cases[] = {
        {1.0, "2 ft", "1 m"},        {100.0, "200 ft", "100 m"},  {999.0, "2000 ft", "500 m"},
        {1600.0, "5000 ft", "1 km"}, {1609.344, "1 mi", "1 km"},  {2400.0, "1 mi", "2 km"},
        {8100.0, "5 mi", "5 km"},    {87000.0, "50 mi", "50 km"}, {0.0, "0 ft", "0 m"},
        {NAN, "0 ft", "0 m"},
    };
    for (const auto& c : cases) {
        char text[32];
        set_units(UNITS_IMPERIAL);
        double length = scale_length(c.most);
        if (c.most > 0) {
            EXPECT_LE(length, c.most * (1 + 1e-12)) << c.most << " m: no longer than the room";
        }
        format_length(length, text, sizeof text);
        EXPECT_EQ(std::string(text), c.imperial) << c.most;
        set_units(UNITS_METRIC);
        EXPECT_EQ(scale_length(c.most), round_scale_length(c.most)) << c.most;
        format_length(scale_length(c.most), text, sizeof text);
        EXPECT_EQ(std::string(text), c.metric) << c.most;
    }
}

/* North at a place is square to up there and points toward the pole: a
   step along it raises the latitude and keeps the longitude. */
TEST(MapScale, NorthIsTheWayTheLatitudeGrows)
{
    const double places[][2] = {{45.77, 14.36}, {-37.8, 144.96}, {40.78, -73.97}, {0.0, 0.0},
                                {0.0, 180.0},   {-89.0, 10.0},   {89.0, -100.0},  {27.99, 86.93}};
    for (const auto& place : places) {
        double x, y, z;
        geodetic_to_ecef(place[0], place[1], 0.0, &x, &y, &z);
        double n[3];
        local_north(x, y, z, n);
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-12);
        double step = 100.0; /* metres */
        double x2 = x + n[0] * step, y2 = y + n[1] * step, z2 = z + n[2] * step;
        double lat2 = atan2(z2, hypot(x2, y2)) * 180 / M_PI;
        double lat1 = atan2(z, hypot(x, y)) * 180 / M_PI;
        double lon1 = atan2(y, x) * 180 / M_PI, lon2 = atan2(y2, x2) * 180 / M_PI;
        EXPECT_GT(lat2, lat1) << place[0] << " " << place[1];
        EXPECT_NEAR(lon2, lon1, 1e-9) << place[0] << " " << place[1];
        double up = (n[0] * x + n[1] * y + n[2] * z) / sqrt(x * x + y * y + z * z);
        EXPECT_NEAR(up, 0.0, 1e-12) << "square to up";
    }
}

TEST(MapScale, ThereIsNoNorthAtAPoleNorAtTheCentre)
{
    double n[3];
    for (const double z : {6356752.0, -6356752.0, 0.0}) {
        local_north(0, 0, z, n);
        EXPECT_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 0.0) << z;
    }
}

/* Column-major 4 x 4 matrices, as GL keeps them. */
struct Matrix {
    double m[16];
};

Matrix identity()
{
    Matrix a = {};
    for (int i = 0; i < 4; ++i)
        a.m[5 * i] = 1;
    return a;
}

Matrix times(const Matrix& a, const Matrix& b)
{
    Matrix c = {};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                c.m[4 * col + row] += a.m[4 * k + row] * b.m[4 * col + k];
    return c;
}

Matrix scaled(double sx, double sy, double sz)
{
    Matrix a = identity();
    a.m[0] = sx;
    a.m[5] = sy;
    a.m[10] = sz;
    return a;
}

Matrix moved(double x, double y, double z)
{
    Matrix a = identity();
    a.m[12] = x;
    a.m[13] = y;
    a.m[14] = z;
    return a;
}

/* A turn by degrees about the unit axis (x, y, z), as glRotated makes it. */
Matrix turned(double degrees, double x, double y, double z)
{
    double c = cos(degrees * M_PI / 180), s = sin(degrees * M_PI / 180), k = 1 - c;
    Matrix a = identity();
    double r[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                      {y * x * k + z * s, y * y * k + c, y * z * k - x * s},
                      {z * x * k - y * s, z * y * k + x * s, z * z * k + c}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            a.m[4 * col + row] = r[row][col];
    return a;
}

/* glOrtho(-h, h, -h, h, near, far). */
Matrix ortho(double h)
{
    Matrix a = scaled(1 / h, 1 / h, -2.0 / 14);
    a.m[14] = -16.0 / 14;
    return a;
}

/* gluPerspective(degrees, 1, 1, 15). */
Matrix perspective(double degrees)
{
    double f = 1 / tan(degrees * M_PI / 360), near = 1, far = 15;
    Matrix a = {};
    a.m[0] = a.m[5] = f;
    a.m[10] = (far + near) / (near - far);
    a.m[11] = -1;
    a.m[14] = 2 * far * near / (near - far);
    return a;
}

/* A unit of the scene at a point is as many pixels as the scene's scale,
   the projection at the point's depth and the zoom make it, whatever the
   turn and the place of the point; none behind the eye or in a flattened
   scene. */
TEST(MapScale, AUnitOfTheSceneSpansThePixelsItsScaleAndDepthGiveIt)
{
    const double f30 = 1 / tan(15 * M_PI / 180); /* of a 30 degree field of view */
    const double at_origin[3] = {0, 0, 0}, aside[3] = {0.7, -0.4, 0.2};
    const struct {
        const char* name;
        Matrix modelview, projection;
        const double* at;
        double pixels; /* in a 600 x 600 viewport */
    } cases[] = {
        {"identity, 2 units a half window", identity(), ortho(2), at_origin, 150},
        {"scaled by 3", scaled(3, 3, 3), ortho(2), at_origin, 450},
        {"scaled by 1/545", scaled(1 / 545.0, 1 / 545.0, 1 / 545.0), ortho(2), at_origin,
         150 / 545.0},
        {"scaled and turned about z", times(scaled(2, 2, 2), turned(90, 0, 0, 1)), ortho(2),
         at_origin, 300},
        {"turned to look along a slant", times(scaled(0.5, 0.5, 0.5), turned(40, 0.6, 0, 0.8)),
         ortho(2), aside, 75},
        {"moved, a point aside", times(moved(1, -2, -3), scaled(2, 2, 2)), ortho(2), aside, 300},
        {"zoomed by 1.25 after the projection", scaled(2, 2, 2),
         times(scaled(1.25, 1.25, 1), ortho(2)), at_origin, 375},
        {"perspective, 8 units away", moved(0, 0, -8), perspective(30), at_origin, 300 * f30 / 8},
        {"perspective, scaled, 4 units away", times(moved(0, 0, -4), scaled(2, 2, 2)),
         perspective(30), at_origin, 2 * 300 * f30 / 4},
        {"perspective, behind the eye", moved(0, 0, 8), perspective(30), at_origin, 0},
        {"flattened", scaled(1, 1, 0), ortho(2), at_origin, 0},
    };
    const int viewport[4] = {0, 0, 600, 600};
    for (const auto& c : cases) {
        double pixels = pixels_per_unit_across(c.modelview.m, c.projection.m, viewport, c.at);
        EXPECT_NEAR(pixels, c.pixels, 1e-9 * (1 + c.pixels)) << c.name;
    }
    /* The viewport's size counts, its place does not. */
    const int moved_half[4] = {100, 50, 300, 300};
    EXPECT_NEAR(pixels_per_unit_across(identity().m, ortho(2).m, moved_half, at_origin), 75, 1e-9);
}

} // namespace
