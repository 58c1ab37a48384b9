/*
 * messages.cpp - the program's lines on standard output.
 *
 * Written with stdio, as the progress line is, so that the two never
 * cross.  One line is formatted into a buffer first only while quiet; else
 * it goes straight to the stream.
 *
 * Entry points: see messages.h.
 */
#include "messages.h"

#include "load_progress.h"
#include "terminal_progress.h"

#include <cstdarg>
#include <cstdio>
#include <string>

static bool quiet = false;
static std::string kept; /* said while quiet, its last QUIET_KEPT_BYTES in whole lines */

/* The oldest lines dropped until what is kept fits. */
static void keep_within_bounds()
{
    if (kept.size() <= QUIET_KEPT_BYTES)
        return;
    size_t cut = kept.size() - QUIET_KEPT_BYTES; /* at least 1 */
    size_t line_end = kept.find('\n', cut - 1);
    kept.erase(0, line_end == std::string::npos ? kept.size() : line_end + 1);
}

static void keep(const char* format, va_list arguments)
{
    char line[512];
    va_list again;
    va_copy(again, arguments);
    int length = vsnprintf(line, sizeof line, format, arguments);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(length) < sizeof line) {
        kept.append(line, static_cast<size_t>(length));
    } else {
        std::string longer(static_cast<size_t>(length) + 1, '\0');
        vsnprintf(&longer[0], longer.size(), format, again);
        kept.append(longer, 0, static_cast<size_t>(length));
    }
    va_end(again);
    keep_within_bounds();
}

void say(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (quiet) {
        keep(format, arguments);
    } else {
        before_load_message();
        erase_terminal_line();
        vfprintf(stdout, format, arguments);
        fflush(stdout);
    }
    va_end(arguments);
}

void quiet_messages(bool be_quiet)
{
    if (be_quiet) {
        fflush(stdout); /* what was said before goes out first */
        kept.clear();
    }
    quiet = be_quiet;
}

bool messages_are_quiet()
{
    return quiet;
}

const char* messages_said_quietly()
{
    return kept.c_str();
}
