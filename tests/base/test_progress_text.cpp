/*
 * test_progress_text.cpp - the load's progress text, for the terminal
 * and for the window, from one table of loads.
 */
#include "base/progress_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    LoadStep step;
    long long bytes_read, bytes_total;
    double seconds;
    const char* on_terminal;
    const char* in_window;
};

const Case CASES[] = {
    {LOAD_READING, 250000000, 557000000, 3.24, "loading: reading 45% (250 of 557 MB), 3.2 s",
     "loading: reading 45% of 557 MB"},
    {LOAD_READING, 0, 1, 0.5, "loading: reading 0% (0 of 0 MB), 0.5 s",
     "loading: reading 0% of 0 MB"},
    {LOAD_READING, 557000000, 557000000, 61.0, "loading: reading 100% (557 of 557 MB), 61.0 s",
     "loading: reading 100% of 557 MB"},
    /* A stream, or a file that says it is empty: no share to give. */
    {LOAD_READING, 3000000, 0, 0.75, "loading: reading, 0.8 s", "loading: reading"},
    /* After reading, the step alone, whatever the figures of the file. */
    {LOAD_CENTRING, 557000000, 557000000, 4.0, "loading: centring, 4.0 s", "loading: centring"},
    {LOAD_FITTING, 557000000, 557000000, 5.05, "loading: fitting, 5.0 s", "loading: fitting"},
    {LOAD_SAMPLING, 1, 1, 6.0, "loading: sampling, 6.0 s", "loading: sampling"},
    {LOAD_STATISTICS, 1, 1, 7.0, "loading: statistics, 7.0 s", "loading: statistics"},
    /* Done: the window still shows its screen while it draws the track. */
    {LOAD_IDLE, 1, 1, 8.0, "loading: done, 8.0 s", "loaded: drawing the track"},
};

TEST(ProgressText, EachStepReadsTheSameOnTheTerminalAndInTheWindow)
{
    for (const Case& c : CASES) {
        LoadProgress progress = {c.bytes_total, c.bytes_read, 0, c.step, 100.0, 100.0 + c.seconds};
        char text[96];
        describe_load_progress(progress, PROGRESS_ON_TERMINAL, text, sizeof text);
        EXPECT_EQ(std::string(text), c.on_terminal);
        describe_load_progress(progress, PROGRESS_IN_WINDOW, text, sizeof text);
        EXPECT_EQ(std::string(text), c.in_window);
    }
}

TEST(ProgressText, AShortBufferIsCutNotOverrun)
{
    LoadProgress progress = {557000000, 250000000, 0, LOAD_READING, 0.0, 3.2};
    char text[16 + 1];
    text[16] = 'X';
    describe_load_progress(progress, PROGRESS_ON_TERMINAL, text, 16);
    EXPECT_EQ(std::string(text), "loading: readin");
    EXPECT_EQ(text[16], 'X');
}

} // namespace
