/*
 * text_values.h - the numbers and times of a GPS file's text, read exactly.
 *
 * Numbers are read with std::from_chars (no locale: a German desktop reads
 * "52.5" as 52.5); times are ISO 8601 as GPX, TCX and KML write them, with
 * their fraction of a second and their zone.  Anything that is not wholly a
 * value reads as NaN, so that a reader can tell "not given" from 0.
 *
 * Entry points: read_number(), read_iso_time(), is_valid_place(), trimmed().
 */
#ifndef KESTRIM_TEXT_VALUES_H
#define KESTRIM_TEXT_VALUES_H

#include <cstddef>
#include <string>

/* The decimal number that text[0..length) holds, white space around it
   allowed, a leading '+' too; NaN when it holds anything else or nothing,
   or the number is not finite. */
double read_number(const char* text, size_t length);

/* The UTC seconds since 1970-01-01 of an ISO 8601 time,
   "YYYY-MM-DD[Thh:mm[:ss[.fff]]][Z|+hh:mm|-hh:mm|+hhmm|+hh]", white space
   around it allowed; no zone is read as UTC.  NaN when it is not such a
   time. */
double read_iso_time(const char* text, size_t length);

/* True when latitude and longitude are numbers on the globe: latitude in
   [-90, 90], longitude in [-180, 180]. */
bool is_valid_place(double latitude, double longitude);

/* text without the white space around it (a name on lines of its own). */
std::string trimmed(const std::string& text);

#endif
