/*
 * replay_drawing.cpp - the GL side of the replay: before the replay has
 * started nothing is drawn at all; tracks played together each have
 * their marker and trail, the caption beside the leader's.
 *
 * Entry points: see replay_drawing.h.
 */
#include "replay_drawing.h"

#include "../overlay/hud.h"
#include "../replay/replay.h"
#include "../replay/replay_marker.h"
#include "../state/viewer_state.h"

#include <GL/glut.h>

static const float MARKER_RGB[3] = {1, 0, 1}; /* magenta, unlike any band */
static const float MARKER_POINT_SIZE = 9.0f;
static const float TRAIL_LINE_WIDTH = 2.0f;
static const int CAPTION_OFFSET_PIXELS = 10; /* right of and above the marker */

static void draw_trail(const float (*trail)[3], int points)
{
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < points; ++k)
        glVertex3fv(trail[k]);
    glEnd();
}

void draw_replay_marker()
{
    if (!replay_started)
        return;
    bool together = replay_together();
    size_t count = replay_marker_count();
    glColor3fv(MARKER_RGB);
    glLineWidth(TRAIL_LINE_WIDTH);
    if (!together)
        draw_trail(replay_trail(), REPLAY_TRAIL_POINTS);
    for (size_t k = 0; together && k < count; ++k)
        draw_trail(replay_trail_of(k), REPLAY_SET_TRAIL_POINTS);
    glLineWidth(1.0f);
    glPointSize(MARKER_POINT_SIZE);
    glBegin(GL_POINTS);
    for (size_t k = 0; k < count; ++k)
        glVertex3fv(replay_marker_view_of(k));
    glEnd();
}

void draw_replay_caption(const double scene_modelview[16], const double scene_projection[16])
{
    if (!replay_started || (info_panel_shown && panels_shown) || replay_marker_count() == 0)
        return;
    const float* marker_view = replay_marker_view();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    double x, y, z;
    if (gluProject(marker_view[0], marker_view[1], marker_view[2], scene_modelview,
                   scene_projection, viewport, &x, &y, &z) != GL_TRUE ||
        !(z >= 0 && z <= 1))
        return;
    begin_window_drawing();
    draw_label(static_cast<int>(x) + CAPTION_OFFSET_PIXELS,
               static_cast<int>(y) + CAPTION_OFFSET_PIXELS, GLUT_BITMAP_HELVETICA_12,
               replay_marker_time().c_str());
    end_window_drawing();
}
