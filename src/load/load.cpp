/*
 * load.cpp - the load driver.
 *
 * Empties the lists, reads the track file, sizes and centres the track for
 * display, fits its curves, says each step (messages.h) and computes the
 * track's statistics (statistics.h), which the caller prints; a load for
 * the figures alone stops after reading and heights, at the statistics.  It knows nothing of
 * drawing: the drawing side sees a new track by track_generation.
 *
 * Entry points: load_track(), load_track_named(), load_track_figures(),
 * load_track_set(), load_track_set_figures(), exaggerate_heights(),
 * say_file_read(), say_pieces_read(); load_track_stream(), last_load_timing and
 * last_exaggeration_seconds (load_hooks.h).
 */
#include "load.h"

#include "forget.h"
#include "load_hooks.h"
#include "track_set.h"

#include "../base/clock.h"
#include "../base/load_progress.h"
#include "../base/messages.h"
#include "../base/original_lines.h"
#include "../base/text_format.h"
#include "../curves/curve_fitting.h"
#include "../curves/curve_lists.h"
#include "../figures/statistics.h"
#include "../relief/heights.h"
#include "../track/display_mapping.h"
#include "../track/extent.h"
#include "../track/frame_fixes.h"
#include "../track/pieces.h"
#include "../track/track_file.h"
#include "../track/track_point.h"
#include "../track/track_reader.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <future>

LoadTiming last_load_timing = {0, 0, 0, 0, 0}; /* filled by each load */
double last_exaggeration_seconds = 0;          /* of the last exaggerate_heights() */

/* Seconds since *mark, and moves the mark to now. */
static double lap(double* mark)
{
    double now = monotonic_seconds();
    double elapsed = now - *mark;
    *mark = now;
    return elapsed;
}

/* Below this many frames the statistics take less time than a thread
   costs to start. */
static const size_t FRAMES_WORTH_A_THREAD = 20000;

enum { WAIT_REPORT_MS = 50 }; /* between two reports while waiting for another thread */

/* The statistics read the fixes' times, places, altitudes and speeds,
   which fitting and a height change leave alone: on a long track they are
   computed on another thread meanwhile (a million geodesics take 0.4 s). */
static std::future<void> start_computing_statistics()
{
    if (frames.size() >= FRAMES_WORTH_A_THREAD) {
        try {
            return std::async(std::launch::async, compute_statistics);
        } catch (const std::exception&) {
        }
    }
    compute_statistics();
    return std::future<void>();
}

static void finish_computing_statistics(std::future<void>* computed)
{
    if (computed->valid())
        computed->get();
}

/* Waits for work on another thread, telling the progress's listeners
   meanwhile, so that a window stays answering. */
static void wait_reporting(std::future<void>* work)
{
    if (!work->valid())
        return;
    while (work->wait_for(std::chrono::milliseconds(WAIT_REPORT_MS)) != std::future_status::ready)
        report_load_work();
    work->get();
}

/* The bounds of the frames as they stand now. */
static void widen_bounds_over_frames()
{
    reset_bounds();
    for (const TrackPoint* point : frames)
        widen_bounds(point);
}

/* Where a load reads its track: the file at path, named name in its
   messages, or a stream that name names. */
struct TrackSource {
    const char* path;
    const char* name;
    std::istream* stream;
    const std::vector<SetFile>* set; /* several files instead, name naming them all */
    const char* format;              /* of the set's files named on the command line */
    std::vector<FileRead>* reads;    /* what each file of the set gave */
};

/* How far a load goes: the figures alone, or all the viewer draws. */
enum LoadReach {
    REACH_FIGURES, /* read, heights, statistics */
    REACH_DRAWING, /* and the extent, the centre and the curves */
};

static std::future<void> statistics_computed; /* of the load under way */

/* The last track and all made of it forgotten, every list empty, ready
   for the reader. */
static void begin_load()
{
    last_load_timing = LoadTiming{0, 0, 0, 0, 0};
    forget_track();
    start_frame_fixes();
    clear_display_anchor();
}

/* Each file of a set read and put together; what each said and read is
   said before the set's one line of the original program, which a single
   file says before it is read. */
static void read_set(const TrackSource& source)
{
    *source.reads = read_track_set(*source.set, source.format);
    look_from_above(true);
    say_files_read(*source.reads);
    say(ORIGINAL_READING_COORDINATES, source.name);
    widen_bounds_over_frames();
}

/* A track file starts the load's progress once it has said its name (the
   reader then tells the size); a stream at once. */
static void read_track(const TrackSource& source)
{
    if (source.set != nullptr) {
        read_set(source);
        return;
    }
    if (source.stream != nullptr) {
        start_load_progress(0);
        read_track_stream(*source.stream, source.name);
    } else {
        open_file_named(source.path != nullptr ? source.path : "",
                        source.name != nullptr ? source.name : "");
    }
    finish_pieces(source.name);
}

/* Fixes without an altitude take one from their neighbours, which may
   widen the track's bounds. */
static void settle_heights_read()
{
    if (settle_heights())
        widen_bounds_over_frames();
}

static void start_statistics()
{
    statistics_computed = start_computing_statistics();
}

static void centre_track()
{
    enter_load_step(LOAD_CENTRING);
    compute_view_range();
    say(ORIGINAL_CENTRE_OF_GRAVITY);
    compute_centre();
    copy_centre();
    say(ORIGINAL_CENTRE_DOUBLE, raw_centre_x, raw_centre_y, raw_centre_z);
    say(ORIGINAL_CENTRE_OPENGL, centre_x, centre_y, centre_z);
}

static void fit_curves()
{
    enter_load_step(LOAD_FITTING);
    say(ORIGINAL_CURVE_FITTING);
    fit_frame_curves();
}

/* The curve lists' sizes said (each is filled when first drawn), then
   the heights' line. */
static void size_curve_lists()
{
    enter_load_step(LOAD_SAMPLING);
    sample_curve_lists();
    ++track_generation; /* the drawing side sees a new track */
    report_heights();
}

static void wait_for_statistics()
{
    enter_load_step(LOAD_STATISTICS);
    wait_reporting(&statistics_computed);
}

/* The load, its steps in the order their lines are said; each step's
   seconds kept for the benchmark. */
static void load(const TrackSource& source, LoadReach reach)
{
    double mark = monotonic_seconds();
    begin_load();
    read_track(source);
    settle_heights_read();
    last_load_timing.read = lap(&mark);
    start_statistics(); /* beside the curves, on a long track */
    if (reach == REACH_DRAWING) {
        centre_track();
        last_load_timing.centre = lap(&mark);
        fit_curves();
        last_load_timing.fit = lap(&mark);
        size_curve_lists();
        last_load_timing.sample = lap(&mark);
    } else {
        ++track_generation; /* the frames are new all the same */
    }
    wait_for_statistics();
    last_load_timing.statistics = lap(&mark);
    finish_load_progress();
}

void exaggerate_heights(int factor)
{
    if (factor < 1)
        factor = 1;
    if (factor > MAX_HEIGHT_EXAGGERATION)
        factor = MAX_HEIGHT_EXAGGERATION;
    if (factor == height_exaggeration) {
        /* x at the top, X at the bottom: what is drawn stands, and a long
           track is not converted, fitted and counted again for nothing. */
        say("height exaggeration: %dx\n", factor);
        return;
    }
    double start = monotonic_seconds();
    /* Without altitudes nothing moves, and the figures stand. */
    std::future<void> statistics;
    if (height_count.with_altitude > 0)
        statistics = start_computing_statistics();
    if (exaggerate_heights_of_frames(factor)) {
        /* The extent stays, so that the track is not drawn smaller as its
           relief grows; the centre follows the moved fixes. */
        compute_centre();
        copy_centre();
        fit_frame_segments();
        resample_curve_lists();
        ++track_generation;
    }
    finish_computing_statistics(&statistics);
    last_exaggeration_seconds = monotonic_seconds() - start;
    say("height exaggeration: %dx\n", factor);
}

void load_track(const char* path)
{
    load_track_named(path, path);
}

void load_track_named(const char* path, const char* name)
{
    load(TrackSource{path, name, nullptr, nullptr, nullptr, nullptr}, REACH_DRAWING);
}

void load_track_figures(const char* path, const char* name)
{
    load(TrackSource{path, name, nullptr, nullptr, nullptr, nullptr}, REACH_FIGURES);
}

std::vector<FileRead> load_track_set(const std::vector<SetFile>& files, const char* format,
                                     const char* name)
{
    std::vector<FileRead> reads;
    load(TrackSource{nullptr, name, nullptr, &files, format, &reads}, REACH_DRAWING);
    return reads;
}

std::vector<FileRead> load_track_set_figures(const std::vector<SetFile>& files, const char* format,
                                             const char* name)
{
    std::vector<FileRead> reads;
    load(TrackSource{nullptr, name, nullptr, &files, format, &reads}, REACH_FIGURES);
    return reads;
}

void load_track_stream(std::istream& in, const char* source)
{
    load(TrackSource{nullptr, source, &in, nullptr, nullptr, nullptr}, REACH_DRAWING);
}

/* "296 fixes in 8 tracks, 8 segments": the frames, and the tracks and
   segments as the file has them (a log without a fix is one of them). */
static std::string pieces_read(size_t fix_total, size_t track_count, size_t segment_count)
{
    char fixes[THOUSANDS_BYTES], tracks[THOUSANDS_BYTES], segments[THOUSANDS_BYTES];
    with_thousands(static_cast<long long>(fix_total), fixes);
    with_thousands(static_cast<long long>(track_count), tracks);
    with_thousands(static_cast<long long>(segment_count), segments);
    return std::string(fixes) + (fix_total == 1 ? " fix in " : " fixes in ") + tracks +
           (track_count == 1 ? " track, " : " tracks, ") + segments +
           (segment_count == 1 ? " segment" : " segments");
}

void say_pieces_read(const char* name, const char* format, const char* converted_kind, size_t fixes,
                     size_t tracks, size_t segments)
{
    if (format == nullptr)
        return;
    std::string read = pieces_read(fixes, tracks, segments);
    if (converted_kind != nullptr && converted_kind[0] != '\0')
        say("converted %s (%s) with gpsbabel: %s\n", name, converted_kind, read.c_str());
    else
        say("read %s (%s): %s\n", name, format, read.c_str());
}

void say_file_read(const char* name, const char* converted_kind)
{
    say_pieces_read(name, file_format_read(), converted_kind, frames.size(), tracks_in_file,
                    segments_in_file);
}
