/*
 * text_format.h - numbers written for people in messages.
 *
 * Entry points: with_thousands(), duration_text().
 */
#ifndef KESTRIM_TEXT_FORMAT_H
#define KESTRIM_TEXT_FORMAT_H

enum {
    THOUSANDS_BYTES = 32, /* room for any long long with its commas */
    DURATION_BYTES = 40,  /* room for any duration_text() */
};

/* n with a comma between each group of three digits, "1,234,567", in out. */
const char* with_thousands(long long n, char out[THOUSANDS_BYTES]);

/* A duration for people, in whole seconds rounded: "0:00:59" and
   "23:59:59" under a day, "1 d 00:00:00" and "84 d 21:29:52" from a day
   on; a negative one with a minus before it all ("-0:01:00", a clock set
   back); "unknown" for no number.  Kept to 30 million years. */
const char* duration_text(double seconds, char out[DURATION_BYTES]);

#endif
