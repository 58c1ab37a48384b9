/*
 * progress_text.h - the words of a load's progress, for the terminal's
 * progress line and for the window's load screen.
 *
 * Both say the same thing from the same figures; the terminal's line
 * also gives the megabytes read and the seconds so far, which the window
 * shows by its bar instead.
 *
 * Entry points: ProgressTextFor, describe_load_progress().
 */
#ifndef KESTRIM_PROGRESS_TEXT_H
#define KESTRIM_PROGRESS_TEXT_H

#include "load_progress.h"

#include <cstddef>

/* Where the text is shown. */
enum ProgressTextFor {
    PROGRESS_ON_TERMINAL, /* "loading: reading 45% (250 of 557 MB), 3.2 s" */
    PROGRESS_IN_WINDOW,   /* "loading: reading 45% of 557 MB" */
};

/* The text of progress into text, at most size bytes with its NUL: the
   share read while reading a file of known size, else the step's name
   ("loading: fitting"); in the window, "loaded: drawing the track" once
   the load is over. */
void describe_load_progress(const LoadProgress& progress, ProgressTextFor where, char* text,
                            size_t size);

#endif
