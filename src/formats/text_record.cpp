/*
 * text_record.cpp - lines, fixed-column digits, decimals and calendar days
 * for the line-based readers (see text_record.h).
 */
#include "text_record.h"

#include "read_position.h"

#include <charconv>

bool next_text_line(const char* bytes, size_t size, size_t* offset, TextLine* line)
{
    size_t at = *offset;
    // At the end the reader stops, so a final line end yields no empty last line.
    if (at >= size)
        return false;
    size_t end = at;
    while (end < size && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    line->start = bytes + at;
    line->length = end - at;
    // A "\r", a "\n" or a "\r\n" each ends one line: "a\r\nb" gives "a" with *offset 3, then "b".
    if (end < size && bytes[end] == '\r')
        ++end;
    if (end < size && bytes[end] == '\n')
        ++end;
    *offset = end;
    read_position = end;
    return true;
}

bool fixed_digits(const char* text, size_t count, long* value)
{
    long sum = 0;
    for (size_t i = 0; i < count; ++i) {
        // One non-digit leaves *value untouched.
        if (text[i] < '0' || text[i] > '9')
            return false;
        sum = sum * 10 + (text[i] - '0');
    }
    *value = sum;
    return true;
}

bool read_decimal(const char* text, size_t length, double* value)
{
    if (length == 0)
        return false;
    const char* end = text + length;
    /* from_chars takes no '+' and reads "inf" and "nan": a file gives neither. */
    for (const char* c = text; c < end; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '.' || (*c == '-' && c == text)))
            return false;
    auto read = std::from_chars(text, end, *value, std::chars_format::fixed);
    return read.ec == std::errc() && read.ptr == end;
}

long long days_from_civil(long long year, long long month, long long day)
{
    // January and February count as the previous year, so that each year runs from March and the
    // leap day comes last.
    year -= month <= 2;
    // Floor division, so negative years fall into the right 400-year era.
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long year_of_era = year - era * 400;
    long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // For 1970-01-01: year 1969, era 4, year_of_era 369, day_of_year 306, day_of_era 135080, and
    // 584388 + 135080 - 719468 = 0.
    return era * 146097 + day_of_era - 719468;
}
