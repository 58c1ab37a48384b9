/*
 * text_format.cpp - numbers written for people in messages.
 *
 * Entry points: with_thousands(), duration_text().
 */
#include "text_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

static const double LONGEST_SECONDS = 1e15; /* 30 million years: 17 digits of days at most */
static const long long SECONDS_PER_DAY = 86400;

const char* with_thousands(long long n, char out[THOUSANDS_BYTES])
{
    char digits[THOUSANDS_BYTES];
    /* The magnitude as unsigned, so that the most negative value has one. */
    unsigned long long magnitude =
        n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    int length = snprintf(digits, sizeof digits, "%llu", magnitude);
    char* p = out;
    if (n < 0)
        *p++ = '-';
    for (int i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            *p++ = ',';
        *p++ = digits[i];
    }
    *p = '\0';
    return out;
}

const char* duration_text(double seconds, char out[DURATION_BYTES])
{
    if (!std::isfinite(seconds)) {
        snprintf(out, DURATION_BYTES, "unknown");
        return out;
    }
    /* Rounded before it is split, so that 23:59:59.6 is a whole day. */
    long long whole = llround(fmin(fabs(seconds), LONGEST_SECONDS));
    const char* sign = seconds < 0 && whole > 0 ? "-" : "";
    long long days = whole / SECONDS_PER_DAY, of_day = whole % SECONDS_PER_DAY;
    int hours = static_cast<int>(of_day / 3600), minutes = static_cast<int>(of_day / 60 % 60);
    int rest = static_cast<int>(of_day % 60);
    if (days > 0)
        snprintf(out, DURATION_BYTES, "%s%lld d %02d:%02d:%02d", sign, days, hours, minutes, rest);
    else
        snprintf(out, DURATION_BYTES, "%s%d:%02d:%02d", sign, hours, minutes, rest);
    return out;
}
