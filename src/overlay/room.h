/*
 * room.h - the overlay room: window-pixel drawing: text panels, legend, scale bar, frames per
 * second.
 *
 * What it offers, a header a line (each says its entry points):
 *   fps_report.h           the frame rate on standard output (--fps): every 5 seconds of
 *                          drawing, "N frames in S seconds = F FPS", flushed, the way the
 *                          classic GL demos print it
 *   hud.h                  drawing in window pixels over the scene: text on a light backing,
 *                          boxes and lines, for the overlay, the panels and the map's
 *                          furniture
 *   panels.h               what the window shows over the track: the information panel (key
 *                          i), the help panel (F1), the colour legend, the scale bar and the
 *                          north arrow
 */
#ifndef KESTRIM_OVERLAY_ROOM_H
#define KESTRIM_OVERLAY_ROOM_H

#include "fps_report.h"
#include "hud.h"
#include "panels.h"

#endif
