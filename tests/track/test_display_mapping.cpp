/*
 * test_display_mapping.cpp - metres to display kilometres, plain and anchored.
 */
#include "track/display_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ScaleCase {
    double metres;
    double kilometres;
};

// Each expected value is the signed remainder past the last whole 10 km, in kilometres, keeping
// the input's sign: 4321090.258902 m leaves 1090.258902 m, so 1.090258902; -10001 m leaves -1 m,
// so -0.001 rather than 9.999.
TEST(ScaleCoordinate, KeepsTheSignedMetresBelowTheTenKilometreDigit)
{
    const ScaleCase cases[] = {
        {0.0, 0.0},
        {1.0, 0.001},
        {9999.0, 9.999},
        {10000.0, 0.0},
        {10000.5, 0.0005},
        {19999.5, 9.9995},
        {4321090.258902, 1.090258902},
        {-1.0, -0.001},
        {-9999.0, -9.999},
        {-10000.0, 0.0},
        {-10001.0, -0.001},
        {-4648408.728444, -8.408728444},
        {6378138.0, 8.138},
        {-6378138.0, -8.138},
    };
    for (const ScaleCase& c : cases)
        EXPECT_NEAR(scale_coordinate(c.metres), c.kilometres, 1e-9) << c.metres;
}

TEST(ScaleCoordinate, JustBelowAndAboveABlockEdge)
{
    // 50 km is a block edge, so 49999.999 m leaves 9999.999 m, which is 9.999999 km, while
    // 50000.001 m leaves 0.001 m; the negatives mirror both.
    const double edge = 50000.0, step = 0.001;
    EXPECT_NEAR(scale_coordinate(edge - step), 9.999999, 1e-9);
    EXPECT_NEAR(scale_coordinate(edge + step), 0.000001, 1e-9);
    EXPECT_NEAR(scale_coordinate(-(edge - step)), -9.999999, 1e-9);
    EXPECT_NEAR(scale_coordinate(-(edge + step)), -0.000001, 1e-9);
}

TEST(DisplayMapping, InsideTheAnchorBlockEqualsScaleCoordinateExactly)
{
    const double anchors[][3] = {{4321090.25, 1097417.12, 4545902.08},
                                 {-4134856.15, 2901984.43, -3880798.16},
                                 {0.0, -0.0, 6356753.31}};
    for (const auto& a : anchors) {
        set_display_anchor(a[0], a[1], a[2]);
        for (double offset : {-999.0, -0.25, 0.0, 0.5, 777.0}) {
            double x = a[0] + offset, y = a[1] + offset, z = a[2] + offset;
            // An offset can carry a coordinate into another block, so only the axes that stay in
            // the anchor's block are held to exact equality with plain scaling.
            if (display_block_base(x) == display_block_base(a[0])) {
                EXPECT_EQ(to_display(x, y, z).x, scale_coordinate(x)) << x;
            }
            if (display_block_base(y) == display_block_base(a[1])) {
                EXPECT_EQ(to_display(x, y, z).y, scale_coordinate(y)) << y;
            }
            if (display_block_base(z) == display_block_base(a[2])) {
                EXPECT_EQ(to_display(x, y, z).z, scale_coordinate(z)) << z;
            }
        }
    }
    // The anchor is global, so it is cleared here to keep it from reaching the next test.
    clear_display_anchor();
}

TEST(DisplayMapping, StaysContinuousAcrossABlockEdge)
{
    /* A track starting just below 4,330 km in X that runs 30 m past the edge. */
    set_display_anchor(4329990.0, -4329990.0, 10.0);
    // The anchor 4329990 lies in the block from 4320000, and points keep counting from that base:
    // 4330020 is 10020 m past it, which is 10.020 km and not a wrap to 0.020.
    EXPECT_NEAR(to_display(4329990.0, 0, 0).x, 9.990, 1e-9);
    EXPECT_NEAR(to_display(4330020.0, 0, 0).x, 10.020, 1e-9); /* plain scaling would give 0.020 */
    EXPECT_NEAR(to_display(0, -4329990.0, 0).y, -9.990, 1e-9);
    EXPECT_NEAR(to_display(0, -4330020.0, 0).y, -10.020, 1e-9);
    // The z anchor of 10 lies in the block from 0, so -5 m becomes -0.005 and does not wrap to the
    // far end of a block.
    EXPECT_NEAR(to_display(0, 0, -5.0).z, -0.005,
                1e-9); /* below the block's start: goes negative */
    clear_display_anchor();
    EXPECT_FALSE(display_anchor_is_set());
}

} // namespace
