/*
 * gpx_bench.cpp - a GPX file read natively, against its floor, side by
 * side in one run.
 *
 *   gpx_floor   the file read into memory and scanned by expat (scan_xml),
 *               the handlers taking only lat, lon, ele and time from their
 *               text (std::from_chars, the time parse), nothing stored;
 *   gpx_stats   --stats' load of the GPX (load_track_figures);
 *   gpx_view    the window's load of the GPX, as the viewer does it before
 *               its first picture (load_track_named);
 *   track_view  the same load of the same fixes as a track file.
 * Then the ratios the native reader is held to: gpx_stats within twice the
 * floor, gpx_view within twice the floor and the track file's load
 * together.  The floor and each load are the best of three, the loads
 * taking turns at being first; each load runs in a process
 * of its own, so that none is given the memory another one freed.  Beside
 * the wall clock: each load's reading step, and the CPU seconds of each.
 *
 * Entry points: run_gpx_bench(), gpx_floor_seconds().
 */
#include "bench_common.h"

#include "base/messages.h"
#include "formats/text_values.h"
#include "formats/xml_scan.h"
#include "load/load.h"
#include "load/load_hooks.h"
#include "track/track_point.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

enum { FLOOR_RUNS = 3, LOAD_RUNS = 3 }; /* LOAD_RUNS: one round each load is first in */

/* What the floor's handlers keep alive, so that nothing is optimised away. */
struct FloorSums {
    double sum;
    long points;
};

static double number_of(const char* text, size_t length)
{
    double value = 0;
    std::from_chars(text, text + length, value);
    return value;
}

static bool floor_start(void* context, const XmlPath& path, const char** attributes)
{
    FloorSums* sums = static_cast<FloorSums*>(context);
    if (strcmp(xml_name(path, 0), "trkpt") != 0)
        return true;
    for (const char* name : {"lat", "lon"}) {
        const char* value = xml_attribute(attributes, name);
        if (value != nullptr)
            sums->sum += number_of(value, strlen(value));
    }
    ++sums->points;
    return true;
}

static void floor_end(void* context, const XmlPath& path, const std::string& text)
{
    FloorSums* sums = static_cast<FloorSums*>(context);
    const char* name = xml_name(path, 0);
    if (strcmp(name, "ele") == 0)
        sums->sum += number_of(text.data(), text.size());
    else if (strcmp(name, "time") == 0)
        sums->sum += read_iso_time(text.data(), text.size());
}

/* What one load took: the whole of it, its reading (the file into frames,
   heights settled), and the CPU seconds of its process. */
struct LoadSeconds {
    double whole, read, cpu;
};

static double cpu_seconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

static std::string whole_file(const char* path)
{
    std::string bytes;
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return bytes;
    char chunk[1 << 16];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(got));
    close(fd);
    return bytes;
}

/* Wall-clock seconds of the floor; its CPU seconds into *cpu. */
double gpx_floor_seconds(const char* gpx, double* cpu)
{
    double start = monotonic_seconds(), cpu_start = cpu_seconds();
    std::string bytes = whole_file(gpx);
    FloorSums sums = {0, 0};
    scan_xml(bytes.data(), bytes.size(), XmlScan{floor_start, floor_end, &sums});
    double elapsed = monotonic_seconds() - start;
    *cpu = cpu_seconds() - cpu_start;
    if (sums.points == 0)
        fprintf(stderr, "%s: no track points\n", gpx);
    return elapsed;
}

enum LoadKind { LOAD_FIGURES, LOAD_VIEW };

/* One load of path in a child process; whole -1 when it failed. */
static LoadSeconds time_load_alone(const char* path, LoadKind kind)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return LoadSeconds{-1, -1, -1};
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        quiet_messages(true); /* the load's lines are not the figures */
        double start = monotonic_seconds(), cpu_start = cpu_seconds();
        if (kind == LOAD_FIGURES)
            load_track_figures(path, path);
        else
            load_track_named(path, path);
        LoadSeconds took = {monotonic_seconds() - start, last_load_timing.read,
                            cpu_seconds() - cpu_start};
        if (frames.empty())
            took.whole = -1;
        (void)!write(pipe_ends[1], &took, sizeof took);
        _exit(0);
    }
    close(pipe_ends[1]);
    LoadSeconds took = {-1, -1, -1};
    if (child < 0 || read(pipe_ends[0], &took, sizeof took) != sizeof took)
        took.whole = -1;
    close(pipe_ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return took;
}

/* The quicker of two loads; a failed one counts as the worst. */
static void keep_best(LoadSeconds* best, const LoadSeconds& took)
{
    if (took.whole < 0)
        best->whole = -1;
    else if (best->whole > 0 && took.whole < best->whole)
        *best = took;
}

int run_gpx_bench(const char* gpx, const char* track)
{
    double floor = 1e30, floor_cpu = 1e30;
    for (int i = 0; i < FLOOR_RUNS; ++i) {
        double cpu = 0;
        floor = std::min(floor, gpx_floor_seconds(gpx, &cpu));
        floor_cpu = std::min(floor_cpu, cpu);
    }
    /* The loads take turns, each first in one round, and each keeps its
       best, as the floor does: the load that comes right after another
       process let go of its memory reads a third slower here. */
    LoadSeconds stats = {1e30, 0, 0}, view = {1e30, 0, 0}, track_view = {1e30, 0, 0};
    const struct {
        const char* path;
        LoadKind kind;
        LoadSeconds* best;
    } loads[LOAD_RUNS] = {
        {gpx, LOAD_FIGURES, &stats}, {gpx, LOAD_VIEW, &view}, {track, LOAD_VIEW, &track_view}};
    for (int round = 0; round < LOAD_RUNS; ++round) {
        for (int turn = 0; turn < LOAD_RUNS; ++turn) {
            const auto& load = loads[(round + turn) % LOAD_RUNS];
            keep_best(load.best, time_load_alone(load.path, load.kind));
        }
    }
    report("gpx_floor", floor);
    report("gpx_stats", stats.whole);
    report("gpx_view", view.whole);
    report("track_view", track_view.whole);
    report("gpx_stats_over_floor", stats.whole / floor);
    report("gpx_view_over_floor_and_track", view.whole / (floor + track_view.whole));
    /* The reading step alone, and the CPU seconds: a machine shared with
       other work stretches the wall clock, not these. */
    report("gpx_stats_read", stats.read);
    report("gpx_view_read", view.read);
    report("track_view_read", track_view.read);
    report("gpx_floor_cpu", floor_cpu);
    report("gpx_stats_cpu", stats.cpu);
    report("gpx_view_cpu", view.cpu);
    report("track_view_cpu", track_view.cpu);
    return stats.whole > 0 && view.whole > 0 && track_view.whole > 0 ? 0 : 1;
}
