/*
 * gps_reader.cpp - a GPS file through its native reader into frames.
 *
 * The reader walks the bytes on a thread of its own and hands what it
 * reads over in batches, so that parsing the file and making its records
 * (half the time each for a GPX) go on side by side; the loading thread
 * takes each batch in file order.  There the sink turns each fix into a
 * FixReading: its UTC time split into the record's day, hour, minute and
 * seconds (none at all when it has no time), its speed from metres a
 * second into the record's mph, its place and time to all their digits
 * for frame_fixes.  After each batch the load's progress is told how far
 * the reader had come (read_position.h), so that a window stays answering.
 *
 * A file of a set can be read and walked ahead on a thread of its own
 * (walk_gps_file()), which keeps what the reader handed on; the load then
 * takes it in its turn as the batches of a read are taken; each of its
 * fixes is checked and placed there too (prepare_fix(), track_reader.h),
 * which leaves the load only the records to make.  A track
 * file's lines are scanned ahead the same way (scan_track_line()), and
 * taken in their turn as its lines would have been parsed.
 *
 * Entry points: starts_like_a_track(), native_format_of(), read_gps_file(),
 * walk_gps_file(), offer_walked_gps_file(), take_walked_lines().
 */
#include "gps_reader.h"

#include "frame_fixes.h"
#include "line_reader.h"
#include "pieces.h"
#include "track_reader.h"
#include "../base/load_progress.h"
#include "../base/messages.h"
#include "../base/units.h"
#include "../formats/gps_kind.h"
#include "../formats/read_position.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

static const size_t READ_CHUNK_BYTES = 1 << 20; /* read at a time */
static const size_t EVENTS_PER_BATCH = 4096; /* handed over at once; the progress told after each */
static const size_t BATCHES_WAITING = 8;     /* at most, before the reader waits */
static const int WAIT_REPORT_MS = 50;        /* between two reports while no batch comes */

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

const char* native_format_of(const char* start, size_t size)
{
    if (starts_like_a_track(start, size))
        return nullptr;
    GpsKind kind = gps_kind_of(start, size);
    return kind != GPS_UNKNOWN ? gps_kind_name(kind) : nullptr;
}

/* ------------------------------------------------------------ the sink */

/* A read under way. */
struct GpsRead {
    const char* source;
    long long fixes;      /* handed on so far */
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
static int read_into_memory(int fd, long long limit, long long size, FileBytes* file,
                            bool counted = true)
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
        if (counted)
            count_bytes_read(got);
    }
    return 0;
}

/* ------------------------------------------------------------ two threads */

/* Events in file order, and how far the reader had come when the last was
   handed on. */
struct EventBatch {
    std::vector<ReadEvent> events;
    size_t position;
};

/* The batches between the reader's thread and the loading one: at most
   BATCHES_WAITING wait, so that what is handed over stays small beside
   the records. */
struct Handover {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<EventBatch> waiting;
    bool done;          /* the reader has ended: no more batches come */
    EventBatch filling; /* the reader's own, until it is full */
};

static void hand_over(Handover* h)
{
    EventBatch full = {std::vector<ReadEvent>(), read_position};
    full.events.swap(h->filling.events);
    std::unique_lock<std::mutex> held(h->lock);
    h->changed.wait(held, [h] { return h->waiting.size() < BATCHES_WAITING; });
    h->waiting.push_back(std::move(full));
    h->changed.notify_all();
}

static void queue_event(Handover* h, ReadEventKind kind, const ReadFix* fix, const char* text)
{
    h->filling.events.push_back(ReadEvent{kind, fix != nullptr ? *fix : ReadFix{}, text});
    if (h->filling.events.size() >= EVENTS_PER_BATCH)
        hand_over(h);
}

static void queue_track(void* context, const char* name)
{
    queue_event(static_cast<Handover*>(context), EVENT_TRACK, nullptr, name);
}

static void queue_segment(void* context)
{
    queue_event(static_cast<Handover*>(context), EVENT_SEGMENT, nullptr, "");
}

static void queue_fix(void* context, const ReadFix& fix)
{
    queue_event(static_cast<Handover*>(context), EVENT_FIX, &fix, "");
}

static void queue_warning(void* context, const char* text)
{
    queue_event(static_cast<Handover*>(context), EVENT_WARNING, nullptr, text);
}

/* On the reader's thread: the whole read, its events handed over. */
static ReadResult read_handing_over(GpsKind kind, const FileBytes* file, Handover* h)
{
    FixSink sink = {queue_track, queue_segment, queue_fix, queue_warning, h};
    ReadResult result = read_gps(kind, file->bytes.get(), file->size, sink);
    hand_over(h);
    std::lock_guard<std::mutex> held(h->lock);
    h->done = true;
    h->changed.notify_all();
    return result;
}

/* The next batch, or false once the reader has ended and none is left.
   While none comes (a FIT file is parsed whole before its fixes are
   handed on), the load's listeners are told every WAIT_REPORT_MS. */
static bool next_batch(Handover* h, EventBatch* batch)
{
    std::unique_lock<std::mutex> held(h->lock);
    while (!h->changed.wait_for(held, std::chrono::milliseconds(WAIT_REPORT_MS),
                                [h] { return !h->waiting.empty() || h->done; })) {
        held.unlock();
        report_load_waiting();
        held.lock();
    }
    if (h->waiting.empty())
        return false;
    *batch = std::move(h->waiting.front());
    h->waiting.pop_front();
    h->changed.notify_all();
    return true;
}

static void take_event(GpsRead* read, const ReadEvent& event)
{
    switch (event.kind) {
    case EVENT_TRACK: on_begin_track(read, event.text.c_str()); break;
    case EVENT_SEGMENT: on_begin_segment(read); break;
    case EVENT_FIX: on_fix(read, event.fix); break;
    case EVENT_WARNING: on_warning(read, event.text.c_str()); break;
    }
}

/* The reader walks the bytes on a thread of its own while this one makes
   the records of what it has handed on, and says and tells all there is
   to say and tell (the load's listeners draw in the window); without a
   thread, the reader runs here. */
static ReadResult read_beside(GpsKind kind, const FileBytes& file, GpsRead* read)
{
    Handover h;
    h.done = false;
    h.filling.position = 0;
    std::future<ReadResult> result;
    try {
        result = std::async(std::launch::async, read_handing_over, kind, &file, &h);
    } catch (const std::system_error&) {
        FixSink sink = {on_begin_track, on_begin_segment, on_fix, on_warning, read};
        return read_gps(kind, file.bytes.get(), file.size, sink);
    }
    EventBatch batch;
    while (next_batch(&h, &batch)) {
        for (const ReadEvent& event : batch.events)
            take_event(read, event);
        tell_position(read, batch.position);
    }
    return result.get();
}

/* ------------------------------------------------------------ walked ahead */

static const WalkedGpsFile* offered = nullptr; /* for the next read_gps_file() */

static void keep_event(WalkedGpsFile* walked, ReadEventKind kind, const char* text)
{
    walked->events.push_back(ReadEvent{kind, ReadFix{}, text});
    walked->fixes_before.push_back(walked->fixes.size());
}

static void keep_track(void* context, const char* name)
{
    keep_event(static_cast<WalkedGpsFile*>(context), EVENT_TRACK, name);
}

static void keep_segment(void* context)
{
    keep_event(static_cast<WalkedGpsFile*>(context), EVENT_SEGMENT, "");
}

/* A fix is made a reading, checked and placed here, on the helper, so
   that the load is left only its record to make. */
static void keep_fix(void* context, const ReadFix& fix)
{
    WalkedGpsFile* walked = static_cast<WalkedGpsFile*>(context);
    walked->fixes.emplace_back();
    prepare_fix(reading_of(fix), &walked->fixes.back());
}

static void keep_warning(void* context, const char* text)
{
    keep_event(static_cast<WalkedGpsFile*>(context), EVENT_WARNING, text);
}

/* The regular file at path open for reading, and its size; -1 for any
   other, or one that says it is empty (a file of /proc): those are read
   in turn, by the load itself. */
static int open_to_walk(const char* path, long long* size)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat file;
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_size <= 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = static_cast<long long>(file.st_size);
    return fd;
}

static const char WALKED_TRACK_FORMAT[] = "track";

/* The first bytes of the file, as many as a kind is told by. */
static size_t read_start(int fd, char* start)
{
    ssize_t got;
    while ((got = pread(fd, start, GPS_KIND_BYTES, 0)) < 0 && errno == EINTR)
        continue;
    return got > 0 ? static_cast<size_t>(got) : 0;
}

/* A file read as lines, never converted: named .track, or starting with
   a fix line. */
static bool is_track_file(const char* path, const char* start, size_t size)
{
    static const char extension[] = ".track";
    size_t length = strlen(path), extension_length = sizeof extension - 1;
    return (length >= extension_length &&
            strcasecmp(path + length - extension_length, extension) == 0) ||
           starts_like_a_track(start, size);
}

static void keep_line(const char* text, long long number, void* context)
{
    WalkedGpsFile* walked = static_cast<WalkedGpsFile*>(context);
    WalkedLine line;
    line.number = number;
    scan_track_line(text, &line.line);
    if (line.line.kind != LINE_OTHER)
        walked->lines.push_back(std::move(line));
}

/* The lines of the first size bytes of the file scanned, as
   read_file_lines() would hand them on. */
static void walk_lines(int fd, long long size, WalkedGpsFile* walked)
{
    std::unique_ptr<char[]> chunk(new char[READ_CHUNK_BYTES]);
    LineReader reader;
    start_lines(&reader);
    walked->read_error = 0;
    long long read_so_far = 0;
    while (read_so_far < size) {
        long long left = size - read_so_far;
        size_t want = left < static_cast<long long>(READ_CHUNK_BYTES) ? static_cast<size_t>(left)
                                                                      : READ_CHUNK_BYTES;
        ssize_t got = read(fd, chunk.get(), want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            walked->read_error = errno;
            break;
        }
        if (got == 0)
            break;
        feed_lines(&reader, chunk.get(), static_cast<size_t>(got), keep_line, walked);
        read_so_far += got;
    }
    finish_lines(&reader, keep_line, walked);
    walked->size = static_cast<size_t>(read_so_far);
    walked->said_size = size;
    walked->format = WALKED_TRACK_FORMAT;
    walked->walked = true;
}

void walk_gps_file(const char* path, WalkedGpsFile* walked)
{
    walked->walked = false;
    walked->events.clear();
    walked->fixes_before.clear();
    walked->fixes.clear();
    walked->lines.clear();
    long long size = 0;
    int fd = open_to_walk(path, &size);
    if (fd < 0)
        return;
    std::unique_ptr<char[]> start(new char[GPS_KIND_BYTES]);
    size_t start_size = read_start(fd, start.get());
    const char* format = start_size > 0 ? native_format_of(start.get(), start_size) : nullptr;
    GpsKind kind = format != nullptr ? gps_kind_named(format) : GPS_UNKNOWN;
    if (kind != GPS_UNKNOWN) {
        FileBytes file;
        walked->read_error = read_into_memory(fd, size, size, &file, false);
        walked->size = file.size;
        walked->said_size = size;
        walked->format = gps_kind_name(kind);
        FixSink sink = {keep_track, keep_segment, keep_fix, keep_warning, walked};
        walked->result = read_gps(kind, file.bytes.get(), file.size, sink);
        walked->walked = true;
    } else if (format == nullptr && size <= WALKED_TRACK_BYTES &&
               is_track_file(path, start.get(), start_size)) {
        walk_lines(fd, size, walked);
    }
    close(fd);
}

void offer_walked_gps_file(const WalkedGpsFile* walked)
{
    offered = walked;
}

/* What the offered walk handed on, taken as its reader's thread would
   have handed it over; null when no walk of this file is offered. */
static bool take_offered(long long size, const char* format, const char* source, int* read_error,
                         ReadResult* result, long long* fixes)
{
    const WalkedGpsFile* walked = offered;
    if (walked == nullptr || !walked->walked || walked->format != format ||
        walked->said_size != size)
        return false;
    set_load_size(static_cast<long long>(walked->size));
    GpsRead read = {source, 0, 0};
    size_t next_fix = 0;
    for (size_t e = 0; e <= walked->events.size(); ++e) {
        size_t fixes_to =
            e < walked->events.size() ? walked->fixes_before[e] : walked->fixes.size();
        for (; next_fix < fixes_to; ++next_fix)
            take_prepared_fix(walked->fixes[next_fix], source, ++read.fixes);
        if (e < walked->events.size())
            take_event(&read, walked->events[e]);
    }
    tell_position(&read, walked->size);
    *read_error = walked->read_error;
    *result = walked->result;
    *fixes = read.fixes;
    return true;
}

bool take_walked_lines(long long size, const char* source, int* read_error)
{
    const WalkedGpsFile* walked = offered;
    if (walked == nullptr || !walked->walked || walked->format != WALKED_TRACK_FORMAT ||
        walked->said_size != size)
        return false;
    for (const WalkedLine& line : walked->lines)
        take_scanned_line(line.line, source, line.number);
    count_bytes_read(static_cast<long long>(walked->size));
    *read_error = walked->read_error;
    return true;
}

ReadResult read_gps_file(int fd, long long size, long long limit, const char* format,
                         const char* source, int* read_error)
{
    ReadResult taken;
    long long fixes_taken = 0;
    if (take_offered(size, format, source, read_error, &taken, &fixes_taken)) {
        if (taken.ok && fixes_taken == 0)
            return ReadResult{false, "no track points in it"};
        return taken;
    }
    GpsKind kind = gps_kind_named(format);
    if (kind == GPS_UNKNOWN)
        return ReadResult{false, std::string("no reader of ") + format};
    FileBytes file;
    *read_error = read_into_memory(fd, limit, size, &file);
    /* The reader's walk over the bytes is the longer part: the progress
       tells it again from the start. */
    set_load_size(static_cast<long long>(file.size));
    read_position = 0;
    GpsRead read = {source, 0, 0};
    ReadResult result = read_beside(kind, file, &read);
    tell_position(&read, file.size);
    if (result.ok && read.fixes == 0)
        return ReadResult{false, "no track points in it"};
    return result;
}
