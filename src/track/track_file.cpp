/*
 * track_file.cpp - a track file read from disk, safely.
 *
 * The file is opened without blocking (a FIFO without a writer would block
 * in open), checked to be a regular file, and read in chunks up to the
 * size it had at open.  A regular file that says it is empty but is not
 * (a file of /proc) is read up to PSEUDO_FILE_BYTES.  Its first bytes tell
 * how it is read: a GPS file of a format read natively goes to its reader
 * (gps_reader.h), any other as lines.  When no line began with D, they
 * tell whether the file was UTF-16.
 *
 * Entry points: open_file(), open_file_named(), read_file_named(), track_file_problem(),
 * file_format_read(), file_refused().
 */
#include "track_file.h"

#include "gps_reader.h"
#include "line_reader.h"
#include "piece_read.h"
#include "track_reader.h"
#include "../base/load_progress.h"
#include "../base/messages.h"
#include "../base/original_lines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static const long long PSEUDO_FILE_BYTES = 16ll << 20;

static const char TRACK_FORMAT[] = "track";

static char problem[128] = "";            /* why the last file was not read whole */
static bool file_read_whole = false;      /* by the last open_file() */
static const char* format_read = nullptr; /* by the last open_file(); null: nothing read */
static bool refused = false;              /* its GPS reader could not read it */

/* Notes why the file was not read whole, for track_file_problem(). */
static void note_problem(const char* reason)
{
    snprintf(problem, sizeof problem, "%s", reason);
    file_read_whole = false;
}

const char* track_file_problem()
{
    return file_read_whole ? nullptr : problem;
}

const char* file_format_read()
{
    return format_read;
}

bool file_refused()
{
    return refused;
}

/* What a path names when it is not a regular file, as people call it. */
static const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

static void parse_line_of(const char* line, long long line_number, void* source)
{
    parse_fix_line(line, static_cast<const char*>(source), line_number);
}

/* UTF-16 text has a byte-order mark, or a zero byte beside every ASCII one. */
static bool looks_like_utf16(const unsigned char* bytes, ssize_t size)
{
    if (size >= 2 &&
        ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return true;
    int zeros_at_odd = 0, zeros_at_even = 0;
    for (ssize_t i = 0; i + 1 < size; i += 2) {
        zeros_at_even += bytes[i] == 0 && bytes[i + 1] != 0;
        zeros_at_odd += bytes[i + 1] == 0 && bytes[i] != 0;
    }
    ssize_t pairs = size / 2;
    return pairs >= 4 && (zeros_at_odd * 10 >= pairs * 9 || zeros_at_even * 10 >= pairs * 9);
}

/* The lines of the first limit bytes of the file (those a helper scanned
   ahead, when it did: take_walked_lines()), on all cores when it is long
   and says its size; false after a failed read. */
static bool read_limited(int fd, long long size, long long limit, const char* path)
{
    int error = 0;
    if (!take_walked_lines(size, path, &error))
        error = size > 0 && can_read_in_pieces(size)
                    ? read_file_in_pieces(fd, limit, path)
                    : read_file_lines(fd, limit, parse_line_of, const_cast<char*>(path));
    if (error == 0)
        return true;
    /* The fixes read so far are kept. */
    say("Could not read file %s: %s\n", path, strerror(error));
    note_problem(strerror(error));
    return false;
}

static void say_what_was_found(int fd, const char* path, long long fixes_before)
{
    if (fix_count != fixes_before)
        return;
    unsigned char start[512];
    ssize_t got = pread(fd, start, sizeof start, 0);
    if (got > 0 && looks_like_utf16(start, got)) {
        say("no line begins with D; the file %s looks like UTF-16\n", path);
    }
}

void open_file(const char* path)
{
    open_file_named(path, path);
}

/* The file at path opened for reading, checked to be a regular file:
   its descriptor and the size it said it had, or -1 after saying why not. */
static int open_regular_file(const char* path, const char* name, long long* size)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        note_problem(strerror(errno));
        say(ORIGINAL_COULD_NOT_OPEN, name);
        return -1;
    }
    struct stat file;
    if (fstat(fd, &file) != 0) {
        note_problem(strerror(errno));
        say("Could not read file %s: %s\n", name, problem);
        close(fd);
        return -1;
    }
    if (!S_ISREG(file.st_mode)) {
        char kind[64];
        snprintf(kind, sizeof kind, "it is %s, not a track file", kind_of(file.st_mode));
        note_problem(kind);
        say("Could not read file %s: %s\n", name, problem);
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = static_cast<long long>(file.st_size);
    return fd;
}

/* The format a native reader reads the file in, by its first bytes; null
   for a track file, or any file read as lines. */
static const char* native_format_of_file(int fd)
{
    static char start[GPS_KIND_BYTES];
    ssize_t got;
    while ((got = pread(fd, start, sizeof start, 0)) < 0 && errno == EINTR)
        continue;
    return got > 0 ? native_format_of(start, static_cast<size_t>(got)) : nullptr;
}

/* The lines of the file: a track file, or any file no native reader reads. */
static void read_track_lines(int fd, long long size, long long limit, const char* name)
{
    long long fixes_before = fix_count;
    start_fix_diagnostics();
    bool whole = read_limited(fd, size, limit, name);
    finish_fix_diagnostics();
    if (whole && size == 0 && load_progress.bytes_read >= limit) {
        say("Could not read file %s: it says it is empty, and only its first %lld MB were read\n",
            name, PSEUDO_FILE_BYTES >> 20);
    }
    say_what_was_found(fd, name, fixes_before);
    if (whole)
        format_read = TRACK_FORMAT;
}

/* The file through its format's reader; a read that fails is said as a
   failed read of lines is, and a file the reader cannot read is refused. */
static void read_natively(int fd, long long size, long long limit, const char* format,
                          const char* name)
{
    start_fix_diagnostics();
    int error = 0;
    ReadResult result = read_gps_file(fd, size, limit, format, name, &error);
    finish_fix_diagnostics();
    if (error != 0) {
        say("Could not read file %s: %s\n", name, strerror(error));
        note_problem(strerror(error));
    }
    if (!result.ok) {
        note_problem(result.problem.c_str());
        refused = true;
        return;
    }
    if (error == 0)
        format_read = format;
}

void open_file_named(const char* path, const char* name)
{
    say(ORIGINAL_READING_COORDINATES, name);
    read_file_named(path, name);
}

void read_file_named(const char* path, const char* name)
{
    start_load_progress(0); /* the size once the file is open */
    file_read_whole = true;
    format_read = nullptr;
    refused = false;
    long long size = 0;
    int fd = open_regular_file(path, name, &size);
    if (fd < 0)
        return;
    long long limit = size > 0 ? size : PSEUDO_FILE_BYTES;
    set_load_size(size);
    const char* format = native_format_of_file(fd);
    if (format != nullptr)
        read_natively(fd, size, limit, format, name);
    else
        read_track_lines(fd, size, limit, name);
    close(fd);
}
