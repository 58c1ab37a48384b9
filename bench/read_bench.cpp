/*
 * read_bench.cpp - the read of one track file on one thread and in
 * pieces on all cores, side by side in one process, against the parse
 * floor measured in the same rounds.
 *
 * Each round times, in turn: the parse floor (the viewer's line reader
 * and the fix-line template with sscanf, into locals), the read on the
 * load's thread alone (line_readers 1), and the read in pieces
 * (line_readers 0: one reader a core).  A read is open_file() and
 * finish_pieces(): parse, conversion, geoid heights and records, the
 * step the load calls reading.  Records are never freed, so each read
 * adds the track's records to the process: mind the rounds on a long
 * track.  Lines "@ key value": each round's seconds (and the processor
 * seconds of each read, all threads together, which show the cost of
 * the pieces on a busy machine), then the medians and the medians of the
 * rounds' ratios to the floor.  ROUNDS 0 gives the parse floor alone, the
 * fastest of three: beside runs of the viewer on a track too long to read
 * twice in one process.
 *
 * Entry point: run_read_bench().
 */
#include "bench_common.h"

#include "load/forget.h"
#include "base/messages.h"
#include "track/line_reader.h"
#include "track/piece_read.h"
#include "track/pieces.h"
#include "track/track_file.h"
#include "track/track_point.h"
#include "track/track_reader.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

static void scan_into_locals(const char* line, long long, void* context)
{
    int year, month, day, hour, minute;
    float seconds, latitude, longitude, speed;
    if (sscanf(line, FIX_LINE_TEMPLATE, &year, &month, &day, &hour, &minute, &seconds, &latitude,
               &longitude, &speed) == 9)
        *static_cast<double*>(context) += latitude + longitude;
}

static double time_parse_floor(const char* path)
{
    double sum = 0;
    double start = monotonic_seconds();
    std::ifstream in(path);
    read_lines(in, scan_into_locals, &sum);
    return monotonic_seconds() - start;
}

/* Seconds of the processor this process has used, on all its threads. */
static double processor_seconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/* One read of the file with readers line readers, its wall-clock
   seconds, and its processor seconds into *busy; frames forgotten after. */
static double time_read(const char* path, unsigned readers, size_t* frames_read, double* busy)
{
    forget_track();
    line_readers = readers;
    quiet_messages(true);
    double start = monotonic_seconds();
    double used = processor_seconds();
    open_file(path);
    finish_pieces(path);
    double elapsed = monotonic_seconds() - start;
    *busy = processor_seconds() - used;
    quiet_messages(false);
    line_readers = 0;
    *frames_read = frames.size();
    forget_track();
    return elapsed;
}

static double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int run_read_bench(const char* path, int rounds)
{
    if (rounds <= 0) { /* the floor alone, for a track too long to read twice in a process */
        std::vector<double> floors;
        for (int run = 0; run < 3; ++run)
            floors.push_back(time_parse_floor(path));
        report("parse_floor", *std::min_element(floors.begin(), floors.end()));
        return 0;
    }
    std::vector<double> floors, serial, pieces, serial_ratio, pieces_ratio;
    size_t one = 0, many = 0;
    double busy_one = 0, busy_many = 0;
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(time_parse_floor(path));
        serial.push_back(time_read(path, 1, &one, &busy_one));
        pieces.push_back(time_read(path, 0, &many, &busy_many));
        serial_ratio.push_back(serial.back() / floors.back());
        pieces_ratio.push_back(pieces.back() / floors.back());
        report("round_parse_floor", floors.back());
        report("round_read_one_thread", serial.back());
        report("round_read_in_pieces", pieces.back());
        report("round_processor_one_thread", busy_one);
        report("round_processor_in_pieces", busy_many);
    }
    if (one != many || one == 0)
        fprintf(stderr, "%s: %zu frames on one thread, %zu in pieces\n", path, one, many);
    report("parse_floor", median(floors));
    report("read_one_thread", median(serial));
    report("read_in_pieces", median(pieces));
    report("read_one_thread_x_floor", median(serial_ratio));
    report("read_in_pieces_x_floor", median(pieces_ratio));
    return one == many && one > 0 ? 0 : 1;
}
