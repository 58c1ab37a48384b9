/*
 * curve_fitting.h - tangents, cubic and linear segments and Bessel tables
 * fitted through the frames, and the curve lists sampled from them.
 *
 * Each segment of the track is fitted on its own: nothing is fitted or
 * sampled across the break between two segments.
 *
 * Entry points: fit_frame_curves(), sample_curve_lists(),
 * sampled_curve_list(), curve_list_size(), SampledRun, sampled_runs(),
 * compute_tangent(), fit_cubic(),
 * build_bessel_table(), the sampling functions, cubic_coefficient(),
 * frame_has_cubic(), frame_has_bessel_table(), the axis and coefficient
 * numbers, and the fitting globals.
 */
#ifndef KESTRIM_CURVE_FITTING_H
#define KESTRIM_CURVE_FITTING_H

#include "curve_lists.h"

#include <cstddef>
#include <vector>

/* The axes of a position, and the slots of a cubic's coefficients per axis
   in cubic_coeffs: a, b, c, d of a*t^3 + b*t^2 + c*t + d. */
enum { AXIS_X, AXIS_Y, AXIS_Z, AXES };
enum { CUBIC_A, CUBIC_B, CUBIC_C, CUBIC_D, COEFFS_PER_AXIS };

extern float samples_per_segment; /* samples per segment: t = i / samples_per_segment */
extern int frame_interval;        /* fixes per frame; divides frame_distance */
extern float control_scale;       /* Bezier handle length, as a share of frame_distance */

/* Tangents, segments and Bessel tables of the frames, each segment's on
   its own, and the empty-frame report. */
void fit_frame_curves();

/* The same without the report, when the frames have moved. */
void fit_frame_segments();

/* Reports the sizes of the three curve lists and leaves them empty: each
   is sampled from the frames' segments when first asked for. */
void sample_curve_lists();

/* The same without the report, when the frames have moved. */
void resample_curve_lists();

/* The samples a family's list has once filled, from the frame count. */
size_t curve_list_size(int family);

/* The list of a family, sampled from the frames' segments with its own
   tangents when it is not yet (BesselFrames for a number past the others). */
const CurveList& sampled_curve_list(int family);

/* The frames of one segment a list samples: sample_count() samples from
   each of frames first_frame .. first_frame + frames - 1. */
struct SampledRun {
    size_t first_frame;
    size_t frames;
};

/* The runs of a family's list in its order, one a segment that has any:
   the list's samples are theirs one after another, and a run's first and
   last samples have no neighbour in the next run. */
void sampled_runs(int family, std::vector<SampledRun>* runs);

/* Tangent and frame distance of current from its neighbours. */
void compute_tangent(const TrackPoint* previous, TrackPoint* current, const TrackPoint* next);

/* Cubic Bezier and linear segment from current to next. */
void fit_cubic(TrackPoint* current, const TrackPoint* next);

/* Bessel difference table of current from four consecutive frames. */
void build_bessel_table(const TrackPoint* previous, TrackPoint* current, const TrackPoint* next,
                        const TrackPoint* next_but_one);

/* Points of a frame's segments at parameter t in [0, 1): X, Y, Z in metres. */
void cubic_at(const TrackPoint* frame, float t, double xyz[3]);
void linear_at(const TrackPoint* frame, float t, double xyz[3]);
void bessel_at(const TrackPoint* frame, float t, double xyz[3]);

/* The parameters at which a segment is sampled: i / samples_per_segment. */
int sample_count();
float sample_parameter(int i);

/* Coefficient k (CUBIC_A .. CUBIC_D) of the frame's cubic on one axis. */
float cubic_coefficient(const TrackPoint* frame, int axis, int k);

/* True when the frame has a fitted cubic (every frame but its segment's
   first and last). */
bool frame_has_cubic(const TrackPoint* frame);

/* True when frame i has a Bessel table: a frame before it and two after it
   in its segment. */
bool frame_has_bessel_table(size_t i);

#endif
