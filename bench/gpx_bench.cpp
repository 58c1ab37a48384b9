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
 * together.  The floor is the best of three; each load runs in a process
 * of its own, so that none is given the memory another one freed.
 *
 * Entry point: run_gpx_bench().
 */
#include "bench_common.h"

#include "base/messages.h"
#include "formats/text_values.h"
#include "formats/xml_scan.h"
#include "load/load.h"
#include "track/track_point.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

enum { FLOOR_RUNS = 3 };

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

static double time_floor(const char* gpx)
{
    double start = monotonic_seconds();
    std::string bytes = whole_file(gpx);
    FloorSums sums = {0, 0};
    scan_xml(bytes.data(), bytes.size(), XmlScan{floor_start, floor_end, &sums});
    double elapsed = monotonic_seconds() - start;
    if (sums.points == 0)
        fprintf(stderr, "%s: no track points\n", gpx);
    return elapsed;
}

enum LoadKind { LOAD_FIGURES, LOAD_VIEW };

/* Seconds of one load of path in a child process; -1 when it failed. */
static double time_load_alone(const char* path, LoadKind kind)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return -1;
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        quiet_messages(true); /* the load's lines are not the figures */
        double start = monotonic_seconds();
        if (kind == LOAD_FIGURES)
            load_track_figures(path, path);
        else
            load_track_named(path, path);
        double seconds = frames.empty() ? -1 : monotonic_seconds() - start;
        (void)!write(pipe_ends[1], &seconds, sizeof seconds);
        _exit(0);
    }
    close(pipe_ends[1]);
    double seconds = -1;
    if (child < 0 || read(pipe_ends[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    close(pipe_ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return seconds;
}

int run_gpx_bench(const char* gpx, const char* track)
{
    double floor = 1e30;
    for (int i = 0; i < FLOOR_RUNS; ++i)
        floor = std::min(floor, time_floor(gpx));
    double stats = time_load_alone(gpx, LOAD_FIGURES);
    double view = time_load_alone(gpx, LOAD_VIEW);
    double track_view = time_load_alone(track, LOAD_VIEW);
    report("gpx_floor", floor);
    report("gpx_stats", stats);
    report("gpx_view", view);
    report("track_view", track_view);
    report("gpx_stats_over_floor", stats / floor);
    report("gpx_view_over_floor_and_track", view / (floor + track_view));
    return stats > 0 && view > 0 && track_view > 0 ? 0 : 1;
}
