/*
 * piece_read.h - a long track file read on all the machine's cores.
 *
 * The file is cut at line ends into pieces, and helper threads read,
 * parse and convert each piece into lists of its own (PieceOfRead): its
 * records, their full fixes, its T= and S lines, the diagnostics of its
 * lines.  The load's thread then puts the pieces together in file order,
 * so that frames, frame_fixes, the tracks and segments, fix_count, the
 * bounds and every line said come out as a read on one thread gives them,
 * to the last bit; a line is named by its number in the file.
 *
 * The display mapping is anchored at the file's first sound fix: a
 * helper at its piece's first one waits until every piece before it has
 * found one or ended without, and anchors the mapping only when none did.
 *
 * Entry points: PieceOfRead, PieceMark, PieceDiagnostic, can_read_in_pieces(),
 * read_file_in_pieces(), fixes_read_in_pieces(), anchor_in_turn(); line_readers and read_piece_bytes,
 * for the tests and the benchmark.
 */
#ifndef KESTRIM_PIECE_READ_H
#define KESTRIM_PIECE_READ_H

#include "frame_fixes.h"
#include "track_point.h"

#include <string>
#include <vector>

/* A T= line (track) or an S line of a piece, before its frame-th frame. */
struct PieceMark {
    size_t frame;
    bool track;
    std::string name; /* of a track */
};

/* A skipped line of a piece: its number counted from the piece's start
   (1 for its first line) and why it was skipped. */
struct PieceDiagnostic {
    long long line;
    std::string why;
};

struct AnchorTurns; /* whose turn it is to anchor the display mapping */

/* What one piece of the file gave. */
struct PieceOfRead {
    size_t index;                /* in file order, from 0 */
    long long start, end;        /* its bytes of the file */
    AnchorTurns* turns;          /* shared by the pieces of the read */
    TrackList frames;            /* its records, in order */
    std::vector<FrameFix> fixes; /* in step with frames */
    std::vector<PieceMark> marks;
    std::vector<PieceDiagnostic> diagnostics; /* the first MAX_PIECE_DIAGNOSTICS of them */
    long long diagnostic_count;               /* all of them */
    long long
        geoid_asked_after; /* diagnostics before the first fix that asked the geoid; -1: none */
    long long fix_lines;   /* lines that began with D */
    long long line_ends;   /* passed in the piece: its lines, as the file counts them */
    float bound_min[3], bound_max[3]; /* of its sound fixes' display positions */
    bool anchored;                    /* its first sound fix has had its turn */
    int error;                        /* errno of a failed read; its lines before it were read */
};

/* A piece keeps the text of this many diagnostics: a read says no more. */
enum { MAX_PIECE_DIAGNOSTICS = 20 };

/* Threads that read the pieces: 0, one a core; 1, none, the file read on
   the load's own thread. */
extern unsigned line_readers;

/* The bytes of a piece, before it is cut at a line end; 0: the file's
   size shared among the readers, a few pieces each. */
extern long long read_piece_bytes;

/* Whether a track file of size bytes is read in pieces, given the lists
   as they stand (it starts from empty ones, with every fix a frame). */
bool can_read_in_pieces(long long size);

/* The first size bytes of the file open at fd read in pieces and parsed
   as parse_fix_line() parses each line, source naming it; the load's
   progress told as they are read.  Returns 0, or the errno of a failed
   read after the lines before it have been taken, as read_file_lines()
   does. */
int read_file_in_pieces(int fd, long long size, const char* source);

/* While a read in pieces is under way, until its pieces are put
   together: fix_count as it will stand for the lines its helpers have
   read so far, and the bytes they were read from, added up a chunk at a
   time, or before any, those of the file's first bytes (for the line of
   not enough memory, from any thread); false when none is under way. */
bool fixes_read_in_pieces(long long* fix_lines, long long* bytes);

/* The piece's first sound fix, at the Earth-centred position ecef: once
   every piece before it has had its turn, it anchors the display mapping
   unless one of them did. */
void anchor_in_turn(PieceOfRead* piece, const double ecef[3]);

#endif
