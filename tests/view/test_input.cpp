/*
 * test_input.cpp - the keyboard, mouse, motion and menu handlers driven
 * directly, in a real GL window for the GL state they change.
 */
#include "support/viewer_fixture.h"

#include "curves/curve_controls.h"
#include "view/display.h"
#include "view/input.h"
#include "view/view_hooks.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void start()
{
    // Same 600-pixel window as the other view tests. Mouse rows are flipped against this height.
    start_viewer_window(600);
}

std::string press(unsigned char key)
{
    // The handler's printed output is captured and returned. The pointer position 17, 23 is passed
    // through to keyboard.
    testing::internal::CaptureStdout();
    keyboard(key, 17, 23);
    return testing::internal::GetCapturedStdout();
}

/* The state a key may change, to compare before and after. */
struct Switches {
    // lit is the GL lighting capability as GL reports it, kept apart from the lighting_on switch
    // so that a mismatch between them shows.
    bool lighting, lit, smooth, cartoon, alt, curves, skip;
    int material, polygon, family, index, mode;
    float thresh;
    // thresh is compared exactly, since keys change it only in whole steps.
    bool operator==(const Switches& o) const
    {
        return lighting == o.lighting && lit == o.lit && smooth == o.smooth &&
               cartoon == o.cartoon && alt == o.alt && curves == o.curves && skip == o.skip &&
               material == o.material && polygon == o.polygon && family == o.family &&
               index == o.index && mode == o.mode && thresh == o.thresh;
    }
};

Switches switches()
{
    // Aggregate initialisation follows the field order: seven bools, five ints, then the float.
    return {lighting_on,       glIsEnabled(GL_LIGHTING) == GL_TRUE,
            smooth_shading,    cartoon_rendering,
            alt_track_drawing, curves_shown,
            skip_mode_once,    material_counter,
            polygon_mode,      curve_family,
            curve_index,       view_mode,
            threshold};
}

TEST(Keyboard, KeysOutsideTheTableAndUpperCaseLettersDoNothing)
{
    start();
    // The list covers upper-case letters, unbound characters, escape, delete, a high byte and NUL.
    // None may print, change a switch or request a redraw.
    for (unsigned char key :
         {'C', 'L', 'M', 'S', 'R', 'F', 'H', 'y', 'z', '0', '\x1b', '\x7f', '\xe9', '\0'}) {
        Switches before = switches();
        // redisplay_requests counts redraw requests, so an unchanged count means no redraw was
        // asked.
        int redraws = redisplay_requests;
        EXPECT_EQ(press(key), "") << int(key);
        EXPECT_TRUE(switches() == before) << int(key);
        EXPECT_EQ(redisplay_requests, redraws) << int(key);
    }
}

/* Every action of the table of keys has a handler; a key of no row, a
   character or a key without one, changes nothing and prints nothing. */
TEST(Keyboard, EveryActionOfTheTableHasAHandlerAndNoOtherKeyActs)
{
    start();
    // ACTION_NONE alone has no handler. Every action after it up to ACTION_COUNT must have one.
    EXPECT_EQ(key_handler(ACTION_NONE), nullptr);
    for (int action = ACTION_NONE + 1; action < ACTION_COUNT; ++action)
        EXPECT_NE(key_handler(static_cast<KeyAction>(action)), nullptr) << action;
    // Each row's key list ends at a binding whose code is 0.
    for (int i = 0; i < KEY_ROW_COUNT; ++i)
        for (const KeyBinding* key = KEY_ROWS[i].keys; key->code != 0; ++key)
            EXPECT_NE(key_handler(key_action(key->code)), nullptr) << key_name(key->code, false);

    bool help = help_panel_shown;
    // Codes below KEY_CODE_SPECIAL are characters sent through keyboard. The next 0x80 codes are
    // special keys, offset by KEY_CODE_SPECIAL. Bound codes and special key 0 are skipped.
    for (int code = 0; code < KEY_CODE_SPECIAL + 0x80; ++code) {
        if (key_action(code) != ACTION_NONE || code == KEY_CODE_SPECIAL)
            continue;
        Switches before = switches();
        int redraws = redisplay_requests;
        testing::internal::CaptureStdout();
        if (code < KEY_CODE_SPECIAL)
            keyboard(static_cast<unsigned char>(code), 0, 0);
        else
            special_key(code - KEY_CODE_SPECIAL, 0, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << code;
        EXPECT_TRUE(switches() == before) << code;
        EXPECT_EQ(redisplay_requests, redraws) << code;
        EXPECT_EQ(help_panel_shown, help) << code;
    }
}

TEST(Keyboard, HelpPrintsItsTenLines)
{
    start();
    // The text is compared exactly, including its spelling and the missing final newline. Change
    // the help output and this string together.
    EXPECT_EQ(press('h'), "F - draw in polygons\n"
                          "N - draw in normals\n"
                          "L - toggle lighting\n"
                          "M - toggle material\n"
                          "V - toggle perspetive\n"
                          "S - toggle smooth shading\n"
                          "C - toggle cartoon rendering\n"
                          "R - reset model\n"
                          "Q - quit program\n"
                          "\nTranslations and Transformations can accessed by right clicking");
}

TEST(Keyboard, LightingTwiceFromStartDisablesThenEnables)
{
    start();
    // Lighting starts on, so the first press disables GL lighting and also sets skip_mode_once.
    EXPECT_EQ(press('l'), "lighting disabled\n");
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(skip_mode_once);
    EXPECT_EQ(press('l'), "lighting enabled\n");
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // GL state stays in the shared window, so lighting is turned back off for later tests.
    glDisable(GL_LIGHTING);
}

TEST(Keyboard, MaterialFromStartIsGreyThenRed)
{
    start();
    float diffuse[4];
    // Pressing m from counter 0 gives counter 1 and a diffuse green of 1. The next press gives
    // diffuse red 0.9, green 0 and ambient red 0.3.
    press('m');
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 1.0f);
    EXPECT_EQ(material_counter, 1);
    press('m');
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.9f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.0f);
    float ambient[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.3f);
    material_counter = 0;
}

struct KeyCase {
    unsigned char key;
    const char* said;
    bool redraw;
};

TEST(Keyboard, EachKeyChangesItsSwitch)
{
    start();
    curve_index = 1;
    threshold = 10;
    /* A track of five frames, so that the curve index has room. */
    for (int i = 0; i < 5; ++i)
        frames.push_back(new_track_point());

    // Index trace: 1 → 2 → 3 → 3 → 2 → 1. Threshold trace: 10 → 11 → 12 → 11 → 10. Only the first
    // five keys expect a redraw request.
    const KeyCase cases[] = {
        {'f', "", true},
        {'s', "toggling smooth shading\n", true},
        {'c', "", true},
        {'n', "", true},
        {'N', "", true},
        {'v', "", false},
        {'V', "", false},
        {'b', "", false},
        {'?', "", false},
        {'2', "", false},
        {'#', "", false},
        {'!', "", false},
        {'@', "", false},
        {'.', "curve index: 2\n", false},
        {'>', "curve index: 3\n", false},
        {'>', "curve index: 3\n", false},
        {',', "curve index: 2\n", false},
        {'<', "curve index: 1\n", false},
        {'+', "threshold: 11\n", false},
        {'=', "threshold: 12\n", false},
        {'-', "threshold: 11\n", false},
        {'_', "threshold: 10\n", false},
    };
    for (const KeyCase& c : cases) {
        int redraws = redisplay_requests;
        EXPECT_EQ(press(c.key), c.said) << c.key;
        EXPECT_EQ(redisplay_requests > redraws, c.redraw) << c.key;
    }
    EXPECT_EQ(polygon_mode, 2);
    EXPECT_FALSE(smooth_shading);
    EXPECT_FALSE(cartoon_rendering);
    EXPECT_FALSE(alt_track_drawing); /* toggled twice */
    EXPECT_FALSE(curves_shown);
    EXPECT_EQ(curve_family, 1);
    // The polygon mode alternates between 2 and 9.
    press('f');
    EXPECT_EQ(polygon_mode, 9);
    // '/' shows the curves and each 'B' flips them, so after two presses of 'B' they are shown
    // again, as the reset check below expects.
    press('/');
    EXPECT_TRUE(curves_shown);
    press('B');
    EXPECT_FALSE(curves_shown);
    press('B');
    // Digit n selects family n − 1.
    press('3');
    EXPECT_EQ(curve_family, 2);
    press('1');
    EXPECT_EQ(curve_family, 0);

    /* r resets the view and keeps the curve switches. */
    view_mode = MODE_MOVE;
    // r resets the view but keeps curves_shown, which is still true here.
    press('r');
    EXPECT_EQ(view_mode, MODE_ORBIT);
    EXPECT_TRUE(skip_mode_once);
    EXPECT_TRUE(curves_shown);
    curves_shown = false;
    curve_family = 0;
}

TEST(Mouse, CountsRowsFromTheBottomAndTracksTheLeftButtonOnly)
{
    start();
    testing::internal::CaptureStdout();
    // GLUT counts rows from the top; the handler stores 599 − y. Row 0 gives 599 and row 599 gives
    // 0.
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 12, 0); /* top row */
    EXPECT_EQ(press_y, 599);
    EXPECT_TRUE(left_button_down);
    EXPECT_FALSE(left_button_up);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 12, 0);
    EXPECT_TRUE(left_button_up);
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 34, 599); /* bottom row */
    EXPECT_EQ(press_x, 34);
    EXPECT_EQ(press_y, 0);
    // Middle and right button events leave the press point and the left-button state as they were.
    mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 50, 50);
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 50, 50);
    EXPECT_EQ(press_x, 34);
    EXPECT_TRUE(left_button_down);
    int redraws = redisplay_requests;
    // Motion flips the row the same way (200 becomes 399), prints, and requests exactly one
    // redraw. Only left-button presses printed above.
    motion(100, 200);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "mouse clicked at 12 599\nmouse clicked at 34 0\nmouse moved at 100, 399\n");
    EXPECT_EQ(cur_x, 100);
    EXPECT_EQ(cur_y, 399);
    EXPECT_EQ(redisplay_requests, redraws + 1);
    // The button is released so later tests start with it up.
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
}

struct MenuCase {
    int value;
    int mode;
};

TEST(Menus, EachValueSetsItsModeAndSkipsTheNextStep)
{
    start();
    // Both menus map 1, 2 and 3 to move, scale and rotate, and each sets skip_mode_once.
    const MenuCase right[] = {{1, MODE_MOVE}, {2, MODE_SCALE}, {3, MODE_ROTATE}};
    for (const MenuCase& c : right) {
        view_mode = MODE_ORBIT;
        skip_mode_once = false;
        right_button_menu(c.value);
        EXPECT_EQ(view_mode, c.mode) << c.value;
        EXPECT_TRUE(skip_mode_once) << c.value;
        view_mode = MODE_ORBIT;
        skip_mode_once = false;
        mode_menu(c.value);
        EXPECT_EQ(view_mode, c.mode) << c.value;
        EXPECT_TRUE(skip_mode_once) << c.value;
    }

    // Unlike the perspective switch alone, entry 4 rebuilds the projection at once.
    right_button_menu(4);
    EXPECT_FALSE(perspective_on);
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[11], 0, 1e-6) << "orthographic at once";
    right_button_menu(4);
    EXPECT_TRUE(perspective_on);

    // Entries 5 and 6 set polygon mode 2 and 9.
    right_button_menu(5);
    EXPECT_EQ(polygon_mode, 2);
    right_button_menu(6);
    EXPECT_EQ(polygon_mode, 9);

    view_mode = MODE_SCALE;
    scale_factor = 3;
    skip_mode_once = false;
    // Entry 8 resets the view: orbit mode, scale 1, and the mode step skipped once.
    right_button_menu(8);
    EXPECT_EQ(view_mode, MODE_ORBIT);
    EXPECT_EQ(scale_factor, 1);
    EXPECT_TRUE(skip_mode_once);

    skip_mode_once = false;
    right_button_menu(7); /* no such entry: nothing but the skip */
    EXPECT_EQ(view_mode, MODE_ORBIT);
    EXPECT_TRUE(skip_mode_once);
}

} // namespace
