/*
 * test_display.cpp - viewer state, reset, the display cycle, the
 * projection and the frame counter, in a real GL window.
 */
#include "support/viewer_fixture.h"

#include "curves/curve_controls.h"
#include "manip/modes.h"
#include "load/load.h"
#include "view/display.h"
#include "view/input.h"
#include "view/view_hooks.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const int SIZE = 600;
// Column-major 4x4 identity. It is used by is_identity and to restore model_matrix after the
// rotate test.
const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void start()
{
    // Every test opens the same 600-pixel window first. This keeps window_width at SIZE, which
    // ResetView checks after the reset.
    start_viewer_window(SIZE);
}

/* m (column-major) times (x, y, z, 1). */
void transform(const float m[16], const double in[3], double out[4])
{
    // Column-major means element (row, col) sits at m[4 * col + row]. The translation is therefore
    // m[12..14], and a point at the origin maps to exactly those entries, as the pan check further
    // down relies on.
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row];
}

bool is_identity(const float m[16])
{
    // Each of the 16 entries may differ from the identity by at most 1e-6.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m[i] - IDENTITY[i]) > 1e-6f)
            return false;
    return true;
}

TEST(ResetView, SetsTheStartViewAndKeepsTheUsersSwitches)
{
    start();
    /* Change everything that reset sets, and everything it keeps. */
    view_mode = 3;
    model_matrix[1] = 0.5f;
    pan_x = 4;
    look_y = 2;
    scale_factor = 3;
    zoom_x = 7;
    scale_base = 2;
    light0_x = -4;
    orbit_azimuth = 1;
    eye_x = 9;
    trackball_angle = 12;
    lighting_on = false;
    polygon_mode = 2;
    perspective_on = false;
    cartoon_rendering = false;
    smooth_shading = false;
    left_button_down = true;
    left_button_up = false;
    press_x = cur_y = 40;
    material_counter = 3;
    alt_track_drawing = true;
    curves_shown = true;
    curve_family = 2;
    curve_index = 4;
    threshold = 13;
    centre_z = 7.25;

    reset_view();

    EXPECT_EQ(view_mode, MODE_ORBIT);
    EXPECT_TRUE(is_identity(model_matrix));
    EXPECT_EQ(pan_x, 0);
    EXPECT_EQ(look_y, 0);
    EXPECT_EQ(scale_factor, 1);
    EXPECT_EQ(zoom_x, 0);
    EXPECT_EQ(scale_base, 1);
    EXPECT_EQ(light0_x, 1);
    EXPECT_EQ(orbit_azimuth, 90.0f);
    EXPECT_EQ(eye_x, 0);
    // sinf takes radians, so the 90 here is 90 radians. That gives 6 × sin(90) ≈ 6 × 0.894 =
    // 5.36398, which the next line pins numerically.
    EXPECT_FLOAT_EQ(eye_z, 6.0f * sinf(90.0f));
    EXPECT_NEAR(eye_z, 5.36398, 1e-5);
    // look_z comes from centre_z, which was set to 7.25 above.
    EXPECT_EQ(look_z, 7.25f);
    EXPECT_EQ(trackball_angle, 0);
    EXPECT_TRUE(lighting_on);
    // The reset sets the lighting_on switch to true, yet the test expects the GL lighting
    // capability to stay disabled.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(polygon_mode, 9);
    EXPECT_TRUE(perspective_on);
    EXPECT_TRUE(cartoon_rendering);
    EXPECT_TRUE(smooth_shading);
    EXPECT_FALSE(left_button_down);
    EXPECT_TRUE(left_button_up);
    EXPECT_EQ(press_x, 0);
    EXPECT_EQ(cur_y, 0);
    EXPECT_TRUE(skip_mode_once);

    EXPECT_EQ(material_counter, 3);
    EXPECT_TRUE(alt_track_drawing);
    EXPECT_TRUE(curves_shown);
    EXPECT_EQ(curve_family, 2);
    EXPECT_EQ(curve_index, 4);
    EXPECT_EQ(threshold, 13);
    EXPECT_EQ(window_width, SIZE);

    // Globals persist across tests in one process, so the curve switches kept by the reset are put
    // back to their start values here.
    curve_index = 1;
    threshold = 10;
    alt_track_drawing = curves_shown = false;
    curve_family = 0;
    centre_z = 0;
}

TEST(Display, SkipsTheModeStepOnceWhenAsked)
{
    start();
    view_mode = MODE_ROTATE; /* its step copies the pointer into the press point */
    cur_x = 10;
    cur_y = 20;
    skip_mode_once = true;
    // The first display sees the flag, skips the rotate step and clears the flag, so press_x is
    // still 0. The second display runs the step.
    display();
    EXPECT_FALSE(skip_mode_once);
    EXPECT_EQ(press_x, 0);
    display();
    EXPECT_EQ(press_x, 10);
    EXPECT_EQ(press_y, 20);
    // init_viewer_state returns the shared globals to their defaults for the next test.
    init_viewer_state();
}

TEST(Display, TheRotateStepTurnsTheModelOnceAndDoesNotDrift)
{
    start();
    view_mode = MODE_ROTATE;
    press_x = press_y = cur_y = 300;
    // The drag is 90 pixels out of a 300-pixel half-window, i.e. 0.3. This gives turn =
    // 2·asin(0.3), with cos(turn) = 1 − 2·0.09 = 0.82 and sin(turn) = 0.6·√0.91 ≈ 0.572.
    cur_x = 390; /* a drag to the right: a turn about +y */
    display();
    // The step copies the pointer into the press point. The next display therefore sees a zero
    // drag and must leave the matrix bit-for-bit unchanged.
    EXPECT_EQ(trackball_angle, 0);
    EXPECT_EQ(press_x, 390);
    double turn = 2 * std::asin(0.3); /* to a float's precision of the pointer */
    EXPECT_NEAR(model_matrix[0], std::cos(turn), 2e-3);
    EXPECT_NEAR(model_matrix[8], std::sin(turn), 2e-3);
    EXPECT_NEAR(model_matrix[5], 1, 1e-6);
    float after_first[16];
    memcpy(after_first, model_matrix, sizeof after_first);
    display();
    EXPECT_EQ(memcmp(after_first, model_matrix, sizeof after_first), 0);
    init_viewer_state();
    // The model matrix is copied back to the identity explicitly, so later tests start unrotated.
    memcpy(model_matrix, IDENTITY, sizeof IDENTITY);
}

TEST(Display, TheCameraStandsEightUnitsFromTheCentreOnItsLineOfSight)
{
    start();
    // The origin is included because no line of sight through it is defined; the expected eye for
    // it is (0, 0, 8).
    const double centres[][3] = {{7.59, 4.90, 7.40}, {0.2, 0.1, 0.05}, {9.9, 9.9, 9.9}, {0, 0, 0}};
    for (const auto& c : centres) {
        centre_x = c[0];
        centre_y = c[1];
        centre_z = c[2];
        display();
        /* The centre lies straight ahead of the eye, 8 units away. */
        double eye_space[4];
        transform(camera_matrix, c, eye_space);
        EXPECT_NEAR(eye_space[0], 0, 1e-5) << c[0];
        EXPECT_NEAR(eye_space[1], 0, 1e-5) << c[0];
        EXPECT_NEAR(eye_space[2], -8, 1e-5) << c[0];
        /* And the eye on the line from the origin through the centre. */
        double eye[3];
        camera_eye(c[0], c[1], c[2], eye);
        double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(eye[axis], length > 0 ? c[axis] * (1 + 8 / length) : (axis == 2 ? 8 : 0),
                        1e-9);
    }
    /* Move mode's translation comes before the camera. */
    centre_x = centre_y = centre_z = 0;
    // The pan translation is applied before the camera. With the centre at the origin, the origin
    // lands 0.5 to the right in eye space.
    pan_x = 0.5f;
    display();
    const double origin[3] = {0, 0, 0};
    double moved[4];
    transform(camera_matrix, origin, moved);
    EXPECT_NEAR(moved[0], 0.5, 1e-6);
    pan_x = 0;
}

void projection(float m[16])
{
    glGetFloatv(GL_PROJECTION_MATRIX, m);
}

TEST(Reshape, BuildsThePerspectiveOrTheOrthographicProjection)
{
    start();
    float m[16];
    reshape(800, 400);
    projection(m);
    // f is the cotangent of 15°, a 30° vertical field of view. The 800x400 window gives aspect 2,
    // so m[0] = f/2. The m[10] value is consistent with near 1 and far 15, and m[11] = −1 is the
    // perspective divide.
    double f = 1 / tan(15.0 * M_PI / 180);
    EXPECT_NEAR(m[0], f / 2, 1e-5); /* aspect 2 */
    EXPECT_NEAR(m[5], f, 1e-5);
    EXPECT_NEAR(m[10], -(15.0 + 1) / (15 - 1), 1e-5);
    EXPECT_NEAR(m[11], -1, 1e-6);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 400);
    EXPECT_EQ(window_width, 800);
    EXPECT_EQ(window_height, 400);

    /* The switch alone changes nothing; the next reshape does. */
    perspective_on = false;
    float before[16];
    projection(before);
    display();
    projection(m);
    EXPECT_EQ(memcmp(before, m, sizeof m), 0);
    reshape(800, 400);
    projection(m);
    // Orthographic x spans −4 to 4 and y spans 4 units. m[11] = 0 means there is no perspective
    // divide.
    EXPECT_NEAR(m[0], 2.0 / 8, 1e-6); /* x from -4 to 4 */
    EXPECT_NEAR(m[5], 2.0 / 4, 1e-6);
    EXPECT_NEAR(m[11], 0, 1e-6);
    perspective_on = true;
}

TEST(Reshape, AWindowOfNoHeightGetsAFiniteProjection)
{
    start();
    for (bool perspective : {true, false}) {
        perspective_on = perspective;
        // A zero height would make the aspect a division by zero. Every projection entry must
        // still be finite, and window_height is stored as 0.
        reshape(600, 0);
        float m[16];
        projection(m);
        for (float v : m)
            EXPECT_TRUE(std::isfinite(v)) << perspective;
        EXPECT_EQ(window_height, 0);
    }
    perspective_on = true;
    // The square SIZE window is restored for later tests.
    reshape(SIZE, SIZE);
}

// A call time in seconds, and the overlay text expected after that call.
struct CountStep {
    float now;
    const char* overlay; /* after the call */
};

TEST(CountFrames, ReportsAtMostOnceASecondAndStartsAgainFromZero)
{
    // count_frames_at takes the time as an argument, so no window is needed; the counters are
    // reset directly.
    fps_frame_count = 0;
    fps_last_report = 0;
    overlay_text[0] = '\0';
    // Trace: the calls at 0.2, 0.5, 1.0 and 1.01 make 4 frames, and 1.01 is more than a second
    // past 0, so it reports 4 and restarts. The calls at 1.5, 2.0 and 2.2 make 3, reported at 2.2.
    // The call at 9.0 makes 1.
    const CountStep steps[] = {
        {0.2f, ""},
        {0.5f, ""},
        {1.0f, ""}, /* exactly one second is not past it */
        {1.01f, "Current Frames Per Second: 4"},
        {1.5f, "Current Frames Per Second: 4"},
        {2.0f, "Current Frames Per Second: 4"},
        {2.2f, "Current Frames Per Second: 3"},
        {9.0f, "Current Frames Per Second: 1"}, /* after a stall: one report, not several */
        {9.5f, "Current Frames Per Second: 1"},
    };
    for (const CountStep& step : steps) {
        count_frames_at(step.now);
        EXPECT_STREQ(overlay_text, step.overlay) << "at " << step.now;
    }
    EXPECT_EQ(fps_frame_count, 1);
    // The last report is set to the time of the reporting call (9.0), not advanced in whole
    // seconds. That is why a stall yields a single report.
    EXPECT_EQ(fps_last_report, 9.0f);
}

} // namespace
