/*
 * track_reader.h - reading a track file into the frame list.
 *
 * A track file is text, one fix a line:
 *     D=2010-08-05T14:23:59,P=45.7721750 14.3576592,V=0.000
 * (date and UTC time, latitude and longitude in degrees, speed in mph).
 * The date 0000-00-00 (any time of day) marks a fix whose time is not
 * known.  A line "T=name" begins a track (its name, maybe empty) and a
 * line "S" a new segment of the track under way (pieces.h); other lines
 * that do not begin with "D" are skipped.
 *
 * A fix a GPS file's reader hands on (gps_reader.h) becomes a record the
 * same way as a fix line: take_read_fix().
 *
 * Entry points: read_track_stream(), parse_fix_line(), FixReading,
 * take_read_fix(), PreparedFix, prepare_fix(), take_prepared_fix(),
 * ScannedLine, scan_track_line(), take_scanned_line(), reset_bounds(), widen_bounds(), start_fix_diagnostics(),
 * finish_fix_diagnostics(), name_lines_of_conversion(), parse_into_piece(),
 * take_piece_of_read(), the bounds,
 * fix_count, sample_interval.  Files on disk are read by open_file()
 * (track_file.h).
 */
#ifndef KESTRIM_TRACK_READER_H
#define KESTRIM_TRACK_READER_H

#include "fix_scanner.h"
#include "frame_fixes.h"
#include "track_point.h"

#include <istream>
#include <string>

extern float bound_max_x, bound_max_y, bound_max_z; /* largest display coordinate seen */
extern float bound_min_x, bound_min_y, bound_min_z; /* smallest display coordinate seen */
extern long long fix_count;                         /* every "D" line read, kept or not */
extern int sample_interval; /* every sample_interval-th fix is pushed onto frames */

/* Bounds back to their start values, ready for the next track. */
void reset_bounds();

/* Takes a record's display position into the bounds. */
void widen_bounds(const TrackPoint* point);

/* A fix as it was read, from a fix line or by a GPS file's reader, before
   it is checked: what its record and its frame_fixes entry are made of. */
struct FixReading {
    bool timed;            /* false: the fix has no time (day to seconds 0) */
    int day, hour, minute; /* of its UTC time */
    float seconds;
    float latitude, longitude; /* degrees, as the record keeps them */
    float speed_mph;           /* as recorded; NaN: none */
    double altitude;           /* above mean sea level; NaN: none */
    FrameFix full;             /* its time and place to all their digits */
};

/* A reader's fix checked and placed ahead of its turn, on a helper. */
struct PreparedFix {
    FixReading reading;
    bool placed;       /* false: it is checked and placed in its turn */
    const char* wrong; /* when placed: what is wrong with it (static text); null: sound */
    double undulation; /* when placed and sound: the geoid's there, 0 without an altitude */
    double ecef[3];    /* and its Earth-centred position */
};

/* On any thread, touching no list and saying nothing: the fix checked and
   placed as take_read_fix() would, when it can be here (the geoid grid
   has been looked for, or the fix has no altitude). */
void prepare_fix(const FixReading& fix, PreparedFix* prepared);

/* Takes a prepared fix as take_read_fix() takes its reading: the same
   record, diagnostic and count. */
void take_prepared_fix(const PreparedFix& prepared, const char* source, long long number);

/* Takes the number-th fix (from 1) a reader of the GPS file source handed
   on, as a fix line is taken: checked, recorded and counted in fix_count,
   a diagnostic naming it when it is skipped. */
void take_read_fix(const FixReading& fix, const char* source, long long number);

/* A line of a track file as it was scanned, before it is taken. */
enum ScannedKind { LINE_OTHER, LINE_TRACK, LINE_SEGMENT, LINE_FIX, LINE_SKIPPED };

struct ScannedLine {
    ScannedKind kind;
    FixReading fix;   /* of LINE_FIX, its place to the digits the line writes */
    std::string text; /* the track's name, or why the fix line is skipped */
};

/* On any thread, touching no list and saying nothing: what the line is
   (its first 255 characters, leading white space skipped). */
void scan_track_line(const char* line, ScannedLine* scanned);

/* The line taken as parse_fix_line() takes it: a piece begun, a fix
   recorded, or the diagnostic of a fix line skipped. */
void take_scanned_line(const ScannedLine& scanned, const char* source, long long line_number);

/* Read every line of a stream; source names it in diagnostics. */
void read_track_stream(std::istream& in, const char* source);

/* Handle one line: a fix line is parsed, converted and pushed onto frames.
   source and line_number only name the line in diagnostics. */
void parse_fix_line(const char* line, const char* source, long long line_number);

/* While on, diagnostics name a line "walk.gpx (converted), fix line 12":
   the file read is the conversion of the file named, and the number is
   the line's in the conversion, which walk.gpx itself does not have.
   Off, as for a track file, "walk.track:12". */
void name_lines_of_conversion(bool on);

struct PieceOfRead;

/* The calling thread parses its lines into piece from now on, its bounds
   started afresh, or as the load's own thread again when piece is null
   (piece_read.h). */
void parse_into_piece(PieceOfRead* piece);

/* On the load's thread, in file order: a piece's frames, tracks and
   segments, fixes and bounds taken into the track's, and its
   diagnostics said, lines_before the lines of the file before it. */
void take_piece_of_read(PieceOfRead* piece, const char* source, long long lines_before);

/* The diagnostics of one read: counted from the start, and the ones past
   the first twenty said in one line at the finish. */
void start_fix_diagnostics();
void finish_fix_diagnostics();

#endif
