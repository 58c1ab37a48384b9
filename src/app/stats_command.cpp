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
 * Several files or a folder make one set (track_set.h): the block of the
 * whole set, then a line a track, then a line a file read; a file that
 * cannot be read says its one line first.
 *
 * Entry points: run_stats_command(), run_stats_set_command().
 */
#include "stats_command.h"

#include "../base/messages.h"
#include "../figures/statistics.h"
#include "../import/gps_file.h"
#include "../load/load.h"
#include "../track/file_set.h"
#include "../track/track_file.h"

#include <cstdio>
#include <string>
#include <vector>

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

/* The lines of the files that could not be read, said past the quiet. */
static void say_failures(const std::vector<FileRead>& reads)
{
    for (const FileRead& read : reads)
        if (!read.opened)
            say("%s", read.failure.c_str());
}

int run_stats_set_command(const std::vector<const char*>& paths, const char* format,
                          const char* name)
{
    std::vector<SetFile> files = gather_files(paths); /* an unreadable folder's line */
    if (files.empty()) {
        say("kestrim: no GPS file in %s\n", name);
        return 1;
    }
    quiet_messages(true);
    std::vector<FileRead> reads = load_track_set_figures(files, format, name);
    quiet_messages(false);
    say_failures(reads);
    if (files_opened(reads) == 0)
        return 1;
    say("%s", statistics_text());
    say("%s", format_track_lines(chosen_units()).c_str());
    say_read_lines(reads);
    return 0;
}
