/*
 * fit_reader.cpp - the FIT protocol read from the bytes.
 *
 * A FIT file is a header (12 bytes, or 14 with a CRC of the first 12; ".FIT"
 * at bytes 8-11, the size of the data at bytes 4-7), then records, then a
 * CRC-16 of header and data.  A record begins with one header byte: a
 * definition message says, for one of 16 local message types, which global
 * message its data messages carry, in which byte order, and the number,
 * size and base type of each field (then, with the developer flag, the
 * developer fields, which are only skipped); a data message holds the
 * fields' bytes in that order; a compressed-timestamp header is a data
 * message of local type 0-3 whose time is 5 bits of offset from the last
 * full timestamp read.
 *
 * Only record messages (positions, time, altitude, speed), event messages
 * (the timer's stops and starts), and sport and session messages (the
 * track's name) are read; every other message is skipped by its size.  A
 * file's fixes are held until its end, since its sport comes after them.
 *
 * Entry points: read_fit().
 */
#include "fit_reader.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

/* Global message numbers and field numbers of the profile read here. */
enum {
    MESG_SPORT = 12,
    MESG_SESSION = 18,
    MESG_RECORD = 20,
    MESG_EVENT = 21,
};
enum {
    FIELD_TIMESTAMP = 253, /* in every message that has one */
    RECORD_LATITUDE = 0,
    RECORD_LONGITUDE = 1,
    RECORD_ALTITUDE = 2,
    RECORD_SPEED = 6,
    RECORD_ENHANCED_SPEED = 73,
    RECORD_ENHANCED_ALTITUDE = 78,
    EVENT_EVENT = 0,
    EVENT_TYPE = 1,
    SPORT_SPORT = 0,
    SPORT_NAME = 3,
    SESSION_SPORT = 5,
};
enum { EVENT_TIMER = 0 };
enum { EVENT_TYPE_START = 0, EVENT_TYPE_STOP = 1, EVENT_TYPE_STOP_ALL = 4 };
enum { SPORT_GENERIC = 0, SPORT_TRANSITION = 3, SPORT_MULTISPORT = 18, SPORT_UNKNOWN = 256 };

static const size_t HEADER_SMALLEST = 12;
static const size_t CRC_SIZE = 2;
static const int LOCAL_TYPES = 16;

/* Altitudes are stored as (metres + 500) * 5, speeds as mm/s. */
static const double ALTITUDE_SCALE = 5.0;
static const double ALTITUDE_OFFSET = 500.0;
static const double SPEED_SCALE = 1000.0;
static const double DEGREES_PER_SEMICIRCLE = 180.0 / 2147483648.0;

/* Sports as the profile numbers them, for the track's name. */
static const char* const SPORT_NAMES[] = {
    "generic",
    "running",
    "cycling",
    "transition",
    "fitness equipment",
    "swimming",
    "basketball",
    "soccer",
    "tennis",
    "american football",
    "training",
    "walking",
    "cross country skiing",
    "alpine skiing",
    "snowboarding",
    "rowing",
    "mountaineering",
    "hiking",
    "multisport",
    "paddling",
    "flying",
    "e-biking",
};

struct FitField {
    uint8_t number;
    uint8_t size;
    uint8_t base_type;
    uint16_t offset; /* from the start of the data message's fields */
};

struct FitDefinition {
    bool defined;
    bool big_endian;
    uint16_t global;
    std::vector<FitField> fields;
    size_t size; /* of a data message's fields, developer fields included */
};

/* What a file hands the sink at its end: a fix, or a segment's start. */
struct FitItem {
    bool segment_break;
    ReadFix fix;
};

/* The state of one FIT file of the chain. */
struct FitFile {
    FitDefinition local[LOCAL_TYPES];
    uint32_t last_timestamp; /* FIT seconds: for compressed timestamps */
    bool has_timestamp;
    bool timer_stopped;
    bool break_pending; /* the timer started again: the next fix begins a segment */
    std::vector<FitItem> items;
    size_t fix_count;
    size_t off_the_globe;    /* positions beyond 90 degrees of latitude (or 180 of longitude) */
    std::vector<int> sports; /* each distinct sport number met */
    std::vector<std::string> sport_names;
};

static void warn(const FixSink& sink, const char* format, ...)
{
    if (!sink.warning)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink.warning(sink.context, text);
}

/* CRC-16 as FIT computes it (polynomial 0x8005, reflected, from 0), a
   nibble at a time. */
static uint16_t fit_crc(uint16_t crc, const unsigned char* bytes, size_t size)
{
    static const uint16_t table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                       0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                       0x5000, 0x9C01, 0x8801, 0x4400};
    for (size_t i = 0; i < size; ++i) {
        uint16_t t = table[crc & 0xF];
        crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ table[bytes[i] & 0xF]);
        t = table[crc & 0xF];
        crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ table[(bytes[i] >> 4) & 0xF]);
    }
    return crc;
}

static uint32_t little_u32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static uint16_t little_u16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

/* An unsigned integer of width bytes in the given order. */
static uint64_t load_unsigned(const unsigned char* p, int width, bool big_endian)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(p[big_endian ? width - 1 - i : i]) << (8 * i);
    return value;
}

/* The width of a base type (its low 5 bits number it); 0: unknown. */
static int base_type_width(uint8_t base_type)
{
    static const int widths[] = {1, 1, 1, 2, 2, 4, 4, 1, 4, 8, 1, 2, 4, 1, 8, 8, 8};
    unsigned number = base_type & 0x1F;
    return number < sizeof widths / sizeof widths[0] ? widths[number] : 0;
}

/* A field's single value as a number: false when the field's size is not
   its base type's (an array, a string), or the value is the type's
   invalid one. */
static bool field_value(const unsigned char* p, const FitField& field, bool big_endian,
                        double* value)
{
    int width = base_type_width(field.base_type);
    if (width == 0 || field.size != width)
        return false;
    uint64_t raw = load_unsigned(p, width, big_endian);
    uint64_t all_ones = width == 8 ? ~0ULL : (1ULL << (8 * width)) - 1;
    uint64_t sign_bit = 1ULL << (8 * width - 1);
    switch (field.base_type & 0x1F) {
    case 1:
    case 3:
    case 5:
    case 14: /* signed: invalid is the largest */
        if (raw == sign_bit - 1)
            return false;
        *value = (raw & sign_bit) ? -static_cast<double>((~raw & all_ones) + 1)
                                  : static_cast<double>(raw);
        return true;
    case 8: { /* float32 */
        uint32_t bits = static_cast<uint32_t>(raw);
        float f;
        memcpy(&f, &bits, sizeof f);
        *value = f;
        return std::isfinite(*value);
    }
    case 9: { /* float64 */
        double d;
        memcpy(&d, &raw, sizeof d);
        *value = d;
        return std::isfinite(d);
    }
    case 10:
    case 11:
    case 12:
    case 16: /* the "z" types: invalid is zero */
        if (raw == 0)
            return false;
        *value = static_cast<double>(raw);
        return true;
    case 7: return false; /* a string is no number */
    default:              /* enum, unsigned, byte: invalid is all ones */
        if (raw == all_ones)
            return false;
        *value = static_cast<double>(raw);
        return true;
    }
}

/* The bytes of a string field up to its first NUL. */
static std::string field_text(const unsigned char* p, const FitField& field)
{
    size_t length = 0;
    while (length < field.size && p[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(p), length);
}

/* One data message: its definition and the bytes of its fields. */
struct FitMessage {
    const FitDefinition* definition;
    const unsigned char* bytes; /* the fields' bytes: definition->size of them */
};

static bool message_value(const FitMessage& m, int number, double* value)
{
    for (const FitField& field : m.definition->fields)
        if (field.number == number)
            return field_value(m.bytes + field.offset, field, m.definition->big_endian, value);
    return false;
}

static bool message_text(const FitMessage& m, int number, std::string* text)
{
    for (const FitField& field : m.definition->fields)
        if (field.number == number && (field.base_type & 0x1F) == 7) {
            *text = field_text(m.bytes + field.offset, field);
            return true;
        }
    return false;
}

/* The first valid of two fields, scaled: altitude and speed each have an
   enhanced (32-bit) field beside the 16-bit one. */
static double scaled_value(const FitMessage& m, int enhanced, int plain, double scale,
                           double offset)
{
    double raw;
    if (message_value(m, enhanced, &raw) || message_value(m, plain, &raw))
        return raw / scale - offset;
    return NAN;
}

static void add_fix(FitFile* file, const ReadFix& fix)
{
    if (file->break_pending && file->fix_count > 0)
        file->items.push_back(FitItem{true, ReadFix{}});
    file->break_pending = false;
    file->items.push_back(FitItem{false, fix});
    ++file->fix_count;
}

static void read_record(FitFile* file, const FitMessage& m, double time)
{
    double lat, lon;
    if (!message_value(m, RECORD_LATITUDE, &lat) || !message_value(m, RECORD_LONGITUDE, &lon))
        return; /* no position: indoors, or before the first fix */
    ReadFix fix;
    fix.time = time;
    fix.latitude = lat * DEGREES_PER_SEMICIRCLE;
    fix.longitude = lon * DEGREES_PER_SEMICIRCLE;
    if (fabs(fix.latitude) > 90.0 || fabs(fix.longitude) > 180.0) {
        ++file->off_the_globe;
        return;
    }
    fix.altitude =
        scaled_value(m, RECORD_ENHANCED_ALTITUDE, RECORD_ALTITUDE, ALTITUDE_SCALE, ALTITUDE_OFFSET);
    fix.speed =
        recorded_speed(scaled_value(m, RECORD_ENHANCED_SPEED, RECORD_SPEED, SPEED_SCALE, 0.0));
    add_fix(file, fix);
}

/* A timer stopped and started again breaks the track. */
static void read_event(FitFile* file, const FitMessage& m)
{
    double event, type;
    if (!message_value(m, EVENT_EVENT, &event) || event != EVENT_TIMER ||
        !message_value(m, EVENT_TYPE, &type))
        return;
    if (type == EVENT_TYPE_STOP || type == EVENT_TYPE_STOP_ALL) {
        file->timer_stopped = true;
    } else if (type == EVENT_TYPE_START && file->timer_stopped) {
        file->timer_stopped = false;
        file->break_pending = true;
    }
}

static void note_sport(FitFile* file, const FitMessage& m, int field)
{
    double sport;
    if (!message_value(m, field, &sport))
        return;
    /* a sport is a byte; a field of a wider type may hold anything */
    int number = sport >= 0 && sport <= 255 ? static_cast<int>(sport) : SPORT_UNKNOWN;
    for (int known : file->sports)
        if (known == number)
            return;
    file->sports.push_back(number);
}

static void note_sport_name(FitFile* file, const FitMessage& m)
{
    std::string name;
    if (!message_text(m, SPORT_NAME, &name) || name.empty())
        return;
    for (const std::string& known : file->sport_names)
        if (known == name)
            return;
    file->sport_names.push_back(name);
}

/* The track's name: its one sport, by the name the device gave it or else
   the profile's; "" for none, several, or one that says nothing. */
static std::string track_name(const FitFile& file)
{
    if (file.sports.size() != 1)
        return "";
    int sport = file.sports[0];
    int count = static_cast<int>(sizeof SPORT_NAMES / sizeof SPORT_NAMES[0]);
    if (sport < 0 || sport >= count || sport == SPORT_GENERIC || sport == SPORT_TRANSITION ||
        sport == SPORT_MULTISPORT)
        return "";
    if (file.sport_names.size() == 1)
        return file.sport_names[0];
    return SPORT_NAMES[sport];
}

/* One data message: its time, then what its global message holds. */
static void read_data_message(FitFile* file, const FitMessage& m, bool compressed, int offset)
{
    double time = NAN;
    double stamp;
    if (compressed) {
        if (file->has_timestamp) {
            uint32_t last = file->last_timestamp;
            uint32_t t = (last & ~0x1Fu) + static_cast<uint32_t>(offset);
            if (static_cast<uint32_t>(offset) < (last & 0x1Fu))
                t += 0x20;
            file->last_timestamp = t;
            time = t + FIT_EPOCH_UNIX;
        }
    } else if (message_value(m, FIELD_TIMESTAMP, &stamp) && stamp >= 0 && stamp <= 0xFFFFFFFE) {
        file->last_timestamp = static_cast<uint32_t>(stamp);
        file->has_timestamp = true;
        time = stamp + FIT_EPOCH_UNIX;
    }
    switch (m.definition->global) {
    case MESG_RECORD: read_record(file, m, time); break;
    case MESG_EVENT: read_event(file, m); break;
    case MESG_SPORT:
        note_sport(file, m, SPORT_SPORT);
        note_sport_name(file, m);
        break;
    case MESG_SESSION: note_sport(file, m, SESSION_SPORT); break;
    default: break;
    }
}

/* Reads the definition message at p (its header byte first) into def: its
   length, or 0 when it runs past end. */
static size_t read_definition(const unsigned char* p, const unsigned char* end, FitDefinition* def)
{
    size_t available = static_cast<size_t>(end - p);
    if (available < 6)
        return 0;
    bool developer = (p[0] & 0x20) != 0;
    size_t field_count = p[5];
    size_t length = 6 + 3 * field_count;
    if (available < length + (developer ? 1 : 0))
        return 0;
    size_t developer_count = developer ? p[length] : 0;
    size_t developer_at = length + 1;
    if (developer)
        length += 1 + 3 * developer_count;
    if (available < length)
        return 0;
    def->defined = true;
    def->big_endian = p[2] != 0;
    def->global = static_cast<uint16_t>(def->big_endian ? p[3] << 8 | p[4] : p[3] | p[4] << 8);
    def->fields.clear();
    size_t size = 0;
    for (size_t i = 0; i < field_count; ++i) {
        const unsigned char* f = p + 6 + 3 * i;
        def->fields.push_back(FitField{f[0], f[1], f[2], static_cast<uint16_t>(size)});
        size += f[1];
    }
    for (size_t i = 0; i < developer_count; ++i)
        size += p[developer_at + 3 * i + 1];
    def->size = size;
    return length;
}

/* A record at byte at that runs past the end of the data, said unless
   the data ends where the file was cut, which is said already. */
static void say_runs_past(const FixSink& sink, size_t at, bool cut)
{
    if (!cut)
        warn(sink, "FIT: the record at byte %zu runs past the end of the data: read past", at);
}

/* Reads the records in [p, end); a record that runs past end, or a data
   message of a type never defined, ends the reading (warned unless the end
   is where the file was cut, which is warned already). */
static void read_records(FitFile* file, const unsigned char* start, const unsigned char* end,
                         size_t base, bool cut, const FixSink& sink)
{
    const unsigned char* p = start;
    while (p < end) {
        size_t at = base + static_cast<size_t>(p - start);
        unsigned char header = *p;
        if (header & 0x80 || !(header & 0x40)) {
            bool compressed = (header & 0x80) != 0;
            int local = compressed ? (header >> 5) & 0x3 : header & 0xF;
            const FitDefinition& def = file->local[local];
            if (!def.defined) {
                warn(sink,
                     "FIT: a data message at byte %zu has no definition (local type %d): "
                     "the rest of the file read past",
                     at, local);
                return;
            }
            if (static_cast<size_t>(end - p) < 1 + def.size) {
                say_runs_past(sink, at, cut);
                return;
            }
            read_data_message(file, FitMessage{&def, p + 1}, compressed, header & 0x1F);
            p += 1 + def.size;
        } else {
            if (static_cast<size_t>(end - p) >= 3 && p[2] > 1) {
                warn(sink,
                     "FIT: the definition at byte %zu gives no byte order (%d): the rest "
                     "of the file read past",
                     at, p[2]);
                return;
            }
            size_t length = read_definition(p, end, &file->local[header & 0xF]);
            if (length == 0) {
                say_runs_past(sink, at, cut);
                return;
            }
            p += length;
        }
    }
}

static void emit_track(const FitFile& file, const FixSink& sink)
{
    if (file.items.empty())
        return;
    std::string name = track_name(file);
    if (sink.begin_track)
        sink.begin_track(sink.context, name.c_str());
    if (sink.begin_segment)
        sink.begin_segment(sink.context);
    for (const FitItem& item : file.items) {
        if (item.segment_break) {
            if (sink.begin_segment)
                sink.begin_segment(sink.context);
        } else if (sink.fix) {
            sink.fix(sink.context, item.fix);
        }
    }
}

static bool is_header_at(const unsigned char* bytes, size_t size, size_t at)
{
    return size - at >= HEADER_SMALLEST && bytes[at] >= HEADER_SMALLEST &&
           memcmp(bytes + at + 8, ".FIT", 4) == 0;
}

/* Reads the FIT file whose header is at bytes[at]: where the next one
   would begin, or size when this one ends the bytes. */
static size_t read_one_file(const unsigned char* bytes, size_t size, size_t at, const FixSink& sink)
{
    size_t header_size = bytes[at];
    if (size - at < header_size) {
        warn(sink, "FIT: the file at byte %zu ends within its header: read past", at);
        return size;
    }
    if (header_size >= 14) {
        uint16_t stored = little_u16(bytes + at + 12);
        if (stored != 0 && stored != fit_crc(0, bytes + at, 12))
            warn(sink, "FIT: the header CRC of the file at byte %zu does not match", at);
    }
    size_t data_size = little_u32(bytes + at + 4);
    size_t data_at = at + header_size;
    size_t whole = size - data_at; /* bytes after the header */
    bool cut = whole < data_size + CRC_SIZE;
    if (whole < data_size)
        warn(sink,
             "FIT: the file at byte %zu is cut short (%zu of its %zu bytes of data): read "
             "as far as its records are whole",
             at, whole, data_size);
    else if (cut)
        warn(sink, "FIT: the file at byte %zu is cut short before its CRC: not checked", at);
    else if (little_u16(bytes + data_at + data_size) !=
             fit_crc(0, bytes + at, header_size + data_size))
        warn(sink, "FIT: bad CRC in the file at byte %zu: read as far as it is sound", at);

    size_t data_end = cut ? (whole < data_size ? size : data_at + data_size) : data_at + data_size;
    FitFile file{};
    read_records(&file, bytes + data_at, bytes + data_end, data_at, cut && data_end == size, sink);
    if (file.off_the_globe > 0)
        warn(sink, "FIT: %zu records with a position off the globe read past", file.off_the_globe);
    emit_track(file, sink);
    return cut ? size : data_end + CRC_SIZE;
}

ReadResult read_fit(const unsigned char* bytes, size_t size, const FixSink& sink)
{
    if (!is_header_at(bytes, size, 0))
        return ReadResult{false, "not a FIT file (no \".FIT\" header)"};
    size_t at = 0;
    while (at < size) {
        if (!is_header_at(bytes, size, at)) {
            warn(sink, "FIT: %zu bytes after the last file read past", size - at);
            break;
        }
        at = read_one_file(bytes, size, at, sink);
    }
    return ReadResult{true, ""};
}

bool looks_like_fit(const char* start, size_t size)
{
    return is_header_at(reinterpret_cast<const unsigned char*>(start), size, 0);
}
