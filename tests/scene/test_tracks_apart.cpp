/*
 * test_tracks_apart.cpp - the tracks of a load told apart in a real GL
 * window: by track each in its hue; with one selected (t) the others
 * pale and the selected one over them where they lie on one another, as
 * raw fixes in the spacing colouring and as curves alike; and a load of
 * one track drawn as before whatever t does; and a range of a long run of
 * points drawn whole over several chunks, those out of view left out.
 */
#include "support/viewer_fixture.h"

#include "curves/colouring.h"
#include "curves/curve_controls.h"
#include "curves/curve_lists.h"
#include "detail/level_of_detail.h"
#include "scene/point_buffers.h"
#include "state/track_selection.h"
#include "view/input.h"

#include <gtest/gtest.h>

#include <GL/glut.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int SIZE = 200; /* as the other window tests of this program, which share its window */

/* Three tracks: "under" and "over" on the very same fixes, "apart" on a
   line of its own a few km away, in that order. */
std::string three_tracks()
{
    std::string line = straight_track(45.77, 14.36, 3000, 45, 61, 10, 2.0, 0.5, 100.0, 5.0);
    return "T=under\n" + line + "T=over\n" + line + "T=apart\n" +
           straight_track(45.74, 14.36, 3000, 45, 61, 10, 2.0, 0.5, 100.0, 5.0);
}

/* The window with text loaded and nothing drawn over the track. */
void load_quietly(const std::string& text)
{
    load_track_text(SIZE, text);
    init_viewer_state();
    curves_shown = false;
    colouring = COLOURING_SPACING;
    threshold = 10.0f;
    panels_shown = false;
    overlay_text[0] = '\0';
}

std::vector<unsigned char> draw()
{
    reshape(SIZE, SIZE);
    display();
    return read_pixels(GL_BACK, SIZE, SIZE);
}

/* A colour as the buffers keep it, in bytes; pale: mixed towards the white
   background as a track not selected is. */
struct Rgb {
    int r, g, b;
};

Rgb bytes_of(const float rgb[3], bool pale)
{
    int c[3];
    for (int k = 0; k < 3; ++k) {
        float v = pale ? 1 - (1 - rgb[k]) * 0.25f : rgb[k];
        c[k] = static_cast<int>(v * 255 + 0.5f);
    }
    return {c[0], c[1], c[2]};
}

Rgb track_bytes(size_t track, bool pale)
{
    float rgb[3];
    track_colour(track, rgb);
    return bytes_of(rgb, pale);
}

int count_of(const std::vector<unsigned char>& px, Rgb c)
{
    int count = 0;
    for (size_t i = 0; i + 2 < px.size(); i += 3)
        if (abs(px[i] - c.r) <= 3 && abs(px[i + 1] - c.g) <= 3 && abs(px[i + 2] - c.b) <= 3)
            ++count;
    return count;
}

/* Pressed in the window, what they say held back. */
void press(const char* keys)
{
    testing::internal::CaptureStdout();
    for (const char* key = keys; *key != '\0'; ++key)
        keyboard(static_cast<unsigned char>(*key), 0, 0);
    testing::internal::GetCapturedStdout();
}

const int SEEN = 40; /* pixels of a colour that make a line of it seen */

/* By track each track shows in its hue, or pale; the two on one another
   show as the one selected, else as the first drawn. */
TEST(TracksApart, TheSelectedTrackIsDrawnOverThePaleOthersByTrack)
{
    const struct {
        const char* name;
        bool curves;
    } drawings[] = {{"raw fixes", false}, {"cubic curves", true}};
    for (const auto& d : drawings) {
        load_quietly(three_tracks());
        curves_shown = d.curves;
        curve_family = FAMILY_CUBIC;
        press("kkkk");
        ASSERT_EQ(colouring, COLOURING_BY_TRACK) << d.name;
        const struct {
            const char* keys;
            int selected; /* -1: none */
            bool seen[3], pale_seen[3];
        } cases[] = {
            {"", -1, {true, false, true}, {false, false, false}},
            {"t", 0, {true, false, false}, {false, false, true}},
            {"t", 1, {false, true, false}, {false, false, true}},
            {"t", 2, {false, false, true}, {true, false, false}},
            {"a", -1, {true, false, true}, {false, false, false}},
        };
        for (const auto& c : cases) {
            press(c.keys);
            ASSERT_EQ(selected_track(), c.selected) << d.name << " " << c.keys;
            std::vector<unsigned char> px = draw();
            for (size_t track = 0; track < 3; ++track) {
                std::string what = std::string(d.name) + ", selected " +
                                   std::to_string(c.selected) + ", track " + std::to_string(track);
                if (c.seen[track])
                    EXPECT_GT(count_of(px, track_bytes(track, false)), SEEN) << what;
                else
                    EXPECT_EQ(count_of(px, track_bytes(track, false)), 0) << what;
                if (c.pale_seen[track])
                    EXPECT_GT(count_of(px, track_bytes(track, true)), SEEN) << what << " pale";
                else
                    EXPECT_EQ(count_of(px, track_bytes(track, true)), 0) << what << " pale";
            }
        }
    }
    colouring = COLOURING_SPACING;
}

/* In the spacing colouring the raw fixes are red: the others' pale red,
   the selected track's red over them. */
TEST(TracksApart, TheRawFixesOfTheOthersArePaleRed)
{
    load_quietly(three_tracks());
    const float red[3] = {1, 0, 0};
    std::vector<unsigned char> before = draw();
    int all_red = count_of(before, bytes_of(red, false));
    ASSERT_GT(all_red, 2 * SEEN);
    EXPECT_EQ(count_of(before, bytes_of(red, true)), 0);
    press("tt");
    std::vector<unsigned char> selected = draw();
    int red_now = count_of(selected, bytes_of(red, false)),
        pale = count_of(selected, bytes_of(red, true));
    EXPECT_GT(red_now, SEEN) << "the selected line";
    EXPECT_LT(red_now, all_red * 3 / 4) << "the line apart is pale";
    EXPECT_GT(pale, SEEN);
    press("a");
    EXPECT_EQ(draw(), before) << "all tracks again as at start";
}

/* In the spacing colouring the curves' colours run dark (black past the
   last band): the others' are pale all the same, near white in every
   channel, and the selected track's keep theirs. */
TEST(TracksApart, TheOthersCurvesArePaleInTheSpacingColouringToo)
{
    load_quietly(three_tracks());
    curves_shown = true;
    curve_family = FAMILY_CUBIC;
    threshold = 1.0f; /* the curves' samples fall past the last band */
    auto count_where = [](const std::vector<unsigned char>& px,
                          bool (*test)(const unsigned char*)) {
        int count = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            if (test(&px[i]))
                ++count;
        return count;
    };
    auto strong = [](const unsigned char* p) { return std::min({p[0], p[1], p[2]}) < 150; };
    auto pale = [](const unsigned char* p) {
        int low = std::min({p[0], p[1], p[2]});
        return low >= 180 && low < 250;
    };
    std::vector<unsigned char> all = draw();
    int strong_before = count_where(all, strong);
    ASSERT_GT(strong_before, 2 * SEEN);
    EXPECT_EQ(count_where(all, pale), 0);
    press("ttt"); /* the line apart */
    std::vector<unsigned char> one = draw();
    EXPECT_GT(count_where(one, strong), SEEN) << "the selected line keeps its colours";
    EXPECT_LT(count_where(one, strong), strong_before * 3 / 4) << "the other line is pale";
    EXPECT_GT(count_where(one, pale), SEEN);
    threshold = 10.0f;
}

/* One track, of two segments: t and T select nothing, and the picture of
   every colouring and of the curves stays as it was. */
TEST(TracksApart, OneTrackIsDrawnAsBeforeWhateverTDoes)
{
    std::string line = straight_track(45.77, 14.36, 3000, 45, 61, 10, 2.0, 0.5, 100.0, 5.0);
    load_quietly("T=loop\n" + line.substr(0, line.size() / 2) + "S\n" +
                 line.substr(line.size() / 2));
    for (int which = 0; which < 4; ++which) {
        for (bool curves : {false, true}) {
            curves_shown = curves;
            std::vector<unsigned char> before = draw();
            press("tT");
            EXPECT_EQ(selected_track(), NO_TRACK);
            EXPECT_EQ(draw(), before) << "colouring " << colouring << ", curves " << curves;
        }
        press("k");
    }
    EXPECT_EQ(colouring, COLOURING_SPACING) << "no colouring by track in the cycle";
}

/* The first and the last column of the window with a drawn (black) pixel. */
void drawn_columns(const std::vector<unsigned char>& px, int* first, int* last)
{
    *first = *last = -1;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            if (px[(static_cast<size_t>(y) * SIZE + x) * 3] < 128) {
                *first = *first < 0 || x < *first ? x : *first;
                *last = x > *last ? x : *last;
            }
}

/* A run of points across the window over several chunks, its third
   chunk out of view above it: a range of it starting and ending inside
   chunks is drawn at a level of detail as with every point, nothing
   beside it; moved so that its first chunks are out of view too, what is
   left in view is still drawn whole. */
TEST(TracksApart, ARangeOfPointsIsDrawnWholeOverSeveralChunks)
{
    open_gl_window(SIZE);
    const size_t count = 4 * DETAIL_CHUNK_POINTS + 500;
    std::vector<float> xyz;
    for (size_t i = 0; i < count; ++i) {
        xyz.push_back(-0.9f + 1.8f * i / (count - 1));
        xyz.push_back(i / DETAIL_CHUNK_POINTS == 2 ? 3.0f : 0.0f);
        xyz.push_back(0);
    }
    PointBuffers buffers = PointBuffers();
    fill_point_buffers(&buffers, xyz.data(), count, {}, 0.05);
    glViewport(0, 0, SIZE, SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glPointSize(1);
    const size_t first = DETAIL_CHUNK_POINTS / 2, end = 3 * DETAIL_CHUNK_POINTS + 300;
    auto column_of = [](float x) { return static_cast<int>((x + 1) / 2 * SIZE); };
    for (float shift : {0.0f, -0.8f}) {
        std::vector<unsigned char> pictures[2];
        for (int detail = 0; detail < 2; ++detail) {
            glLoadIdentity();
            glTranslatef(shift, 0, 0);
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(0, 0, 0);
            draw_point_range(buffers, false, first, end - first, detail == 1 ? 1.0 : 0.0);
            pictures[detail] = read_pixels(GL_BACK, SIZE, SIZE);
        }
        EXPECT_EQ(pictures[1], pictures[0]) << "shifted " << shift;
        int drawn_first = 0, drawn_last = 0;
        drawn_columns(pictures[1], &drawn_first, &drawn_last);
        int left = column_of(xyz[first * 3] + shift), right = column_of(xyz[(end - 1) * 3] + shift);
        EXPECT_NEAR(drawn_first, left < 0 ? 0 : left, 1) << "shifted " << shift;
        EXPECT_NEAR(drawn_last, right, 1) << "shifted " << shift;
    }
    free_point_buffers(&buffers);
    glEnable(GL_DEPTH_TEST);
}

} // namespace
