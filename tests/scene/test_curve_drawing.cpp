/*
 * test_curve_drawing.cpp - the track and curve drawings in a real GL
 * window under a private Xvfb, read back pixel by pixel: their colours,
 * and nothing drawn across the break between two segments.
 */
#include "support/harness.h"
#include "support/viewer_fixture.h"

#include "load/forget.h"
#include "track/display_mapping.h"
#include "curves/curve_controls.h"
#include "scene/curve_drawing.h"
#include "curves/curve_fitting.h"
#include "curves/curves_hooks.h"
#include "support/gl_window.h"
#include "load/load.h"
#include "replay/replay.h"
#include "scene/replay_drawing.h"
#include "curves/colouring.h"
#include "view/display.h"
#include "state/viewer_state.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const int SIZE = 200;

void open_test_window()
{
    open_gl_window(SIZE);
}

/* A track along X whose fixes are `spacing` metres apart, fitted. */
void load_even_track(int n, double spacing)
{
    forget_track();
    for (int i = 0; i < n; ++i) {
        TrackPoint* p = new_track_point();
        p->ecef_x = 4321000.0 + i * spacing;
        p->ecef_y = 1097000.0 + i * spacing * 0.5;
        p->ecef_z = 4545000.0;
        if (!display_anchor_is_set())
            set_display_anchor(p->ecef_x, p->ecef_y, p->ecef_z);
        DisplayPosition display = to_display(p->ecef_x, p->ecef_y, p->ecef_z);
        p->view_x = display.x;
        p->view_y = display.y;
        p->view_z = display.z;
        frames.push_back(p);
    }
    testing::internal::CaptureStdout();
    fit_track_curves();
    compute_centre();
    testing::internal::GetCapturedStdout();
    ++track_generation; /* as a load does: the drawing makes its arrays anew */
}

/* Clears to white and looks at the track's display box from straight above. */
void begin_frame()
{
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double x0 = frames.front()->view_x, x1 = frames.back()->view_x;
    double y0 = frames.front()->view_y, y1 = frames.back()->view_y;
    double margin = 0.1 * (x1 - x0);
    glOrtho(x0 - margin, x1 + margin, y0 - margin - (x1 - x0) / 4, y1 + margin + (x1 - x0) / 4,
            -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

struct Counts {
    int white = 0, other = 0;
    std::vector<int> near; /* per colour asked for */
};

Counts read_back(const std::vector<E2eRgb>& colours, int tolerance = 2)
{
    std::vector<unsigned char> pixels = read_pixels(GL_BACK, SIZE, SIZE);
    Counts counts;
    counts.near.assign(colours.size(), 0);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        unsigned char r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        if (r == 255 && g == 255 && b == 255) {
            ++counts.white;
            continue;
        }
        bool matched = false;
        for (size_t c = 0; c < colours.size(); ++c)
            if (abs(r - colours[c].r) <= tolerance && abs(g - colours[c].g) <= tolerance &&
                abs(b - colours[c].b) <= tolerance) {
                ++counts.near[c];
                matched = true;
            }
        if (!matched)
            ++counts.other;
    }
    return counts;
}

const E2eRgb RED = {255, 0, 0}, GREEN = {0, 255, 0}, BLUE = {0, 0, 255}, YELLOW = {255, 255, 0};

TEST(CurveDrawing, RawFramesAreRedPoints)
{
    open_test_window();
    load_even_track(20, 10.0);
    begin_frame();
    draw_raw_frames();
    Counts counts = read_back({RED});
    EXPECT_GE(counts.near[0], 20 * 4 - 8); /* 2x2 pixels a point; the ends may clip */
    EXPECT_EQ(counts.other, 0);
}

TEST(CurveDrawing, ACurveListTakesTheColourOfItsSpeedBandAndFollowsTheThreshold)
{
    open_test_window();
    load_even_track(20, 10.0); /* samples 11.18 m apart: frame distance 22.4 */
    threshold = 15.0f;         /* s in [T, 2T): from yellow towards green */
    begin_frame();
    draw_curve_family(1);
    Counts first = read_back({RED, GREEN, YELLOW});
    /* Only the two end samples, which have no neighbours and so distance 0, are red. */
    EXPECT_EQ(first.near[0], 2 * 4);
    EXPECT_GT(first.other, 16 * 4 - 8); /* (2T - s)/T = 0.51 red, 1 green: no pure colour */

    threshold = 10.0f; /* s in [2T, 3T): green with a little blue */
    begin_frame();
    draw_curve_family(1);
    /* Samples sit on float coordinates, a fraction of a metre off the line,
       so their distances, and with them the blue, vary a little. */
    std::vector<E2eRgb> greenish = {{0, 255, 60}};
    Counts second = read_back(greenish, 30);
    EXPECT_GE(second.near[0], 16 * 4 - 8) << "inner samples in the third band";
}

TEST(CurveDrawing, TheCentreOfGravityIsABluePoint)
{
    open_test_window();
    load_even_track(20, 10.0);
    begin_frame();
    draw_centre_of_gravity();
    Counts counts = read_back({BLUE});
    EXPECT_GE(counts.near[0], 9); /* a point of size 4 */
    EXPECT_EQ(counts.other, 0);
}

TEST(CurveDrawing, TheBesselSegmentIsDrawnOnlyForFramesThatHaveATable)
{
    open_test_window();
    load_even_track(6, 10.0);
    const E2eRgb BLACK = {0, 0, 0};
    const struct {
        int index;
        bool drawn;
    } cases[] = {{0, false}, {1, true}, {3, true}, {4, false}, {5, false}};
    for (const auto& c : cases) {
        curve_index = c.index;
        begin_frame();
        draw_bessel_segment();
        EXPECT_EQ(read_back({BLACK}).near[0] > 0, c.drawn) << "curve index " << c.index;
    }
    curve_index = 1;
}

/* Where a frame is drawn in the window under the viewer's matrices. */
void window_position(const TrackPoint* p, double xy[2])
{
    double modelview[16], projection[16], z;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(p->view_x, p->view_y, p->view_z, modelview, projection, viewport, &xy[0], &xy[1],
               &z);
}

/* The window's drawn pixels by where they lie along the way from the
   last fix of one segment (u = 0) to the first of the next (u = 1). */
struct AcrossTheGap {
    int drawn = 0;                               /* every pixel that is not white */
    int in_the_middle = 0;                       /* of those, with u in 0.2 .. 0.8 */
    std::set<int> before_colours, after_colours; /* rgb of those with u < 0 and u > 1 */
};

AcrossTheGap look_across(const TrackPoint* last, const TrackPoint* first)
{
    double a[2], b[2];
    window_position(last, a);
    window_position(first, b);
    double dx = b[0] - a[0], dy = b[1] - a[1], length2 = dx * dx + dy * dy;
    std::vector<unsigned char> pixels = read_pixels(GL_BACK, SIZE, SIZE);
    AcrossTheGap seen;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const unsigned char* c = &pixels[(static_cast<size_t>(y) * SIZE + x) * 3];
            if (c[0] == 255 && c[1] == 255 && c[2] == 255)
                continue;
            ++seen.drawn;
            double u = ((x + 0.5 - a[0]) * dx + (y + 0.5 - a[1]) * dy) / length2;
            int rgb = c[0] << 16 | c[1] << 8 | c[2];
            if (u > 0.2 && u < 0.8)
                ++seen.in_the_middle;
            else if (u < 0)
                seen.before_colours.insert(rgb);
            else if (u > 1)
                seen.after_colours.insert(rgb);
        }
    return seen;
}

TEST(CurveDrawing, NothingIsDrawnInTheGapBetweenTwoSegments)
{
    /* 200 m north at 300 m, a kilometre without fixes, 200 m more at 900 m
       half an hour later; eight samples a frame, so that a curve across the
       gap would show. */
    const int FIXES = 21;
    samples_per_segment = 8.0f;
    std::string later = straight_track(46.0 + 1200.0 / 111200, 14.5, 200, 0, FIXES, 1, 5, 0, 900);
    for (size_t at = later.find("T14:00:"); at != std::string::npos; at = later.find("T14:00:"))
        later.replace(at, 7, "T14:30:");
    load_track_text(SIZE, straight_track(46.0, 14.5, 200, 0, FIXES, 1, 5, 0, 300) + "S\n" + later);
    ASSERT_EQ(frames.size(), 2u * FIXES);
    const TrackPoint* last = frames[FIXES - 1];
    const TrackPoint* first = frames[FIXES];
    const struct {
        const char* what;
        bool coloured; /* in the colouring's colours */
        void (*draw)();
    } drawings[] = {
        {"the raw fixes", true, [] { draw_raw_frames(); }},
        {"the linear list", true, [] { draw_curve_family(FAMILY_LINEAR); }},
        {"the cubic list", true, [] { draw_curve_family(FAMILY_CUBIC); }},
        {"the Bessel list", true, [] { draw_curve_family(FAMILY_BESSEL); }},
        {"the tangent handles", false, [] { draw_tangent_lines(); }},
        {"the Bessel segments of the last frames of a segment", false,
         [] {
             for (int i = FIXES - 3; i <= FIXES; ++i) {
                 curve_index = i;
                 draw_bessel_segment();
             }
         }},
        /* At the last fix its minute of trail reaches back past the break. */
        {"the replay's marker and trail", false,
         [] {
             testing::internal::CaptureStdout();
             replay_to_end();
             testing::internal::GetCapturedStdout();
             draw_replay_marker();
         }},
    };
    for (int colours : {COLOURING_SPACING, COLOURING_HEIGHT}) {
        colouring = colours;
        for (const auto& d : drawings) {
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_MODELVIEW);
            build_camera_matrix();
            glLoadIdentity();
            glMultMatrixf(camera_matrix);
            apply_scene_transform();
            d.draw();
            AcrossTheGap seen = look_across(last, first);
            EXPECT_GT(seen.drawn, 0) << d.what;
            EXPECT_EQ(seen.in_the_middle, 0) << d.what << ", colouring " << colours;
            if (colours == COLOURING_HEIGHT && d.coloured) {
                /* Each segment in the colour of its own height. */
                for (int rgb : seen.after_colours)
                    EXPECT_EQ(seen.before_colours.count(rgb), 0u) << d.what << ": " << rgb;
            }
        }
    }
    colouring = COLOURING_SPACING;
    curve_index = 1;
    samples_per_segment = 1.0f;
    forget_replay();
}

} // namespace
