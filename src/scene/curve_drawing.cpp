/*
 * curve_drawing.cpp - the GL side of the track and its curves.
 *
 * Each list is drawn as one batch from GL buffers, at the levels of detail
 * the view needs (point_buffers.h).  A curve list is sampled, and the
 * positions and levels of a batch built, on its first draw after a load (a
 * new track_generation); the colours are made again only when the
 * threshold or the colouring has changed since they were made.  The raw
 * fixes are red in the spacing colouring, and coloured by their value in
 * the others.  Nothing is drawn across the break between two segments
 * (pieces.h): the lists are sampled within segments, a segment's ends
 * have no handle, and the levels of detail thin each segment on its own.
 *
 * With a track selected (track_selection.h) the others are drawn in their
 * colours mixed towards the background, and the selected one is drawn
 * again over everything, so that no other track hides it where they cross.
 *
 * Entry points: see curve_drawing.h.
 */
#include "curve_drawing.h"

#include "point_buffers.h"
#include "../base/prefault.h"
#include "../curves/colouring.h"
#include "../curves/curve_controls.h"
#include "../curves/curve_fitting.h"
#include "../state/track_selection.h"
#include "../track/display_mapping.h"
#include "../track/extent.h"
#include "../track/pieces.h"

#include <GL/glut.h>

#include <vector>

static const float CENTRE_POINT_SIZE = 4.0f;
static const float BESSEL_POINT_SIZE = 3.0f;
static const float TRACK_POINT_SIZE = 2.0f;
static const float NO_VALUE_RGB[3] = {0.6f, 0.6f, 0.6f}; /* a point the colouring says nothing of */
static const float RAW_RGB[3] = {1, 0, 0}; /* the raw fixes in the spacing colouring */
/* Of its colour a track not selected keeps, the rest the white background's. */
static const float DIMMED_SHARE = 0.25f;
/* The coarsest level's spacing, as a share of the track's extent: finer
   than a pixel of the start view, where the extent spans a few hundred. */
static const double COARSEST_DIVISIONS = 1024.0;

/* One drawn list: its points and levels in GL buffers. */
struct PointBatch {
    PointBuffers buffers;
    float coloured_for = -1.0f; /* threshold the colours were made for; -1: none yet */
    int coloured_as = -1;       /* the colouring they were made for */
    long selected_for = -1;     /* the selected track they were made for (NO_TRACK: none) */
    long built_for = -1;        /* track_generation the positions were made for */
};

static PointBatch raw_batch;                   /* the frames */
static PointBatch curve_batches[FAMILY_COUNT]; /* LinearFrames, CubicFrames, BesselFrames */
static double detail_pixels = 0;               /* the levels' tolerance; 0: every point */

void set_detail_pixels(double pixels)
{
    detail_pixels = pixels;
}

/* True when the batch holds the current track; else it is emptied. */
static bool batch_is_current(PointBatch* batch)
{
    if (batch->built_for == track_generation)
        return true;
    free_point_buffers(&batch->buffers);
    batch->coloured_for = -1.0f;
    batch->coloured_as = -1;
    return false;
}

/* For frames and for curve samples alike. */
template <class Point>
static void push_view(std::vector<float>* xyz, const Point* p)
{
    xyz->push_back(static_cast<float>(p->view_x));
    xyz->push_back(static_cast<float>(p->view_y));
    xyz->push_back(static_cast<float>(p->view_z));
}

/* The positions, as floats, and their levels into the batch's buffers;
   piece_starts: where each segment's points begin among them. */
static void fill_batch(PointBatch* batch, const std::vector<float>& xyz,
                       const std::vector<size_t>& piece_starts)
{
    fill_point_buffers(&batch->buffers, xyz.data(), xyz.size() / 3, piece_starts,
                       view_range / COARSEST_DIVISIONS);
    batch->built_for = track_generation;
}

/* Where each segment's frames begin. */
static std::vector<size_t> frame_piece_starts()
{
    std::vector<size_t> starts;
    for (const SegmentPiece& segment : frame_segments())
        starts.push_back(segment.first);
    return starts;
}

/* Where each run of a list begins among its samples. */
static std::vector<size_t> sample_piece_starts(const std::vector<SampledRun>& runs)
{
    std::vector<size_t> starts;
    size_t per_frame = static_cast<size_t>(sample_count()), first = 0;
    for (const SampledRun& run : runs) {
        starts.push_back(first);
        first += run.frames * per_frame;
    }
    return starts;
}

static void draw_batch(const PointBatch& batch, bool coloured)
{
    draw_point_buffers(batch.buffers, coloured, detail_pixels);
}

/* The points first to first + count of the batch drawn again over all
   that is drawn: the selected track's. */
static void draw_over(const PointBatch& batch, bool coloured, size_t first, size_t count)
{
    GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    draw_point_range(batch.buffers, coloured, first, count, detail_pixels);
    if (depth)
        glEnable(GL_DEPTH_TEST);
}

/* The samples of a list that are the selected track's frames', as
   [*first, *first + *count); false when no track is selected. */
static bool selected_samples(const std::vector<SampledRun>& runs, size_t* first, size_t* count)
{
    size_t first_frame = 0, end_frame = 0;
    if (!selected_frames(&first_frame, &end_frame))
        return false;
    size_t per_frame = static_cast<size_t>(sample_count()), at = 0;
    *first = *count = 0;
    for (const SampledRun& run : runs) {
        size_t samples = run.frames * per_frame;
        if (run.first_frame < first_frame)
            *first = at + samples;
        else if (run.first_frame < end_frame)
            *count += samples;
        at += samples;
    }
    return true;
}

void draw_centre_of_gravity()
{
    glPointSize(CENTRE_POINT_SIZE);
    glColor3f(0, 0, 1);
    glBegin(GL_POINTS);
    glVertex3d(centre_x, centre_y, centre_z);
    glEnd();
}

/* A segment's first and last frames have no handle. */
void draw_tangent_lines()
{
    glColor3f(0, 0, 1);
    glBegin(GL_LINES);
    for (const SegmentPiece& segment : frame_segments())
        for (size_t i = segment.first + 1; i + 1 < segment.first + segment.count; ++i) {
            const TrackPoint* p = frames[i];
            DisplayPosition start = to_display(cubic_coefficient(p, AXIS_X, CUBIC_D),
                                               cubic_coefficient(p, AXIS_Y, CUBIC_D),
                                               cubic_coefficient(p, AXIS_Z, CUBIC_D));
            DisplayPosition control =
                to_display(p->control_point[0], p->control_point[1], p->control_point[2]);
            glVertex3d(start.x, start.y, start.z);
            glVertex3d(control.x, control.y, control.z);
        }
    glEnd();
}

void draw_bessel_segment()
{
    if (curve_index < 0 || !frame_has_bessel_table(static_cast<size_t>(curve_index)))
        return;
    const TrackPoint* frame = frames[curve_index];
    glPointSize(BESSEL_POINT_SIZE);
    glColor3f(0, 0, 0);
    glBegin(GL_POINTS);
    int count = sample_count();
    for (int i = 0; i < count; ++i) {
        double xyz[3];
        bessel_at(frame, sample_parameter(i), xyz);
        DisplayPosition sample = to_display(xyz[0], xyz[1], xyz[2]);
        glVertex3d(sample.x, sample.y, sample.z);
    }
    glEnd();
}

static bool colours_are_current(const PointBatch& batch)
{
    return batch.coloured_for == threshold && batch.coloured_as == colouring &&
           batch.selected_for == selected_track();
}

/* A colour mixed towards the white background, for a track not selected;
   taken as it is drawn first, within 0 and 1 (the bands run below 0 past
   the last one). */
static void dim(const float rgb[3], float dimmed[3])
{
    for (int k = 0; k < 3; ++k) {
        float drawn = rgb[k] < 0 ? 0 : (rgb[k] > 1 ? 1 : rgb[k]);
        dimmed[k] = 1.0f - (1.0f - drawn) * DIMMED_SHARE;
    }
}

static bool frame_is_dimmed(size_t i)
{
    return selected_track() != NO_TRACK &&
           track_is_dimmed(frame_segments()[segment_of_frame(i)].track);
}

/* A colour of floats as the buffers keep it: bytes, opaque. */
static void to_bytes(const float rgb[3], unsigned char* rgba)
{
    for (int k = 0; k < 3; ++k) {
        float c = rgb[k] < 0 ? 0 : (rgb[k] > 1 ? 1 : rgb[k]);
        rgba[k] = static_cast<unsigned char>(c * 255.0f + 0.5f);
    }
    rgba[3] = 255;
}

/* The colour rgb of a point of frame i, dimmed when its track is not
   the one selected. */
static void to_frame_bytes(size_t i, float rgb[3], unsigned char* rgba)
{
    if (frame_is_dimmed(i))
        dim(rgb, rgb);
    to_bytes(rgb, rgba);
}

/* The colour of frame i by its value, grey where it has none. */
static void frame_colour(size_t i, unsigned char rgba[4])
{
    float value = 0, rgb[3];
    if (frame_colour_value(i, &value)) {
        value_colour(value, rgb);
    } else {
        for (int k = 0; k < 3; ++k)
            rgb[k] = NO_VALUE_RGB[k];
    }
    to_frame_bytes(i, rgb, rgba);
}

static void finish_colouring(PointBatch* batch, const std::vector<unsigned char>& rgba)
{
    colour_point_buffers(&batch->buffers, rgba.data());
    batch->coloured_for = threshold;
    batch->coloured_as = colouring;
    batch->selected_for = selected_track();
}

/* The samples of a list are those of its runs' frames, sample_count() a
   frame, one run after another. */
static void colour_curve_batch(PointBatch* batch, const CurveList& list, int family)
{
    std::vector<unsigned char> rgba;
    reserve_faulted_in(&rgba, list.size() * 4);
    rgba.resize(list.size() * 4);
    std::vector<SampledRun> runs;
    sampled_runs(family, &runs);
    size_t per_frame = static_cast<size_t>(sample_count()), i = 0;
    for (const SampledRun& run : runs)
        for (size_t frame = run.first_frame; frame < run.first_frame + run.frames; ++frame)
            for (size_t k = 0; k < per_frame && i < list.size(); ++k, ++i) {
                if (colouring == COLOURING_SPACING) {
                    float rgb[3];
                    spacing_colour(list[i].frame_distance * samples_per_segment, rgb);
                    to_frame_bytes(frame, rgb, &rgba[i * 4]);
                } else {
                    frame_colour(frame, &rgba[i * 4]);
                }
            }
    finish_colouring(batch, rgba);
}

static void colour_raw_batch()
{
    std::vector<unsigned char> rgba;
    reserve_faulted_in(&rgba, frames.size() * 4);
    rgba.resize(frames.size() * 4);
    for (size_t i = 0; i < frames.size(); ++i)
        frame_colour(i, &rgba[i * 4]);
    finish_colouring(&raw_batch, rgba);
}

void draw_curve_family(int family)
{
    if (family < 0 || family >= FAMILY_COUNT)
        return;
    PointBatch* batch = &curve_batches[family];
    const CurveList& list = sampled_curve_list(family);
    if (!batch_is_current(batch)) {
        std::vector<float> xyz;
        reserve_faulted_in(&xyz, list.size() * 3);
        for (const CurveSample& sample : list)
            push_view(&xyz, &sample);
        std::vector<SampledRun> runs;
        sampled_runs(family, &runs);
        fill_batch(batch, xyz, sample_piece_starts(runs));
    }
    if (!colours_are_current(*batch))
        colour_curve_batch(batch, list, family);
    glPointSize(TRACK_POINT_SIZE);
    draw_batch(*batch, true);
    if (selected_track() == NO_TRACK)
        return;
    std::vector<SampledRun> runs;
    size_t first = 0, count = 0;
    sampled_runs(family, &runs);
    if (selected_samples(runs, &first, &count))
        draw_over(*batch, true, first, count);
}

void draw_raw_frames()
{
    if (!batch_is_current(&raw_batch)) {
        std::vector<float> xyz;
        reserve_faulted_in(&xyz, frames.size() * 3);
        for (const TrackPoint* frame : frames)
            push_view(&xyz, frame);
        fill_batch(&raw_batch, xyz, frame_piece_starts());
    }
    glPointSize(TRACK_POINT_SIZE);
    bool coloured = colouring != COLOURING_SPACING;
    if (coloured && !colours_are_current(raw_batch))
        colour_raw_batch();
    size_t first = 0, end = 0;
    bool selected = selected_frames(&first, &end);
    float rgb[3] = {RAW_RGB[0], RAW_RGB[1], RAW_RGB[2]};
    if (selected)
        dim(RAW_RGB, rgb);
    glColor3fv(rgb);
    draw_batch(raw_batch, coloured);
    if (selected) {
        glColor3fv(RAW_RGB);
        draw_over(raw_batch, coloured, first, end - first);
    }
}
