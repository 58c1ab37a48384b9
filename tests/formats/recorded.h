/*
 * recorded.h - what a native reader hands its sink, kept for the formats'
 * tests: the tracks with their names, their segments and fixes, the
 * warnings and how the read ended.
 *
 * Entry points: Recorded, RecordedTrack, Reader, read_text(), record_into(),
 * all_fixes(), utc_seconds().
 */
#ifndef KESTRIM_TESTS_FORMATS_RECORDED_H
#define KESTRIM_TESTS_FORMATS_RECORDED_H

#include "formats/fix_sink.h"
#include "formats/text_record.h"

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
    size_t fix_count() const
    {
        size_t n = 0;
        for (const RecordedTrack& t : tracks)
            for (const auto& s : t.segments)
                n += s.size();
        return n;
    }
    /* Every fix, in order, across tracks and segments. */
    std::vector<ReadFix> all_fixes() const
    {
        std::vector<ReadFix> all;
        for (const RecordedTrack& t : tracks)
            for (const auto& s : t.segments)
                all.insert(all.end(), s.begin(), s.end());
        return all;
    }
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

/* A sink that writes down into r every call a reader makes. */
inline FixSink record_into(Recorded* r)
{
    return FixSink{recorded_detail::begin_track, recorded_detail::begin_segment,
                   recorded_detail::fix, recorded_detail::warning, r};
}

/* What reader makes of the file text. */
inline Recorded read_text(Reader reader, const std::string& text)
{
    Recorded r;
    r.result = reader(text.data(), text.size(), record_into(&r));
    return r;
}

/* Every fix of every track and segment, in order. */
inline std::vector<ReadFix> all_fixes(const Recorded& r)
{
    return r.all_fixes();
}

/* UTC seconds since 1970 of a date and time of day. */
inline double utc_seconds(int year, int month, int day, int hour, int minute, double second)
{
    return static_cast<double>(days_from_civil(year, month, day)) * 86400.0 + hour * 3600.0 +
           minute * 60.0 + second;
}

#endif
