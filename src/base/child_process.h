/*
 * child_process.h - ending a child process politely, then surely.
 *
 * A child is asked to end with TERM, so that it can tidy up (remove its
 * files, stop its own children), and killed with KILL when it has not
 * ended within its grace.  Only system calls, no allocation: a forked
 * process may call it before it execs or exits.
 *
 * Entry points: StopScope, stop_child().
 */
#ifndef KESTRIM_CHILD_PROCESS_H
#define KESTRIM_CHILD_PROCESS_H

#include <sys/types.h>

/* Who the signals go to. */
enum StopScope {
    STOP_CHILD, /* the child alone */
    STOP_GROUP, /* the child, and the process group it leads: whatever of
                   the group outlives the child is killed too */
};

/* TERM to the child, KILL when it has not ended within grace_ms; the
   child reaped.  Returns its status as waitpid() gives it, or -1 when
   there was no such child to reap. */
int stop_child(pid_t child, int grace_ms, StopScope scope);

#endif
