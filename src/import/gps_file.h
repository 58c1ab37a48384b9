/*
 * gps_file.h - opening a GPS file of any format gpsbabel reads, by
 * converting it into a track file first.
 *
 * The conversion is kestrim-import's, the program beside the viewer, so
 * that the formats, the gpsbabel arguments and the computed speeds are
 * written down once.  It writes into a private folder of its own under
 * $TMPDIR, never beside the user's file.  The folder is removed as soon as
 * the conversion has ended, and the track is read from the file it left
 * open, so that nothing of it is left however the viewer ends afterwards;
 * a watcher removes it when the viewer ends during the conversion.
 *
 * Entry points: GpsFile, open_gps_file(), forget_gps_file(),
 * conversion_time_limit(), convert_ahead(), forget_conversions_ahead().
 */
#ifndef KESTRIM_GPS_FILE_H
#define KESTRIM_GPS_FILE_H

enum { KIND_BYTES = 64 };

/* What the viewer reads for the file the user gave. */
struct GpsFile {
    const char* read_path; /* the track to read: the user's file, or the converted one */
    bool converted;        /* read_path is a private conversion */
    char kind[KIND_BYTES]; /* what it was converted from, as gpsbabel names it: "GPX" */
};

/* Decides how path is read, converting it when it is a GPS file of a kind
   neither a track nor read natively (gps_reader.h), or when format names a
   gpsbabel format.  Prints a "warning: ..." line for each warning of the
   converter (the load says what it read, load.h); false,
   after one line naming the file and the reason, when the file cannot be
   converted, or when the conversion holds fewer fixes than it said. */
bool open_gps_file(const char* path, const char* format, GpsFile* file);

/* Lets go of the conversion, once it has been read. */
void forget_gps_file(GpsFile* file);

/* Starts the conversion of the file at path (format as open_gps_file()
   takes it) before its turn, when it needs one, so that the files of a
   set are converted side by side; open_gps_file() of the same path and
   format takes it up.  Says nothing: a conversion that cannot start is
   tried again, and said, in its turn.  From the thread that opens the
   files, between two of them. */
void convert_ahead(const char* path, const char* format);

/* Conversions started ahead and never taken up ended, their folders gone. */
void forget_conversions_ahead();

/* Seconds the conversion of a file of bytes is given before it is stopped:
   half a minute, two seconds a megabyte, and never more than ten minutes. */
double conversion_time_limit(long long bytes);

#endif
