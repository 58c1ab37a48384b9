/*
 * track_text.cpp - the lines of the track format from a reader's tracks,
 * segments and fixes.
 *
 * The fixes are gathered first: whether the speeds are the file's or
 * computed is known only once every fix is read.
 *
 * Entry points: see track_text.h.
 */
#include "track_text.h"

#include "../figures/step.h"
#include "../track/frame_fixes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char NO_TIME_TEXT[] = "0000-00-00T00:00:00";

static const double METRES_A_SECOND_PER_MPH = 0.44704;
static const double SMALLEST_SPEED_WRITTEN = 0.0005; /* mph: below it, "0.000" */

namespace {

/* What the reader handed on, in order. */
enum ItemKind { ITEM_TRACK, ITEM_SEGMENT, ITEM_FIX };
struct Item {
    ItemKind kind;
    size_t name; /* of a track: its index in names */
    ReadFix fix;
};

struct Gathered {
    std::vector<Item> items;
    std::vector<std::string> names;
    const std::string* file_name;
    GpsKind kind;
    bool damaged;
    std::vector<std::string> warnings;
};

void on_track(void* context, const char* name)
{
    Gathered* g = static_cast<Gathered*>(context);
    g->items.push_back(Item{ITEM_TRACK, g->names.size(), ReadFix{}});
    g->names.push_back(name ? name : "");
}

void on_segment(void* context)
{
    static_cast<Gathered*>(context)->items.push_back(Item{ITEM_SEGMENT, 0, ReadFix{}});
}

void on_fix(void* context, const ReadFix& fix)
{
    static_cast<Gathered*>(context)->items.push_back(Item{ITEM_FIX, 0, fix});
}

/* A FIT file's checksum or length that does not match is said once, as a
   damaged file; every other warning as the reader words it. */
void on_warning(void* context, const char* text)
{
    Gathered* g = static_cast<Gathered*>(context);
    bool checksum = g->kind == GPS_FIT && (strstr(text, "CRC") || strstr(text, "cut short"));
    if (!checksum) {
        g->warnings.push_back(*g->file_name + ": " + text);
        return;
    }
    if (!g->damaged)
        g->warnings.push_back(*g->file_name + " has a bad checksum: read as far as it is sound");
    g->damaged = true;
}

/* A track's name on one line: control characters are spaces. */
std::string one_line(const std::string& name)
{
    std::string line = name;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return line;
}

/* The value a number has once written with `decimals` decimals. */
double as_written(double value, int decimals)
{
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return strtod(text, nullptr);
}

/* The time as the line writes it: to the millisecond, NaN when none. */
double written_time(double time)
{
    if (strcmp(fix_time_text(time).c_str(), NO_TIME_TEXT) == 0)
        return NAN;
    return std::floor(time * 1000.0 + 0.5) / 1000.0;
}

/* The fix as its line writes it, for the step to the next. */
FrameFix written_fix(const ReadFix& fix)
{
    return FrameFix{written_time(fix.time), as_written(fix.latitude, 7),
                    as_written(fix.longitude, 7)};
}

double mph(double metres_a_second)
{
    return metres_a_second / METRES_A_SECOND_PER_MPH;
}

/* Whether any fix records a speed written other than 0. */
bool records_speeds(const std::vector<Item>& items)
{
    for (const Item& item : items)
        if (item.kind == ITEM_FIX && mph(item.fix.speed) >= SMALLEST_SPEED_WRITTEN)
            return true;
    return false;
}

void append_fix_line(std::string* lines, const ReadFix& fix, double speed_mph)
{
    char text[160];
    int n = snprintf(text, sizeof text, "D=%s,P=%.7f %.7f,V=%.3f,", fix_time_text(fix.time).c_str(),
                     fix.latitude, fix.longitude, speed_mph);
    lines->append(text, static_cast<size_t>(n));
    if (!std::isnan(fix.altitude)) {
        n = snprintf(text, sizeof text, "A=%.1f", fix.altitude);
        lines->append(text, static_cast<size_t>(n));
    }
    lines->push_back('\n');
}

/* The lines of what was gathered: a track even without fixes (the
   reader of the track drops it); a fix before any track begins an unnamed
   one, and a segment's first fix has no step before it. */
void write_lines(const Gathered& g, TrackText* out)
{
    bool own_speeds = records_speeds(g.items);
    bool track_open = false, segment_open = false;
    size_t in_segment = 0, unmeasured = 0, steps = 0;
    FrameFix before = {NAN, NAN, NAN};
    for (const Item& item : g.items) {
        if (item.kind == ITEM_TRACK || !track_open) {
            out->lines += "T=" + one_line(item.kind == ITEM_TRACK ? g.names[item.name] : "") + "\n";
            ++out->tracks;
            track_open = true;
            segment_open = false;
            in_segment = 0;
            if (item.kind == ITEM_TRACK)
                continue;
        }
        if (item.kind == ITEM_SEGMENT) {
            if (segment_open)
                out->lines += "S\n";
            segment_open = true;
            in_segment = 0;
            continue;
        }
        segment_open = true;
        FrameFix here = written_fix(item.fix);
        double speed = 0.0;
        if (own_speeds && !std::isnan(item.fix.speed)) {
            speed = mph(item.fix.speed);
        } else if (in_segment > 0) {
            Step step = step_between(before, here);
            ++steps;
            if (std::isnan(step.seconds))
                ++unmeasured;
            else if (!std::isnan(step.speed))
                speed = mph(step.speed);
        }
        append_fix_line(&out->lines, item.fix, speed);
        before = here;
        ++in_segment;
        ++out->fixes;
    }
    if (unmeasured > 0 && !own_speeds)
        out->warnings.push_back("no speeds computed for " + *g.file_name + ", so they are 0: " +
                                (unmeasured == steps ? std::string("its fixes have no times")
                                                     : std::to_string(unmeasured) +
                                                           " steps have a fix without a time"));
}

} // namespace

std::string fix_time_text(double time)
{
    if (!std::isfinite(time))
        return NO_TIME_TEXT;
    double milliseconds = std::floor(time * 1000.0 + 0.5);
    double whole = std::floor(milliseconds / 1000.0);
    int fraction = static_cast<int>(milliseconds - whole * 1000.0);
    UtcDate date = utc_date(whole);
    if (date.year < 0 || date.year > 9999)
        return NO_TIME_TEXT;
    char text[48];
    int n = snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", date.year, date.month,
                     date.day, date.hour, date.minute, static_cast<int>(date.seconds + 0.5));
    if (fraction != 0)
        snprintf(text + n, sizeof text - static_cast<size_t>(n), ".%03d", fraction);
    return text;
}

TrackText track_text_of(GpsKind kind, const char* bytes, size_t size, const std::string& name)
{
    Gathered g;
    g.file_name = &name;
    g.kind = kind;
    g.damaged = false;
    FixSink sink = {on_track, on_segment, on_fix, on_warning, &g};
    TrackText out;
    out.result = read_gps(kind, bytes, size, sink);
    out.fixes = out.tracks = 0;
    out.damaged = g.damaged;
    out.warnings = g.warnings;
    if (out.result.ok)
        write_lines(g, &out);
    return out;
}
