/*
 * messages.h - the program's lines on standard output: one voice for every
 * room.
 *
 * Every line the program says to the user goes through say(): the progress
 * line on the terminal (terminal_progress.h) is taken down first, and the
 * listeners of a load are told a line comes (load_progress.h), so that the
 * transcript reads as without them; the line is flushed at once, so that
 * whoever reads the transcript sees it as it is said.  A command that
 * prints one block alone (--stats) makes the program quiet meanwhile:
 * the lines are then kept instead of written, so that a failure's line can
 * still be passed on.  The line that says memory ran out (out_of_memory.h)
 * is written past all of this and always gets through.
 *
 * Entry points: say(), quiet_messages(), messages_are_quiet(),
 * messages_said_quietly(), QUIET_KEPT_BYTES.
 */
#ifndef KESTRIM_MESSAGES_H
#define KESTRIM_MESSAGES_H

/* What is kept of the lines said while quiet: the last so many bytes, in
   whole lines; plenty for a failure's line after a load's warnings. */
enum { QUIET_KEPT_BYTES = 64 * 1024 };

/* printf-like: text on standard output, the progress line erased first
   and the stream flushed after; kept instead while quiet. */
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* quiet: say() writes nothing from now on and keeps what it is given,
   from empty; false: it writes again (what was kept stays readable). */
void quiet_messages(bool quiet);
bool messages_are_quiet();

/* What was said since the program last went quiet. */
const char* messages_said_quietly();

#endif
