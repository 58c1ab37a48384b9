/*
 * test_child_process.cpp - stop_child(): a child that ends on TERM is not
 * killed and does not wait out its grace; one that ignores TERM is killed
 * once its grace is over; with its group, what the child started in it
 * ends too.
 */
#include "base/child_process.h"
#include "base/clock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int GRACE_MS = 300;

void exit_on_term(int)
{
    _exit(7);
}

/* A child that has set what TERM does to it before it says it is ready,
   so that no TERM comes too soon; in its own group when asked, and with a
   grandchild that ignores TERM and holds keep_open, when one is given. */
pid_t start_child(void (*on_term)(int), bool own_group, int keep_open = -1)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        if (own_group)
            setpgid(0, 0);
        signal(SIGTERM, SIG_IGN);
        if (keep_open >= 0 && fork() == 0) /* the grandchild, in the child's group */
            for (;;)
                pause();
        signal(SIGTERM, on_term);
        if (write(ready[1], "r", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte;
    EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the child said it was ready";
    close(ready[0]);
    return child;
}

struct Stopped {
    int status;
    double seconds;
};

Stopped stop_timed(pid_t child, StopScope scope)
{
    double start = monotonic_seconds();
    int status = stop_child(child, GRACE_MS, scope);
    return {status, monotonic_seconds() - start};
}

TEST(StopChild, AChildThatEndsOnTermIsNotKilled)
{
    for (StopScope scope : {STOP_CHILD, STOP_GROUP}) {
        Stopped stopped = stop_timed(start_child(exit_on_term, scope == STOP_GROUP), scope);
        ASSERT_TRUE(WIFEXITED(stopped.status)) << "scope " << scope;
        EXPECT_EQ(WEXITSTATUS(stopped.status), 7);
        EXPECT_LT(stopped.seconds, GRACE_MS / 1000.0) << "no wait for the grace to end";
    }
}

TEST(StopChild, AChildThatIgnoresTermIsKilledAfterItsGrace)
{
    for (StopScope scope : {STOP_CHILD, STOP_GROUP}) {
        Stopped stopped = stop_timed(start_child(SIG_IGN, scope == STOP_GROUP), scope);
        ASSERT_TRUE(WIFSIGNALED(stopped.status)) << "scope " << scope;
        EXPECT_EQ(WTERMSIG(stopped.status), SIGKILL);
        EXPECT_GE(stopped.seconds, GRACE_MS / 1000.0 - 0.01);
    }
}

TEST(StopChild, WithItsGroupWhatTheChildStartedEndsToo)
{
    /* The grandchild ignores TERM and holds the write end of a pipe:
       the pipe reads its end once the grandchild is gone. */
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t child = start_child(exit_on_term, true, held[1]);
    close(held[1]);
    Stopped stopped = stop_timed(child, STOP_GROUP);
    EXPECT_TRUE(WIFEXITED(stopped.status));
    char byte;
    EXPECT_EQ(read(held[0], &byte, 1), 0) << "the grandchild was killed with the group";
    close(held[0]);
}

} // namespace
