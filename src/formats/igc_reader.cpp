/*
 * igc_reader.cpp - IGC files read into tracks and fixes (see igc_reader.h).
 *
 * A flight's fixes are held until it ends, since whether its heights are
 * the GNSS or the pressure altitudes is known only once all are read.
 */
#include "igc_reader.h"

#include "text_record.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

/* A B record's fixed fields end at this byte; extensions follow. */
static const size_t B_RECORD_LENGTH = 35;
static const double SECONDS_A_DAY = 86400.0;
/* A time stepping back is the next day's; a step past midnight longer than
   this is not the same flight going on but another one. */
static const double LONGEST_STEP_PAST_MIDNIGHT = 3600.0;

/* One B record as read, before its flight chooses its heights. */
struct IgcFix {
    ReadFix fix;
    double pressure_altitude;
    double gnss_altitude;
};

struct IgcState {
    const FixSink* sink;
    bool have_date;
    long long day;             /* days from 1970 of the fixes now read */
    std::string date;          /* "2023-07-15" of the HFDTE header */
    std::string pilot;         /* of the HFPLT header */
    std::string glider;        /* of the HFGTY header, else HFGID */
    double last_time_of_day;   /* of the flight's last fix; negative: none */
    size_t tds_start, tds_end; /* the fraction's bytes in B records; 0: none */
    std::vector<IgcFix> flight;
    bool any_record;
    long unreadable_fixes;
    size_t fixes_handed_on;
};

static void flush_flight(IgcState* s)
{
    if (s->flight.empty())
        return;
    bool gnss = false;
    for (const IgcFix& f : s->flight)
        if (f.gnss_altitude != 0.0)
            gnss = true;
    std::string name;
    for (const std::string* part : {&s->pilot, &s->glider, &s->date})
        if (!part->empty())
            name += (name.empty() ? "" : " / ") + *part;
    s->sink->begin_track(s->sink->context, name.c_str());
    s->sink->begin_segment(s->sink->context);
    for (IgcFix& f : s->flight) {
        /* A zero GNSS altitude among others is a height the receiver did
           not have; gpsbabel gives none there either. */
        if (gnss)
            f.fix.altitude = f.gnss_altitude != 0.0 ? f.gnss_altitude : NAN;
        else
            f.fix.altitude = f.pressure_altitude;
        s->sink->fix(s->sink->context, f.fix);
    }
    s->fixes_handed_on += s->flight.size();
    s->flight.clear();
    s->last_time_of_day = -1.0;
}

/* The text after the header's ':' (or after its first five letters when it
   has none), without the spaces around it. */
static std::string header_value(const TextLine& line)
{
    const char* colon = static_cast<const char*>(memchr(line.start, ':', line.length));
    size_t from = colon != nullptr ? static_cast<size_t>(colon - line.start) + 1 : 5;
    size_t to = line.length;
    while (from < to && line.start[from] == ' ')
        ++from;
    while (to > from && (line.start[to - 1] == ' ' || line.start[to - 1] == '\t'))
        --to;
    return from < to ? std::string(line.start + from, to - from) : std::string();
}

static bool starts_with(const TextLine& line, const char* prefix)
{
    size_t n = strlen(prefix);
    return line.length >= n && memcmp(line.start, prefix, n) == 0;
}

/* "HFDTE150723" or "HFDTEDATE:150723,01": the day, month and year. */
static void read_date_header(IgcState* s, const TextLine& line)
{
    size_t at = 5;
    const char* colon = static_cast<const char*>(memchr(line.start, ':', line.length));
    if (colon != nullptr)
        at = static_cast<size_t>(colon - line.start) + 1;
    long day, month, year;
    if (line.length < at + 6 || !fixed_digits(line.start + at, 2, &day) ||
        !fixed_digits(line.start + at + 2, 2, &month) ||
        !fixed_digits(line.start + at + 4, 2, &year) || day < 1 || day > 31 || month < 1 ||
        month > 12) {
        s->sink->warning(s->sink->context, "unreadable date header (HFDTE): fixes after it have "
                                           "the date before it");
        return;
    }
    /* Flight recorders are of this century and the last. */
    year += year < 80 ? 2000 : 1900;
    flush_flight(s); /* a new date after fixes is a new flight */
    s->have_date = true;
    s->day = days_from_civil(year, month, day);
    char text[16];
    snprintf(text, sizeof text, "%04ld-%02ld-%02ld", year, month, day);
    s->date = text;
}

static void read_header(IgcState* s, const TextLine& line)
{
    if (starts_with(line, "HFDTE"))
        read_date_header(s, line);
    else if (starts_with(line, "HFPLT"))
        s->pilot = header_value(line);
    else if (starts_with(line, "HFGTY"))
        s->glider = header_value(line);
    else if (starts_with(line, "HFGID") && s->glider.empty())
        s->glider = header_value(line);
}

/* "I023638TDS3941ENL": where the B records' extensions lie; only the
   fraction of a second (TDS) is read. */
static void read_extensions(IgcState* s, const TextLine& line)
{
    s->tds_start = s->tds_end = 0;
    long count;
    if (line.length < 3 || !fixed_digits(line.start + 1, 2, &count))
        return;
    for (long i = 0; i < count; ++i) {
        size_t at = 3 + static_cast<size_t>(i) * 7;
        long first, last;
        if (line.length < at + 7 || !fixed_digits(line.start + at, 2, &first) ||
            !fixed_digits(line.start + at + 2, 2, &last))
            return;
        if (memcmp(line.start + at + 4, "TDS", 3) == 0 && first >= 36 && last >= first &&
            last - first < 9) {
            s->tds_start = static_cast<size_t>(first);
            s->tds_end = static_cast<size_t>(last);
        }
    }
}

/* DDMMmmm or DDDMMmmm then the hemisphere: degrees, or NaN when unsound. */
static double read_angle(const char* text, size_t degree_digits, char positive, char negative,
                         double limit)
{
    long degrees, thousandths;
    if (!fixed_digits(text, degree_digits, &degrees) ||
        !fixed_digits(text + degree_digits, 5, &thousandths) || thousandths >= 60000)
        return NAN;
    double angle = degrees + thousandths / 60000.0;
    char hemisphere = text[degree_digits + 5];
    if (angle > limit || (hemisphere != positive && hemisphere != negative))
        return NAN;
    return hemisphere == negative ? -angle : angle;
}

/* A five-byte altitude field ("00123", "-0012"); NaN when unreadable. */
static double read_altitude(const char* text)
{
    double value;
    return read_decimal(text, 5, &value) ? value : NAN;
}

/* The B record's time of day in seconds, with the TDS fraction; negative
   when unreadable. */
static double read_time_of_day(const IgcState* s, const TextLine& line)
{
    long hours, minutes, seconds;
    if (!fixed_digits(line.start + 1, 2, &hours) || !fixed_digits(line.start + 3, 2, &minutes) ||
        !fixed_digits(line.start + 5, 2, &seconds) || hours > 23 || minutes > 59 || seconds > 59)
        return -1.0;
    double time = hours * 3600.0 + minutes * 60.0 + seconds;
    long fraction;
    size_t digits = s->tds_end - s->tds_start + 1;
    if (s->tds_start != 0 && line.length >= s->tds_end &&
        fixed_digits(line.start + s->tds_start - 1, digits, &fraction))
        time += fraction / pow(10.0, static_cast<double>(digits));
    return time;
}

static void read_fix(IgcState* s, const TextLine& line)
{
    double time_of_day = line.length >= B_RECORD_LENGTH ? read_time_of_day(s, line) : -1.0;
    double latitude = NAN, longitude = NAN;
    if (time_of_day >= 0.0) {
        latitude = read_angle(line.start + 7, 2, 'N', 'S', 90.0);
        longitude = read_angle(line.start + 15, 3, 'E', 'W', 180.0);
    }
    if (std::isnan(latitude) || std::isnan(longitude)) {
        ++s->unreadable_fixes;
        return;
    }
    if (s->last_time_of_day >= 0.0 && time_of_day < s->last_time_of_day) {
        /* Back in time: past midnight into the next day, as gpsbabel reads
           it; a long step so is another flight. */
        double step = time_of_day + SECONDS_A_DAY - s->last_time_of_day;
        if (step > LONGEST_STEP_PAST_MIDNIGHT)
            flush_flight(s);
        ++s->day;
    }
    s->last_time_of_day = time_of_day;
    IgcFix f;
    f.fix.time = s->have_date ? static_cast<double>(s->day) * SECONDS_A_DAY + time_of_day : NAN;
    f.fix.latitude = latitude;
    f.fix.longitude = longitude;
    f.fix.altitude = NAN;
    f.fix.speed = NAN;
    f.pressure_altitude = read_altitude(line.start + 25);
    f.gnss_altitude = read_altitude(line.start + 30);
    s->flight.push_back(f);
}

/* A new A record after fixes: another flight, with its own headers. */
static void read_manufacturer(IgcState* s)
{
    if (s->flight.empty())
        return;
    flush_flight(s);
    s->pilot.clear();
    s->glider.clear();
    s->tds_start = s->tds_end = 0;
}

static void read_record(IgcState* s, const TextLine& line)
{
    switch (line.start[0]) {
    case 'A': read_manufacturer(s); break;
    case 'H': read_header(s, line); break;
    case 'I': read_extensions(s, line); break;
    case 'B': read_fix(s, line); break;
    default: return;
    }
    s->any_record = true;
}

static void warn_at_end(IgcState* s)
{
    char text[160];
    if (s->unreadable_fixes > 0) {
        snprintf(text, sizeof text, "%ld unreadable fix records (B) skipped", s->unreadable_fixes);
        s->sink->warning(s->sink->context, text);
    }
    if (s->fixes_handed_on > 0 && !s->have_date)
        s->sink->warning(s->sink->context, "no date header (HFDTE): the fixes have no times");
}

ReadResult read_igc(const char* bytes, size_t size, const FixSink& sink)
{
    IgcState s{};
    s.sink = &sink;
    s.last_time_of_day = -1.0;
    size_t offset = 0;
    TextLine line;
    try {
        while (next_text_line(bytes, size, &offset, &line)) {
            if (line.length == 0)
                continue;
            read_record(&s, line);
        }
        flush_flight(&s);
    } catch (...) {
        return {false, "out of memory reading the IGC file"};
    }
    if (!s.any_record)
        return {false, "no IGC records in it"};
    warn_at_end(&s);
    return {true, ""};
}

bool looks_like_igc(const char* start, size_t size)
{
    size_t at = 0;
    if (size >= 3 && memcmp(start, "\xEF\xBB\xBF", 3) == 0)
        at = 3;
    if (size < at + 4 || start[at] != 'A')
        return false;
    for (size_t i = at + 1; i < at + 4; ++i) {
        char c = start[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    /* The next record, when the start reaches it, is a header or a fix. */
    const char* end = static_cast<const char*>(memchr(start + at, '\n', size - at));
    if (end == nullptr || end + 1 >= start + size)
        return true;
    char next = end[1];
    return next == 'H' || next == 'B' || next == 'I' || next == 'G' || next == 'C' || next == 'L';
}
