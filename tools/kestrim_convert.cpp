/*
 * kestrim_convert.cpp - kestrim-convert, kestrim-import's converter: a GPS
 * file (GPX, TCX, KML, IGC, NMEA or FIT) read natively and written in the
 * track format, tracks and segments kept (src/export/track_text.h).
 *
 *   kestrim-convert [--kind KIND] [--name NAME] [-o OUTPUT] [--] INPUT|-
 *
 * The kind is told from the content unless --kind names it; INPUT "-" is
 * standard input, and NAME is how messages call the file (INPUT by
 * default).  The track goes to OUTPUT, which must exist and is written
 * from its start (kestrim-import's private file beside the track), or to
 * standard output.  Warnings are lines "kestrim-convert: warning: TEXT" on
 * standard error; a failure is one line "kestrim-convert: TEXT" there and
 * status 1 (2 for a wrong command line), and every write is checked:
 * "cannot write OUTPUT: REASON".
 *
 * Entry point: main().
 */
#include "export/track_text.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static const char PROGRAM[] = "kestrim-convert";
static const char USAGE[] =
    "usage: kestrim-convert [--kind gpx|tcx|kml|igc|nmea|fit] [--name NAME] [-o OUTPUT] "
    "[--] INPUT|-\n";

struct Options {
    const char* kind = nullptr;
    const char* name = nullptr;
    const char* output = nullptr;
    const char* input = nullptr;
};

static int fail(const std::string& text)
{
    fprintf(stderr, "%s: %s\n", PROGRAM, text.c_str());
    return 1;
}

static bool parse_options(int argc, char** argv, Options* o)
{
    bool names_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool valued = arg == "--kind" || arg == "--name" || arg == "-o";
        if (!names_only && valued) {
            if (i + 1 >= argc)
                return false;
            const char* value = argv[++i];
            if (arg == "--kind")
                o->kind = value;
            else if (arg == "--name")
                o->name = value;
            else
                o->output = value;
        } else if (!names_only && arg == "--") {
            names_only = true;
        } else if (!names_only && arg.size() > 1 && arg[0] == '-') {
            return false;
        } else if (o->input) {
            return false;
        } else {
            o->input = argv[i];
        }
    }
    return o->input != nullptr;
}

/* The whole of fd into bytes; false with errno set on a failed read. */
static bool read_all(int fd, std::string* bytes)
{
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes->append(buffer, static_cast<size_t>(n));
    }
}

static bool read_input(const char* input, std::string* bytes)
{
    if (strcmp(input, "-") == 0)
        return read_all(STDIN_FILENO, bytes);
    int fd = open(input, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool read = read_all(fd, bytes);
    int saved = errno;
    close(fd);
    errno = saved;
    return read;
}

/* All of text to fd; false with errno set on a failed write. */
static bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

static bool write_output(const char* output, const std::string& text)
{
    if (!output)
        return write_all(STDOUT_FILENO, text);
    int fd = open(output, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = write_all(fd, text);
    int saved = errno;
    if (close(fd) != 0 && written) /* a file system that reports at close */
        return false;
    errno = saved;
    return written;
}

static int convert(const Options& o)
{
    std::string name = o.name ? o.name : o.input;
    std::string bytes;
    if (!read_input(o.input, &bytes))
        return fail("cannot read " + name + ": " + strerror(errno));
    GpsKind kind = o.kind ? gps_kind_named(o.kind) : gps_kind_of(bytes.data(), bytes.size());
    if (kind == GPS_UNKNOWN)
        return fail("cannot tell what " + name + " holds");
    TrackText track = track_text_of(kind, bytes.data(), bytes.size(), name);
    if (!track.result.ok)
        return fail("could not read " + name + " as " + gps_kind_name(kind) + ": " +
                    track.result.problem);
    if (track.fixes == 0) {
        if (track.damaged)
            return fail("no track points in " + name +
                        ", which has a bad checksum: it is damaged before its first fix");
        return fail("no track points in " + name);
    }
    if (!write_output(o.output, track.lines))
        return fail(std::string("cannot write ") + (o.output ? o.output : "standard output") +
                    ": " + strerror(errno));
    for (const std::string& warning : track.warnings)
        fprintf(stderr, "%s: warning: %s\n", PROGRAM, warning.c_str());
    return 0;
}

int main(int argc, char** argv)
{
    /* A file over the size limit is then a write that fails (EFBIG). */
    signal(SIGXFSZ, SIG_IGN);
    Options options;
    if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (!parse_options(argc, argv, &options)) {
        fputs(USAGE, stderr);
        return 2;
    }
    if (options.kind && gps_kind_named(options.kind) == GPS_UNKNOWN) {
        fprintf(stderr, "%s: unknown kind %s\n", PROGRAM, options.kind);
        fputs(USAGE, stderr);
        return 2;
    }
    return convert(options);
}
