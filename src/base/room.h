/*
 * room.h - the base room: the clock, messages, units and numbers in text, progress, child
 * processes, memory.
 *
 * What it offers, a header a line (each says its entry points):
 *   child_process.h        ending a child process politely, then surely
 *   clock.h                the one monotonic clock of the program, its benchmark and its
 *                          tests
 *   load_progress.h        how far the load of a track has come, and who is told
 *   messages.h             the program's lines on standard output: one voice for every room
 *   original_lines.h       the lines the original program printed, kept word for word
 *   prefault.h             faulting in the pages of fresh memory ahead of its use
 *   progress_text.h        the words of a load's progress, for the terminal's progress line
 *                          and for the window's load screen
 *   terminal_progress.h    one progress line on the terminal, for a long load or conversion
 *   text_format.h          numbers written for people in messages
 *   units.h                the user's units, and the size of every unit the viewer shows a
 *                          figure in
 */
#ifndef KESTRIM_BASE_ROOM_H
#define KESTRIM_BASE_ROOM_H

#include "child_process.h"
#include "clock.h"
#include "load_progress.h"
#include "messages.h"
#include "original_lines.h"
#include "prefault.h"
#include "progress_text.h"
#include "terminal_progress.h"
#include "text_format.h"
#include "units.h"

#endif
