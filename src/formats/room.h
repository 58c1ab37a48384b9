/*
 * room.h - the formats room: GPS files read natively, each format from its bytes.
 *
 * What it offers, a header a line (each says its entry points):
 *   fix_sink.h             what a reader of a GPS file hands on: tracks, segments and fixes,
 *                          in file order
 *   igc_reader.h           the IGC flight recorder file, read natively
 *   nmea_reader.h          NMEA 0183 logs, read natively
 *   text_record.h          what the readers of line-based GPS files (IGC, NMEA) share
 */
#ifndef KESTRIM_FORMATS_ROOM_H
#define KESTRIM_FORMATS_ROOM_H

#include "fix_sink.h"
#include "igc_reader.h"
#include "nmea_reader.h"
#include "text_record.h"

#endif
