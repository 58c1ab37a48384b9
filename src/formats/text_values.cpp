/*
 * text_values.cpp - numbers and ISO 8601 times of a GPS file's text.
 */
#include "text_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/* Narrows [*begin, *end) to what lies between its white space. */
void trim(const char** begin, const char** end)
{
    while (*begin < *end && is_space(**begin))
        ++*begin;
    while (*end > *begin && is_space((*end)[-1]))
        --*end;
}

/* Reads exactly count digits at *p into *value and steps past them. */
bool read_digits(const char** p, const char* end, int count, int* value)
{
    if (end - *p < count)
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        char c = (*p)[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    *p += count;
    return true;
}

bool read_char(const char** p, const char* end, char c)
{
    if (*p < end && **p == c) {
        ++*p;
        return true;
    }
    return false;
}

/* Days from 1970-01-01 to the given day of the proleptic Gregorian
   calendar (Howard Hinnant's days_from_civil). */
int64_t days_from_civil(int64_t year, int month, int day)
{
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t year_of_era = year - era * 400;
    int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

/* The fraction of a second after the decimal point at *p ("545" of
   ":38.545"), as many digits as the file gives. */
double read_fraction(const char** p, const char* end)
{
    double fraction = 0, scale = 0.1;
    while (*p < end && **p >= '0' && **p <= '9') {
        fraction += (**p - '0') * scale;
        scale /= 10;
        ++*p;
    }
    return fraction;
}

/* The zone after the time: Z, +hh:mm, +hhmm or +hh (or -), in seconds east
   of UTC; none is UTC.  False when what follows is not a zone. */
bool read_zone(const char** p, const char* end, int* offset)
{
    *offset = 0;
    if (*p == end || read_char(p, end, 'Z') || read_char(p, end, 'z'))
        return true;
    int sign = 1;
    if (read_char(p, end, '-'))
        sign = -1;
    else if (!read_char(p, end, '+'))
        return false;
    int hours = 0, minutes = 0;
    if (!read_digits(p, end, 2, &hours))
        return false;
    if (*p < end) {
        read_char(p, end, ':');
        if (!read_digits(p, end, 2, &minutes))
            return false;
    }
    if (hours > 23 || minutes > 59)
        return false;
    *offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

} // namespace

double read_number(const char* text, size_t length)
{
    const char* begin = text;
    const char* end = text + length;
    trim(&begin, &end);
    if (begin < end && *begin == '+')
        ++begin;
    double value = NAN;
    std::from_chars_result r = std::from_chars(begin, end, value);
    if (r.ec != std::errc() || r.ptr != end || begin == end || !std::isfinite(value))
        return NAN;
    return value;
}

double read_iso_time(const char* text, size_t length)
{
    const char* p = text;
    const char* end = text + length;
    trim(&p, &end);
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!read_digits(&p, end, 4, &year) || !read_char(&p, end, '-') ||
        !read_digits(&p, end, 2, &month) || !read_char(&p, end, '-') ||
        !read_digits(&p, end, 2, &day))
        return NAN;
    double fraction = 0;
    if (read_char(&p, end, 'T') || read_char(&p, end, 't') || read_char(&p, end, ' ')) {
        if (!read_digits(&p, end, 2, &hour) || !read_char(&p, end, ':') ||
            !read_digits(&p, end, 2, &minute))
            return NAN;
        if (read_char(&p, end, ':') && !read_digits(&p, end, 2, &second))
            return NAN;
        if (read_char(&p, end, '.') || read_char(&p, end, ','))
            fraction = read_fraction(&p, end);
    }
    int offset = 0;
    if (!read_zone(&p, end, &offset) || p != end)
        return NAN;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 60)
        return NAN;
    int64_t seconds =
        days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return (double)seconds + fraction;
}

bool is_valid_place(double latitude, double longitude)
{
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

std::string trimmed(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    trim(&begin, &end);
    return std::string(begin, end);
}
