/*
 * app.cpp - the program: window, callbacks, menus, then the load.
 *
 * Usage: kestrim [OPTION]... [--] FILE|FOLDER... (command_line.h)
 *
 * Start-up reads the options, prints the file it was given, converts a GPS
 * file of another kind (gps_file.h), opens the "Trevan" window, registers
 * the callbacks, loads the track (a long load shows its progress in the
 * window, load_screen.h, and on the terminal, terminal_progress.h), builds
 * the menus, prints its statistics
 * (statistics.h) and runs the GLUT main loop, which never returns.
 * "--stats" prints the statistics alone and ends, without a window
 * (stats_command.h); "--screenshot" draws the start view into a PNG file
 * and ends, in a display of its own where none opens (screenshot_command.h).
 *
 * Entry points: see app.h.
 */
#include "app.h"

#include "command_line.h"
#include "stats_command.h"
#include "../base/messages.h"
#include "../base/original_lines.h"
#include "../base/terminal_progress.h"
#include "../figures/statistics.h"
#include "../import/gps_file.h"
#include "../load/load.h"
#include "../track/file_set.h"
#include "../track/out_of_memory.h"
#include "../track/track_file.h"
#include "../track/track_point.h"
#include "../track/track_reader.h"

#include "screenshot_command.h"
#include "../state/viewer_state.h"
#include "../view/input.h"
#include "../view/load_screen.h"
#include "../view/screenshot.h"
#include "../view/startup.h"

#include <GL/glut.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

static GpsFile file_shown = {nullptr, false, ""}; /* the file the user gave, and how it is read */

/* Several files, or a folder: a set of files (track_set.h). */
static bool shows_a_set(const CommandLine& command)
{
    return command.paths.size() > 1 || (command.path != nullptr && is_folder(command.path));
}

/* The files and folders as the user gave them, one space between: what
   names a set in the lines said once for all of it. */
static std::string names_given(const CommandLine& command)
{
    std::string names;
    for (const char* path : command.paths)
        names += (names.empty() ? "" : " ") + std::string(path);
    return names;
}

/* The track's path (the names of a set), or null when none was given. */
static const char* take_path(const CommandLine& command, const std::string& names)
{
    if (command.path == nullptr) {
        say(ORIGINAL_NO_FILE);
        return nullptr;
    }
    say(ORIGINAL_FILE, names.c_str());
    return shows_a_set(command) ? names.c_str() : command.path;
}

/* The files of a set, its folders walked; the end, after one line, when
   there is none. */
static std::vector<SetFile> gather_set(const CommandLine& command, const char* name)
{
    std::vector<SetFile> files = gather_files(command.paths);
    if (files.empty()) {
        say("kestrim: no GPS file in %s\n", name);
        exit(1);
    }
    return files;
}

static int run_stats(const CommandLine& command)
{
    if (shows_a_set(command))
        return run_stats_set_command(command.paths, command.format, names_given(command).c_str());
    return run_stats_command(command.path, command.format);
}

/* Help, version, the statistics and a wrong command line end here,
   without a window. */
static void act_on_options(const CommandLine& command)
{
    switch (command.action) {
    case COMMAND_HELP: print_usage(); exit(0);
    case COMMAND_VERSION: print_version(); exit(0);
    case COMMAND_STATS: exit(run_stats(command));
    case COMMAND_BAD_USAGE:
        say("kestrim: %s %s\n", command.problem, command.wrong_argument);
        print_usage();
        exit(2);
    case COMMAND_VIEW: break;
    }
}

/* q or the window's close button during the load: the conversion removed,
   the progress line erased, and the end at once, with _exit(): the load's
   helper threads may still be running, and nothing needs tearing down.
   The viewer ends with status 0; a --screenshot without its picture, 1. */
static void end_during_load()
{
    erase_terminal_line();
    forget_gps_file(&file_shown);
    int status = status_of_end_before_picture();
    fflush(stdout); /* _exit() flushes nothing */
    _exit(status);
}

/* A GPS file its reader could not read ends the viewer as a file that
   cannot be converted does, with its one line; a track file that cannot
   be read leaves the window empty, as it always has. */
static void refuse_unreadable_file(const char* path)
{
    if (path == nullptr || !file_refused())
        return;
    say("kestrim: cannot open %s: %s\n", path, track_file_problem());
    exit(1);
}

int run_kestrim(int argc, char** argv)
{
    /* Line-buffered, so that whoever reads the transcript sees each message at once. */
    setvbuf(stdout, nullptr, _IOLBF, 0);
    end_on_out_of_memory();
    CommandLine command = parse_command_line(argc, argv);
    set_units(command.units);
    show_load_progress_on_terminal();
    act_on_options(command);
    bool a_set = shows_a_set(command);
    std::string names = names_given(command);
    const char* path = take_path(command, names);
    if (command.screenshot != nullptr && !begin_screenshot_command(command))
        exit(1);
    /* A GPS file of another kind is converted before any window opens, so
       that a file that cannot be shown opens none; a set's files are each
       converted as they are read. */
    std::vector<SetFile> files;
    if (a_set)
        files = gather_set(command, path);
    file_shown.read_path = a_set ? nullptr : path;
    if (!a_set && path != nullptr && !open_gps_file(path, command.format, &file_shown))
        exit(1);
    /* GLUT gets the program's name alone: no track file name can be taken
       for one of its options. */
    int glut_argc = 1;
    char* glut_argv[] = {argv[0], nullptr};
    open_window(&glut_argc, glut_argv);
    register_callbacks();
    set_start_state();
    fps_printing = command.fps_report;
    level_of_detail_on = !command.no_lod;
    say(ORIGINAL_FILE_PARSED);
    say(ORIGINAL_FRAMES_SIZE, static_cast<int>(frames.size()));
    begin_load_screen(end_during_load);
    std::vector<FileRead> reads;
    if (a_set)
        reads = load_track_set(files, command.format, path);
    else
        load_track_named(file_shown.read_path, path);
    end_load_screen();
    if (a_set) {
        if (files_opened(reads) == 0)
            exit(1); /* each file has said why */
    } else {
        forget_gps_file(&file_shown); /* read: nothing of the conversion is left */
        refuse_unreadable_file(path);
        say_file_read(path, file_shown.kind);
    }
    /* After the load, so that no menu entry acts while it runs. */
    build_menus();
    say("%s", statistics_text());
    name_pictures_after(command.path);
    if (command.screenshot != nullptr && a_set)
        take_screenshot_of_set_when_drawn();
    else if (command.screenshot != nullptr)
        take_screenshot_when_drawn(path);
    glutPostRedisplay();
    glutMainLoop();
    return 0;
}
