/*
 * overlay_hooks.h - for the tests: what the overlay room offers them and
 * none of the program's own files asks for.
 *
 * Entry points: restart_fps_report().
 */
#ifndef KESTRIM_OVERLAY_HOOKS_H
#define KESTRIM_OVERLAY_HOOKS_H

/* The next frame starts a new --fps window (fps_report.h); nothing counted
   so far is printed. */
void restart_fps_report();

#endif
