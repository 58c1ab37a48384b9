/*
 * room.h - the view room: the display cycle, input, start-up, the load screen, screenshots.
 *
 * What it offers, a header a line (each says its entry points):
 *   display.h              the display cycle: camera, mode step, scene, overlay, projection,
 *                          and the frames-per-second counter
 *   first_picture.h        for the benchmark: when the window first shows a picture, measured
 *                          from a moment the caller gives
 *   input.h                keyboard, mouse, motion and menu callbacks
 *   load_screen.h          the window while a long load runs: a bar of the share of the file
 *                          read and the step under way, and only q, Q and the window's close
 *                          button answering, each of which ends the program
 *   screenshot.h           the window's picture as a PNG file: key p, and the --screenshot
 *                          command's picture
 *   startup.h              the viewer's window and start-up state, shared by the entry point
 *                          and the benchmark so that both draw in the same window the same
 *                          way
 */
#ifndef KESTRIM_VIEW_ROOM_H
#define KESTRIM_VIEW_ROOM_H

#include "display.h"
#include "first_picture.h"
#include "input.h"
#include "load_screen.h"
#include "screenshot.h"
#include "startup.h"

#endif
