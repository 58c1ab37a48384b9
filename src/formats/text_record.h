/*
 * text_record.h - what the readers of line-based GPS files (IGC, NMEA)
 * share: the next line of a buffer, digits in fixed columns, numbers read
 * with std::from_chars, and the day number of a calendar date.  Nothing
 * here reads past the bytes it is given.
 *
 * Entry points: TextLine, next_text_line, fixed_digits, read_decimal,
 * days_from_civil.
 */
#ifndef KESTRIM_TEXT_RECORD_H
#define KESTRIM_TEXT_RECORD_H

#include <cstddef>

/* One line of a buffer, without its line end ("\n", "\r\n" or "\r"). */
struct TextLine {
    const char* start;
    size_t length;
};

/* The line at *offset; *offset moves past it and its line end.  False at
   the end of the buffer. */
bool next_text_line(const char* bytes, size_t size, size_t* offset, TextLine* line);

/* The count digits at text as a number (count <= 9); false when one of
   them is not a digit. */
bool fixed_digits(const char* text, size_t count, long* value);

/* The whole of text[0..length) as a decimal number ("12.5", "-3", "007");
   false when it is empty or anything else is in it. */
bool read_decimal(const char* text, size_t length, double* value);

/* Days from 1970-01-01 to the date of the proleptic Gregorian calendar. */
long long days_from_civil(long long year, long long month, long long day);

#endif
