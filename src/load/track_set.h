/*
 * track_set.h - several GPS files read as one set: each into lists of
 * its own, then their tracks put together in the frames, ordered by when
 * each began.
 *
 * The tracks are shown in the order of their first timed fix (those
 * without a time last), then of their file's name; a file that cannot be
 * read gets its one line and leaves the others be.
 *
 * Entry points: FileRead, read_track_set(), say_files_read(), say_read_lines(),
 * files_opened().
 */
#ifndef KESTRIM_TRACK_SET_H
#define KESTRIM_TRACK_SET_H

#include "../track/file_set.h"
#include "../track/frame_fixes.h"
#include "../track/pieces.h"
#include "../track/track_point.h"

#include <cstddef>
#include <string>
#include <vector>

/* One file of a set, as its read left it. */
struct FileRead {
    std::string name;           /* as the set names it */
    bool opened;                /* read, wholly or in part; else failure says why */
    std::string failure;        /* its one line when it was not opened */
    std::string said;           /* what its read said meanwhile: warnings, fixes skipped */
    const char* format;         /* what it was read as ("GPX", "track") */
    std::string converted_kind; /* what gpsbabel converted it from; "" when read natively */
    size_t fixes;               /* its frames */
    size_t tracks_in_file, segments_in_file;
    size_t first_shown; /* index of its first track among those shown; SIZE_MAX: none */
    /* Its own lists until the set is put together. */
    TrackList frames;
    std::vector<FrameFix> full;
    std::vector<TrackPiece> tracks;
    std::vector<SegmentPiece> segments;
};

/* Reads every file of the set into lists of its own (format, when not
   null, the gpsbabel format of the files named on the command line), then
   appends their tracks to frames, frame_fixes and the pieces, which the
   load has emptied, in the order they are shown.  Says nothing: what each
   read said is kept in its FileRead. */
std::vector<FileRead> read_track_set(const std::vector<SetFile>& files, const char* format);

/* For each file, in the order their tracks are shown (those without a
   track last): what its read said, or its failure's line; then each
   opened file's line as say_file_read() (load.h) writes it. */
void say_files_read(const std::vector<FileRead>& reads);

/* Only the lines of what each opened file read, in that order. */
void say_read_lines(const std::vector<FileRead>& reads);

/* How many files of the set were opened. */
size_t files_opened(const std::vector<FileRead>& reads);

#endif
