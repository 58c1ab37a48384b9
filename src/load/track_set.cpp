/*
 * track_set.cpp - a set of files read one by one, then put together.
 *
 * Each file is read by the one reader of a file (track_file.h) into the
 * frames and pieces, which are then moved into lists of the file's own,
 * so that the next file starts from empty lists as a single file does.
 * The display mapping stays anchored at the first fix of the set, and
 * fix_count runs on over the files, so that the skipped fixes are those
 * of the whole set.  What a file's read says is kept, so that a file that
 * cannot be read gets one line, not the several its read said.
 *
 * The files are read on the machine's cores: helper threads read and
 * walk the GPS files ahead (walk_gps_file(), gps_reader.h), each into a
 * list of what its reader handed on, while the load takes them in file
 * order, as the batches of a single file's reader are taken; so the
 * frames are the same, in the same order, however many helpers there are.
 * Track files are scanned ahead the same way, and the files gpsbabel
 * converts are converted side by side, as many at once as there are
 * helpers (convert_ahead(), gps_file.h), each taken up in its turn.
 *
 * Entry points: read_track_set(), say_files_read(), say_read_lines(), files_opened();
 * set_readers (load_hooks.h).
 */
#include "track_set.h"

#include "load.h"
#include "load_hooks.h"

#include "../base/load_progress.h"
#include "../base/messages.h"
#include "../import/gps_file.h"
#include "../track/gps_reader.h"
#include "../track/track_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <system_error>
#include <thread>

/* The lists the reader filled, moved into the file's own. */
static void take_lists(FileRead* read)
{
    read->frames.swap(frames);
    read->full.swap(frame_fixes);
    read->tracks.swap(track_pieces);
    read->segments.swap(segment_pieces);
    /* Without the room the lists grew into, which the set would hold
       until it is put together. */
    read->frames.shrink_to_fit();
    read->full.shrink_to_fit();
    read->fixes = read->frames.size();
    read->tracks_in_file = tracks_in_file;
    read->segments_in_file = segments_in_file;
    TrackList().swap(frames);
    std::vector<FrameFix>().swap(frame_fixes);
    forget_pieces();
}

/* Whether the file was opened, and its line when it was not. */
static void judge_read(FileRead* read, bool converted, const std::string& said)
{
    const char* problem = track_file_problem();
    read->opened = converted && !file_refused() && (problem == nullptr || read->fixes > 0);
    if (read->opened) {
        read->said = said;
    } else if (!converted && !said.empty()) {
        read->failure = said; /* the conversion's own line */
    } else {
        read->failure = "kestrim: cannot open " + read->name + ": " +
                        (problem != nullptr ? problem : "cannot read it") + "\n";
    }
}

/* One file, read as a single one is, its messages kept; walk, when not
   null, what a helper read of it ahead. */
static void read_one(const SetFile& file, const char* format, const WalkedGpsFile* walk,
                     FileRead* read)
{
    read->name = file.path;
    read->first_shown = SIZE_MAX;
    bool was_quiet = messages_are_quiet();
    quiet_messages(true);
    GpsFile gps = {file.path.c_str(), false, ""};
    bool converted = open_gps_file(file.path.c_str(), file.named ? format : nullptr, &gps);
    if (converted) {
        /* A conversion is read from its own track, which no helper read. */
        offer_walked_gps_file(gps.converted ? nullptr : walk);
        read_file_named(gps.read_path, file.path.c_str());
        offer_walked_gps_file(nullptr);
        finish_pieces(file.path.c_str());
    }
    forget_gps_file(&gps);
    read->format = converted ? file_format_read() : nullptr;
    read->converted_kind = gps.kind;
    std::string said = messages_said_quietly();
    quiet_messages(was_quiet);
    take_lists(read);
    judge_read(read, converted, said);
    if (!read->opened) {
        /* Whatever it read before it failed is not shown. */
        read->frames.clear();
        read->full.clear();
        read->tracks.clear();
        read->segments.clear();
        read->fixes = 0;
    }
}

/* A track of the set, as it is ordered. */
struct ShownTrack {
    size_t file;  /* index into the reads */
    size_t track; /* index into its tracks */
    double start; /* UTC seconds of its first timed fix; NaN: none */
};

static double track_start(const FileRead& read, const TrackPiece& track)
{
    for (size_t k = 0; k < track.segment_count; ++k) {
        const SegmentPiece& segment = read.segments[track.first_segment + k];
        for (size_t i = segment.first; i < segment.first + segment.count; ++i)
            if (i < read.full.size() && std::isfinite(read.full[i].time))
                return read.full[i].time;
    }
    return NAN;
}

/* Timed tracks first, the earliest first; then by file name, then as
   the files and tracks were read. */
static bool shown_before(const ShownTrack& a, const ShownTrack& b,
                         const std::vector<FileRead>& reads)
{
    bool a_timed = !std::isnan(a.start), b_timed = !std::isnan(b.start);
    if (a_timed != b_timed)
        return a_timed;
    if (a_timed && a.start != b.start)
        return a.start < b.start;
    int names = reads[a.file].name.compare(reads[b.file].name);
    if (names != 0)
        return names < 0;
    if (a.file != b.file)
        return a.file < b.file;
    return a.track < b.track;
}

static std::vector<ShownTrack> order_tracks(const std::vector<FileRead>& reads)
{
    std::vector<ShownTrack> shown;
    for (size_t f = 0; f < reads.size(); ++f)
        for (size_t t = 0; t < reads[f].tracks.size(); ++t)
            shown.push_back(ShownTrack{f, t, track_start(reads[f], reads[f].tracks[t])});
    std::sort(shown.begin(), shown.end(), [&reads](const ShownTrack& a, const ShownTrack& b) {
        return shown_before(a, b, reads);
    });
    return shown;
}

/* One track of a file appended to the frames and the pieces. */
static void append_track(const FileRead& read, const TrackPiece& track)
{
    TrackPiece appended = {track.name, track.file, segment_pieces.size(), track.segment_count};
    for (size_t k = 0; k < track.segment_count; ++k) {
        const SegmentPiece& segment = read.segments[track.first_segment + k];
        segment_pieces.push_back(SegmentPiece{frames.size(), segment.count, track_pieces.size()});
        for (size_t i = segment.first; i < segment.first + segment.count; ++i) {
            frames.push_back(read.frames[i]);
            frame_fixes.push_back(i < read.full.size() ? read.full[i] : FrameFix{NAN, 0, 0});
        }
    }
    track_pieces.push_back(appended);
}

static void put_together(std::vector<FileRead>* reads)
{
    std::vector<ShownTrack> shown = order_tracks(*reads);
    size_t fixes = 0;
    for (const FileRead& read : *reads)
        fixes += read.fixes;
    frames.reserve(fixes);
    frame_fixes.reserve(fixes);
    /* A file's own lists are let go once its last track is appended, so
       that the set is not held twice. */
    std::vector<size_t> left(reads->size());
    for (size_t f = 0; f < reads->size(); ++f)
        left[f] = (*reads)[f].tracks.size();
    for (size_t k = 0; k < shown.size(); ++k) {
        FileRead& read = (*reads)[shown[k].file];
        if (read.first_shown == SIZE_MAX)
            read.first_shown = k;
        append_track(read, read.tracks[shown[k].track]);
        if (--left[shown[k].file] == 0) {
            TrackList().swap(read.frames);
            std::vector<FrameFix>().swap(read.full);
        }
    }
    for (const FileRead& read : *reads) {
        tracks_in_file += read.tracks_in_file;
        segments_in_file += read.segments_in_file;
    }
}

/* ------------------------------------------------------------ walking ahead */

unsigned set_readers = 0;

enum { WALK_WAIT_MS = 50 }; /* between two reports while a file's walk is awaited */

/* The walks the helpers may keep beyond the load: always one a helper;
   more while they are small, so that a helper goes on walking while the
   load is held up on a file, instead of waiting for it file by file; a
   set of big files keeps to one a helper. */
static const size_t WALKS_AHEAD_MOST = 64;
static const size_t WALKED_BYTES_AHEAD = 32u << 20; /* of the files, walked and not taken */

/* The files of a set walked ahead by helper threads, each file's walk
   taken by the load in file order.  The helpers keep at most one walk a
   helper ahead of the load, or a few more while their files are small,
   so that what waits stays a few files'. */
struct Walks {
    const std::vector<SetFile>* files;
    std::vector<WalkedGpsFile> walked;
    std::vector<char> done;
    size_t next;        /* the next file a helper walks */
    size_t taken;       /* the files the load has taken */
    size_t ahead;       /* walks kept beyond taken, however big */
    size_t bytes_ahead; /* of the files walked and not taken */
    std::mutex lock;
    std::condition_variable changed;
};

/* Whether a helper may walk the next file now. */
static bool may_walk_next(const Walks* w)
{
    if (w->next < w->taken + w->ahead)
        return true;
    return w->next < w->taken + WALKS_AHEAD_MOST && w->bytes_ahead < WALKED_BYTES_AHEAD;
}

static void walk_files(Walks* w)
{
    std::unique_lock<std::mutex> held(w->lock);
    for (;;) {
        w->changed.wait(held, [w] { return w->next >= w->files->size() || may_walk_next(w); });
        if (w->next >= w->files->size())
            return;
        size_t k = w->next++;
        held.unlock();
        walk_gps_file((*w->files)[k].path.c_str(), &w->walked[k]);
        held.lock();
        w->done[k] = 1;
        if (k >= w->taken)
            w->bytes_ahead += w->walked[k].size;
        w->changed.notify_all();
    }
}

/* The walk of file k, once a helper is done with it; the load's
   listeners told meanwhile, so that a window stays answering. */
static const WalkedGpsFile* walk_of(Walks* w, size_t k)
{
    std::unique_lock<std::mutex> held(w->lock);
    while (!w->changed.wait_for(held, std::chrono::milliseconds(WALK_WAIT_MS),
                                [w, k] { return w->done[k] != 0; })) {
        held.unlock();
        report_load_waiting();
        held.lock();
    }
    return &w->walked[k];
}

/* File k taken: its walk let go, and room for one more ahead.  The walk
   is freed once the helpers are free to go on. */
static void walk_taken(Walks* w, size_t k)
{
    WalkedGpsFile gone = WalkedGpsFile();
    std::lock_guard<std::mutex> held(w->lock);
    std::swap(gone, w->walked[k]);
    w->bytes_ahead -= std::min(w->bytes_ahead, gone.size);
    w->taken = k + 1;
    w->changed.notify_all();
}

/* The room the helpers' walks took, given back: each helper's own
   memory pool keeps what was freed in it, which the load never reuses,
   and would stay resident beside the curves made next. */
static void give_back_walks()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

/* How many helpers walk the files ahead: one a core, no more than files. */
static unsigned helpers_for(size_t files)
{
    unsigned readers = set_readers != 0 ? set_readers : std::thread::hardware_concurrency();
    if (readers <= 1 || files < 2)
        return 0;
    return static_cast<unsigned>(std::min<size_t>(readers, files));
}

/* Each file in turn, walked ahead by the helpers where there are any. */
static void read_files(const std::vector<SetFile>& files, const char* format,
                       std::vector<FileRead>* reads)
{
    unsigned helpers = helpers_for(files.size());
    Walks w;
    w.files = &files;
    w.walked.resize(helpers > 0 ? files.size() : 0);
    w.done.assign(w.walked.size(), 0);
    w.next = w.taken = 0;
    w.ahead = helpers;
    w.bytes_ahead = 0;
    std::vector<std::thread> threads;
    for (unsigned h = 0; h < helpers; ++h) {
        try {
            threads.emplace_back(walk_files, &w);
        } catch (const std::system_error&) {
            break;
        }
    }
    size_t converting = 0; /* the files up to here have been offered to the converter */
    for (size_t k = 0; k < files.size(); ++k) {
        for (; helpers > 0 && converting < std::min(files.size(), k + helpers); ++converting)
            convert_ahead(files[converting].path.c_str(),
                          files[converting].named ? format : nullptr);
        read_one(files[k], format, threads.empty() ? nullptr : walk_of(&w, k), &(*reads)[k]);
        if (!threads.empty())
            walk_taken(&w, k);
    }
    forget_conversions_ahead();
    for (std::thread& thread : threads)
        thread.join();
    give_back_walks();
}

std::vector<FileRead> read_track_set(const std::vector<SetFile>& files, const char* format)
{
    std::vector<FileRead> reads(files.size());
    read_files(files, format, &reads);
    put_together(&reads);
    return reads;
}

/* The files in the order their tracks are shown, those without one last. */
static std::vector<const FileRead*> in_shown_order(const std::vector<FileRead>& reads)
{
    std::vector<const FileRead*> ordered;
    for (const FileRead& read : reads)
        ordered.push_back(&read);
    std::stable_sort(ordered.begin(), ordered.end(), [](const FileRead* a, const FileRead* b) {
        return a->first_shown < b->first_shown;
    });
    return ordered;
}

void say_files_read(const std::vector<FileRead>& reads)
{
    for (const FileRead* read : in_shown_order(reads))
        say("%s", read->opened ? read->said.c_str() : read->failure.c_str());
    say_read_lines(reads);
}

void say_read_lines(const std::vector<FileRead>& reads)
{
    for (const FileRead* read : in_shown_order(reads))
        if (read->opened)
            say_pieces_read(read->name.c_str(), read->format, read->converted_kind.c_str(),
                            read->fixes, read->tracks_in_file, read->segments_in_file);
}

size_t files_opened(const std::vector<FileRead>& reads)
{
    size_t opened = 0;
    for (const FileRead& read : reads)
        opened += read.opened;
    return opened;
}
