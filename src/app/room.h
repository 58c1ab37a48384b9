/*
 * room.h - the app room: the commands: viewer, --stats, --screenshot, and the command line.
 *
 * What it offers, a header a line (each says its entry points):
 *   app.h                  the program from its command line to its end
 *   command_line.h         what the viewer was asked to do by its arguments
 *   screenshot_command.h   "kestrim --screenshot OUT.png FILE": the start view of FILE into
 *                          OUT.png, then exit, with or without a display
 *   stats_command.h        "kestrim --stats FILE": the statistics of a track on standard
 *                          output, without a window
 */
#ifndef KESTRIM_APP_ROOM_H
#define KESTRIM_APP_ROOM_H

#include "app.h"
#include "command_line.h"
#include "screenshot_command.h"
#include "stats_command.h"

#endif
