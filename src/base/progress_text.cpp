/*
 * progress_text.cpp - the progress text, from the figures of the load.
 *
 * Entry points: describe_load_progress().
 */
#include "progress_text.h"

#include <cstdio>

static const double BYTES_PER_MB = 1e6;

void describe_load_progress(const LoadProgress& progress, ProgressTextFor where, char* text,
                            size_t size)
{
    /* While a file of known size is read, its share; else the step. */
    bool share_known = progress.step == LOAD_READING && progress.bytes_total > 0;
    double percent = share_known ? 100.0 * progress.bytes_read / progress.bytes_total : 0.0;
    double read_mb = progress.bytes_read / BYTES_PER_MB;
    double total_mb = progress.bytes_total / BYTES_PER_MB;
    const char* step = load_step_name(progress.step);
    if (where == PROGRESS_ON_TERMINAL) {
        double seconds = progress.now - progress.started;
        if (share_known)
            snprintf(text, size, "loading: reading %.0f%% (%.0f of %.0f MB), %.1f s", percent,
                     read_mb, total_mb, seconds);
        else
            snprintf(text, size, "loading: %s, %.1f s", step, seconds);
        return;
    }
    /* The window's bar shows the share, and stays up while the first
       picture of the track is drawn. */
    if (share_known)
        snprintf(text, size, "loading: reading %.0f%% of %.0f MB", percent, total_mb);
    else if (progress.step == LOAD_IDLE)
        snprintf(text, size, "loaded: drawing the track");
    else
        snprintf(text, size, "loading: %s", step);
}
