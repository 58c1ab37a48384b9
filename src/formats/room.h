/*
 * room.h - the formats room: GPS files read natively, each format from its bytes.
 *
 * What it offers, a header a line (each says its entry points):
 *   fix_sink.h             what a reader of a GPS file hands on: tracks, segments and fixes,
 *                          in file order
 *   gpx.h                  GPX 1.0 and 1.1 files read natively
 *   kml.h                  KML files read natively: Google Earth's tracks and paths
 *   tcx.h                  Garmin Training Center (TCX) files read natively
 *   text_values.h          the numbers and times of a GPS file's text, read exactly
 *   xml_scan.h             an XML file's elements in file order, streamed by expat, for the
 *                          readers of GPX, TCX and KML
 */
#ifndef KESTRIM_FORMATS_ROOM_H
#define KESTRIM_FORMATS_ROOM_H

#include "fix_sink.h"
#include "gpx.h"
#include "kml.h"
#include "tcx.h"
#include "text_values.h"
#include "xml_scan.h"

#endif
