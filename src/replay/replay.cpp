/*
 * replay.cpp - play seconds, and the moment of the track at each.
 *
 * The table of play seconds is made when the replay is first asked for,
 * not at load, as is that of distances (step.h): a track that is never
 * played costs nothing.  Paused, nothing here runs.
 *
 * Entry points: see replay.h.
 */
#include "replay.h"

#include "../base/messages.h"
#include "../curves/curve_fitting.h"
#include "../figures/step.h"
#include "../track/frame_fixes.h"
#include "../track/pieces.h"
#include "../track/track_point.h"

#include <algorithm>
#include <cmath>
#include <vector>

/* A step of time longer than this many usual steps, and than
   GAP_LEAST_SECONDS, is a pause in the recording: crossed at once. */
static const double GAP_STEPS = 10.0;
static const double GAP_LEAST_SECONDS = 30.0;
enum {
    ARC_STEPS = 16,              /* chords a cubic's length is measured by */
    USUAL_STEP_SAMPLES = 100001, /* steps of time the usual one is the median of */
};

bool replay_common_start = false;
bool replay_started = false;
bool replay_playing = false;
bool replay_following = false;
double replay_rate = REPLAY_START_RATE;
double replay_time = 0;

/* The table, for the frames of one load as they stood when it was made. */
static std::vector<double> play_at;          /* play seconds of each frame */
static long long out_of_order = 0;           /* frames earlier than the one before them */
static bool any_time = false;                /* some frame has a time */
static const TrackPoint* table_of = nullptr; /* the first frame the table was made for */
static size_t table_size = 0;                /* and the number of frames */

/* The common clock of tracks played together.  A run is a track's stretch
   of played steps, timed and in order: along it the clock's UTC and the
   track's play seconds go up alike.  The clock plays the times some run
   covers and crosses every other time at once: the nights between rides,
   and the time no track is recording. */
struct ClockRun {
    double utc_start, utc_end; /* the fixes' times at its ends */
    double play_start;         /* play_at of its first frame */
    size_t track;
};
struct ClockSpan {
    double utc_start, utc_end; /* runs that overlap, merged */
    double clock_start;        /* the clock's play seconds at its start */
};
static std::vector<ClockRun> runs;     /* by utc_start */
static std::vector<double> runs_reach; /* the latest utc_end of runs[0 .. k] */
static std::vector<ClockSpan> spans;   /* by utc_start, none overlapping */
static double longest_track = 0;       /* the play seconds of the longest track */

static double distance(const double a[3], const double b[3])
{
    return sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                (a[2] - b[2]) * (a[2] - b[2]));
}

static void position_of(const TrackPoint* p, double xyz[3])
{
    xyz[0] = p->ecef_x;
    xyz[1] = p->ecef_y;
    xyz[2] = p->ecef_z;
}

/* Frame i follows frame i - 1 in the same segment: there is a step of
   the recording between them, not a break. */
static bool steps_from_previous(size_t i)
{
    return frame_segments()[segment_of_frame(i)].first < i;
}

/* The frames of track k: [*first, *end). */
static void track_frames(size_t k, size_t* first, size_t* end)
{
    const TrackPiece& track = frame_tracks()[k];
    const SegmentPiece& last = frame_segments()[track.first_segment + track.segment_count - 1];
    *first = frame_segments()[track.first_segment].first;
    *end = last.first + last.count;
}

/* The median step of time between fixes of a segment, over a sample of
   the steps. */
static double usual_step()
{
    std::vector<double> steps;
    size_t n = frames.size();
    size_t stride = n / USUAL_STEP_SAMPLES + 1;
    for (size_t i = 1; i < n; i += stride) {
        double step = frame_fix(i).time - frame_fix(i - 1).time;
        if (step > 0 && steps_from_previous(i))
            steps.push_back(step);
    }
    if (steps.empty())
        return 0;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

/* The play seconds of a step of time: none for a pause in the recording,
   a step back or a time not known. */
static double played(double step, double gap)
{
    return step > 0 && step <= gap ? step : 0;
}

/* The break between two segments is crossed at once, and a segment
   that begins earlier than the last one ended is no clock set back. */
static void make_table()
{
    size_t n = frames.size();
    double gap = std::max(GAP_STEPS * usual_step(), GAP_LEAST_SECONDS);
    play_at.assign(n, 0);
    out_of_order = 0;
    any_time = false;
    for (size_t i = 0; i < n && !any_time; ++i)
        any_time = !std::isnan(frame_fix(i).time);
    for (const SegmentPiece& segment : frame_segments()) {
        size_t first = segment.first;
        if (first > 0)
            play_at[first] = play_at[first - 1];
        for (size_t i = first + 1; i < first + segment.count; ++i) {
            double step = frame_fix(i).time - frame_fix(i - 1).time;
            out_of_order += step < 0;
            play_at[i] = play_at[i - 1] + played(step, gap);
        }
    }
}

/* The runs of track k: its steps played, one after another, each run
   ended by a step that is not (a pause, a step back, a break). */
static void add_runs_of(size_t k)
{
    size_t first, end;
    track_frames(k, &first, &end);
    size_t start = first;
    for (size_t i = first + 1; i <= end; ++i) {
        if (i < end && play_at[i] > play_at[i - 1])
            continue;
        if (play_at[i - 1] > play_at[start])
            runs.push_back({frame_fix(start).time, frame_fix(i - 1).time, play_at[start], k});
        start = i;
    }
}

/* The runs of every track by their start, and the spans of the clock
   they make: each span the union of runs that overlap, played one after
   the other. */
static void make_clock()
{
    runs.clear();
    runs_reach.clear();
    spans.clear();
    longest_track = 0;
    if (frame_tracks().size() < 2)
        return;
    for (size_t k = 0; k < frame_tracks().size(); ++k) {
        size_t first, end;
        track_frames(k, &first, &end);
        longest_track = std::max(longest_track, play_at[end - 1] - play_at[first]);
        add_runs_of(k);
    }
    std::sort(runs.begin(), runs.end(), [](const ClockRun& a, const ClockRun& b) {
        return a.utc_start < b.utc_start || (a.utc_start == b.utc_start && a.track < b.track);
    });
    double reach = -INFINITY;
    for (const ClockRun& run : runs) {
        reach = std::max(reach, run.utc_end);
        runs_reach.push_back(reach);
        if (!spans.empty() && run.utc_start <= spans.back().utc_end) {
            spans.back().utc_end = std::max(spans.back().utc_end, run.utc_end);
            continue;
        }
        double clock = spans.empty() ? 0
                                     : spans.back().clock_start + spans.back().utc_end -
                                           spans.back().utc_start;
        spans.push_back({run.utc_start, run.utc_end, clock});
    }
}

void prepare_replay()
{
    const TrackPoint* first = frames.empty() ? nullptr : frames[0];
    if (first == table_of && frames.size() == table_size)
        return;
    /* Another load: the replay starts again. */
    table_of = first;
    table_size = frames.size();
    replay_started = replay_playing = false;
    replay_time = 0;
    make_table();
    make_clock();
    if (out_of_order > 0) {
        say("replay: %lld fixes earlier than the fix before them, played in file order\n",
            out_of_order);
    }
}

double replay_duration()
{
    return play_at.empty() ? 0 : play_at.back();
}

long long replay_out_of_order()
{
    return out_of_order;
}

/* The point at the share u of the length of the cubic from frame i to the
   next; along the chord where the frame has none (the first frame). */
static void segment_point(size_t i, double u, double xyz[3])
{
    double a[3], b[3];
    position_of(frames[i], a);
    position_of(frames[i + 1], b);
    if (!frame_has_cubic(frames[i])) {
        for (int k = 0; k < 3; ++k)
            xyz[k] = a[k] + u * (b[k] - a[k]);
        return;
    }
    double points[ARC_STEPS + 1][3], lengths[ARC_STEPS + 1] = {0};
    for (int s = 0; s <= ARC_STEPS; ++s) {
        cubic_at(frames[i], static_cast<float>(s) / ARC_STEPS, points[s]);
        if (s > 0)
            lengths[s] = lengths[s - 1] + distance(points[s - 1], points[s]);
    }
    double want = u * lengths[ARC_STEPS];
    int s = 0;
    while (s + 1 < ARC_STEPS && lengths[s + 1] < want)
        ++s;
    double chord = lengths[s + 1] - lengths[s];
    double part = chord > 0 ? (want - lengths[s]) / chord : 0;
    part = std::max(0.0, std::min(1.0, part));
    cubic_at(frames[i], static_cast<float>((s + part) / ARC_STEPS), xyz);
}

static double between(double a, double b, double u)
{
    return a + u * (b - a);
}

/* The speed of the step a moment at frame i is on: the step to the next
   frame, or at the last frame of its segment the last step of it that is
   played. */
static double speed_at(size_t i)
{
    const SegmentPiece& segment = frame_segments()[segment_of_frame(i)];
    if (i + 1 < segment.first + segment.count)
        return track_step(i, i + 1).speed;
    while (i > segment.first && !(play_at[i] > play_at[i - 1]))
        --i;
    return i > segment.first ? track_step(i - 1, i).speed : NAN;
}

/* The last frame of [first, end) at or before play seconds t (within
   play_at[first] .. play_at[end - 1]): a step played as none, a break
   between segments among them, is never inside. */
static size_t frame_at(size_t first, size_t end, double t)
{
    return static_cast<size_t>(std::upper_bound(play_at.begin() + first, play_at.begin() + end, t) -
                               play_at.begin()) -
           1;
}

/* The place at play seconds t among the frames [first, end), clamped to
   them: the frame *i it follows, at the share *u of the step to the next. */
static void place_within(size_t first, size_t end, double* t, size_t* i, double* u, double ecef[3])
{
    *t = std::max(play_at[first], std::min(play_at[end - 1], *t));
    *i = frame_at(first, end, *t);
    *u = 0;
    if (*i + 1 < end)
        *u = (*t - play_at[*i]) / (play_at[*i + 1] - play_at[*i]);
    else
        *i = end - 1;
    if (*u > 0)
        segment_point(*i, *u, ecef);
    else
        position_of(frames[*i], ecef);
}

/* The moment at play seconds t among the frames [first, end), its
   distance counted from the first of them. */
static void moment_within(size_t first, size_t end, double t, MomentFigures* moment)
{
    size_t i;
    double u;
    place_within(first, end, &t, &i, &u, moment->ecef);
    const TrackPoint* p = frames[i];
    const TrackPoint* q = i + 1 < end ? frames[i + 1] : p;
    moment->utc = frame_fix(i).time + (t - play_at[i]);
    moment->metres = metres_from_start(i);
    if (u > 0)
        moment->metres = between(moment->metres, metres_from_start(i + 1), u);
    if (first > 0)
        moment->metres -= metres_from_start(first);
    moment->speed = speed_at(i);
    moment->height = between(p->altitude, q->altitude, u);
}

bool replay_moment(double t, MomentFigures* moment)
{
    prepare_replay();
    if (frames.empty())
        return false;
    moment_within(0, frames.size(), t, moment);
    return true;
}

double replay_segment_start(double t)
{
    prepare_replay();
    if (play_at.empty())
        return 0;
    t = std::max(0.0, std::min(replay_duration(), t));
    return play_at[frame_segments()[segment_of_frame(frame_at(0, play_at.size(), t))].first];
}

bool replay_together()
{
    return frame_tracks().size() > 1;
}

double replay_track_duration(size_t track)
{
    prepare_replay();
    size_t first, end;
    track_frames(track, &first, &end);
    return play_at[end - 1] - play_at[first];
}

bool replay_track_moment(size_t track, double t, MomentFigures* moment)
{
    prepare_replay();
    if (track >= frame_tracks().size() || frames.empty())
        return false;
    size_t first, end;
    track_frames(track, &first, &end);
    moment_within(first, end, play_at[first] + t, moment);
    return true;
}

void replay_track_place(size_t track, double t, double ecef[3])
{
    prepare_replay();
    size_t first, end, i;
    double u;
    track_frames(track, &first, &end);
    t += play_at[first];
    place_within(first, end, &t, &i, &u, ecef);
}

double replay_track_segment_start(size_t track, double t)
{
    prepare_replay();
    size_t first, end;
    track_frames(track, &first, &end);
    t = std::max(play_at[first], std::min(play_at[end - 1], play_at[first] + t));
    return play_at[frame_segments()[segment_of_frame(frame_at(first, end, t))].first] -
           play_at[first];
}

/* The clock's span at its play seconds t: the last that begins at or before. */
static const ClockSpan& span_at(double t)
{
    auto after = std::upper_bound(spans.begin(), spans.end(), t,
                                  [](double at, const ClockSpan& s) { return at < s.clock_start; });
    return after == spans.begin() ? spans.front() : *(after - 1);
}

double replay_clock_utc(double t)
{
    prepare_replay();
    if (spans.empty() || replay_common_start)
        return NAN;
    const ClockSpan& span = span_at(std::max(0.0, t));
    return std::min(span.utc_end, span.utc_start + (std::max(0.0, t) - span.clock_start));
}

/* As replay_play_duration(), of the table as it stands. */
static double play_duration()
{
    if (!replay_together())
        return replay_duration();
    if (replay_common_start)
        return longest_track;
    if (spans.empty())
        return 0;
    return spans.back().clock_start + spans.back().utc_end - spans.back().utc_start;
}

double replay_play_duration()
{
    prepare_replay();
    return play_duration();
}

/* On the common clock: each track one of whose runs covers utc, once,
   the runs found backwards from the last that begins by then for as long
   as an earlier one reaches that far. */
static void tracks_on_clock(double utc, std::vector<TrackAt>* shown)
{
    size_t k = static_cast<size_t>(
        std::upper_bound(runs.begin(), runs.end(), utc,
                         [](double at, const ClockRun& r) { return at < r.utc_start; }) -
        runs.begin());
    size_t from = shown->size();
    while (k > 0 && runs_reach[k - 1] >= utc) {
        const ClockRun& run = runs[--k];
        if (run.utc_end < utc)
            continue;
        bool again = false;
        for (size_t j = from; j < shown->size() && !again; ++j)
            again = (*shown)[j].track == run.track;
        if (again)
            continue;
        size_t first, end;
        track_frames(run.track, &first, &end);
        shown->push_back({run.track, run.play_start - play_at[first] + (utc - run.utc_start)});
    }
}

void replay_tracks_at(double t, std::vector<TrackAt>* shown)
{
    prepare_replay();
    shown->clear();
    if (!replay_together())
        return;
    if (!replay_common_start) {
        if (!spans.empty())
            tracks_on_clock(replay_clock_utc(t), shown);
        return;
    }
    /* From a common start, a track that has finished stands at its end. */
    for (size_t k = 0; k < frame_tracks().size(); ++k) {
        double duration = replay_track_duration(k);
        if (duration > 0)
            shown->push_back({k, std::max(0.0, std::min(duration, t))});
    }
}

void toggle_common_start()
{
    prepare_replay();
    replay_common_start = !replay_common_start;
    replay_time = 0;
    say("%s", replay_common_start ? "replay: all tracks from a common start\n"
                                  : "replay: all tracks on the common clock\n");
}

void toggle_replay()
{
    prepare_replay();
    if (!any_time) {
        say("replay: no times in the file, nothing to play\n");
        return;
    }
    if (replay_play_duration() <= 0) {
        say("replay: the track has no times to play\n");
        return;
    }
    replay_started = true;
    replay_playing = !replay_playing;
    if (replay_playing && replay_time >= replay_play_duration())
        replay_time = 0;
    if (replay_playing)
        say("replay: playing at %.0fx\n", replay_rate);
    else
        say("replay: paused\n");
}

static void set_rate(double rate)
{
    replay_rate = std::max(REPLAY_SLOWEST_RATE, std::min(REPLAY_FASTEST_RATE, rate));
    say("replay rate: %.0fx\n", replay_rate);
}

void replay_faster()
{
    set_rate(replay_rate * 2);
}

void replay_slower()
{
    set_rate(replay_rate / 2);
}

static void jump_to(double t)
{
    prepare_replay();
    replay_started = !frames.empty();
    replay_time = t;
}

void replay_to_start()
{
    jump_to(0);
}

void replay_to_end()
{
    /* The duration of the frames as they stand, not of the table before. */
    prepare_replay();
    jump_to(replay_play_duration());
}

void advance_replay(double real_seconds)
{
    if (!replay_playing || !(real_seconds > 0))
        return;
    replay_time += real_seconds * replay_rate;
    double duration = play_duration();
    if (replay_time >= duration) {
        replay_time = duration;
        replay_playing = false;
        say("replay: at the end\n");
    }
}

void forget_replay()
{
    std::vector<double>().swap(play_at);
    out_of_order = 0;
    any_time = false;
    table_of = nullptr;
    table_size = 0;
    std::vector<ClockRun>().swap(runs);
    std::vector<double>().swap(runs_reach);
    std::vector<ClockSpan>().swap(spans);
    longest_track = 0;
    replay_started = replay_playing = false;
    replay_time = 0;
}
