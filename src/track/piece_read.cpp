/*
 * piece_read.cpp - the pieces of a long track file, cut, read by helper
 * threads and put together.
 *
 * A cut falls just after a line end (a newline, or a carriage return not
 * followed by one), where a reader on one thread starts a fresh line too,
 * so that each piece reads alike from its start.  Each helper reads its
 * piece with pread into a buffer of its own, so that a failed read is
 * told as on one thread: the lines before it are kept, and nothing after
 * it.  The pieces are handed out in file order; a helper waiting for its
 * turn to anchor the display mapping waits only on pieces handed out
 * before its own, so that the read always goes on.
 *
 * The load's thread meanwhile tells the load's progress, so that a window
 * stays answering, and takes the pieces in file order once all are read.
 *
 * Entry points: line_readers, read_piece_bytes, can_read_in_pieces(),
 * read_file_in_pieces(), fixes_read_in_pieces(), anchor_in_turn().
 */
#include "piece_read.h"

#include "display_mapping.h"
#include "geodesy.h"
#include "line_reader.h"
#include "pieces.h"
#include "track_reader.h"
#include "../base/load_progress.h"
#include "../base/prefault.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <unistd.h>

unsigned line_readers = 0;
long long read_piece_bytes = 0;

/* Of the read in pieces under way, for fixes_read_in_pieces(): its fix
   lines and bytes read so far, added a chunk at a time. */
static std::atomic<bool> pieces_under_way{false};
static std::atomic<long long> piece_fix_lines{0};
static std::atomic<long long> piece_bytes_read{0};
static long long fixes_before_pieces = 0; /* fix_count when it began */
static long long sample_fix_lines = 0;    /* in the file's first bytes, until a chunk is read */
static long long sample_bytes = 0;

/* Below this a file is read on the load's thread: threads and the
   helpers' own geoid grids would cost more than they save. */
static const long long SMALLEST_FILE_IN_PIECES = 4ll << 20;
enum { PIECES_A_READER = 4 };                      /* so that a slow core holds up little */
static const long long SMALLEST_PIECE = 1ll << 20; /* unless read_piece_bytes says */
static const size_t READ_BYTES = 256 * 1024;       /* a helper reads at a time */
static const long long LINE_BYTES_AT_LEAST = 40;   /* of a fix line: room for a piece's frames */
enum { PROGRESS_MS = 20 };                         /* between two reports of the progress */

struct AnchorTurns {
    std::mutex lock;
    std::condition_variable turn_taken;
    std::vector<char> taken; /* of each piece */
    size_t all_taken_before; /* every piece before this one has had its turn */
    size_t stopped_at;       /* a piece whose read failed: none after it anchors */
};

/* The work shared by the helpers of one read. */
struct PieceWork {
    int fd;
    const char* source;
    std::vector<PieceOfRead>* pieces;
    std::atomic<size_t> next_piece;
    std::atomic<long long> bytes_read;
    std::atomic<unsigned> helpers_running;
    std::mutex lock;
    std::condition_variable helper_done;
};

static unsigned readers_wanted()
{
    if (line_readers != 0)
        return line_readers;
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

bool can_read_in_pieces(long long size)
{
    bool forced = read_piece_bytes > 0;
    return readers_wanted() > 1 && (forced || size >= SMALLEST_FILE_IN_PIECES) &&
           sample_interval == 1 && frames.empty() && frame_fixes.empty() && track_pieces.empty() &&
           segment_pieces.empty();
}

/* Reads into buffer at offset, again when a signal broke the read off. */
static ssize_t read_at(int fd, char* buffer, size_t size, long long offset)
{
    ssize_t got;
    while ((got = pread(fd, buffer, size, static_cast<off_t>(offset))) < 0 && errno == EINTR)
        continue;
    return got;
}

/* Just after the first line end at or after from - 1, before size: where
   a line begins fresh; size when there is none (or the read fails, the
   piece before it then reads on and meets the failure itself). */
static long long line_start_from(int fd, long long from, long long size)
{
    static char window[64 * 1024];
    for (long long at = from - 1; at < size;) {
        long long want = size - at < static_cast<long long>(sizeof window)
                             ? size - at
                             : static_cast<long long>(sizeof window);
        ssize_t got = read_at(fd, window, static_cast<size_t>(want), at);
        if (got <= 0)
            return size;
        for (ssize_t i = 0; i < got; ++i) {
            char c = window[i];
            if (c == '\n')
                return at + i + 1;
            /* A carriage return ends a line unless a newline follows it:
               the pair then ends at the newline. */
            if (c == '\r' && i + 1 < got && window[i + 1] != '\n')
                return at + i + 1;
        }
        /* The window's last byte a carriage return: looked at again with
           the byte after it. */
        at += got > 1 && window[got - 1] == '\r' ? got - 1 : got;
    }
    return size;
}

/* The lines that begin with D in the file's first bytes, and how many
   bytes they were: what fixes_read_in_pieces() tells before the helpers
   have read a chunk (a helper may run out of memory at its first). */
static void take_sample(int fd, long long size)
{
    static char start[64 * 1024];
    ssize_t got = read_at(
        fd, start,
        size < static_cast<long long>(sizeof start) ? static_cast<size_t>(size) : sizeof start, 0);
    sample_bytes = got > 0 ? got : 0;
    sample_fix_lines = got > 0 && start[0] == 'D';
    for (ssize_t i = 1; i < got; ++i)
        sample_fix_lines += start[i] == 'D' && (start[i - 1] == '\n' || start[i - 1] == '\r');
}

/* The file's first size bytes cut into pieces of about piece_bytes, each
   starting where a line begins. */
static std::vector<PieceOfRead> cut_into_pieces(int fd, long long size, long long piece_bytes)
{
    std::vector<PieceOfRead> pieces;
    long long start = 0;
    while (start < size) {
        long long end =
            start + piece_bytes < size ? line_start_from(fd, start + piece_bytes, size) : size;
        PieceOfRead piece = {};
        piece.index = pieces.size();
        piece.start = start;
        piece.end = end;
        piece.geoid_asked_after = -1;
        pieces.push_back(piece);
        start = end;
    }
    return pieces;
}

static long long piece_bytes_for(long long size, unsigned readers)
{
    if (read_piece_bytes > 0)
        return read_piece_bytes;
    long long bytes = size / (static_cast<long long>(readers) * PIECES_A_READER) + 1;
    return bytes > SMALLEST_PIECE ? bytes : SMALLEST_PIECE;
}

/* The piece has had its turn: the pieces after it waiting for theirs are
   told. */
static void end_turn(AnchorTurns* turns, size_t index)
{
    turns->taken[index] = 1;
    while (turns->all_taken_before < turns->taken.size() && turns->taken[turns->all_taken_before])
        ++turns->all_taken_before;
    turns->turn_taken.notify_all();
}

bool fixes_read_in_pieces(long long* fix_lines, long long* bytes)
{
    if (!pieces_under_way)
        return false;
    *fix_lines = fixes_before_pieces + piece_fix_lines.load(std::memory_order_relaxed);
    *bytes = piece_bytes_read.load(std::memory_order_relaxed);
    if (*bytes == 0) { /* nothing read yet: the file's first bytes tell */
        *fix_lines = fixes_before_pieces + sample_fix_lines;
        *bytes = sample_bytes;
    }
    return true;
}

void anchor_in_turn(PieceOfRead* piece, const double ecef[3])
{
    AnchorTurns* turns = piece->turns;
    std::unique_lock<std::mutex> hold(turns->lock);
    turns->turn_taken.wait(hold, [&] { return turns->all_taken_before >= piece->index; });
    if (piece->index <= turns->stopped_at && !display_anchor_is_set())
        set_display_anchor(ecef[0], ecef[1], ecef[2]);
    piece->anchored = true;
    end_turn(turns, piece->index);
}

/* A piece that ends without a sound fix passes its turn on; one whose
   read failed stops every piece after it from anchoring. */
static void pass_turn(PieceOfRead* piece)
{
    AnchorTurns* turns = piece->turns;
    std::lock_guard<std::mutex> hold(turns->lock);
    if (piece->error != 0 && piece->index < turns->stopped_at)
        turns->stopped_at = piece->index;
    if (!piece->anchored)
        end_turn(turns, piece->index);
}

static void parse_line_of(const char* line, long long line_number, void* source)
{
    parse_fix_line(line, static_cast<const char*>(source), line_number);
}

/* The piece's lines, parsed into it, its lines numbered from 1. */
static void read_piece(PieceWork* work, PieceOfRead* piece, char* buffer)
{
    piece->frames.reserve(static_cast<size_t>((piece->end - piece->start) / LINE_BYTES_AT_LEAST));
    piece->fixes.reserve(piece->frames.capacity());
    parse_into_piece(piece);
    LineReader reader;
    start_lines(&reader, 1);
    void* source = const_cast<char*>(work->source);
    for (long long at = piece->start; at < piece->end;) {
        long long left = piece->end - at;
        size_t want =
            left < static_cast<long long>(READ_BYTES) ? static_cast<size_t>(left) : READ_BYTES;
        ssize_t got = read_at(work->fd, buffer, want, at);
        if (got < 0)
            piece->error = errno;
        if (got <= 0)
            break;
        long long lines_before = piece->fix_lines;
        feed_lines(&reader, buffer, static_cast<size_t>(got), parse_line_of, source);
        at += got;
        work->bytes_read.fetch_add(got, std::memory_order_relaxed);
        piece_fix_lines.fetch_add(piece->fix_lines - lines_before, std::memory_order_relaxed);
        piece_bytes_read.fetch_add(got, std::memory_order_relaxed);
    }
    finish_lines(&reader, parse_line_of, source);
    piece->line_ends = reader.line_number - 1;
    parse_into_piece(nullptr);
    pass_turn(piece);
}

/* A helper: the pieces not yet taken, in file order, one at a time. */
static void read_pieces(PieceWork* work)
{
    std::vector<char> buffer(READ_BYTES);
    size_t count = work->pieces->size();
    size_t index;
    while ((index = work->next_piece.fetch_add(1)) < count)
        read_piece(work, &(*work->pieces)[index], buffer.data());
    forget_thread_geoid();
}

static void helper(PieceWork* work)
{
    take_records_without_help();
    read_pieces(work);
    std::lock_guard<std::mutex> hold(work->lock);
    --work->helpers_running;
    work->helper_done.notify_all();
}

/* Tells the load's progress of the bytes read since told last. */
static void tell_bytes_read(PieceWork* work, long long* told)
{
    long long read = work->bytes_read.load(std::memory_order_relaxed);
    if (read > *told)
        count_bytes_read(read - *told);
    *told = read;
}

/* Starts the helpers; the load's thread reads whatever pieces no helper
   could be started for, and tells the progress until they are done. */
static void read_with_helpers(PieceWork* work, unsigned readers)
{
    std::vector<std::thread> helpers;
    work->helpers_running = readers;
    for (unsigned i = 0; i < readers; ++i) {
        try {
            helpers.emplace_back(helper, work);
        } catch (const std::exception&) {
            --work->helpers_running;
        }
    }
    if (helpers.empty())
        read_pieces(work);
    long long told = 0;
    {
        std::unique_lock<std::mutex> hold(work->lock);
        while (work->helpers_running > 0) {
            work->helper_done.wait_for(hold, std::chrono::milliseconds(PROGRESS_MS));
            hold.unlock();
            tell_bytes_read(work, &told);
            hold.lock();
        }
    }
    for (std::thread& thread : helpers)
        thread.join();
    tell_bytes_read(work, &told);
}

/* Room in frames and frame_fixes for the frames of the pieces that are
   taken (up to the first whose read failed), faulted in at once. */
static void make_room_for(const std::vector<PieceOfRead>& pieces)
{
    size_t count = frames.size();
    for (const PieceOfRead& piece : pieces) {
        count += piece.frames.size();
        if (piece.error != 0)
            break;
    }
    reserve_faulted_in(&frames, count);
    reserve_faulted_in(&frame_fixes, count);
}

/* The pieces put together in file order, up to the first whose read
   failed: its errno, or 0. */
static int take_pieces(std::vector<PieceOfRead>* pieces, const char* source)
{
    make_room_for(*pieces);
    long long lines_before = 0;
    for (PieceOfRead& piece : *pieces) {
        take_piece_of_read(&piece, source, lines_before);
        lines_before += piece.line_ends;
        if (piece.error != 0)
            return piece.error;
    }
    return 0;
}

int read_file_in_pieces(int fd, long long size, const char* source)
{
    unsigned readers = readers_wanted();
    std::vector<PieceOfRead> pieces = cut_into_pieces(fd, size, piece_bytes_for(size, readers));
    AnchorTurns turns;
    turns.taken.assign(pieces.size(), 0);
    turns.all_taken_before = 0;
    turns.stopped_at = SIZE_MAX;
    for (PieceOfRead& piece : pieces)
        piece.turns = &turns;
    PieceWork work;
    work.fd = fd;
    work.source = source;
    work.pieces = &pieces;
    work.next_piece = 0;
    work.bytes_read = 0;
    if (readers > pieces.size())
        readers = static_cast<unsigned>(pieces.size());
    fixes_before_pieces = fix_count;
    take_sample(fd, size);
    piece_fix_lines = 0;
    piece_bytes_read = 0;
    pieces_under_way = true;
    read_with_helpers(&work, readers);
    int error = take_pieces(&pieces, source);
    pieces_under_way = false;
    return error;
}
