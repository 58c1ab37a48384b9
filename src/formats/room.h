/*
 * room.h - the formats room: GPS files read natively, each format from its bytes, into
 * tracks, segments and fixes.
 *
 * What it offers, a header a line (each says its entry points):
 *   fit_reader.h           FIT files (the binary activity files of sports watches and bike
 *                          computers) read from their bytes into tracks, segments and fixes
 *   fix_sink.h             what a reader of a GPS file hands on: tracks, segments and fixes,
 *                          in file order
 *   gps_kind.h             the six kinds of GPS file read natively, told by a name or by the
 *                          file's first bytes, and each handed to its reader
 *   gpx.h                  GPX 1.0 and 1.1 files read natively
 *   igc_reader.h           the IGC flight recorder file, read natively
 *   kml.h                  KML files read natively: Google Earth's tracks and paths
 *   nmea_reader.h          NMEA 0183 logs, read natively
 *   read_position.h        how far the reader under way has come through its bytes, for
 *                          whoever shows the progress of a long read
 *   tcx.h                  Garmin Training Center (TCX) files read natively
 *   text_record.h          what the readers of line-based GPS files (IGC, NMEA) share: the
 *                          next line of a buffer, digits in fixed columns, numbers read with
 *                          std::from_chars, and the day number of a calendar date
 *   text_values.h          the numbers and times of a GPS file's text, read exactly
 *   xml_scan.h             an XML file's elements in file order, streamed by expat, for the
 *                          readers of GPX, TCX and KML
 */
#ifndef KESTRIM_FORMATS_ROOM_H
#define KESTRIM_FORMATS_ROOM_H

#include "fit_reader.h"
#include "fix_sink.h"
#include "gps_kind.h"
#include "gpx.h"
#include "igc_reader.h"
#include "kml.h"
#include "nmea_reader.h"
#include "read_position.h"
#include "tcx.h"
#include "text_record.h"
#include "text_values.h"
#include "xml_scan.h"

#endif
