/*
 * test_messages.cpp - the program's one voice: each line reaches standard
 * output at once, after the terminal's progress line is taken down and a
 * load's listeners are told; quiet keeps the lines back (the last of them,
 * in whole lines) but not the line that says memory ran out.
 */
#include "support/harness.h"

#include "base/load_progress.h"
#include "base/messages.h"
#include "base/terminal_progress.h"
#include "track/out_of_memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/* Standard output sent to fd for the life of the object, fully buffered,
   so that only a flush gets a line through. */
struct StdoutTo {
    int saved;
    explicit StdoutTo(int fd)
    {
        // Buffered text for the old target is written out first, so none of it lands in the pipe
        // or terminal.
        fflush(stdout);
        saved = dup(STDOUT_FILENO);
        dup2(fd, STDOUT_FILENO);
        // With full buffering, a line that nobody flushes stays in stdio's buffer, so anything
        // read back from fd shows that it was flushed.
        setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    }
    ~StdoutTo()
    {
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    }
};

/* What there is to read from fd now, without waiting. */
std::string read_now(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    // Non-blocking, so once the pipe is empty read fails instead of waiting, which ends the loop.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(got));
    // The old flags are put back, so later reads on fd block as before.
    fcntl(fd, F_SETFL, flags);
    return text;
}

// Every event that listen hears, in order; each test that checks it clears it first.
std::vector<ProgressEvent> told;

void listen(const LoadProgress&, ProgressEvent event)
{
    told.push_back(event);
}

TEST(Say, WritesTheLineFlushedAndTellsALoadUnderWay)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    told.clear();
    add_progress_listener(listen);
    std::string idle, during;
    {
        StdoutTo out(ends[1]);
        say("height exaggeration: %dx\n", 4);
        // No load is under way here, so this checks only that say flushed its line.
        idle = read_now(ends[0]);
        start_load_progress(0);
        // Whatever starting the load reported is dropped, so told[0] is the first event after the
        // load began, which comes from the say below.
        told.clear();
        say("%s size = %i\n", "CubicFrames", 12);
        during = read_now(ends[0]);
        finish_load_progress();
    }
    remove_progress_listener(listen);
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(idle, "height exaggeration: 4x\n") << "through without anyone flushing";
    EXPECT_EQ(during, "CubicFrames size = 12\n");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0], PROGRESS_MESSAGE) << "the listeners hear of the line before the load ends";
}

/* The terminal, raw, so that its bytes read back as written. */
struct Terminal {
    int master = -1, slave = -1;
    Terminal()
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        termios raw;
        if (slave >= 0 && tcgetattr(slave, &raw) == 0) {
            // Raw mode turns off output processing, so "\n" reaches the master as written, not as
            // "\r\n".
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
        }
    }
    ~Terminal()
    {
        if (slave >= 0)
            close(slave);
        if (master >= 0)
            close(master);
    }
};

TEST(Say, TakesTheProgressLineDownFirstAndLeavesNoneToTakeDownAfter)
{
    Terminal terminal;
    if (terminal.slave < 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    std::string shown;
    {
        StdoutTo out(terminal.slave);
        show_terminal_line("loading: fitting, 0.6 s", 100.0);
        say("file parsed\n");
        erase_terminal_line(); /* taken down already: nothing more */
        fflush(stdout);
        // read_now does not wait, so this gives the pseudo-terminal time to pass the bytes on to
        // the master.
        usleep(50 * 1000);
        shown = read_now(terminal.master);
    }
    // show_terminal_line clears the line and draws the text, say clears it once more before its
    // line, and erase_terminal_line adds nothing, so there are exactly two "\r\033[K".
    EXPECT_EQ(shown, "\r\033[Kloading: fitting, 0.6 s\r\033[Kfile parsed\n");
}

TEST(Say, QuietKeepsTheLinesBackAndWritesAgainAfter)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string during, after;
    {
        StdoutTo out(ends[1]);
        quiet_messages(true);
        EXPECT_TRUE(messages_are_quiet());
        say("Reading coordinates from %s\n", "a.track");
        say("kestrim: cannot open %s: %s\n", "a.track", "no track points");
        // Nothing written while quiet, not even the failure's line.
        during = read_now(ends[0]);
        quiet_messages(false);
        say("fixes: %d\n", 3);
        after = read_now(ends[0]);
    }
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(during, "");
    EXPECT_EQ(std::string(messages_said_quietly()),
              "Reading coordinates from a.track\nkestrim: cannot open a.track: no track points\n")
        << "kept for the failure's line, after quiet ended";
    EXPECT_EQ(after, "fixes: 3\n");
    quiet_messages(true);
    // A new quiet spell starts with nothing kept.
    EXPECT_STREQ(messages_said_quietly(), "") << "each quiet spell keeps its own";
    quiet_messages(false);
}

TEST(Say, QuietKeepsTheLastLinesWholeAndLongLinesEntire)
{
    quiet_messages(true);
    std::string line(100, 'w');
    // Each line is longer than 100 bytes, so these lines come to more than twice QUIET_KEPT_BYTES
    // and only the tail can be kept.
    for (int i = 0; i < 2 * QUIET_KEPT_BYTES / 100; ++i)
        say("%s skipped %d\n", line.c_str(), i);
    std::string longest(1000, 'x');
    say("%s\n", longest.c_str());
    quiet_messages(false);
    std::string kept = messages_said_quietly();
    EXPECT_LE(kept.size(), static_cast<size_t>(QUIET_KEPT_BYTES));
    // Cutting at a line's start gives up less than one such line, so the kept text stays within
    // 200 bytes of the limit.
    EXPECT_GT(kept.size(), static_cast<size_t>(QUIET_KEPT_BYTES) - 200);
    EXPECT_EQ(kept.compare(0, 100, line), 0) << "begins at a line's start";
    EXPECT_EQ(kept.substr(kept.size() - 1001), longest + "\n") << "the last line entire";
}

/* Memory running out ends the program with its line, quiet or not. */
TEST(Say, QuietLetsTheOutOfMemoryLineThrough)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Flushed before forking, so buffered text is not written by both processes.
    fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        // Quiet, so the line below would be kept back if out_of_memory did not let its own line
        // through.
        quiet_messages(true);
        say("Reading coordinates from big.track\n");
        out_of_memory();
    }
    // The parent's copy of the write end is closed, so read sees end of file once the child's copy
    // goes.
    close(ends[1]);
    std::string said;
    char chunk[4096];
    ssize_t got;
    while ((got = read(ends[0], chunk, sizeof chunk)) > 0)
        said.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // 22 is the length of "not enough memory for ".
    EXPECT_EQ(said.compare(0, 22, "not enough memory for "), 0) << said;
    // The line said while quiet must not appear.
    EXPECT_EQ(said.find("Reading"), std::string::npos) << said;
}

} // namespace
