/*
 * recording_sink.h - a FixSink for the readers' tests that writes down
 * every call: the tracks with their segments and fixes, and the warnings.
 *
 * Entry points: Recorded, record_into, utc_seconds.
 */
#ifndef KESTRIM_TESTS_RECORDING_SINK_H
#define KESTRIM_TESTS_RECORDING_SINK_H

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

inline FixSink record_into(Recorded* r)
{
    FixSink sink;
    sink.context = r;
    sink.begin_track = [](void* c, const char* name) {
        static_cast<Recorded*>(c)->tracks.push_back({name, {}});
    };
    sink.begin_segment = [](void* c) {
        Recorded* r = static_cast<Recorded*>(c);
        if (r->tracks.empty())
            r->tracks.push_back({"", {}});
        r->tracks.back().segments.emplace_back();
    };
    sink.fix = [](void* c, const ReadFix& fix) {
        Recorded* r = static_cast<Recorded*>(c);
        if (r->tracks.empty())
            r->tracks.push_back({"", {}});
        if (r->tracks.back().segments.empty())
            r->tracks.back().segments.emplace_back();
        r->tracks.back().segments.back().push_back(fix);
    };
    sink.warning = [](void* c, const char* text) {
        static_cast<Recorded*>(c)->warnings.push_back(text);
    };
    return sink;
}

/* UTC seconds since 1970 of a date and time of day. */
inline double utc_seconds(int year, int month, int day, int hour, int minute, double second)
{
    return static_cast<double>(days_from_civil(year, month, day)) * 86400.0 + hour * 3600.0 +
           minute * 60.0 + second;
}

#endif
