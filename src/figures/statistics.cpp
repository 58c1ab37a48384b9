/*
 * statistics.cpp - the figures of the loaded track and their text.
 *
 * A step is the way from one frame to the next within a segment (pieces.h),
 * measured as step.h measures every step: its length is the geodesic
 * between their places as the lines write them, its time the difference
 * of their UTC times.  The break between two segments, or two tracks, is
 * no step: nothing is measured across it.  The rules a GPS user reads the
 * figures by:
 *   - moving: a step of time whose speed is above MOVING_KMH; standing
 *     still, or a pause however long, adds nothing to the moving time;
 *   - top speed: the highest median of the speeds of MAX_SPEED_STEPS
 *     consecutive steps of time of one segment, so that one jump of the
 *     receiver is never the top speed: it spoils one step (a fix thrown
 *     ahead), two (a fix thrown off and back) or three in a row (a
 *     receiver catching up after a lag);
 *   - ascent and descent: a climb counts from its lowest to its highest
 *     point once the height has turned back by CLIMB_FILTER_METRES or more
 *     (or the segment ended), so that noise below that adds nothing;
 *   - elapsed: each track's span from its first to its last timed fix,
 *     pauses within it and all, summed over the tracks, so that a file of
 *     trips made months apart is not months long.
 * A step without time (two fixes of one timestamp, or a fix without a
 * time at either end) adds to the distance only; the start and end are
 * those of the first and last fixes that have a time.
 *
 * Entry points: see statistics.h.
 */
#include "statistics.h"

#include "step.h"
#include "../base/text_format.h"
#include "../base/units.h"
#include "../track/frame_fixes.h"
#include "../track/pieces.h"
#include "../track/track_point.h"
#include "../track/track_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <future>
#include <vector>

TrackStatistics track_statistics = {}; /* all zero before a load */
static std::string statistics_block;   /* the text, empty before a load */

/* Each track's figures, measured with those of all from the same steps,
   so that a line a track of a long set does not measure every step
   again; and the frames they were measured for. */
struct EachTrack {
    std::vector<TrackStatistics> figures;
    const TrackPoint* first; /* records are never freed: another load has another */
    size_t frames, fixes, segments;
};
static EachTrack each_track = {std::vector<TrackStatistics>(), nullptr, 0, 0, 0};

/* The median of the speeds of each run of MAX_SPEED_STEPS, the highest;
   a segment of fewer steps has the median of them all.  Of an even count
   the lower middle, so that half the steps thrown off still do no harm. */
static double top_speed_of(const std::vector<double>& speeds)
{
    if (speeds.empty())
        return NAN;
    size_t run = std::min(speeds.size(), static_cast<size_t>(MAX_SPEED_STEPS));
    double top = 0.0;
    double window[MAX_SPEED_STEPS];
    for (size_t first = 0; first + run <= speeds.size(); ++first) {
        std::copy(speeds.begin() + first, speeds.begin() + first + run, window);
        std::nth_element(window, window + (run - 1) / 2, window + run);
        top = std::max(top, window[(run - 1) / 2]);
    }
    return top;
}

/* Ascent and descent with hysteresis: until the height has moved by the
   filter the trend is unknown; then the extreme of the trend is followed,
   and a turn back by the filter closes the climb or fall at it. */
struct ClimbFilter {
    int trend;        /* +1 climbing, -1 falling, 0 not yet known */
    double base;      /* where the climb or fall under way began */
    double extreme;   /* its highest (climbing) or lowest (falling) point so far */
    double low, high; /* while the trend is unknown */
};

static void start_climbs(ClimbFilter* f, double height)
{
    f->trend = 0;
    f->base = f->extreme = f->low = f->high = height;
}

static void climb_to(ClimbFilter* f, double height, TrackStatistics* s)
{
    if (f->trend == 0) {
        f->low = std::min(f->low, height);
        f->high = std::max(f->high, height);
        if (height - f->low >= CLIMB_FILTER_METRES) {
            f->trend = 1;
            f->base = f->low;
            f->extreme = height;
        } else if (f->high - height >= CLIMB_FILTER_METRES) {
            f->trend = -1;
            f->base = f->high;
            f->extreme = height;
        }
    } else if (f->trend * (height - f->extreme) > 0) {
        f->extreme = height;
    } else if (fabs(height - f->extreme) >= CLIMB_FILTER_METRES) {
        if (f->trend > 0)
            s->ascent += f->extreme - f->base;
        else
            s->descent += f->base - f->extreme;
        f->trend = -f->trend;
        f->base = f->extreme;
        f->extreme = height;
    }
}

/* The end of a segment closes the climb or fall under way. */
static void finish_climbs(const ClimbFilter* f, TrackStatistics* s)
{
    if (f->trend > 0)
        s->ascent += f->extreme - f->base;
    else if (f->trend < 0)
        s->descent += f->base - f->extreme;
}

/* The lowest and highest, and the climbs of one segment: the filter
   starts again at its first height and closes at its last. */
static void measure_segment_heights(const SegmentPiece& segment, TrackStatistics* s)
{
    ClimbFilter climbs = {0, 0.0, 0.0, 0.0, 0.0};
    bool started = false;
    for (size_t i = segment.first; i < segment.first + segment.count; ++i) {
        double height = frames[i]->altitude;
        if (std::isnan(height))
            continue;
        if (!s->has_heights) {
            s->has_heights = true;
            s->lowest = s->highest = height;
        }
        s->lowest = std::min(s->lowest, height);
        s->highest = std::max(s->highest, height);
        if (!started) {
            started = true;
            start_climbs(&climbs, height);
            continue;
        }
        climb_to(&climbs, height, s);
    }
    if (started)
        finish_climbs(&climbs, s);
}

static void measure_heights(TrackStatistics* s)
{
    for (const SegmentPiece& segment : frame_segments())
        measure_segment_heights(segment, s);
}

/* Below this many frames one thread measures every step sooner than a
   second one starts. */
static const size_t FRAMES_WORTH_A_HELPER = 100000;

static void measure_steps_between(size_t from, size_t to, Step* steps)
{
    for (size_t i = from; i < to; ++i)
        steps[i] = fix_step(i - 1, i);
}

/* steps[i]: from frame i - 1 to frame i (i from 1), the later half
   measured on another thread on a long track, since a million geodesics
   take 0.4 s; summed afterwards in frame order, to the same last bit. */
static std::vector<Step> steps_of_frames()
{
    size_t n = frames.size();
    std::vector<Step> steps(n);
    if (n < 2)
        return steps;
    size_t middle = n >= FRAMES_WORTH_A_HELPER ? n / 2 : n;
    std::future<void> later;
    if (middle < n) {
        try {
            later = std::async(std::launch::async, measure_steps_between, middle, n, steps.data());
        } catch (const std::exception&) {
            middle = n;
        }
    }
    measure_steps_between(1, middle, steps.data());
    if (later.valid())
        later.get();
    return steps;
}

/* Distance and moving time from the steps of one segment, and its top
   speed (NaN without a step of time). */
static double measure_segment_steps(const SegmentPiece& segment, const std::vector<Step>& steps,
                                    TrackStatistics* s)
{
    std::vector<double> speeds; /* metres a second of each step of time */
    speeds.reserve(segment.count);
    for (size_t i = segment.first + 1; i < segment.first + segment.count; ++i) {
        const Step& step = steps[i];
        s->metres += step.metres;
        if (std::isnan(step.speed))
            continue;
        speeds.push_back(step.speed);
        if (step.speed * SECONDS_PER_HOUR / METRES_PER_KM > MOVING_KMH) {
            s->moving_seconds += step.seconds;
            s->moving_metres += step.metres;
        }
    }
    return top_speed_of(speeds);
}

static void measure_tracks(const std::vector<Step>& steps, std::vector<TrackStatistics>* each);

/* Distance, moving time and top speed from the steps of each segment;
   each track's figures from the same steps. */
static void measure_steps(TrackStatistics* s, std::vector<TrackStatistics>* each)
{
    std::vector<Step> steps = steps_of_frames();
    for (const SegmentPiece& segment : frame_segments())
        s->top_speed = fmax(s->top_speed, measure_segment_steps(segment, steps, s));
    measure_tracks(steps, each);
}

/* The frames with a time, the first and last of those times, and the
   tracks' spans from their first to their last timed frame, summed. */
static void measure_times(TrackStatistics* s)
{
    const std::vector<SegmentPiece>& segments = frame_segments();
    for (const TrackPiece& track : frame_tracks()) {
        const SegmentPiece& first = segments[track.first_segment];
        const SegmentPiece& last = segments[track.first_segment + track.segment_count - 1];
        double track_start = NAN, track_end = NAN;
        for (size_t i = first.first; i < last.first + last.count; ++i) {
            double time = frame_fix(i).time;
            if (std::isnan(time))
                continue;
            if (std::isnan(track_start))
                track_start = time;
            track_end = time;
            if (s->timed++ == 0)
                s->start = time;
            s->end = time;
        }
        if (!std::isnan(track_start))
            s->elapsed += track_end - track_start;
    }
}

/* The lowest and highest speeds the frames recorded; NaN without any. */
static void measure_recorded_speeds(TrackStatistics* s)
{
    for (const TrackPoint* point : frames) {
        s->lowest_mph = fmin(s->lowest_mph, static_cast<double>(point->speed_mph));
        s->highest_mph = fmax(s->highest_mph, static_cast<double>(point->speed_mph));
    }
}

void compute_statistics()
{
    TrackStatistics s = {};
    s.fixes = static_cast<long long>(frames.size());
    s.skipped = std::max(0ll, fix_count - fixes_before_load - s.fixes);
    s.start = s.end = s.top_speed = NAN;
    s.lowest_mph = s.highest_mph = NAN;
    std::vector<TrackStatistics> each;
    if (!frames.empty()) {
        measure_times(&s);
        measure_recorded_speeds(&s);
        measure_steps(&s, &each);
        measure_heights(&s);
    }
    track_statistics = s;
    statistics_block = format_statistics(s, chosen_units());
    each_track.figures.swap(each);
    each_track.first = frames.empty() ? nullptr : frames[0];
    each_track.frames = frames.size();
    each_track.fixes = frame_fixes.size();
    each_track.segments = frames.empty() ? 0 : frame_segments().size();
}

const char* statistics_text()
{
    return statistics_block.c_str();
}

/* ------------------------------------------------------------ the text */

/* The duration's text (text_format.h) as a string. */
static std::string duration_string(double seconds)
{
    char text[DURATION_BYTES];
    return duration_text(seconds, text);
}

/* "2010-08-05 14:23:59 UTC", with milliseconds where the fix has them. */
static std::string time_text(double seconds)
{
    if (!std::isfinite(seconds))
        return "unknown";
    double milliseconds = round(seconds * 1000.0);
    double whole = floor(milliseconds / 1000.0);
    UtcDate date = utc_date(whole);
    char text[96];
    int length = snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02.0f", date.year,
                          date.month, date.day, date.hour, date.minute, floor(date.seconds));
    double part = milliseconds - whole * 1000.0;
    if (part >= 1.0 && part < 1000.0)
        snprintf(text + length, sizeof text - length, ".%03.0f", part);
    return std::string(text) + " UTC";
}

/* One line of the block, formatted as printf does. */
static void add_line(std::string* block, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
static void add_line(std::string* block, const char* format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    *block += line;
    *block += '\n';
}

/* A speed in metres a second in the units' speed, to a tenth. */
static std::string speed_number(double metres_per_second, const UnitNames& units)
{
    char text[64];
    snprintf(text, sizeof text, "%.1f",
             metres_per_second * SECONDS_PER_HOUR / units.metres_per_speed_distance);
    return text;
}

/* "6.1 km/h", or "none" without a speed. */
static std::string speed_text(double metres_per_second, const UnitNames& units)
{
    if (!std::isfinite(metres_per_second))
        return "none";
    return speed_number(metres_per_second, units) + " " + units.speed;
}

std::string format_statistics(const TrackStatistics& s, Units which)
{
    const UnitNames& units = unit_names(which);
    std::string block;
    /* Plain digits, for the scripts that read the block. */
    add_line(&block, "fixes: %lld (%lld skipped)", s.fixes, s.skipped);
    if (s.fixes == 0) {
        add_line(&block, "start: none");
        return block;
    }
    if (s.timed == 0) {
        /* Nothing that needs a time: no start, end or speed from them. */
        add_line(&block, "time: none in the file");
        add_line(&block, "distance: %.3f %s", s.metres / units.metres_per_distance, units.distance);
    } else {
        add_line(&block, "start: %s", time_text(s.start).c_str());
        add_line(&block, "elapsed: %s", duration_string(s.elapsed).c_str());
        add_line(&block, "distance: %.3f %s", s.metres / units.metres_per_distance, units.distance);
        add_line(&block, "end: %s", time_text(s.end).c_str());
        if (s.timed < s.fixes)
            add_line(&block, "without time: %lld of %lld fixes", s.fixes - s.timed, s.fixes);
        add_line(&block, "moving time: %s", duration_string(s.moving_seconds).c_str());
        double moving_speed = s.moving_seconds > 0 ? s.moving_metres / s.moving_seconds : NAN;
        add_line(&block, "moving speed: %s", speed_text(moving_speed, units).c_str());
        add_line(&block, "max speed: %s", speed_text(s.top_speed, units).c_str());
    }
    double metres_per_mile_an_hour = METRES_PER_MILE / SECONDS_PER_HOUR;
    if (std::isnan(s.lowest_mph))
        add_line(&block, "recorded speed: none in the file");
    else
        add_line(&block, "recorded speed: %s to %s %s",
                 speed_number(s.lowest_mph * metres_per_mile_an_hour, units).c_str(),
                 speed_number(s.highest_mph * metres_per_mile_an_hour, units).c_str(), units.speed);
    if (!s.has_heights)
        return block;
    add_line(&block, "lowest: %.0f %s", s.lowest / units.metres_per_height, units.height);
    add_line(&block, "highest: %.0f %s", s.highest / units.metres_per_height, units.height);
    add_line(&block, "ascent: %.0f %s", s.ascent / units.metres_per_height, units.height);
    add_line(&block, "descent: %.0f %s", s.descent / units.metres_per_height, units.height);
    return block;
}

std::string format_moment(const MomentFigures& m)
{
    const UnitNames& units = unit_names(chosen_units());
    std::string block;
    add_line(&block, "time: %s", time_text(m.utc).c_str());
    add_line(&block, "from start: %.3f %s", m.metres / units.metres_per_distance, units.distance);
    add_line(&block, "speed: %s", speed_text(m.speed, units).c_str());
    if (std::isfinite(m.height))
        add_line(&block, "height: %.0f %s", m.height / units.metres_per_height, units.height);
    return block;
}

/* ------------------------------------------------------------ each track */

/* The first and last frame of a track: [*first, *end). */
static void track_span(const TrackPiece& track, size_t* first, size_t* end)
{
    const std::vector<SegmentPiece>& segments = frame_segments();
    const SegmentPiece& last = segments[track.first_segment + track.segment_count - 1];
    *first = segments[track.first_segment].first;
    *end = last.first + last.count;
}

/* Its first and last timed frame, and the span between them. */
static void measure_track_times(size_t first, size_t end, TrackStatistics* s)
{
    for (size_t i = first; i < end; ++i) {
        double time = frame_fix(i).time;
        if (std::isnan(time))
            continue;
        if (s->timed++ == 0)
            s->start = time;
        s->end = time;
    }
    if (s->timed > 0)
        s->elapsed = s->end - s->start;
}

/* A track's figures before its steps: its fixes and times. */
static TrackStatistics start_track_figures(const TrackPiece& track)
{
    TrackStatistics s = {};
    s.start = s.end = s.top_speed = NAN;
    s.lowest_mph = s.highest_mph = NAN;
    size_t first = 0, end = 0;
    track_span(track, &first, &end);
    s.fixes = static_cast<long long>(end - first);
    measure_track_times(first, end, &s);
    return s;
}

/* steps[i - first]: the step to frame i of the track's segments, for i
   in [first, end). */
static TrackStatistics track_figures(const TrackPiece& track, const std::vector<Step>& steps,
                                     size_t first)
{
    TrackStatistics s = start_track_figures(track);
    const std::vector<SegmentPiece>& segments = frame_segments();
    for (size_t k = track.first_segment; k < track.first_segment + track.segment_count; ++k) {
        SegmentPiece shifted = segments[k];
        shifted.first -= first;
        s.top_speed = fmax(s.top_speed, measure_segment_steps(shifted, steps, &s));
        measure_segment_heights(segments[k], &s);
    }
    return s;
}

static void measure_tracks(const std::vector<Step>& steps, std::vector<TrackStatistics>* each)
{
    for (const TrackPiece& track : frame_tracks())
        each->push_back(track_figures(track, steps, 0));
}

/* Whether each_track was measured for the frames as they stand. */
static bool each_track_is_of_frames()
{
    return !frames.empty() && each_track.first == frames[0] && each_track.frames == frames.size() &&
           each_track.fixes == frame_fixes.size() &&
           each_track.segments == frame_segments().size() &&
           each_track.figures.size() == frame_tracks().size();
}

TrackStatistics statistics_of_track(size_t index)
{
    if (each_track_is_of_frames())
        return each_track.figures[index];
    const TrackPiece& track = frame_tracks()[index];
    size_t first = 0, end = 0;
    track_span(track, &first, &end);
    /* Its steps alone, kept from its first frame on. */
    std::vector<Step> steps(end - first);
    for (size_t i = first + 1; i < end; ++i)
        steps[i - first] = fix_step(i - 1, i);
    return track_figures(track, steps, first);
}

/* A duration, or "-" for a track without times. */
static std::string track_duration(const TrackStatistics& s, double seconds)
{
    return s.timed > 0 ? duration_string(seconds) : "-";
}

/* One track's line: start, name (file), fixes, distance, elapsed, moving
   time, ascent. */
static std::string track_line(size_t index, const UnitNames& units)
{
    const TrackPiece& track = frame_tracks()[index];
    TrackStatistics s = statistics_of_track(index);
    std::string label = track.name.empty() ? track.file : track.name + " (" + track.file + ")";
    char fixes[THOUSANDS_BYTES], line[256];
    with_thousands(s.fixes, fixes);
    std::string ascent = "-";
    if (s.has_heights) {
        snprintf(line, sizeof line, "%.0f %s", s.ascent / units.metres_per_height, units.height);
        ascent = line;
    }
    snprintf(line, sizeof line, "  %s %s  %.3f %s  ", fixes, s.fixes == 1 ? "fix" : "fixes",
             s.metres / units.metres_per_distance, units.distance);
    std::string start = s.timed > 0 ? time_text(s.start) : "no time";
    return start + "  " + label + line + track_duration(s, s.elapsed) + "  " +
           track_duration(s, s.moving_seconds) + "  " + ascent + "\n";
}

std::string format_track_lines(Units which)
{
    const UnitNames& units = unit_names(which);
    size_t count = frames.empty() ? 0 : frame_tracks().size();
    std::string lines = "tracks: " + std::to_string(count) + "\n";
    for (size_t k = 0; k < count; ++k)
        lines += track_line(k, units);
    return lines;
}

std::string format_track_figures(size_t track, Units which)
{
    const UnitNames& units = unit_names(which);
    TrackStatistics s = statistics_of_track(track);
    std::string block;
    char fixes[THOUSANDS_BYTES];
    add_line(&block, "fixes: %s", with_thousands(s.fixes, fixes));
    add_line(&block, "distance: %.3f %s", s.metres / units.metres_per_distance, units.distance);
    if (s.timed > 0) {
        add_line(&block, "start: %s", time_text(s.start).c_str());
        add_line(&block, "elapsed: %s", duration_string(s.elapsed).c_str());
        add_line(&block, "moving time: %s", duration_string(s.moving_seconds).c_str());
    } else {
        add_line(&block, "time: none in the file");
    }
    if (s.has_heights)
        add_line(&block, "ascent: %.0f %s", s.ascent / units.metres_per_height, units.height);
    return block;
}

/* ------------------------------------------------------------ forgetting */

void forget_statistics()
{
    track_statistics = TrackStatistics();
    std::string().swap(statistics_block);
    std::vector<TrackStatistics>().swap(each_track.figures);
    each_track.first = nullptr;
}
