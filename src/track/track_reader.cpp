/*
 * track_reader.cpp - the fix-line parser and the bounds.
 *
 * The line reader (line_reader.h) hands each line's first 255 characters,
 * leading white space skipped, to the parser.  The parser scans a fix line
 * (fix_scanner.h), checks it, converts its position to Earth-centred and
 * display coordinates (fix_position.h), widens the bounds and appends the
 * record to frames, and what the record does not keep of the fix to
 * frame_fixes (frame_fixes.h): each a function of its own below
 * parse_fix_line().
 *
 * Diagnostics name the source and the line; after the first
 * MAX_REPORTED_LINES of one read, the rest are only counted, and said in
 * one line at its end, so that a file of noise cannot flood the output.
 *
 * A line is scanned (scan_track_line()) apart from being taken into the
 * lists (take_scanned_line()), so that the lines of a file of a set can be
 * scanned on a helper ahead of the load, which takes them in their turn
 * as it would have parsed them.
 *
 * A GPS file's fix can be checked and placed on a helper too
 * (prepare_fix()), and taken in its turn (take_prepared_fix()); the
 * geoid is then read through the helper's own reading of the grid.
 *
 * A helper reading a piece of a long file (piece_read.h) parses its lines
 * here too, into the piece: while a thread has a piece under way, what
 * the parser would append, count, say or anchor goes into the piece, and
 * take_piece_of_read() later does with it, on the load's thread, what
 * the parser would have done.
 *
 * Entry points: read_track_stream(), parse_fix_line(), scan_track_line(),
 * take_scanned_line(), prepare_fix(), take_prepared_fix(), reset_bounds(), start_fix_diagnostics(),
 * finish_fix_diagnostics(), name_lines_of_conversion(), parse_into_piece(),
 * take_piece_of_read().
 */
#include "track_reader.h"

#include "display_mapping.h"
#include "fix_position.h"
#include "frame_fixes.h"
#include "geodesy.h"
#include "line_reader.h"
#include "piece_read.h"
#include "pieces.h"
#include "track_point.h"
#include "../base/load_progress.h"
#include "../base/messages.h"
#include "../base/prefault.h"
#include "../base/text_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>

static const float BOUND_START_MAX = -999999.0f;
static const float BOUND_START_MIN = 999999.0f;

float bound_max_x = BOUND_START_MAX;
float bound_max_y = BOUND_START_MAX;
float bound_max_z = BOUND_START_MAX;
float bound_min_x = BOUND_START_MIN;
float bound_min_y = BOUND_START_MIN;
float bound_min_z = BOUND_START_MIN;
long long fix_count = 0;
int sample_interval = 1;

enum { MAX_REPORTED_LINES = 20 };        /* of one read; the rest are counted */
static long long reported_lines = 0;     /* of the read under way */
static long long unreported_lines = 0;   /* past MAX_REPORTED_LINES */
static bool lines_of_conversion = false; /* the source is a GPS file, read through its conversion */

static const size_t FIRST_FRAME_ROOM = 4096; /* frame pointers; the room doubles when full */

/* The piece of a long file the calling thread parses into, if any. */
static thread_local PieceOfRead* piece_under_way = nullptr;

static const double LATITUDE_LIMIT = 90.0;

void reset_bounds()
{
    bound_max_x = bound_max_y = bound_max_z = BOUND_START_MAX;
    bound_min_x = bound_min_y = bound_min_z = BOUND_START_MIN;
}

void name_lines_of_conversion(bool on)
{
    lines_of_conversion = on;
}

void start_fix_diagnostics()
{
    reported_lines = unreported_lines = 0;
}

void finish_fix_diagnostics()
{
    char count[THOUSANDS_BYTES];
    if (unreported_lines > 0) {
        say("\u2026 and %s more lines skipped\n", with_thousands(unreported_lines, count));
    }
    reported_lines = unreported_lines = 0;
}

/* Where a fix came from, for its diagnostics: a line of a track file (or
   of a conversion), or the number-th fix a GPS file's reader handed on. */
struct FixOrigin {
    const char* source;
    long long number;
    bool of_reader; /* a GPS file's reader's fix, not a line */
};

/* True when the read has not said enough diagnostics yet; one more
   counted either way. */
static bool diagnostic_to_say()
{
    if (reported_lines >= MAX_REPORTED_LINES) {
        ++unreported_lines;
        return false;
    }
    ++reported_lines;
    return true;
}

/* A piece keeps the text of its first diagnostics, and counts them all. */
static bool diagnostic_to_keep(PieceOfRead* piece)
{
    return piece->diagnostic_count++ < MAX_PIECE_DIAGNOSTICS;
}

static void say_fix_diagnostic(const FixOrigin& origin, const char* why);

/* One fix's diagnostic, unless the read has said enough of them; in a
   piece, kept for the load's thread to say. */
static void report_fix(const FixOrigin& origin, const char* format, ...)
{
    PieceOfRead* piece = piece_under_way;
    if (!(piece != nullptr ? diagnostic_to_keep(piece) : diagnostic_to_say()))
        return;
    char why[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(why, sizeof why, format, arguments);
    va_end(arguments);
    if (piece != nullptr)
        piece->diagnostics.push_back(PieceDiagnostic{origin.number, why});
    else
        say_fix_diagnostic(origin, why);
}

static void say_fix_diagnostic(const FixOrigin& origin, const char* why)
{
    if (origin.of_reader)
        say("track_reader.cpp: %s, fix %lld: %s, skipped\n", origin.source, origin.number, why);
    else if (lines_of_conversion)
        say("track_reader.cpp: %s (converted), fix line %lld: %s, skipped\n", origin.source,
            origin.number, why);
    else
        say("track_reader.cpp: %s:%lld: %s, skipped\n", origin.source, origin.number, why);
}

static void parse_line_of(const char* line, long long line_number, void* source)
{
    parse_fix_line(line, static_cast<const char*>(source), line_number);
}

void read_track_stream(std::istream& in, const char* source)
{
    /* The file buffer throws when the system's read fails (a directory, a
       device error): keep the fixes read so far and say so. */
    start_fix_diagnostics();
    try {
        read_lines(in, parse_line_of, const_cast<char*>(source));
    } catch (const std::exception& failure) {
        say("Could not read file %s: %s\n", source, failure.what());
    }
    finish_fix_diagnostics();
}

void widen_bounds(const TrackPoint* point)
{
    if (bound_max_x < point->view_x)
        bound_max_x = point->view_x;
    if (bound_max_y < point->view_y)
        bound_max_y = point->view_y;
    if (bound_max_z < point->view_z)
        bound_max_z = point->view_z;
    if (bound_min_x > point->view_x)
        bound_min_x = point->view_x;
    if (bound_min_y > point->view_y)
        bound_min_y = point->view_y;
    if (bound_min_z > point->view_z)
        bound_min_z = point->view_z;
}

/* The piece's bounds widened as widen_bounds() widens the track's. */
static void widen_piece_bounds(PieceOfRead* piece, const TrackPoint* point)
{
    const double at[3] = {point->view_x, point->view_y, point->view_z};
    for (int axis = 0; axis < 3; ++axis) {
        if (piece->bound_max[axis] < at[axis])
            piece->bound_max[axis] = static_cast<float>(at[axis]);
        if (piece->bound_min[axis] > at[axis])
            piece->bound_min[axis] = static_cast<float>(at[axis]);
    }
}

/* The track's bounds widened by a piece's: the largest of floats rounded
   from the positions is the one rounded from the largest, so that they
   come out as if widened fix by fix. */
static void take_piece_bounds(const PieceOfRead& piece)
{
    float* max[3] = {&bound_max_x, &bound_max_y, &bound_max_z};
    float* min[3] = {&bound_min_x, &bound_min_y, &bound_min_z};
    for (int axis = 0; axis < 3; ++axis) {
        if (*max[axis] < piece.bound_max[axis])
            *max[axis] = piece.bound_max[axis];
        if (*min[axis] > piece.bound_min[axis])
            *min[axis] = piece.bound_min[axis];
    }
}

/* Grows frames as push_back would, by doubling, but into storage faulted
   in ahead. */
static void append_frame(TrackPoint* point)
{
    if (frames.size() == frames.capacity()) {
        size_t room = frames.empty() ? FIRST_FRAME_ROOM : 2 * frames.capacity();
        reserve_faulted_in(&frames, room);
    }
    frames.push_back(point);
}

/* Year, month and day all 0: the date a fix is written with when its
   time is not known, whatever the time of day.  No date of the calendar
   has month 0 and day 0, so no real time is taken for none. */
static bool has_no_date(const FixFields& fix)
{
    return fix.year == 0 && fix.month == 0 && fix.day == 0;
}

/* A fix that has been checked and placed: all its record is made of. */
struct PlacedFix {
    double undulation; /* of the geoid where the fix stands; 0 without an altitude */
    double ecef[3];    /* Earth-centred position */
};

/* The altitude after the speed (A=), into fix->altitude; what is wrong
   with it, or null when it is sound or absent. */
static const char* read_altitude(const char* line, int speed_end, FixReading* fix)
{
    double altitude = NAN;
    AltitudeField field =
        speed_end >= 0 ? scan_altitude(line + speed_end, &altitude) : ALTITUDE_ABSENT;
    fix->altitude = field == ALTITUDE_FOUND ? altitude : NAN;
    if (field == ALTITUDE_NOT_FINITE)
        return "no finite altitude";
    if (field == ALTITUDE_OUT_OF_RANGE)
        return "an altitude beyond -1,000 to 100,000 m";
    return nullptr;
}

/* The fix's height above the ellipsoid.  An altitude is above the geoid,
   so the geoid's undulation there is added, and kept in placed->undulation,
   so that a new exaggeration does not ask the geoid grid again; a fix
   without one stands FIX_HEIGHT_METRES above the ellipsoid itself. */
static double height_above_ellipsoid(const FixReading& fix, PlacedFix* placed)
{
    placed->undulation = 0;
    if (std::isnan(fix.altitude))
        return FIX_HEIGHT_METRES;
    PieceOfRead* piece = piece_under_way;
    if (piece == nullptr) {
        placed->undulation = geoid_undulation(fix.latitude, fix.longitude);
    } else {
        /* The line of a missing grid is said where the first fix asked. */
        if (piece->geoid_asked_after < 0)
            piece->geoid_asked_after = piece->diagnostic_count;
        placed->undulation = geoid_undulation_quietly(fix.latitude, fix.longitude);
    }
    return fix.altitude + placed->undulation;
}

/* What is wrong with a fix however it was read (no place on Earth, an
   altitude no receiver gives), or null when it is sound. */
static const char* wrong_reading(const FixReading& fix)
{
    if (!std::isfinite(fix.latitude))
        return "no finite latitude";
    if (!std::isfinite(fix.longitude))
        return "no finite longitude";
    if (fabs(fix.latitude) > LATITUDE_LIMIT)
        return "a latitude beyond 90 degrees";
    if (fix.altitude < ALTITUDE_LOWEST || fix.altitude > ALTITUDE_HIGHEST)
        return "an altitude beyond -1,000 to 100,000 m";
    return nullptr;
}

static bool placed_or_said(const char* wrong, const FixOrigin& origin);

/* Checks a fix and works out where it is; false, after saying why, when
   it is no sound fix. */
static bool place_fix(const FixReading& fix, const FixOrigin& origin, PlacedFix* placed)
{
    const char* wrong = wrong_reading(fix);
    if (wrong == nullptr) {
        double height = height_above_ellipsoid(fix, placed);
        if (!fix_ecef(fix.latitude, fix.longitude, height, placed->ecef))
            wrong = "no finite position";
    }
    return placed_or_said(wrong, origin);
}

/* False, after saying why, when the fix is wrong. */
static bool placed_or_said(const char* wrong, const FixOrigin& origin)
{
    if (wrong != nullptr) {
        report_fix(origin, "fix has %s", wrong);
        return false;
    }
    return true;
}

/* A new record of the fix, all but its position. */
static TrackPoint* record_of(const FixReading& fix, const PlacedFix& placed)
{
    TrackPoint* point = new_track_point();
    point->day = fix.day;
    point->hour = fix.hour;
    point->minute = fix.minute;
    point->seconds = fix.seconds;
    point->time_of_period =
        fix.timed ? fix.minute * 60.0f + fix.seconds + fix.hour * 3600.0f + fix.day * 86400.0f
                  : NAN;
    point->latitude = fix.latitude;
    point->longitude = fix.longitude;
    point->speed_mph = fix.speed_mph;
    point->altitude = fix.altitude;
    point->geoid_undulation = static_cast<float>(placed.undulation);
    return point;
}

/* The track's first fix anchors the display mapping, so that a track
   crossing a ten-kilometre block stays in one piece. */
static void anchor_display_at_first(const double ecef[3])
{
    if (!display_anchor_is_set())
        set_display_anchor(ecef[0], ecef[1], ecef[2]);
}

/* The place as the line writes it, where that is what the floats were
   read from. */
static void take_place_digits(const char* line, const FixReading& fix, FrameFix* full)
{
    double latitude = 0, longitude = 0;
    if (scan_place_digits(line, &latitude, &longitude) &&
        static_cast<float>(latitude) == fix.latitude &&
        static_cast<float>(longitude) == fix.longitude) {
        full->latitude = latitude;
        full->longitude = longitude;
    }
}

/* A fix kept into a piece: every fix of a piece is a frame (a read with
   a sample interval is not cut into pieces). */
static void keep_piece_fix(PieceOfRead* piece, TrackPoint* point, const double ecef[3],
                           const FrameFix& full)
{
    if (!piece->anchored)
        anchor_in_turn(piece, ecef);
    place_track_point(point, ecef);
    widen_piece_bounds(piece, point);
    piece->fixes.push_back(full);
    piece->frames.push_back(point);
}

/* Every fix widens the bounds; only every sample_interval-th one, counted
   over all fixes, sound or not, becomes a frame. */
static void keep_fix(const FixReading& fix, const PlacedFix& placed)
{
    TrackPoint* point = record_of(fix, placed);
    if (piece_under_way != nullptr) {
        keep_piece_fix(piece_under_way, point, placed.ecef, fix.full);
        return;
    }
    anchor_display_at_first(placed.ecef);
    place_track_point(point, placed.ecef);
    widen_bounds(point);
    if (fix_count % sample_interval == 0) {
        note_frame_fix(fix.full);
        append_frame(point);
    }
}

/* One more line that began with D, or fix of a GPS file's reader. */
static void count_fix()
{
    if (piece_under_way != nullptr)
        ++piece_under_way->fix_lines;
    else
        ++fix_count;
}

/* One fix, however it was read: checked, recorded, counted. */
static void take_fix(const FixReading& fix, const FixOrigin& origin)
{
    PlacedFix placed;
    if (place_fix(fix, origin, &placed))
        keep_fix(fix, placed);
    count_fix();
}

void take_read_fix(const FixReading& fix, const char* source, long long number)
{
    take_fix(fix, FixOrigin{source, number, true});
}

/* place_fix()'s work, on a helper: the geoid through its own reading of
   the grid; false when it cannot be done here. */
static bool place_on_helper(const FixReading& fix, PreparedFix* prepared)
{
    prepared->wrong = wrong_reading(fix);
    prepared->undulation = 0;
    if (prepared->wrong != nullptr)
        return true;
    double height = FIX_HEIGHT_METRES;
    if (!std::isnan(fix.altitude)) {
        if (!geoid_undulation_on_helper(fix.latitude, fix.longitude, &prepared->undulation))
            return false;
        height = fix.altitude + prepared->undulation;
    }
    if (!fix_ecef(fix.latitude, fix.longitude, height, prepared->ecef))
        prepared->wrong = "no finite position";
    return true;
}

void prepare_fix(const FixReading& fix, PreparedFix* prepared)
{
    prepared->reading = fix;
    prepared->placed = place_on_helper(fix, prepared);
}

void take_prepared_fix(const PreparedFix& prepared, const char* source, long long number)
{
    FixOrigin origin = {source, number, true};
    if (!prepared.placed) {
        take_fix(prepared.reading, origin);
        return;
    }
    PlacedFix placed;
    placed.undulation = prepared.undulation;
    for (int axis = 0; axis < 3; ++axis)
        placed.ecef[axis] = prepared.ecef[axis];
    if (placed_or_said(prepared.wrong, origin))
        keep_fix(prepared.reading, placed);
    ++fix_count;
}

/* The fields only a fix line has that are no number, or null when they
   are; its place is checked as any fix's (wrong_reading()). */
static const char* wrong_field(const FixFields& fix)
{
    if (!std::isfinite(fix.seconds))
        return "no finite seconds";
    if (!std::isfinite(fix.speed))
        return "no finite speed";
    return nullptr;
}

/* Scans a fix line into *fix, its time to the fraction and its place to
   the digits the line writes; false, *why set, when the line is no sound
   fix.  Touches nothing but its arguments, so that a helper may scan a
   file's lines ahead of the load. */
static bool scan_line_fix(const char* line, FixReading* fix, std::string* why)
{
    char text[256];
    FixFields f;
    int speed_end = -1;
    int fields = scan_fix_line(line, &f, &speed_end);
    if (fields != FIX_FIELD_COUNT) {
        snprintf(text, sizeof text, "fix line does not match \"%s\" (%d of %d fields)",
                 FIX_LINE_TEMPLATE, fields < 0 ? 0 : fields, FIX_FIELD_COUNT);
        *why = text;
        return false;
    }
    const char* wrong = wrong_field(f);
    if (wrong == nullptr)
        wrong = read_altitude(line, speed_end, fix);
    if (wrong != nullptr) {
        snprintf(text, sizeof text, "fix has %s", wrong);
        *why = text;
        return false;
    }
    fix->timed = !has_no_date(f);
    fix->day = f.day;
    fix->hour = f.hour;
    fix->minute = f.minute;
    fix->seconds = f.seconds;
    fix->latitude = f.latitude;
    fix->longitude = f.longitude;
    fix->speed_mph = f.speed;
    double time =
        fix->timed ? utc_seconds(f.year, f.month, f.day, f.hour, f.minute, f.seconds) : NAN;
    fix->full = FrameFix{time, f.latitude, f.longitude};
    take_place_digits(line, *fix, &fix->full);
    return true;
}

/* Nothing but white space from p on. */
static bool blank_from(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return *p == '\0';
}

/* "T=name" begins a track, "S" a segment of it; true, *scanned set, when
   the line is one of them. */
static bool scan_piece_line(const char* line, ScannedLine* scanned)
{
    if (line[0] == 'T' && line[1] == '=') {
        std::string name(line + 2);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' ||
                                 name.back() == '\n'))
            name.pop_back();
        scanned->kind = LINE_TRACK;
        scanned->text.swap(name);
        return true;
    }
    if (line[0] == 'S' && blank_from(line + 1)) {
        scanned->kind = LINE_SEGMENT;
        return true;
    }
    return false;
}

void scan_track_line(const char* line, ScannedLine* scanned)
{
    scanned->kind = LINE_OTHER;
    scanned->text.clear();
    if (line[0] != 'D') {
        scan_piece_line(line, scanned);
        return;
    }
    scanned->kind = scan_line_fix(line, &scanned->fix, &scanned->text) ? LINE_FIX : LINE_SKIPPED;
}

/* A T= line: a track begins, in the lists or in the piece. */
static void begin_track(const std::string& name, const char* source)
{
    if (piece_under_way != nullptr)
        piece_under_way->marks.push_back(PieceMark{piece_under_way->frames.size(), true, name});
    else
        begin_track_piece(name.c_str(), source);
}

/* An S line: a segment begins, in the lists or in the piece. */
static void begin_segment(const char* source)
{
    if (piece_under_way != nullptr)
        piece_under_way->marks.push_back(PieceMark{piece_under_way->frames.size(), false, ""});
    else
        begin_segment_piece(source);
}

void take_scanned_line(const ScannedLine& scanned, const char* source, long long line_number)
{
    FixOrigin origin = {source, line_number, false};
    switch (scanned.kind) {
    case LINE_OTHER: break;
    case LINE_TRACK: begin_track(scanned.text, source); break;
    case LINE_SEGMENT: begin_segment(source); break;
    case LINE_FIX: take_fix(scanned.fix, origin); break;
    case LINE_SKIPPED:
        report_fix(origin, "%s", scanned.text.c_str());
        count_fix();
        break;
    }
}

void parse_fix_line(const char* line, const char* source, long long line_number)
{
    ScannedLine scanned;
    scan_track_line(line, &scanned);
    take_scanned_line(scanned, source, line_number);
}

void parse_into_piece(PieceOfRead* piece)
{
    piece_under_way = piece;
    if (piece == nullptr)
        return;
    for (int axis = 0; axis < 3; ++axis) {
        piece->bound_max[axis] = BOUND_START_MAX;
        piece->bound_min[axis] = BOUND_START_MIN;
    }
}

/* A piece's diagnostics said as the read would have said them, with the
   line of a missing geoid grid where its first fix asked for it. */
static void say_piece_diagnostics(const PieceOfRead& piece, const char* source,
                                  long long lines_before)
{
    long long kept = static_cast<long long>(piece.diagnostics.size());
    for (long long i = 0; i < kept; ++i) {
        if (i == piece.geoid_asked_after)
            geoid_grid_found();
        const PieceDiagnostic& said = piece.diagnostics[static_cast<size_t>(i)];
        if (diagnostic_to_say())
            say_fix_diagnostic(FixOrigin{source, lines_before + said.line, false},
                               said.why.c_str());
    }
    if (piece.geoid_asked_after >= kept)
        geoid_grid_found();
    /* A piece keeps no text only past its twentieth, which the read has
       said enough by. */
    unreported_lines += piece.diagnostic_count - kept;
}

/* The piece's T= and S lines, at the frames they began. */
static void take_piece_marks(const PieceOfRead& piece, const char* source, size_t first_frame)
{
    for (const PieceMark& mark : piece.marks) {
        if (mark.track)
            begin_track_piece_at(mark.name.c_str(), source, first_frame + mark.frame);
        else
            begin_segment_piece_at(source, first_frame + mark.frame);
    }
}

void take_piece_of_read(PieceOfRead* piece, const char* source, long long lines_before)
{
    size_t first_frame = frames.size();
    say_piece_diagnostics(*piece, source, lines_before);
    take_piece_marks(*piece, source, first_frame);
    frames.insert(frames.end(), piece->frames.begin(), piece->frames.end());
    frame_fixes.insert(frame_fixes.end(), piece->fixes.begin(), piece->fixes.end());
    take_piece_bounds(*piece);
    fix_count += piece->fix_lines;
    TrackList().swap(piece->frames);
    std::vector<FrameFix>().swap(piece->fixes);
}
