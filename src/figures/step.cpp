/*
 * step.cpp - steps between fixes, and the table of distances from the
 * start.
 *
 * The table costs a geodesic a frame (a million take 0.4 s), so it is
 * made once a load, on the thread that asks for it; the statistics, which
 * may be computed on another thread while the load goes on, measure their
 * steps with fix_step() and keep out of it.
 *
 * Entry points: see step.h.
 */
#include "step.h"

#include "../track/extent.h"
#include "../track/frame_fixes.h"
#include "../track/geodesy.h"
#include "../track/pieces.h"
#include "../track/track_point.h"

#include <cmath>
#include <vector>

/* The table, for the frames of one load as they stood when it was made. */
static std::vector<double> metres_at;        /* from the first frame */
static long table_generation = -1;           /* track_generation it was last found good for */
static const TrackPoint* table_of = nullptr; /* the first frame it was made for */
static size_t table_frames = 0;              /* and the number of frames */
static size_t table_fixes = 0;               /* and of their full fixes */

static Step step_of(double metres, double seconds)
{
    Step step = {metres, seconds, NAN};
    if (seconds > 0.0 && std::isfinite(seconds))
        step.speed = metres / seconds;
    return step;
}

Step step_between(const FrameFix& a, const FrameFix& b)
{
    return step_of(geodesic_distance(a.latitude, a.longitude, b.latitude, b.longitude),
                   b.time - a.time);
}

Step fix_step(size_t from, size_t to)
{
    return step_between(frame_fix(from), frame_fix(to));
}

/* The frames are those the table was made for: the same records, as many. */
static bool table_is_of_frames()
{
    const TrackPoint* first = frames.empty() ? nullptr : frames[0];
    return first == table_of && frames.size() == table_frames && frame_fixes.size() == table_fixes;
}

/* Records are never freed, so another load has another first record; a
   new generation of the same records is a height change, which moves the
   drawn positions and no fix. */
static void settle_table()
{
    if (table_generation == track_generation && table_is_of_frames())
        return;
    table_generation = track_generation;
    if (table_is_of_frames())
        return;
    table_of = frames.empty() ? nullptr : frames[0];
    table_frames = frames.size();
    table_fixes = frame_fixes.size();
    metres_at.assign(frames.size(), 0.0);
    /* A segment's first frame stands where the last one ended: the way
       across a break between segments is no way travelled. */
    for (const SegmentPiece& segment : frame_segments()) {
        size_t first = segment.first;
        if (first > 0)
            metres_at[first] = metres_at[first - 1];
        for (size_t i = first + 1; i < first + segment.count; ++i)
            metres_at[i] = metres_at[i - 1] + fix_step(i - 1, i).metres;
    }
}

double metres_from_start(size_t i)
{
    settle_table();
    return i < metres_at.size() ? metres_at[i] : NAN;
}

Step track_step(size_t from, size_t to)
{
    settle_table();
    if (from >= metres_at.size() || to >= metres_at.size())
        return step_of(NAN, NAN);
    return step_of(metres_at[to] - metres_at[from], frame_fix(to).time - frame_fix(from).time);
}

void forget_steps()
{
    std::vector<double>().swap(metres_at);
    table_generation = -1;
    table_of = nullptr;
    table_frames = table_fixes = 0;
}
