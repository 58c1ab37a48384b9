/*
 * first_picture.h - for the benchmark: when the window first shows a
 * picture, measured from a moment the caller gives.
 *
 * With the benchmark's variable (FIRST_PICTURE_VARIABLE, view_hooks.h) set
 * to a reading of the monotonic clock, the first swap prints "first
 * picture after X s"; the variable is read once, at that swap.
 *
 * Entry points: note_picture_shown().
 */
#ifndef KESTRIM_FIRST_PICTURE_H
#define KESTRIM_FIRST_PICTURE_H

/* Called after every swap: the first call prints the line if asked to. */
void note_picture_shown();

#endif
