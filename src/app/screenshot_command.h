/*
 * screenshot_command.h - "kestrim --screenshot OUT.png FILE": the start
 * view of FILE into OUT.png, then exit, with or without a display.
 *
 * Entry points: begin_screenshot_command(), status_of_end_before_picture(),
 * take_screenshot_when_drawn(), take_screenshot_of_set_when_drawn().
 */
#ifndef KESTRIM_SCREENSHOT_COMMAND_H
#define KESTRIM_SCREENSHOT_COMMAND_H

#include "command_line.h"

/* Before the window opens: refuses an OUT that is the track itself, is
   not a regular file, or is a file but not a PNG picture without --force;
   tries a partial file beside it, so that a place that cannot be written
   is said before anything is loaded; and finds a display to draw in (a
   private one where none opens).  False after one line saying why. */
bool begin_screenshot_command(const CommandLine& command);

/* The exit status when q or the close button ends the load: 0 for the
   viewer, and under --screenshot 1, after a line saying that the picture
   was not written. */
int status_of_end_before_picture();

/* After the load of the file at path: exits 1 after one line when it
   could not be read.  Else, once the window has drawn its first frames,
   presses the command's keys, lets it draw again, writes a fresh frame
   without the frames per second into the picture, which takes the place
   of OUT.png only once it is whole and what is there is checked again,
   prints "picture written to OUT.png" and exits 0 (1 after one line
   saying why it was not, also when the viewer is ended before). */
void take_screenshot_when_drawn(const char* path);

/* The same after a set's load, which has said the line of each file it
   could not read and ended when it read none. */
void take_screenshot_of_set_when_drawn();

#endif
