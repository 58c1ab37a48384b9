/*
 * test_curve_fitting.cpp - tangents, segments, Bessel tables and the curve
 * lists, on tracks whose geometry can be checked by hand.
 */
#include "support/harness.h"

#include "load/forget.h"
#include "track/display_mapping.h"
#include "curves/curve_controls.h"
#include "curves/curve_fitting.h"
#include "curves/curves_hooks.h"
#include "track/pieces.h"
#include "track/track_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Tests curve fitting on tracks whose geometry can be worked out by hand. Each test builds
// TrackPoint frames into the global `frames` and runs `fit_track_curves` with stdout captured. It
// then checks the tangents, frame distances, control points and segment evaluation, and the sizes
// and contents of the Cubic, Linear and Bessel sample lists. `band_colour` and the threshold and
// curve-index controls are also tested. Frames, `samples_per_segment`, `threshold` and
// `curve_index` are shared globals, so a test that changes one puts it back afterwards. Frames are
// cleared before a track is built, and the track is fitted before the lists are read.
TrackPoint* frame_at(double x, double y, double z)
{
    TrackPoint* p = new_track_point();
    p->ecef_x = x;
    p->ecef_y = y;
    p->ecef_z = z;
    // Only a frame built while no anchor is set fixes the display anchor, and later frames convert
    // relative to it. The view coordinates therefore depend on which frame came first.
    if (!display_anchor_is_set())
        set_display_anchor(x, y, z);
    DisplayPosition display = to_display(x, y, z);
    p->view_x = display.x;
    p->view_y = display.y;
    p->view_z = display.z;
    return p;
}

/* n frames from `start`, `step` metres apart along a straight line. */
void straight_track(int n, const double start[3], const double step[3])
{
    // Clears the earlier track before pushing new frames. With n = 0 the track stays empty, which
    // the transcript test relies on.
    forget_track();
    for (int i = 0; i < n; ++i)
        frames.push_back(
            frame_at(start[0] + i * step[0], start[1] + i * step[1], start[2] + i * step[2]));
}

std::string fit_and_capture()
{
    // `fit_track_curves` prints a report. Capturing it keeps the test output quiet and lets the
    // transcript tests compare it exactly.
    testing::internal::CaptureStdout();
    fit_track_curves();
    return testing::internal::GetCapturedStdout();
}

template <class Point>
bool finite_record(const Point& p)
{
    // Templated so that both TrackPoint frames and CurveSample records can be checked. A NaN or an
    // infinity in any of these fields fails it.
    const double values[] = {p.ecef_x, p.ecef_y,         p.ecef_z,     p.view_x,     p.view_y,
                             p.view_z, p.frame_distance, p.tangent[0], p.tangent[1], p.tangent[2]};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

const double START[3] = {4321090.0, 1097417.0, 4545902.0};
// A 3-4-12 step has length sqrt(9 + 16 + 144) = 13 exactly, so the expected tangents are simple
// fractions.
const double STEP[3] = {3.0, -4.0, 12.0}; /* 13 m */

TEST(CurveFitting, AStraightEvenTrackHasTheLinesDirectionAndItsSpacing)
{
    straight_track(6, START, STEP);
    fit_and_capture();
    // Only interior frames are checked, since the first and last lack a neighbour. The distance 26
    // spans previous to next frame, which is two steps. chord[2] = 24 is the z part of those two
    // steps.
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
        const TrackPoint* p = frames[i];
        EXPECT_FLOAT_EQ(p->frame_distance, 26.0f) << i;
        EXPECT_FLOAT_EQ(p->tangent[0], 3.0f / 13) << i;
        EXPECT_FLOAT_EQ(p->tangent[1], -4.0f / 13) << i;
        EXPECT_FLOAT_EQ(p->tangent[2], 12.0f / 13) << i;
        EXPECT_FLOAT_EQ(p->chord[2], 24.0f) << i;
    }
    /* Each segment ends on the next frame (to a float's precision at 4,500 km). */
    for (size_t i = 1; i + 2 < frames.size(); ++i) {
        double cubic[3], linear[3];
        // At parameter 1, both the cubic and the linear segment of frame i end on frame i + 1. The
        // 1 m tolerance absorbs float rounding at ECEF magnitudes.
        cubic_at(frames[i], 1.0f, cubic);
        linear_at(frames[i], 1.0f, linear);
        const double next[3] = {frames[i + 1]->ecef_x, frames[i + 1]->ecef_y,
                                frames[i + 1]->ecef_z};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(cubic[axis], next[axis], 1.0) << i << " axis " << axis;
            EXPECT_NEAR(linear[axis], next[axis], 1.0) << i << " axis " << axis;
        }
        /* The control point lies a share control_scale of the frame distance ahead. */
        EXPECT_NEAR(frames[i]->control_point[0] - frames[i]->ecef_x, 26.0 * 3 / 13 * control_scale,
                    1e-4);
    }
}

/* f(k) = a k^3 + b k^2 + c k + d per axis. */
double cubic_poly(const double abcd[4], double k)
{
    // Horner form, evaluated from the cubic coefficient inward.
    return ((abcd[0] * k + abcd[1]) * k + abcd[2]) * k + abcd[3];
}

TEST(BesselTable, ReproducesACubicAtAnyParameter)
{
    // Each axis is a cubic in k whose constant term puts it at ECEF scale.
    const double poly[3][4] = {
        {2.5, -3.0, 40.0, 4321090.0}, {-1.25, 7.0, -12.0, 1097417.0}, {0.5, 0.0, 30.0, 4545902.0}};
    forget_track();
    TrackPoint* p[4];
    // Frames sit at k = -1, 0, 1, 2. A Bessel segment through them should reproduce the cubic
    // exactly between p[1] (k = 0) and p[2] (k = 1), so `bessel_at(p[1], t)` must equal the
    // polynomial at t.
    for (int k = -1; k <= 2; ++k)
        p[k + 1] = frame_at(cubic_poly(poly[0], k), cubic_poly(poly[1], k), cubic_poly(poly[2], k));
    build_bessel_table(p[0], p[1], p[2], p[3]);
    for (float t : {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        double xyz[3];
        bessel_at(p[1], t, xyz);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(xyz[axis], cubic_poly(poly[axis], t), 1e-6)
                << "t " << t << " axis " << axis;
    }
}

TEST(CurveLists, SampleManyPointsOfEachSegmentWhenAsked)
{
    const double poly[3][4] = {
        {2.5, -3.0, 40.0, 4321090.0}, {-1.25, 7.0, -12.0, 1097417.0}, {0.5, 0.0, 30.0, 4545902.0}};
    forget_track();
    for (int k = 0; k < 6; ++k)
        frames.push_back(
            frame_at(cubic_poly(poly[0], k), cubic_poly(poly[1], k), cubic_poly(poly[2], k)));
    // Asks for four samples per segment, then restores the default of 1 right after fitting so
    // later tests see it.
    samples_per_segment = 4.0f;
    fit_and_capture();
    samples_per_segment = 1.0f;
    // Six frames give Bessel segments for frames 1 to 3 and cubic segments for frames 1 to 4, at
    // four samples each.
    ASSERT_EQ(BesselFrames.size(), 3u * 4);
    ASSERT_EQ(CubicFrames.size(), 4u * 4);
    for (size_t i = 0; i < BesselFrames.size(); ++i) {
        // Sample i lies in segment i / 4, counted from frame 1, at quarter steps. For example i =
        // 5 gives k = 1 + 1 + 0.25 = 2.25.
        double k = 1 + i / 4 + (i % 4) * 0.25;
        EXPECT_NEAR(BesselFrames[i].ecef_x, cubic_poly(poly[0], k), 1e-6) << i;
        EXPECT_NEAR(BesselFrames[i].view_y, to_display(0, cubic_poly(poly[1], k), 0).y, 1e-9) << i;
    }
}

TEST(CurveLists, AtOneSamplePerSegmentEachSampleIsTheSegmentStart)
{
    straight_track(7, START, STEP);
    fit_and_capture();
    // Seven frames give cubic and linear segments for frames 1 to 5. Bessel has one fewer, because
    // it also needs a frame after the segment's end.
    ASSERT_EQ(CubicFrames.size(), 5u);
    ASSERT_EQ(LinearFrames.size(), 5u);
    ASSERT_EQ(BesselFrames.size(), 4u);
    for (size_t i = 0; i < CubicFrames.size(); ++i) {
        const TrackPoint* frame = frames[i + 1];
        // At one sample per segment the sample sits at parameter 0, so it equals the segment's
        // constant term. Indices 3 and 11 show four coefficients per axis, with the constant last.
        EXPECT_EQ(CubicFrames[i].ecef_x, frame->cubic_coeffs[3]);
        EXPECT_EQ(CubicFrames[i].ecef_z, frame->cubic_coeffs[11]);
        EXPECT_EQ(LinearFrames[i].ecef_y, frame->linear_coeffs[3]);
        EXPECT_EQ(CubicFrames[i].view_x, to_display(frame->cubic_coeffs[3], 0, 0).x);
    }
    for (size_t i = 0; i < BesselFrames.size(); ++i) {
        EXPECT_EQ(BesselFrames[i].ecef_x, frames[i + 1]->ecef_x);
        EXPECT_EQ(BesselFrames[i].ecef_y, frames[i + 1]->ecef_y);
    }
}

struct SizeCase {
    int frames;
    const char* transcript;
};

TEST(FitTrackCurves, PrintsTheEmptyFramesAndTheListSizes)
{
    // With fewer than three frames every frame is reported empty. From three frames on, only the
    // first and last are empty, the cubic and linear lists hold n - 2 entries and Bessel holds n -
    // 3. For example n = 10 gives 8 and 7.
    const SizeCase cases[] = {
        {0, "checking if any frames do not have curves\n"
            "CubicFrames size = 0\nLinearFrames size = 0\nBesselFrames size = 0\n"},
        {1, "checking if any frames do not have curves\nFrame #0 is empty \n"
            "CubicFrames size = 0\nLinearFrames size = 0\nBesselFrames size = 0\n"},
        {2, "checking if any frames do not have curves\nFrame #0 is empty \nFrame #1 is empty \n"
            "CubicFrames size = 0\nLinearFrames size = 0\nBesselFrames size = 0\n"},
        {3, "checking if any frames do not have curves\nFrame #0 is empty \nFrame #2 is empty \n"
            "CubicFrames size = 1\nLinearFrames size = 1\nBesselFrames size = 0\n"},
        {4, "checking if any frames do not have curves\nFrame #0 is empty \nFrame #3 is empty \n"
            "CubicFrames size = 2\nLinearFrames size = 2\nBesselFrames size = 1\n"},
        {10, "checking if any frames do not have curves\nFrame #0 is empty \nFrame #9 is empty \n"
             "CubicFrames size = 8\nLinearFrames size = 8\nBesselFrames size = 7\n"},
    };
    for (const SizeCase& c : cases) {
        straight_track(c.frames, START, STEP);
        EXPECT_EQ(fit_and_capture(), c.transcript) << c.frames << " frames";
    }
}

/* A track file of segments far apart along a meridian: each number in
   shape is a segment of that many fixes 11 m apart, "S" begins the next
   segment of the track, "T" the next track; segments begin 500 m apart. */
std::string segmented_track(const std::string& shape)
{
    std::istringstream words(shape);
    std::string word, text = "T=first\n";
    int segment = 0, fix = 0;
    while (words >> word) {
        if (word == "S" || word == "T") {
            text += word == "S" ? "S\n" : "T=next\n";
            continue;
        }
        // Each fix moves 11 m north at about 111200 m per degree, and segment s starts s * 500 m
        // along. The clock advances one second per fix across the whole file.
        for (int i = 0; i < std::stoi(word); ++i, ++fix) {
            char line[96];
            snprintf(line, sizeof line, "D=2010-08-05T14:%02d:%02d,P=%.7f 14.0,V=2.0\n",
                     fix / 60 % 60, fix % 60, 45.0 + (segment * 500.0 + i * 11.0) / 111200);
            text += line;
        }
        ++segment;
    }
    return text;
}

void read_segmented_track(const std::string& shape)
{
    forget_track();
    std::istringstream in(segmented_track(shape));
    // Reading and piecing print progress, which is captured and dropped.
    testing::internal::CaptureStdout();
    read_track_stream(in, "segments.track");
    finish_pieces("segments.track");
    testing::internal::GetCapturedStdout();
}

double distance(double ax, double ay, double az, double bx, double by, double bz)
{
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by) + (az - bz) * (az - bz));
}

/* Metres from p to the nearest frame. */
double to_nearest_frame(double x, double y, double z)
{
    // A linear scan over every frame, which is enough for tracks of a few dozen frames.
    double nearest = INFINITY;
    for (const TrackPoint* f : frames)
        nearest = std::min(nearest, distance(x, y, z, f->ecef_x, f->ecef_y, f->ecef_z));
    return nearest;
}

/* The first thing fitted or sampled further than a step from the frames,
   "" when there is none: a curve, chord or handle reaching across a break
   lies hundreds of metres out in the gap.  A chord spans two steps: 22 m. */
std::string first_in_a_gap()
{
    for (size_t i = 0; i < frames.size(); ++i) {
        const TrackPoint* p = frames[i];
        // The comparison is negated so that a NaN distance also fails. The 25 m limit sits just
        // above the 22 m chord.
        if (!(p->frame_distance < 25.0f))
            return "the chord of frame " + std::to_string(i);
        // Handles are checked only on frames that have a cubic. The 12 m limit is just over one 11
        // m step.
        if (frame_has_cubic(p) &&
            !(distance(p->control_point[0], p->control_point[1], p->control_point[2], p->ecef_x,
                       p->ecef_y, p->ecef_z) < 12.0))
            return "the handle of frame " + std::to_string(i);
    }
    const char* names[] = {"linear", "cubic", "Bessel"};
    // `names` is indexed by family in the order linear, cubic, Bessel.
    for (int family = 0; family < FAMILY_COUNT; ++family) {
        const CurveList& list = curve_list_of(family);
        for (size_t k = 0; k < list.size(); ++k) {
            const CurveSample& s = list[k];
            if (!(to_nearest_frame(s.ecef_x, s.ecef_y, s.ecef_z) < 12.0) ||
                !(s.frame_distance < 25.0f))
                return std::string(names[family]) + " sample " + std::to_string(k);
        }
    }
    return "";
}

TEST(FitTrackCurves, EachSegmentIsFittedAsAWholeTrackIs)
{
    const struct {
        const char* shape;
        const char* empty; /* the frames said to be empty */
        // Each segment is fitted like a track of its own, with its own ends empty. For "5 S 4",
        // frames 0, 4, 5 and 8 are empty, cubic has 3 + 2 = 5 entries and Bessel has 2 + 1 = 3.
        // Segments of one or two frames add only empty frames.
        int cubic, bessel; /* the lists' sizes; the linear list's is the cubic's */
    } cases[] = {
        {"1 S 1", "0 1", 0, 0},
        {"2 S 3", "0 1 2 4", 1, 0},
        {"3 S 1 S 3", "0 2 3 4 6", 2, 0},
        {"5 S 4", "0 4 5 8", 5, 3},
        {"4 T 4", "0 3 4 7", 4, 2},
        {"3 S 2 S 1 S 6 T 2 S 4", "0 2 3 4 5 6 11 12 13 14 17", 7, 4},
    };
    for (const auto& c : cases) {
        read_segmented_track(c.shape);
        std::string expected = "checking if any frames do not have curves\n";
        std::istringstream empty(c.empty);
        for (int frame; empty >> frame;)
            expected += "Frame #" + std::to_string(frame) + " is empty \n";
        expected += "CubicFrames size = " + std::to_string(c.cubic) +
                    "\nLinearFrames size = " + std::to_string(c.cubic) +
                    "\nBesselFrames size = " + std::to_string(c.bessel) + "\n";
        EXPECT_EQ(fit_and_capture(), expected) << c.shape;
        EXPECT_EQ(LinearFrames.size(), static_cast<size_t>(c.cubic)) << c.shape;
        EXPECT_EQ(BesselFrames.size(), static_cast<size_t>(c.bessel)) << c.shape;

        /* Four samples a segment put samples between the frames: none in a
           gap, neither from the load's fit nor from the refit after a
           height change. */
        samples_per_segment = 4.0f;
        fit_and_capture();
        EXPECT_EQ(CubicFrames.size(), 4u * c.cubic) << c.shape;
        EXPECT_EQ(first_in_a_gap(), "") << c.shape;
        // Refits, resamples and samples again, in that order, as after a height change. The gap
        // check then runs on the new lists.
        fit_frame_segments();
        resample_curve_lists();
        sample_all_curve_lists();
        EXPECT_EQ(BesselFrames.size(), 4u * c.bessel) << c.shape;
        EXPECT_EQ(first_in_a_gap(), "") << c.shape << ", refitted";
        samples_per_segment = 1.0f;
    }
}

TEST(FitTrackCurves, ATrackStandingStillHasNoNaN)
{
    // A zero step makes all eight frames coincide. Their distances must come out as zero, with no
    // NaN.
    const double still[3] = {0.0, 0.0, 0.0};
    straight_track(8, START, still);
    /* And a receiver that stops for a while in the middle of a walk. */
    frames.push_back(frame_at(START[0] + 5, START[1], START[2]));
    frames.push_back(frame_at(START[0] + 9, START[1], START[2]));
    fit_and_capture();
    for (const TrackPoint* p : frames) {
        EXPECT_TRUE(finite_record(*p));
        for (float c : p->cubic_coeffs)
            EXPECT_TRUE(std::isfinite(c));
    }
    // Frame 3 has identical neighbours, so its tangent and distance are exactly zero.
    EXPECT_EQ(frames[3]->tangent[0], 0.0f);
    EXPECT_EQ(frames[3]->frame_distance, 0.0f);
    for (const CurveList* list : {&CubicFrames, &LinearFrames, &BesselFrames})
        for (const CurveSample& sample : *list)
            EXPECT_TRUE(finite_record(sample));
}

struct BandCase {
    float s;
    float r, g, b;
};

TEST(BandColour, RunsFromRedThroughGreenToBlueInBandsOfTheThreshold)
{
    const float T = 10.0f;
    // The colour changes in bands of width T. From 0 to T green rises, from T to 2T red falls,
    // from 2T to 3T blue rises, from 3T to 4T green falls and from 4T to 5T blue falls. Past 5T
    // blue keeps falling below zero, so 60 gives -1.
    const BandCase cases[] = {
        {0, 1, 0, 0},  {5, 1, 0.5f, 0},  {10, 1, 1, 0}, {15, 0.5f, 1, 0},
        {20, 0, 1, 0}, {25, 0, 1, 0.5f}, {30, 0, 1, 1}, {35, 0, 0.5f, 1},
        {40, 0, 0, 1}, {45, 0, 0, 0.5f}, {50, 0, 0, 0}, {60, 0, 0, -1},
    };
    for (const BandCase& c : cases) {
        float rgb[3];
        band_colour(c.s, T, rgb);
        EXPECT_FLOAT_EQ(rgb[0], c.r) << "s " << c.s;
        EXPECT_FLOAT_EQ(rgb[1], c.g) << "s " << c.s;
        EXPECT_FLOAT_EQ(rgb[2], c.b) << "s " << c.s;
    }
}

TEST(CurveControls, ThresholdStopsAtOneAndSaysNothingThere)
{
    // A third `threshold_down` from 1 leaves the threshold at 1 and prints nothing. The value is
    // reset to 10 afterwards for other tests.
    threshold = 3.0f;
    testing::internal::CaptureStdout();
    threshold_down();
    threshold_down();
    threshold_down();
    threshold_up();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "threshold: 2\nthreshold: 1\nthreshold: 2\n");
    EXPECT_EQ(threshold, 2.0f);
    threshold = 10.0f;
}

TEST(CurveControls, CurveIndexStaysWithinTheFrames)
{
    straight_track(5, START, STEP);
    // With five frames the index stays within 0 to 3. Unlike the threshold, each press prints even
    // when clamped at a bound.
    curve_index = 1;
    testing::internal::CaptureStdout();
    curve_index_up();
    curve_index_up();
    curve_index_up();
    curve_index_down();
    curve_index_down();
    curve_index_down();
    curve_index_down();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "curve index: 2\ncurve index: 3\ncurve index: 3\n"
              "curve index: 2\ncurve index: 1\ncurve index: 0\ncurve index: 0\n");
    // Restores the index for later tests.
    curve_index = 1;
}

} // namespace
