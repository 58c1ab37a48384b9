/*
 * gps_reader.h - GPS files read natively into the frame list: GPX, TCX,
 * KML, IGC, NMEA and FIT, each told by its first bytes.
 *
 * The whole file is held in memory while the format's reader (src/formats)
 * walks it; each track and segment it hands on begins a piece (pieces.h),
 * each fix is taken as a fix line is (take_read_fix(), track_reader.h),
 * and each of its warnings is said as "warning: FILE: TEXT".  The load's
 * progress is told as the file is read into memory and again as the
 * reader walks it, so that a window stays answering.
 *
 * Entry points: starts_like_a_track(), native_format_of(),
 * read_gps_file(), ReadEvent, WalkedLine, WalkedGpsFile, walk_gps_file(),
 * offer_walked_gps_file(), take_walked_lines().
 */
#ifndef KESTRIM_GPS_READER_H
#define KESTRIM_GPS_READER_H

#include "../formats/fix_sink.h"
#include "../formats/gps_kind.h" /* GPS_KIND_BYTES: the start a kind is told by */
#include "track_reader.h"

#include <cstddef>
#include <string>
#include <vector>

/* True when a line among the first bytes of a file begins with D= (white
   space before it allowed): a track file. */
bool starts_like_a_track(const char* start, size_t size);

/* The format a native reader reads a file in ("GPX", "TCX", "KML", "IGC",
   "NMEA", "FIT"), told by its first bytes; null when it is none of them,
   or when it starts like a track. */
const char* native_format_of(const char* start, size_t size);

/* Reads the first limit bytes of the file open at fd (to its end, when
   shorter; size is what it said it holds, 0 when it did not) in format
   into frames; source names the file in messages.
   *read_error is the errno of a read that failed (what was read before it
   is read all the same), else 0.  Not ok when the reader could not read
   the bytes as its format, or handed on no fix at all. */
ReadResult read_gps_file(int fd, long long size, long long limit, const char* format,
                         const char* source, int* read_error);

/* What a reader hands on, in file order, as it is passed on to the
   loading thread. */
enum ReadEventKind { EVENT_TRACK, EVENT_SEGMENT, EVENT_FIX, EVENT_WARNING };

struct ReadEvent {
    ReadEventKind kind;
    ReadFix fix;      /* of EVENT_FIX */
    std::string text; /* the track's name, or the warning */
};

/* A line of a track file scanned ahead, and its number in the file. */
struct WalkedLine {
    long long number;
    ScannedLine line;
};

/* A GPS file read and walked by its reader ahead of its turn, or a track
   file's lines scanned ahead. */
struct WalkedGpsFile {
    bool walked;                      /* a regular file of a native kind or a track file, walked */
    std::string format;               /* its kind, as native_format_of() names it; "track" */
    std::vector<ReadEvent> events;    /* what the reader handed on but its fixes */
    std::vector<size_t> fixes_before; /* of each event, handed on before it */
    std::vector<PreparedFix> fixes;   /* its fixes, checked and placed ahead */
    std::vector<WalkedLine> lines;    /* of a track file: those that are more than blank */
    ReadResult result;
    int read_error;      /* the errno of a read that failed, else 0 */
    size_t size;         /* the bytes read */
    long long said_size; /* the size the file said it had */
};

/* On any thread, touching no list and saying nothing: the file at path,
   when it is a regular file of a native kind, read and walked into
   *walked; when it is a track file (named .track, or starting like one)
   of at most WALKED_TRACK_BYTES, its lines scanned into *walked; else
   walked->walked is false, and the load reads it itself. */
void walk_gps_file(const char* path, WalkedGpsFile* walked);

/* A track file bigger than this is read by the load itself: its lines
   are read a chunk at a time, while a walk would hold them all. */
static const long long WALKED_TRACK_BYTES = 16ll << 20;

/* The next read_gps_file() of a file of walked's format and size takes
   what the walk kept instead of reading the file again, and so does the
   next take_walked_lines() (null: none). */
void offer_walked_gps_file(const WalkedGpsFile* walked);

/* The lines of the offered walk, when it is of a track file of size
   bytes, taken as parse_fix_line() takes them; *read_error the errno of
   the walk's failed read, else 0.  False when no such walk is offered:
   the load reads the file itself. */
bool take_walked_lines(long long size, const char* source, int* read_error);

#endif
