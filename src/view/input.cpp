/*
 * input.cpp - the input side of the window.
 *
 * A key runs the handler of its action in the table of keys
 * (state/keys.cpp): lighting, shading, material, curve display, curve
 * index and threshold; k cycles the colouring, i shows the statistics and
 * F1 the help panel.  The left button drags in the current mode; the
 * right-button menu chooses Move, Scale, Reset or Exit, and the
 * middle-button menu Move, Scale or Rotate.  Key r and the Reset entry call reset_view(); x
 * and X double and halve the height exaggeration.
 *
 * Entry points: see input.h.
 */
#include "input.h"

#include "display.h"
#include "screenshot.h"
#include "view_hooks.h"
#include "../base/clock.h"
#include "../base/messages.h"
#include "../base/original_lines.h"
#include "../curves/colouring.h"
#include "../curves/curve_controls.h"
#include "../curves/curve_lists.h"
#include "../load/load.h"
#include "../manip/lights.h"
#include "../manip/modes.h"
#include "../navigation/turns.h"
#include "../navigation/zoom.h"
#include "../relief/heights.h"
#include "../replay/replay.h"
#include "../state/keys.h"
#include "../state/track_selection.h"
#include "../state/viewer_state.h"

#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>

enum { WHEEL_UP = 3, WHEEL_DOWN = 4 }; /* freeglut's buttons of the wheel */

enum {
    MENU_MOVE = 1,
    MENU_SCALE = 2,
    MENU_ROTATE = 3,
    MENU_PROJECTION = 4,
    MENU_POLYGON_LINE = 5,
    MENU_POLYGON_FILL = 6,
    MENU_RESET = 8,
    MENU_EXIT = 9,
};

const Material material_red = {{0.3f, 0, 0, 1}, {0.9f, 0, 0, 1}, {0, 0, 0, 1}, 0};
const Material material_grey = {{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 0};

int redisplay_requests = 0;

static void request_redisplay()
{
    ++redisplay_requests;
    glutPostRedisplay();
}

void set_material(Material material)
{
    glMaterialfv(GL_FRONT, GL_AMBIENT, material.ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, material.specular);
    glMaterialfv(GL_FRONT, GL_SHININESS, &material.shininess);
}

static void print_help()
{
    say("%s", ORIGINAL_HELP);
}

/* The model matrix back to the identity, as GL makes it. */
static void load_identity_model_matrix()
{
    glPushMatrix();
    glLoadIdentity();
    glGetFloatv(GL_MODELVIEW_MATRIX, model_matrix);
    glPopMatrix();
}

void reset_view()
{
    load_identity_model_matrix();
    reset_zoom();
    init_viewer_state();
    reset_mode_state();
    glDisable(GL_LIGHTING);
    skip_mode_once = true;
    reshape(window_width, window_height);
}

static void quit()
{
    fflush(stdout);
    exit(0);
}

static void toggle_lighting()
{
    lighting_on = !lighting_on;
    if (lighting_on) {
        glEnable(GL_LIGHTING);
        say(ORIGINAL_LIGHTING_ENABLED);
    } else {
        glDisable(GL_LIGHTING);
        say(ORIGINAL_LIGHTING_DISABLED);
    }
    skip_mode_once = true;
    request_redisplay();
}

static void toggle_smooth_shading()
{
    say(ORIGINAL_SMOOTH_SHADING);
    smooth_shading = !smooth_shading;
    skip_mode_once = true;
    request_redisplay();
    setup_lights();
}

static void toggle_cartoon_rendering()
{
    cartoon_rendering = !cartoon_rendering;
    skip_mode_once = true;
    setup_lights();
    request_redisplay();
}

static void next_material()
{
    material_counter += 1;
    if (material_counter % 2 == 0)
        set_material(material_red);
    else
        set_material(material_grey);
    skip_mode_once = true;
    request_redisplay();
}

static void cycle_colouring()
{
    next_colouring();
    request_redisplay();
}

static void toggle_info_panel()
{
    info_panel_shown = !info_panel_shown;
    request_redisplay();
}

static void toggle_all_panels()
{
    panels_shown = !panels_shown;
    request_redisplay();
}

/* Zooms the view by factor about a window pixel (rows from the bottom). */
static void zoom_at(double factor, int x, int y)
{
    double nx, ny;
    window_to_ndc(x + 0.5, y + 0.5, window_width, window_height, &nx, &ny);
    zoom_about(factor, nx, ny);
    request_redisplay();
}

static void turn(ScreenAxis axis, float degrees)
{
    build_camera_matrix();
    turn_about_screen_axis(axis, degrees);
    request_redisplay();
}

static void north_up()
{
    build_camera_matrix();
    turn_north_up(raw_centre_x, raw_centre_y, raw_centre_z);
    request_redisplay();
}

static void toggle_following()
{
    replay_following = !replay_following;
    say("%s",
        replay_following ? "replay: the view follows the marker\n" : "replay: the view stays\n");
}

static void toggle_polygon_mode()
{
    polygon_mode = polygon_mode == POLYGON_MODE_LINE ? POLYGON_MODE_FILL : POLYGON_MODE_LINE;
    skip_mode_once = true;
    request_redisplay();
}

static void toggle_help_panel()
{
    help_panel_shown = !help_panel_shown;
    request_redisplay();
}

/* The actions that take one line, a handler a line. */
/* clang-format off */
static void redraw() { request_redisplay(); }
static void toggle_tangents() { alt_track_drawing = !alt_track_drawing; }
static void toggle_curves() { curves_shown = !curves_shown; }
static void choose_linear_curves() { curve_family = FAMILY_LINEAR; }
static void choose_cubic_curves() { curve_family = FAMILY_CUBIC; }
static void choose_bessel_curves() { curve_family = FAMILY_BESSEL; }
static void raise_relief() { exaggerate_heights(height_exaggeration * 2); }
static void lower_relief() { exaggerate_heights(height_exaggeration / 2); }
static void zoom_in() { zoom_at(ZOOM_STEP, window_width / 2, window_height / 2); }
static void zoom_out() { zoom_at(1.0 / ZOOM_STEP, window_width / 2, window_height / 2); }
static void turn_left() { turn(SCREEN_Y, -TURN_STEP_DEGREES); }
static void turn_right() { turn(SCREEN_Y, TURN_STEP_DEGREES); }
static void turn_up() { turn(SCREEN_X, -TURN_STEP_DEGREES); }
static void turn_down() { turn(SCREEN_X, TURN_STEP_DEGREES); }
/* clang-format on */

KeyHandler key_handler(KeyAction action)
{
    /* One line an action of the table of keys (state/keys.cpp), which says
       what key runs it; no default, so that the compiler names an action
       left without a handler. */
    /* clang-format off */
    switch (action) {
    case ACTION_NONE: case ACTION_COUNT: break;
    case ACTION_PRINT_HELP: return print_help;
    case ACTION_QUIT: return quit;
    case ACTION_WRITE_PICTURE: return write_picture_here;
    case ACTION_RESET_VIEW: return reset_view;
    case ACTION_TOGGLE_LIGHTING: return toggle_lighting;
    case ACTION_TOGGLE_SMOOTH_SHADING: return toggle_smooth_shading;
    case ACTION_TOGGLE_CARTOON: return toggle_cartoon_rendering;
    case ACTION_NEXT_MATERIAL: return next_material;
    case ACTION_TOGGLE_POLYGON_MODE: return toggle_polygon_mode;
    case ACTION_REDRAW: return redraw;
    case ACTION_TOGGLE_TANGENTS: return toggle_tangents;
    case ACTION_TOGGLE_CURVES: return toggle_curves;
    case ACTION_CURVES_LINEAR: return choose_linear_curves;
    case ACTION_CURVES_CUBIC: return choose_cubic_curves;
    case ACTION_CURVES_BESSEL: return choose_bessel_curves;
    case ACTION_CURVE_INDEX_UP: return curve_index_up;
    case ACTION_CURVE_INDEX_DOWN: return curve_index_down;
    case ACTION_THRESHOLD_UP: return threshold_up;
    case ACTION_THRESHOLD_DOWN: return threshold_down;
    case ACTION_RELIEF_HIGHER: return raise_relief;
    case ACTION_RELIEF_LOWER: return lower_relief;
    case ACTION_NEXT_COLOURING: return cycle_colouring;
    case ACTION_TOGGLE_INFO_PANEL: return toggle_info_panel;
    case ACTION_TOGGLE_ALL_PANELS: return toggle_all_panels;
    case ACTION_TOGGLE_HELP_PANEL: return toggle_help_panel;
    case ACTION_ZOOM_IN: return zoom_in;
    case ACTION_ZOOM_OUT: return zoom_out;
    case ACTION_TURN_LEFT: return turn_left;
    case ACTION_TURN_RIGHT: return turn_right;
    case ACTION_TURN_UP: return turn_up;
    case ACTION_TURN_DOWN: return turn_down;
    case ACTION_NORTH_UP: return north_up;
    case ACTION_TOGGLE_REPLAY: return toggle_replay;
    case ACTION_REPLAY_SLOWER: return replay_slower;
    case ACTION_REPLAY_FASTER: return replay_faster;
    case ACTION_REPLAY_TO_START: return replay_to_start;
    case ACTION_REPLAY_TO_END: return replay_to_end;
    case ACTION_TOGGLE_FOLLOWING: return toggle_following;
    case ACTION_TOGGLE_COMMON_START: return toggle_common_start;
    case ACTION_NEXT_TRACK: return select_next_track;
    case ACTION_PREVIOUS_TRACK: return select_previous_track;
    case ACTION_ALL_TRACKS: return select_all_tracks;
    }
    /* clang-format on */
    return nullptr;
}

/* The table numbers the keys without a character as GLUT does. */
static_assert(KEY_CODE_F1 == KEY_CODE_SPECIAL + GLUT_KEY_F1, "F1");
static_assert(KEY_CODE_LEFT == KEY_CODE_SPECIAL + GLUT_KEY_LEFT, "Left");
static_assert(KEY_CODE_UP == KEY_CODE_SPECIAL + GLUT_KEY_UP, "Up");
static_assert(KEY_CODE_RIGHT == KEY_CODE_SPECIAL + GLUT_KEY_RIGHT, "Right");
static_assert(KEY_CODE_DOWN == KEY_CODE_SPECIAL + GLUT_KEY_DOWN, "Down");
static_assert(KEY_CODE_PAGE_UP == KEY_CODE_SPECIAL + GLUT_KEY_PAGE_UP, "PgUp");
static_assert(KEY_CODE_PAGE_DOWN == KEY_CODE_SPECIAL + GLUT_KEY_PAGE_DOWN, "PgDn");
static_assert(KEY_CODE_HOME == KEY_CODE_SPECIAL + GLUT_KEY_HOME, "Home");

/* Runs what the table says the key of code does; nothing for a key of no row. */
static void run_key(int code)
{
    KeyHandler handler = key_handler(key_action(code));
    if (handler != nullptr)
        handler();
}

void keyboard(unsigned char key, int, int)
{
    run_key(key);
}

void special_key(int key, int, int)
{
    if (key > 0 && key < KEY_CODE_SPECIAL)
        run_key(KEY_CODE_SPECIAL + key);
}

/* Window rows count down from the top; the view counts up from the bottom. */
static int rows_from_bottom(int y)
{
    return window_height - y - 1;
}

void mouse(int button, int state, int x, int y)
{
    if (button == WHEEL_UP || button == WHEEL_DOWN) {
        if (state == GLUT_DOWN) {
            zoom_at(button == WHEEL_UP ? ZOOM_STEP : 1.0 / ZOOM_STEP, x, rows_from_bottom(y));
            view_moved_at = monotonic_seconds();
        }
        return;
    }
    if (button != GLUT_LEFT_BUTTON)
        return;
    if (state == GLUT_DOWN) {
        say(ORIGINAL_MOUSE_CLICKED, x, rows_from_bottom(y));
        press_x = x;
        press_y = rows_from_bottom(y);
        /* The drag starts here: the pointer of the last drag is no motion. */
        cur_x = press_x;
        cur_y = press_y;
        left_button_down = true;
        left_button_up = false;
    } else {
        left_button_down = false;
        left_button_up = true;
    }
}

void motion(int x, int y)
{
    say(ORIGINAL_MOUSE_MOVED, x, rows_from_bottom(y));
    cur_x = x;
    cur_y = rows_from_bottom(y);
    view_moved_at = monotonic_seconds();
    request_redisplay();
}

void right_button_menu(int value)
{
    switch (value) {
    case MENU_MOVE: view_mode = MODE_MOVE; break;
    case MENU_SCALE: view_mode = MODE_SCALE; break;
    case MENU_ROTATE: view_mode = MODE_ROTATE; break;
    case MENU_PROJECTION:
        perspective_on = !perspective_on;
        skip_mode_once = true;
        reshape(window_width, window_height);
        break;
    case MENU_POLYGON_LINE:
    case MENU_POLYGON_FILL:
        polygon_mode = value == MENU_POLYGON_LINE ? POLYGON_MODE_LINE : POLYGON_MODE_FILL;
        skip_mode_once = true;
        request_redisplay();
        break;
    case MENU_RESET:
        reset_view();
        skip_mode_once = true;
        request_redisplay();
        break;
    case MENU_EXIT: quit(); break;
    default: break;
    }
    skip_mode_once = true;
}

void mode_menu(int value)
{
    if (value == MENU_MOVE)
        view_mode = MODE_MOVE;
    else if (value == MENU_SCALE)
        view_mode = MODE_SCALE;
    else if (value == MENU_ROTATE)
        view_mode = MODE_ROTATE;
    skip_mode_once = true;
}

void build_menus()
{
    /* On the middle button, so that the Rotate mode can be reached at all. */
    glutCreateMenu(mode_menu);
    glutAddMenuEntry("Move", MENU_MOVE);
    glutAddMenuEntry("Scale", MENU_SCALE);
    glutAddMenuEntry("Rotate", MENU_ROTATE);
    glutAttachMenu(GLUT_MIDDLE_BUTTON);

    glutCreateMenu(right_button_menu);
    glutAddMenuEntry("Move", MENU_MOVE);
    glutAddMenuEntry("Scale", MENU_SCALE);
    glutAddMenuEntry("Reset", MENU_RESET);
    glutAddMenuEntry("Exit", MENU_EXIT);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}
