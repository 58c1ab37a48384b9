/*
 * out_of_memory.cpp - the message and the end when memory runs out.
 *
 * The handler of operator new catches every failed allocation of the
 * standard containers, on the reader's thread and on the helpers that
 * fault memory in; the record allocator calls out_of_memory() itself.
 * It ends with _exit(), not exit(): other threads may still be running,
 * and nothing needs tearing down, as records are never freed anyway; what
 * must not be left behind is removed by the clean-up given for it.  The
 * line is written with write(), to the descriptor given for it, so that
 * it reaches the user while standard output is held back.
 *
 * Entry points: LOAD_BYTES_PER_FIX, fixes_expected(), out_of_memory(),
 * end_on_out_of_memory(), clean_up_on_out_of_memory().
 */
#include "out_of_memory.h"

#include "frame_fixes.h"
#include "track_point.h"
#include "piece_read.h"
#include "track_reader.h"
#include "../base/load_progress.h"
#include "../base/text_format.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

const long long LOAD_BYTES_PER_FIX =
    sizeof(TrackPoint) + 2 * sizeof(TrackPoint*) + 2 * sizeof(FrameFix) + 2 * DRAWN_POSITION_BYTES;

static const long long BYTES_PER_MB = 1000 * 1000;

enum { LINE_BYTES = 320 }; /* the line, its numbers at their longest */

static void (*clean_up_before_end)() = nullptr;

void clean_up_on_out_of_memory(void (*clean_up)())
{
    clean_up_before_end = clean_up;
}

long long fixes_expected()
{
    long long seen = fix_count > static_cast<long long>(frames.size())
                         ? fix_count
                         : static_cast<long long>(frames.size());
    const LoadProgress& p = load_progress;
    long long read = p.bytes_read;
    /* Read in pieces, the fixes are counted by the helpers until the
       pieces are put together. */
    long long in_pieces = 0, bytes_in_pieces = 0;
    if (fixes_read_in_pieces(&in_pieces, &bytes_in_pieces)) {
        seen = in_pieces;
        read = bytes_in_pieces;
    }
    if (read > 0 && p.bytes_total > read)
        return static_cast<long long>(static_cast<double>(seen) * p.bytes_total / read);
    return seen;
}

/* How much there is to be had: the address-space limit where one is set,
   else the memory the system has available; -1 when neither is known. */
static long long megabytes_to_be_had(bool* limited)
{
    rlimit limit;
    *limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    if (*limited)
        return static_cast<long long>(limit.rlim_cur) / BYTES_PER_MB;
    FILE* meminfo = fopen("/proc/meminfo", "r");
    long long kb = -1;
    char line[128];
    while (meminfo != nullptr && fgets(line, sizeof line, meminfo) != nullptr)
        if (sscanf(line, "MemAvailable: %lld kB", &kb) == 1)
            break;
    if (meminfo != nullptr)
        fclose(meminfo);
    return kb < 0 ? -1 : kb * 1024 / BYTES_PER_MB;
}

/* Appends text to line, cut at its end. */
static void append(char* line, const char* text)
{
    size_t length = strlen(line);
    snprintf(line + length, LINE_BYTES - length, "%s", text);
}

static void write_all(int fd, const char* text, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

/* Set by the first thread that runs out: another that runs out at the
   same time (a helper reading a piece beside it) waits for the end
   instead of saying the line twice. */
static std::atomic_flag ending = ATOMIC_FLAG_INIT;

void out_of_memory()
{
    if (ending.test_and_set())
        for (;;)
            pause();
    /* The numbers are written into buffers on the stack; only reading
       /proc/meminfo allocates, and when that fails the line says less. */
    long long fixes = fixes_expected();
    char count[THOUSANDS_BYTES], needed[THOUSANDS_BYTES], had[THOUSANDS_BYTES];
    char line[LINE_BYTES], part[LINE_BYTES];
    bool limited = false;
    long long megabytes = megabytes_to_be_had(&limited);
    snprintf(line, sizeof line, "not enough memory for %s fixes: %s MB needed",
             with_thousands(fixes, count),
             with_thousands(fixes * LOAD_BYTES_PER_FIX / BYTES_PER_MB, needed));
    if (megabytes >= 0) {
        snprintf(part, sizeof part, ", %s MB %s", with_thousands(megabytes, had),
                 limited ? "allowed" : "available");
        append(line, part);
    }
    if (limited && load_progress.bytes_before > 0) {
        snprintf(part, sizeof part, ", %s MB of it taken by the viewer itself",
                 with_thousands(load_progress.bytes_before / BYTES_PER_MB, had));
        append(line, part);
    }
    append(line, "\n");
    if (clean_up_before_end != nullptr)
        clean_up_before_end();
    before_load_message();
    fflush(stdout); /* what was said before it comes first */
    write_all(STDOUT_FILENO, line, strlen(line));
    _exit(1);
}

static void out_of_memory_for_new()
{
    out_of_memory();
}

void end_on_out_of_memory()
{
    std::set_new_handler(out_of_memory_for_new);
}
