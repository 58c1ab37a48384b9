/*
 * room.h - the track room: the fix record and frame list, geodesy, display mapping, the track
 * file reader.
 *
 * What it offers, a header a line (each says its entry points):
 *   display_mapping.h      Earth-centred metres to display kilometres
 *   extent.h               the loaded track's size and centre for display, and its generation
 *   file_set.h             the files a command line names: each file as given, and the GPS
 *                          files of each folder and its subfolders
 *   fix_position.h         where a fix is: Earth-centred metres and the track's display
 *                          kilometres, worked out the one way the reader and a change of the
 *                          heights both use
 *   fix_scanner.h          scanning one fix line into its nine fields
 *   forget_frames.h        the track room's part of forgetting a loaded track
 *   frame_fixes.h          what the record does not keep of each frame's fix: its full UTC
 *                          time and its place to the digits of its line
 *   geodesy.h              geodetic to Earth-centred coordinates on WGS 84, and the height of
 *                          the geoid above the ellipsoid
 *   gps_reader.h           GPS files read natively into the frame list: GPX, TCX, KML, IGC,
 *                          NMEA and FIT, each told by its first bytes
 *   line_reader.h          the lines of a text, handed on as its chunks arrive
 *   out_of_memory.h        what a track needs in memory, and the one line said when the
 *                          system will not give it
 *   piece_read.h           a long track file read on all the machine's cores
 *   pieces.h               the tracks and segments the frames are made of
 *   track_file.h           reading a track file from disk into the frame list
 *   track_point.h          the record of one sampled fix, and the frame list
 *   track_reader.h         reading a track file into the frame list
 */
#ifndef KESTRIM_TRACK_ROOM_H
#define KESTRIM_TRACK_ROOM_H

#include "display_mapping.h"
#include "extent.h"
#include "file_set.h"
#include "fix_position.h"
#include "fix_scanner.h"
#include "forget_frames.h"
#include "frame_fixes.h"
#include "geodesy.h"
#include "gps_reader.h"
#include "line_reader.h"
#include "out_of_memory.h"
#include "piece_read.h"
#include "pieces.h"
#include "track_file.h"
#include "track_point.h"
#include "track_reader.h"

#endif
