/*
 * recorded.h - what a native reader hands its sink, kept for the formats'
 * tests: the tracks with their names, their segments and fixes, the
 * warnings and how the read ended.
 *
 * Entry points: Recorded, RecordedTrack, Reader, read_text(), all_fixes().
 */
#ifndef KESTRIM_TESTS_FORMATS_RECORDED_H
#define KESTRIM_TESTS_FORMATS_RECORDED_H

#include "formats/fix_sink.h"

#include <string>
#include <vector>

struct RecordedTrack {
    std::string name;
    std::vector<std::vector<ReadFix>> segments;
};

struct Recorded {
    std::vector<RecordedTrack> tracks;
    std::vector<std::string> warnings;
    ReadResult result;
};

typedef ReadResult (*Reader)(const char* bytes, size_t size, const FixSink& sink);

namespace recorded_detail {

inline void begin_track(void* context, const char* name)
{
    ((Recorded*)context)->tracks.push_back(RecordedTrack{name, {}});
}

inline void begin_segment(void* context)
{
    Recorded* r = (Recorded*)context;
    if (r->tracks.empty())
        begin_track(context, "");
    r->tracks.back().segments.emplace_back();
}

inline void fix(void* context, const ReadFix& fix)
{
    Recorded* r = (Recorded*)context;
    if (r->tracks.empty() || r->tracks.back().segments.empty())
        begin_segment(context);
    r->tracks.back().segments.back().push_back(fix);
}

inline void warning(void* context, const char* text)
{
    ((Recorded*)context)->warnings.push_back(text);
}

} // namespace recorded_detail

/* What reader makes of the file text. */
inline Recorded read_text(Reader reader, const std::string& text)
{
    Recorded r;
    FixSink sink{recorded_detail::begin_track, recorded_detail::begin_segment, recorded_detail::fix,
                 recorded_detail::warning, &r};
    r.result = reader(text.data(), text.size(), sink);
    return r;
}

/* Every fix of every track and segment, in order. */
inline std::vector<ReadFix> all_fixes(const Recorded& r)
{
    std::vector<ReadFix> fixes;
    for (const RecordedTrack& track : r.tracks)
        for (const std::vector<ReadFix>& segment : track.segments)
            fixes.insert(fixes.end(), segment.begin(), segment.end());
    return fixes;
}

#endif
