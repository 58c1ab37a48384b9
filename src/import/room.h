/*
 * room.h - the import room: GPS files converted through gpsbabel.
 *
 * What it offers, a header a line (each says its entry points):
 *   gps_file.h             opening a GPS file of any format gpsbabel reads, by converting it
 *                          into a track file first
 */
#ifndef KESTRIM_IMPORT_ROOM_H
#define KESTRIM_IMPORT_ROOM_H

#include "gps_file.h"

#endif
