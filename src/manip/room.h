/*
 * room.h - the manip room: the manipulation modes and the lights.
 *
 * What it offers, a header a line (each says its entry points):
 *   lights.h               the light tables and the light set-up
 *   mode_step.h            the one place that runs the current manipulation mode
 *   modes.h                the manipulation modes that turn pointer travel into changes of
 *                          the view, one step per redraw
 */
#ifndef KESTRIM_MANIP_ROOM_H
#define KESTRIM_MANIP_ROOM_H

#include "lights.h"
#include "mode_step.h"
#include "modes.h"

#endif
