/*
 * room.h - the export room: the track format written from a GPS file read natively.
 *
 * What it offers, a header a line (each says its entry points):
 *   track_text.h           a GPS file read natively, written in the track format
 */
#ifndef KESTRIM_EXPORT_ROOM_H
#define KESTRIM_EXPORT_ROOM_H

#include "track_text.h"

#endif
