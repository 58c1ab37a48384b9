/*
 * stats_command.cpp - the statistics of a track, printed without a window.
 *
 * The conversion and the load say what they do, as they do for the
 * viewer; here the program is quiet meanwhile (messages.h), so that the
 * block and the one line of what was read after it are the whole output,
 * and only a failure's line is passed on.  The
 * load stops at the figures: no curve is fitted that nothing will draw.
 * Running out of memory ends the program at once; its line is written
 * past the quiet (out_of_memory.h).
 *
 * Entry points: run_stats_command().
 */
#include "stats_command.h"

#include "../base/messages.h"
#include "../figures/statistics.h"
#include "../import/gps_file.h"
#include "../load/load.h"
#include "../track/track_file.h"

#include <cstdio>
#include <string>

int run_stats_command(const char* path, const char* format)
{
    quiet_messages(true);
    GpsFile file = {path, false, ""};
    if (!open_gps_file(path, format, &file)) {
        /* Its one line says which file and why. */
        quiet_messages(false);
        std::string said = messages_said_quietly();
        if (said.empty())
            say("kestrim: cannot open %s\n", path);
        else
            say("%s", said.c_str());
        return 1;
    }
    load_track_figures(file.read_path, path);
    forget_gps_file(&file); /* read: nothing of the conversion is left */
    quiet_messages(false);
    const char* problem = track_file_problem();
    if (problem != nullptr) {
        say("kestrim: cannot open %s: %s\n", path, problem);
        return 1;
    }
    say("%s", statistics_text());
    say_file_read(path, file.kind);
    return 0;
}
