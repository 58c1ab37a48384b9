/*
 * room.h - the export room: the track format written from a GPS file read natively.
 *
 * What it offers, a header a line (each says its entry points):
 *   gps_kind.h             the six kinds of GPS file read natively, told by a name or by the
 *                          file's first bytes, and each handed to its reader
 *   track_text.h           a GPS file read natively, written in the track format
 */
#ifndef KESTRIM_EXPORT_ROOM_H
#define KESTRIM_EXPORT_ROOM_H

#include "gps_kind.h"
#include "track_text.h"

#endif
