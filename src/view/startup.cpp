/*
 * startup.cpp - the viewer's window and its start-up state.
 *
 * Entry points: open_window(), register_callbacks(), set_viewer_callbacks(),
 * set_start_state().
 */
#include "startup.h"

#include "display.h"
#include "input.h"
#include "../manip/modes.h"
#include "../state/viewer_state.h"
#include "../track/extent.h"
#include "../track/track_reader.h"

#include <GL/glut.h>

enum {
    WINDOW_SIZE = 600,
    WINDOW_POSITION = 200,
    START_VIEWPORT = 300,
};

// glutInit comes first because the other GLUT calls need it, and it takes GLUT's own options out
// of argc and argv. The idle function is set before the window exists, and the window opens at 600
// by 600 pixels, 200 pixels from the screen's corner.
void open_window(int* argc, char** argv)
{
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutIdleFunc(idle);
    glutInitWindowSize(WINDOW_SIZE, WINDOW_SIZE);
    glutInitWindowPosition(WINDOW_POSITION, WINDOW_POSITION);
    glutCreateWindow("Trevan");
}

void set_viewer_callbacks()
{
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special_key);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
}

// This needs the GL context of the window open_window() made, so it runs after it. The projection
// is an orthographic box from -2 to 2 across and 1 to 15 deep, and the first viewport covers 300
// by 300 pixels.
void register_callbacks()
{
    glClearColor(1, 1, 1, 1);
    set_viewer_callbacks();
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, 1, 15);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, START_VIEWPORT, START_VIEWPORT);
}

// Bounds and centre copy are cleared first, then viewer and mode state, and the frame clock starts
// last.
void set_start_state()
{
    reset_bounds();
    centre_copy_x = centre_copy_y = centre_copy_z = 0.0f;
    init_viewer_state();
    reset_mode_state();
    start_frame_clock();
}
