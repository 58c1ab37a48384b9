/*
 * view_hooks.h - for the benchmark and the tests: what the view room
 * offers them and none of the program's own files asks for.
 *
 * Entry points: FIRST_PICTURE_VARIABLE, count_frames_at(),
 * redisplay_requests.
 */
#ifndef KESTRIM_VIEW_HOOKS_H
#define KESTRIM_VIEW_HOOKS_H

/* Set by kestrim_bench to a reading of the monotonic clock in seconds
   (CLOCK_MONOTONIC, the same for every process) just before it starts the
   viewer: the first swap then prints "first picture after X s", X counted
   from that reading, flushed (first_picture.h).  Unset, empty or not a
   number: nothing is printed, ever. */
static const char FIRST_PICTURE_VARIABLE[] = "KESTRIM_BENCH_FIRST_PICTURE";

/* count_frames() at a given time in seconds, for a clock of one's own. */
void count_frames_at(float now);

extern int redisplay_requests; /* redraws the input handlers have asked for */

#endif
