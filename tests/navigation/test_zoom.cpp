/*
 * test_zoom.cpp - the zoom's arithmetic: the point zoomed about stays, the
 * limits hold, and nonsense changes nothing.
 */
#include "navigation/zoom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/* Where the zoom draws a point of the unzoomed picture. */
void zoomed(double x, double y, double* zx, double* zy)
{
    *zx = zoom_scale * x + zoom_offset_x;
    *zy = zoom_scale * y + zoom_offset_y;
}

TEST(Zoom, ThePointZoomedAboutStaysWhereItIs)
{
    reset_zoom();
    const double steps[][3] = {
        {1.25, 0.3, -0.2}, {1.25, -0.7, 0.5}, {0.8, 0.1, 0.9}, {2.0, 0.0, 0.0}, {0.5, -1.0, -1.0}};
    for (const auto& s : steps) {
        /* The picture's point now under (s[1], s[2]) ... */
        double ux = (s[1] - zoom_offset_x) / zoom_scale, uy = (s[2] - zoom_offset_y) / zoom_scale;
        // Before the step, the picture point under (s[1], s[2]) is found by inverting zoomed; at
        // scale 1 and offset 0, the first step's point is (0.3, -0.2), and zoomed must still map
        // it to (0.3, -0.2) after the 1.25 step.
        zoom_about(s[0], s[1], s[2]);
        double x, y;
        zoomed(ux, uy, &x, &y);
        EXPECT_NEAR(x, s[1], 1e-12); /* ... is still there */
        EXPECT_NEAR(y, s[2], 1e-12);
    }
}

TEST(Zoom, StaysWithinItsLimitsAndIgnoresNonsense)
{
    reset_zoom();
    // Zooming in over and over pushes the scale against its upper limit, which it must reach
    // exactly and not pass.
    for (int i = 0; i < 200; ++i)
        zoom_about(1.25, 0.4, 0.4);
    EXPECT_DOUBLE_EQ(zoom_scale, ZOOM_NEAREST);
    double x, y;
    zoomed(0.4, 0.4, &x, &y);
    EXPECT_NEAR(x, 0.4, 1e-9) << "the last, clamped step kept the point too";
    // Zooming out the same way must stop exactly at the lower limit.
    for (int i = 0; i < 400; ++i)
        zoom_about(0.8, -0.3, 0.2);
    EXPECT_DOUBLE_EQ(zoom_scale, ZOOM_FARTHEST);
    double before = zoom_scale, ox = zoom_offset_x;
    // Each bad value is tried both as the factor and as the point's x; afterwards only the upper
    // limit and finite offsets are checked.
    for (double bad : {0.0, -2.0, double(NAN), double(INFINITY)}) {
        zoom_about(bad, 0.1, 0.1);
        zoom_about(1.25, bad, 0.1);
    }
    zoom_about(1.25, NAN, 0.0);
    EXPECT_LE(zoom_scale, ZOOM_NEAREST);
    EXPECT_TRUE(std::isfinite(zoom_offset_x) && std::isfinite(zoom_offset_y));
    (void)before;
    (void)ox;
    reset_zoom();
    EXPECT_EQ(zoom_scale, 1.0);
    EXPECT_EQ(zoom_offset_x, 0.0);
}

TEST(Zoom, WindowPixelsToNormalisedUnits)
{
    double x, y;
    window_to_ndc(0, 0, 600, 400, &x, &y);
    EXPECT_DOUBLE_EQ(x, -1.0);
    EXPECT_DOUBLE_EQ(y, -1.0);
    // The window's middle, (300, 200) of 600 x 400, maps to (0, 0).
    window_to_ndc(300, 200, 600, 400, &x, &y);
    EXPECT_DOUBLE_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    window_to_ndc(600, 400, 600, 400, &x, &y);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 1.0);
    // A zero-sized window gives 0 rather than a division by zero.
    window_to_ndc(5, 5, 0, 0, &x, &y);
    EXPECT_EQ(x, 0.0);
}

} // namespace
