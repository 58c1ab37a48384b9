/*
 * terminal_progress.cpp - the progress line on the terminal.
 *
 * The line is written with stdio, as every other message is, so that the
 * two never cross: "\r", the text and "erase to the end of the line", and
 * to take it down "\r" and the erase alone.  Its text stays short, so that
 * it does not wrap on a terminal of 80 columns.
 *
 * Entry points: show_load_progress_on_terminal(), show_terminal_line(),
 * erase_terminal_line().
 */
#include "terminal_progress.h"

#include "load_progress.h"
#include "progress_text.h"

#include <cstdio>
#include <unistd.h>

static const double REDRAW_SECONDS = 0.1; /* at least, between two drawings of the line */
static const char ERASE[] = "\r\033[K";   /* to the line's start, then clear it */

static bool line_shown = false;     /* the line is on the terminal now */
static double line_drawn_at = -1.0; /* when it was last written; -1: never */

void show_terminal_line(const char* text, double now)
{
    if (!isatty(STDOUT_FILENO))
        return;
    if (line_drawn_at >= 0 && now - line_drawn_at < REDRAW_SECONDS)
        return;
    fputs(ERASE, stdout);
    fputs(text, stdout);
    fflush(stdout);
    line_shown = true;
    line_drawn_at = now;
}

void erase_terminal_line()
{
    if (!line_shown)
        return;
    fputs(ERASE, stdout);
    fflush(stdout);
    line_shown = false;
}

static void on_load_progress(const LoadProgress& progress, ProgressEvent event)
{
    /* A step's messages follow right after it begins: its line shows at
       its first report of work. */
    if (event != PROGRESS_MOVED) {
        erase_terminal_line();
        return;
    }
    if (progress.now - progress.started < TERMINAL_LINE_AFTER_SECONDS)
        return;
    char text[96];
    describe_load_progress(progress, PROGRESS_ON_TERMINAL, text, sizeof text);
    show_terminal_line(text, progress.now);
}

void show_load_progress_on_terminal()
{
    if (isatty(STDOUT_FILENO))
        add_progress_listener(on_load_progress);
}
