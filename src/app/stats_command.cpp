/*
 * stats_command.cpp - the statistics of a track, printed without a window.
 *
 * The conversion and the load say what they do, as they do for the
 * viewer; here the program is quiet meanwhile (messages.h), so that the
 * block is the whole output, and only a failure's line is passed on.  The
 * load stops at the figures: no curve is fitted that nothing will draw.
 * The lines the track file's reader and the conversion still print
 * straight to standard output, not through say(), are held back in a
 * temporary file the same way.  Running out of memory ends the program
 * at once, so its line is written straight to the user's standard output
 * meanwhile.
 *
 * Entry points: run_stats_command().
 */
#include "stats_command.h"

#include "../import/gps_file.h"
#include "../load/load.h"
#include "../base/messages.h"
#include "../track/out_of_memory.h"
#include "../figures/statistics.h"
#include "../track/track_file.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

/* Standard output while it is held back. */
struct HeldOutput {
    int saved;   /* the real standard output, or -1 when nothing is held */
    FILE* store; /* what was said meanwhile; null when it goes to /dev/null */
};

static HeldOutput hold_output()
{
    HeldOutput held = {-1, nullptr};
    quiet_messages(true);
    held.store = tmpfile();
    int into = held.store != nullptr ? fileno(held.store) : open("/dev/null", O_WRONLY);
    held.saved = into >= 0 ? dup(STDOUT_FILENO) : -1;
    if (held.saved >= 0)
        dup2(into, STDOUT_FILENO);
    if (held.store == nullptr && into >= 0)
        close(into);
    say_out_of_memory_on(held.saved);
    return held;
}

/* Gives standard output back; what was said meanwhile, through say()
   and past it. */
static std::string release_output(HeldOutput* held)
{
    fflush(stdout);
    say_out_of_memory_on(-1);
    if (held->saved >= 0) {
        dup2(held->saved, STDOUT_FILENO);
        close(held->saved);
    }
    std::string said;
    if (held->store != nullptr) {
        rewind(held->store);
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, held->store)) > 0)
            said.append(chunk, got);
        fclose(held->store);
    }
    held->saved = -1;
    held->store = nullptr;
    quiet_messages(false);
    return messages_said_quietly() + said;
}

int run_stats_command(const char* path, const char* format)
{
    HeldOutput held = hold_output();
    GpsFile file = {path, false};
    if (!open_gps_file(path, format, &file)) {
        /* Its one line says which file and why. */
        std::string said = release_output(&held);
        if (said.empty())
            say("kestrim: cannot open %s\n", path);
        else
            say("%s", said.c_str());
        return 1;
    }
    load_track_figures(file.read_path, path);
    forget_gps_file(&file); /* read: nothing of the conversion is left */
    release_output(&held);
    const char* problem = track_file_problem();
    if (problem != nullptr) {
        say("kestrim: cannot open %s: %s\n", path, problem);
        return 1;
    }
    say("%s", statistics_text());
    return 0;
}
