/*
 * test_track_selection.cpp - keys t, T and a over the tracks of a load:
 * next and previous wrapping, from none to the first or the last, none
 * again; what each says; a load of one track (of two segments) or of none
 * has nothing to select; a new load selects none; and the frames of the
 * selected track, a track of two segments whole.
 */
#include "load/forget.h"
#include "load/load_hooks.h"
#include "state/track_selection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

std::string fix(int minute)
{
    char line[80];
    snprintf(line, sizeof line, "D=2010-08-05T14:%02d:00,P=%.4f 14.36,V=1.0\n", minute,
             45.77 + minute * 0.001);
    return line;
}

/* Loads the track text as file rides.track, its messages held back. */
void load_quietly(const std::string& text)
{
    forget_track();
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    load_track_stream(in, "rides.track");
    testing::internal::GetCapturedStdout();
}

/* Three tracks, the second unnamed and of two segments. */
const std::string THREE_TRACKS = "T=Morning ride\n" + fix(0) + fix(1) + "T=\n" + fix(2) + "S\n" +
                                 fix(3) + fix(4) + "T=Evening walk\n" + fix(5) + fix(6);

/* Presses the keys one after another; returns what they said. */
std::string press(const std::string& keys)
{
    testing::internal::CaptureStdout();
    for (char key : keys)
        if (key == 't')
            select_next_track();
        else if (key == 'T')
            select_previous_track();
        else if (key == 'a')
            select_all_tracks();
    return testing::internal::GetCapturedStdout();
}

TEST(TrackSelection, TAndShiftTStepThroughTheTracksWrappingAndASelectsNone)
{
    const std::string first = "track 1 of 3: Morning ride (rides.track)\n";
    const std::string second = "track 2 of 3: rides.track\n";
    const std::string third = "track 3 of 3: Evening walk (rides.track)\n";
    struct Case {
        const char* keys;
        std::string said;
        long selected;
    } cases[] = {
        {"", "", NO_TRACK},
        {"t", first, 0},
        {"T", third, 2},
        {"ttt", first + second + third, 2},
        {"tttt", first + second + third + first, 0},
        {"tT", first + third, 2},
        {"TTT", third + second + first, 0},
        {"tta", first + second + "all tracks\n", NO_TRACK},
        {"ttat", first + second + "all tracks\n" + first, 0},
        {"a", "all tracks\n", NO_TRACK},
    };
    for (const Case& c : cases) {
        load_quietly(THREE_TRACKS);
        EXPECT_EQ(press(c.keys), c.said) << c.keys;
        EXPECT_EQ(selected_track(), c.selected) << c.keys;
        for (size_t track = 0; track < 3; ++track)
            EXPECT_EQ(track_is_dimmed(track), c.selected != NO_TRACK && c.selected != long(track))
                << c.keys << " track " << track;
    }
}

TEST(TrackSelection, ALoadOfOneTrackOrNoneHasNothingToSelect)
{
    struct Case {
        const char* what;
        std::string text, said;
    } cases[] = {
        {"one track of two segments", "T=Loop\n" + fix(0) + fix(1) + "S\n" + fix(2),
         "one track\none track\nall tracks\n"},
        {"fixes without any piece", fix(0) + fix(1), "one track\none track\nall tracks\n"},
        {"no fix", "", "no track\nno track\nall tracks\n"},
    };
    for (const Case& c : cases) {
        load_quietly(c.text);
        EXPECT_EQ(press("tTa"), c.said) << c.what;
        EXPECT_EQ(selected_track(), NO_TRACK) << c.what;
        EXPECT_FALSE(track_is_dimmed(0)) << c.what;
        size_t first = 0, end = 0;
        EXPECT_FALSE(selected_frames(&first, &end)) << c.what;
    }
}

TEST(TrackSelection, TheSelectedFramesAreTheTracksWholeAndANewLoadSelectsNone)
{
    load_quietly(THREE_TRACKS);
    size_t first = 99, end = 99;
    EXPECT_FALSE(selected_frames(&first, &end));
    press("tt");
    ASSERT_TRUE(selected_frames(&first, &end));
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(end, 5u) << "both segments of the unnamed track";
    press("t");
    ASSERT_TRUE(selected_frames(&first, &end));
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(end, 7u);

    /* The same tracks loaded again are a new load: none selected, and t
       begins from the first. */
    load_quietly(THREE_TRACKS);
    EXPECT_EQ(selected_track(), NO_TRACK);
    EXPECT_EQ(press("t"), "track 1 of 3: Morning ride (rides.track)\n");
}

} // namespace
