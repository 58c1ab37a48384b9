/*
 * room.h - the capture room: PNG files and the private display.
 *
 * What it offers, a header a line (each says its entry points):
 *   png_file.h             writing an image as a PNG file: rows of RGB in, file out
 *   private_display.h      an X display to draw in where none is at hand: for "kestrim
 *                          --screenshot", which must work without one
 */
#ifndef KESTRIM_CAPTURE_ROOM_H
#define KESTRIM_CAPTURE_ROOM_H

#include "png_file.h"
#include "private_display.h"

#endif
