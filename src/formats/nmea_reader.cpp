/*
 * nmea_reader.cpp - NMEA 0183 logs read into one track (see nmea_reader.h).
 *
 * A fix is held until a sentence of another time comes, so that the RMC
 * and GGA of one moment, in either order, make one fix.
 */
#include "nmea_reader.h"

#include "text_record.h"

#include <cmath>
#include <cstdio>
#include <cstring>

static const double SECONDS_A_DAY = 86400.0;
static const double METRES_A_SECOND_PER_KNOT = 1852.0 / 3600.0;
/* A receiver off longer than this begins a new segment. */
static const double LONGEST_PAUSE = 300.0;
/* A time of day this far behind the last one has passed midnight. */
static const double MIDNIGHT_STEP_BACK = SECONDS_A_DAY / 2.0;
/* Sentences have a few dozen fields at most; more are not read. */
static const size_t MOST_FIELDS = 32;

/* A fix from one sentence or from the sentences of one moment. */
struct NmeaFix {
    double time_of_day; /* seconds since midnight */
    long long day;      /* days from 1970 when dated, else midnights passed */
    bool dated;
    double latitude, longitude, altitude, speed;
};

struct NmeaState {
    const FixSink* sink;
    bool dated;
    long long day;
    double last_time_of_day; /* negative: none yet */
    bool holding;
    NmeaFix held;
    bool begun;        /* the track and its first segment */
    double last_clock; /* of the last fix handed on */
    bool last_dated;
    bool any_sentence;
    long bad_checksums;
    long unreadable;
    /* The first pass only looks for the first date, to date the fixes
       before it: found, and the day the log began on. */
    bool first_pass;
    bool found_date;
    long long first_day;
};

/* The fields of one sentence: [0] is the address, "GPRMC". */
struct Sentence {
    TextLine field[MOST_FIELDS];
    size_t count;
};

static bool is_upper_or_digit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

static int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/* The sentence from the line's '$' to its '*', split at commas.  False
   when the line holds none; *bad_checksum when its checksum is wrong. */
static bool split_sentence(const TextLine& line, Sentence* s, bool* bad_checksum)
{
    *bad_checksum = false;
    const char* dollar = static_cast<const char*>(memchr(line.start, '$', line.length));
    if (dollar == nullptr)
        return false;
    const char* body = dollar + 1;
    const char* end = line.start + line.length;
    const char* star = static_cast<const char*>(memchr(body, '*', static_cast<size_t>(end - body)));
    if (star != nullptr) {
        unsigned sum = 0;
        for (const char* c = body; c < star; ++c)
            sum ^= static_cast<unsigned char>(*c);
        bool two_digits = end - star >= 3;
        int high = two_digits ? hex_value(star[1]) : -1;
        int low = two_digits ? hex_value(star[2]) : -1;
        if (high < 0 || low < 0 || static_cast<unsigned>(high * 16 + low) != sum) {
            *bad_checksum = true;
            return false;
        }
        end = star;
    }
    s->count = 0;
    const char* from = body;
    while (s->count < MOST_FIELDS) {
        const char* comma =
            static_cast<const char*>(memchr(from, ',', static_cast<size_t>(end - from)));
        const char* stop = comma != nullptr ? comma : end;
        s->field[s->count++] = {from, static_cast<size_t>(stop - from)};
        if (comma == nullptr)
            break;
        from = comma + 1;
    }
    const TextLine& address = s->field[0];
    if (address.length < 5 || address.length > 6)
        return false;
    for (size_t i = 0; i < address.length; ++i)
        if (!is_upper_or_digit(address.start[i]))
            return false;
    return true;
}

/* The sentence's type: the last three letters of its address. */
static bool is_type(const Sentence& s, const char* type)
{
    const TextLine& a = s.field[0];
    return a.start[0] != 'P' && memcmp(a.start + a.length - 3, type, 3) == 0;
}

static const TextLine& field(const Sentence& s, size_t index)
{
    static const TextLine none = {"", 0};
    return index < s.count ? s.field[index] : none;
}

/* "hhmmss" or "hhmmss.sss": seconds since midnight; negative when unsound. */
static double read_time_of_day(const TextLine& f)
{
    long hours, minutes;
    double seconds;
    if (f.length < 6 || !fixed_digits(f.start, 2, &hours) ||
        !fixed_digits(f.start + 2, 2, &minutes) ||
        !read_decimal(f.start + 4, f.length - 4, &seconds) || f.start[4] == '-' || hours > 23 ||
        minutes > 59 || !(seconds < 61.0))
        return -1.0;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

/* "ddmm.mmmm" (or "dddmm.mmmm") and its hemisphere: degrees, NaN when unsound. */
static double read_angle(const TextLine& value, const TextLine& hemisphere, char positive,
                         char negative, double limit)
{
    double number;
    if (!read_decimal(value.start, value.length, &number) || number < 0.0 || hemisphere.length != 1)
        return NAN;
    double degrees = floor(number / 100.0);
    double minutes = number - degrees * 100.0;
    double angle = degrees + minutes / 60.0;
    char h = hemisphere.start[0];
    if (!(minutes < 60.0) || !(angle <= limit) || (h != positive && h != negative))
        return NAN;
    return h == negative ? -angle : angle;
}

/* "ddmmyy" (RMC): days from 1970, or false. */
static bool read_short_date(const TextLine& f, long long* day)
{
    long d, m, y;
    if (f.length != 6 || !fixed_digits(f.start, 2, &d) || !fixed_digits(f.start + 2, 2, &m) ||
        !fixed_digits(f.start + 4, 2, &y) || d < 1 || d > 31 || m < 1 || m > 12)
        return false;
    *day = days_from_civil(y + (y < 80 ? 2000 : 1900), m, d);
    return true;
}

/* A field that may be empty: its number, or NaN. */
static double optional_number(const TextLine& f)
{
    double value;
    return read_decimal(f.start, f.length, &value) ? value : NAN;
}

static void hand_on(NmeaState* s, const NmeaFix& f)
{
    double clock = static_cast<double>(f.day) * SECONDS_A_DAY + f.time_of_day;
    if (!s->begun) {
        s->sink->begin_track(s->sink->context, "");
        s->sink->begin_segment(s->sink->context);
        s->begun = true;
    } else if (f.dated == s->last_dated &&
               (clock < s->last_clock || clock - s->last_clock > LONGEST_PAUSE)) {
        s->sink->begin_segment(s->sink->context);
    }
    s->last_clock = clock;
    s->last_dated = f.dated;
    ReadFix fix;
    fix.time = f.dated ? clock : NAN;
    fix.latitude = f.latitude;
    fix.longitude = f.longitude;
    fix.altitude = f.altitude;
    fix.speed = f.speed;
    s->sink->fix(s->sink->context, fix);
}

/* The day of a sentence at this time of day: its own date, else the last
   one carried on, the next day once the time has passed midnight. */
static void date_sentence(NmeaState* s, double time_of_day, const long long* own_day)
{
    if (s->last_time_of_day >= 0.0 && time_of_day < s->last_time_of_day - MIDNIGHT_STEP_BACK)
        ++s->day;
    s->last_time_of_day = time_of_day;
    if (own_day != nullptr && s->first_pass && !s->found_date) {
        /* The first pass counted midnights from day 0. */
        s->found_date = true;
        s->first_day = *own_day - s->day;
    }
    if (own_day != nullptr) {
        s->day = *own_day;
        s->dated = true;
    }
    /* A date for the moment of the fix held dates that fix. */
    if (own_day != nullptr && s->holding && s->held.time_of_day == time_of_day) {
        s->held.day = s->day;
        s->held.dated = true;
    }
}

/* A fix of one sentence: merged into the one held when of its moment. */
static void take_fix(NmeaState* s, double time_of_day, double latitude, double longitude,
                     double altitude, double speed)
{
    if (s->first_pass)
        return;
    if (s->holding && s->held.time_of_day == time_of_day) {
        if (std::isnan(s->held.altitude))
            s->held.altitude = altitude;
        if (std::isnan(s->held.speed))
            s->held.speed = speed;
        return;
    }
    if (s->holding)
        hand_on(s, s->held);
    s->held = {time_of_day, s->day, s->dated, latitude, longitude, altitude, speed};
    s->holding = true;
}

/* The time, latitude and longitude at fields [first, first+4]; false (and
   counted) when one is unsound. */
static bool read_place(NmeaState* s, const Sentence& sentence, size_t time_field, size_t first,
                       double* time_of_day, double* latitude, double* longitude)
{
    *time_of_day = read_time_of_day(field(sentence, time_field));
    *latitude = read_angle(field(sentence, first), field(sentence, first + 1), 'N', 'S', 90.0);
    *longitude =
        read_angle(field(sentence, first + 2), field(sentence, first + 3), 'E', 'W', 180.0);
    if (*time_of_day < 0.0 || std::isnan(*latitude) || std::isnan(*longitude)) {
        ++s->unreadable;
        return false;
    }
    return true;
}

static void read_rmc(NmeaState* s, const Sentence& sentence)
{
    const TextLine& status = field(sentence, 2);
    if (status.length != 1 || status.start[0] != 'A')
        return;
    double time_of_day, latitude, longitude;
    long long day;
    if (!read_place(s, sentence, 1, 3, &time_of_day, &latitude, &longitude))
        return;
    bool has_date = read_short_date(field(sentence, 9), &day);
    date_sentence(s, time_of_day, has_date ? &day : nullptr);
    double knots = optional_number(field(sentence, 7));
    take_fix(s, time_of_day, latitude, longitude, NAN,
             recorded_speed(knots * METRES_A_SECOND_PER_KNOT));
}

/* GGA and GNS: the same fields but the validity's; the height is above
   mean sea level. */
static void read_gga_or_gns(NmeaState* s, const Sentence& sentence, bool valid)
{
    if (!valid)
        return;
    double time_of_day, latitude, longitude;
    if (!read_place(s, sentence, 1, 2, &time_of_day, &latitude, &longitude))
        return;
    date_sentence(s, time_of_day, nullptr);
    take_fix(s, time_of_day, latitude, longitude, optional_number(field(sentence, 9)), NAN);
}

/* GNS modes, a letter a constellation: N is no fix. */
static bool gns_valid(const TextLine& mode)
{
    for (size_t i = 0; i < mode.length; ++i)
        if (mode.start[i] != 'N')
            return true;
    return false;
}

static void read_zda(NmeaState* s, const Sentence& sentence)
{
    double time_of_day = read_time_of_day(field(sentence, 1));
    long d, m, y;
    const TextLine& day = field(sentence, 2);
    const TextLine& month = field(sentence, 3);
    const TextLine& year = field(sentence, 4);
    if (time_of_day < 0.0 || day.length != 2 || month.length != 2 || year.length != 4 ||
        !fixed_digits(day.start, 2, &d) || !fixed_digits(month.start, 2, &m) ||
        !fixed_digits(year.start, 4, &y) || d < 1 || d > 31 || m < 1 || m > 12) {
        ++s->unreadable;
        return;
    }
    long long days = days_from_civil(y, m, d);
    date_sentence(s, time_of_day, &days);
}

static void read_sentence(NmeaState* s, const Sentence& sentence)
{
    s->any_sentence = true;
    if (is_type(sentence, "RMC")) {
        read_rmc(s, sentence);
    } else if (is_type(sentence, "GGA")) {
        const TextLine& quality = field(sentence, 6);
        read_gga_or_gns(s, sentence,
                        !(quality.length == 1 && quality.start[0] == '0') && quality.length > 0);
    } else if (is_type(sentence, "GNS")) {
        read_gga_or_gns(s, sentence, gns_valid(field(sentence, 6)));
    } else if (is_type(sentence, "ZDA")) {
        read_zda(s, sentence);
    }
}

static void warn_at_end(NmeaState* s)
{
    char text[128];
    if (s->bad_checksums > 0) {
        snprintf(text, sizeof text, "%ld sentences with a wrong checksum skipped",
                 s->bad_checksums);
        s->sink->warning(s->sink->context, text);
    }
    if (s->unreadable > 0) {
        snprintf(text, sizeof text, "%ld unreadable sentences skipped", s->unreadable);
        s->sink->warning(s->sink->context, text);
    }
}

/* Every sentence of the log; the first pass stops at the first date. */
static void read_sentences(NmeaState* s, const char* bytes, size_t size)
{
    size_t offset = 0;
    TextLine line;
    Sentence sentence;
    while (!s->found_date && next_text_line(bytes, size, &offset, &line)) {
        bool bad_checksum;
        if (split_sentence(line, &sentence, &bad_checksum))
            read_sentence(s, sentence);
        s->bad_checksums += bad_checksum;
    }
}

ReadResult read_nmea(const char* bytes, size_t size, const FixSink& sink)
{
    /* Fixes before the first date are dated back from it, as gpsbabel
       dates them. */
    NmeaState first{};
    first.first_pass = true;
    first.last_time_of_day = -1.0;
    read_sentences(&first, bytes, size);

    NmeaState s{};
    s.sink = &sink;
    s.last_time_of_day = -1.0;
    s.dated = first.found_date;
    s.day = first.first_day;
    read_sentences(&s, bytes, size);
    if (s.holding)
        hand_on(&s, s.held);
    if (!s.any_sentence && s.bad_checksums == 0)
        return {false, "no NMEA sentences in it"};
    warn_at_end(&s);
    return {true, ""};
}

bool looks_like_nmea(const char* start, size_t size)
{
    size_t offset = 0;
    if (size >= 3 && memcmp(start, "\xEF\xBB\xBF", 3) == 0)
        offset = 3;
    TextLine line;
    for (int lines = 0; lines < 8 && next_text_line(start, size, &offset, &line);) {
        if (line.length == 0)
            continue;
        ++lines;
        size_t i = 1;
        while (i < line.length && i < 7 && is_upper_or_digit(line.start[i]))
            ++i;
        if (line.start[0] == '$' && i >= 4 && i < line.length && line.start[i] == ',')
            return true;
    }
    return false;
}
