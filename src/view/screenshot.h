/*
 * screenshot.h - the window's picture as a PNG file: key p, and the
 * --screenshot command's picture.
 *
 * Entry points: name_pictures_after(), WindowPicture, draw_window_picture(),
 * write_picture(), write_window_picture(), write_picture_here().
 */
#ifndef KESTRIM_SCREENSHOT_H
#define KESTRIM_SCREENSHOT_H

#include <cstdio>
#include <string>
#include <vector>

/* Pictures of key p are named after the track at path ("walk-short" for
   data/walk-short.track); none when path is null. */
void name_pictures_after(const char* path);

/* The window's pixels, read back from a frame drawn for them. */
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; /* rows from the top */
};

/* Draws a fresh frame, as the display cycle draws it, into picture; false
   with the reason in *why when the window has no size yet. */
bool draw_window_picture(WindowPicture* picture, std::string* why);

/* picture to file as a PNG; false with the reason in *why. */
bool write_picture(FILE* file, const WindowPicture& picture, std::string* why);

/* Both: a fresh frame into file. */
bool write_window_picture(FILE* file, std::string* why);

/* Key p: the window's picture in the current folder, under the first free
   name kestrim-TRACK-N.png (kestrim-N.png without a track), never over a
   file that is there; prints "picture written to NAME", or one line
   saying why none was. */
void write_picture_here();

#endif
