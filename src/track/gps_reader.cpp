/*
 * gps_reader.cpp - a GPS file through its native reader into frames.
 *
 * The sink turns each fix the reader hands on into a FixReading: its UTC
 * time split into the record's day, hour, minute and seconds (none at all
 * when it has no time), its speed from metres a second into the record's
 * mph, its place and time to all their digits for frame_fixes.  Every
 * FIXES_PER_REPORT fixes it tells the load's progress how far the reader
 * has come (read_position.h).
 *
 * Entry points: starts_like_a_track(), native_format_of(), read_gps_file().
 */
#include "gps_reader.h"

#include "frame_fixes.h"
#include "pieces.h"
#include "track_reader.h"
#include "../base/load_progress.h"
#include "../base/messages.h"
#include "../base/units.h"
#include "../formats/fit_reader.h"
#include "../formats/gpx.h"
#include "../formats/igc_reader.h"
#include "../formats/kml.h"
#include "../formats/nmea_reader.h"
#include "../formats/read_position.h"
#include "../formats/tcx.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <unistd.h>

enum {
    FIXES_PER_REPORT = 4096,  /* between two reports of the reader's position */
    FIT_HEADER_SMALLEST = 12, /* bytes of a FIT file header, at least */
    FIT_SIGNATURE_AT = 8,     /* where ".FIT" stands in it */
};
static const size_t READ_CHUNK_BYTES = 1 << 20; /* read at a time */

bool starts_like_a_track(const char* bytes, size_t size)
{
    bool line_start = true;
    for (size_t i = 0; i + 1 < size; ++i) {
        char c = bytes[i];
        if (c == '\n' || c == '\r') {
            line_start = true;
        } else if (line_start && (c == ' ' || c == '\t')) {
            continue;
        } else {
            if (line_start && c == 'D' && bytes[i + 1] == '=')
                return true;
            line_start = false;
        }
    }
    return false;
}

/* A FIT file begins with its header: its size, then ".FIT" at byte 8. */
static bool looks_like_fit(const char* start, size_t size)
{
    return size >= FIT_HEADER_SMALLEST &&
           static_cast<unsigned char>(start[0]) >= FIT_HEADER_SMALLEST &&
           memcmp(start + FIT_SIGNATURE_AT, ".FIT", 4) == 0;
}

static ReadResult read_fit_text(const char* bytes, size_t size, const FixSink& sink)
{
    return read_fit(reinterpret_cast<const unsigned char*>(bytes), size, sink);
}

/* The formats read natively, in the order they are told apart. */
static const struct NativeFormat {
    const char* name;
    bool (*looks_like)(const char* start, size_t size);
    ReadResult (*read)(const char* bytes, size_t size, const FixSink& sink);
} NATIVE_FORMATS[] = {
    {"FIT", looks_like_fit, read_fit_text}, {"GPX", looks_like_gpx, read_gpx},
    {"TCX", looks_like_tcx, read_tcx},      {"KML", looks_like_kml, read_kml},
    {"IGC", looks_like_igc, read_igc},      {"NMEA", looks_like_nmea, read_nmea},
};

static const NativeFormat* format_named(const char* name)
{
    for (const NativeFormat& format : NATIVE_FORMATS)
        if (strcmp(format.name, name) == 0)
            return &format;
    return nullptr;
}

const char* native_format_of(const char* start, size_t size)
{
    if (starts_like_a_track(start, size))
        return nullptr;
    for (const NativeFormat& format : NATIVE_FORMATS)
        if (format.looks_like(start, size))
            return format.name;
    return nullptr;
}

/* ------------------------------------------------------------ the sink */

/* A read under way. */
struct GpsRead {
    const char* source;
    long long fixes;      /* handed on so far */
    int to_report;        /* fixes before the next report */
    size_t position_told; /* of the reader's bytes, told to the progress */
};

/* The reader's position into the load's progress, as far as it is new. */
static void tell_position(GpsRead* read, size_t position)
{
    if (position <= read->position_told)
        return;
    count_bytes_read(static_cast<long long>(position - read->position_told));
    read->position_told = position;
}

static void on_begin_track(void* context, const char* name)
{
    begin_track_piece(name, static_cast<GpsRead*>(context)->source);
}

static void on_begin_segment(void* context)
{
    begin_segment_piece(static_cast<GpsRead*>(context)->source);
}

/* What the record and frame_fixes are made of, from a reader's fix. */
static FixReading reading_of(const ReadFix& fix)
{
    FixReading reading;
    reading.timed = std::isfinite(fix.time);
    UtcDate date = {0, 0, 0, 0, 0, 0.0};
    if (reading.timed)
        date = utc_date(fix.time);
    reading.day = date.day;
    reading.hour = date.hour;
    reading.minute = date.minute;
    reading.seconds = static_cast<float>(date.seconds);
    reading.latitude = static_cast<float>(fix.latitude);
    reading.longitude = static_cast<float>(fix.longitude);
    reading.speed_mph = static_cast<float>(fix.speed * SECONDS_PER_HOUR / METRES_PER_MILE);
    reading.altitude = fix.altitude;
    reading.full = FrameFix{reading.timed ? fix.time : NAN, fix.latitude, fix.longitude};
    return reading;
}

static void on_fix(void* context, const ReadFix& fix)
{
    GpsRead* read = static_cast<GpsRead*>(context);
    ++read->fixes;
    take_read_fix(reading_of(fix), read->source, read->fixes);
    if (--read->to_report <= 0) {
        read->to_report = FIXES_PER_REPORT;
        tell_position(read, read_position);
    }
}

static void on_warning(void* context, const char* text)
{
    say("warning: %s: %s\n", static_cast<GpsRead*>(context)->source, text);
}

/* ------------------------------------------------------------ the bytes */

/* The bytes of a file in memory. */
struct FileBytes {
    std::unique_ptr<char[]> bytes;
    size_t size;
};

/* Room for at least want bytes, keeping the size read so far. */
static void make_room(FileBytes* file, size_t* room, size_t want)
{
    if (want <= *room)
        return;
    size_t grown = *room > 0 ? *room : READ_CHUNK_BYTES;
    while (grown < want)
        grown *= 2;
    std::unique_ptr<char[]> bigger(new char[grown]);
    if (file->size > 0)
        memcpy(bigger.get(), file->bytes.get(), file->size);
    file->bytes.swap(bigger);
    *room = grown;
}

/* The first limit bytes of the file open at fd into memory, counted into
   the load's progress; the errno of a failed read, else 0.  A file that
   says how big it is gets room for that much at once. */
static int read_into_memory(int fd, long long limit, long long size, FileBytes* file)
{
    size_t room = 0;
    file->size = 0;
    make_room(file, &room, size > 0 ? static_cast<size_t>(size) : READ_CHUNK_BYTES);
    while (static_cast<long long>(file->size) < limit) {
        long long left = limit - static_cast<long long>(file->size);
        size_t want = left < static_cast<long long>(READ_CHUNK_BYTES) ? static_cast<size_t>(left)
                                                                      : READ_CHUNK_BYTES;
        make_room(file, &room, file->size + want);
        ssize_t got = read(fd, file->bytes.get() + file->size, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        file->size += static_cast<size_t>(got);
        count_bytes_read(got);
    }
    return 0;
}

ReadResult read_gps_file(int fd, long long size, long long limit, const char* format,
                         const char* source, int* read_error)
{
    const NativeFormat* reader = format_named(format);
    if (reader == nullptr)
        return ReadResult{false, std::string("no reader of ") + format};
    FileBytes file;
    *read_error = read_into_memory(fd, limit, size, &file);
    /* The reader's walk over the bytes is the longer part: the progress
       tells it again from the start. */
    set_load_size(static_cast<long long>(file.size));
    read_position = 0;
    GpsRead read = {source, 0, FIXES_PER_REPORT, 0};
    FixSink sink = {on_begin_track, on_begin_segment, on_fix, on_warning, &read};
    ReadResult result = reader->read(file.bytes.get(), file.size, sink);
    tell_position(&read, file.size);
    if (result.ok && read.fixes == 0)
        return ReadResult{false, "no track points in it"};
    return result;
}
