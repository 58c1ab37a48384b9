/*
 * room.h - the formats room: GPS files read natively, each format from its bytes.
 *
 * What it offers, a header a line (each says its entry points):
 *   fix_sink.h             what a reader of a GPS file hands on: tracks, segments and fixes,
 *                          in file order
 *   fit_reader.h           FIT files (sports watches, bike computers) read from their bytes
 *                          into tracks, segments and fixes
 */
#ifndef KESTRIM_FORMATS_ROOM_H
#define KESTRIM_FORMATS_ROOM_H

#include "fix_sink.h"
#include "fit_reader.h"

#endif
