/*
 * child_process.cpp - TERM, a grace, then KILL.
 *
 * The child is watched with waitid(WNOWAIT) and reaped only at the end:
 * until it is reaped its process number, and so its group's, cannot be
 * taken by another process, so that the KILL to the group never reaches
 * a stranger.
 *
 * Entry points: stop_child().
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

enum { POLL_MS = 10 }; /* between two looks at the child */

static long long milliseconds_now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000ll + now.tv_nsec / 1000000;
}

/* True once the child has ended (not yet reaped), or when there is no
   such child to wait for. */
static bool has_ended(pid_t child)
{
    siginfo_t info;
    info.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno != EINTR;
    return info.si_pid == child;
}

/* Waits up to ms for the child to end; true when it has. */
static bool wait_for_end(pid_t child, int ms)
{
    long long deadline = milliseconds_now() + ms;
    while (!has_ended(child)) {
        if (milliseconds_now() >= deadline)
            return false;
        usleep(POLL_MS * 1000);
    }
    return true;
}

static void signal_to(pid_t child, int signal_number, StopScope scope)
{
    if (scope == STOP_GROUP)
        kill(-child, signal_number);
    kill(child, signal_number); /* also when it has not made its group yet */
}

int stop_child(pid_t child, int grace_ms, StopScope scope)
{
    signal_to(child, SIGTERM, scope);
    bool ended = wait_for_end(child, grace_ms);
    if (scope == STOP_GROUP)
        kill(-child, SIGKILL); /* what is left of the group, the child too */
    else if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR)
        continue;
    return reaped == child ? status : -1;
}
