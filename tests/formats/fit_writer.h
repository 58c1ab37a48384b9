/*
 * fit_writer.h - a small FIT file writer for the tests: definitions (either
 * byte order, with developer fields), data messages with normal or
 * compressed-timestamp headers, and the file's header and CRC.  Its CRC is
 * computed a bit at a time, apart from the reader's nibble table, so that
 * the two check each other.
 *
 * Entry points: FitWriter, FitFieldSpec, fit_define(), fit_data(),
 * fit_compressed(), fit_file(), fit_crc_bitwise(), fit_semicircles(),
 * FIT base types (FIT_UINT8 ...), fit profile numbers (FIT_MESG_RECORD ...).
 */
#ifndef KESTRIM_TESTS_FIT_WRITER_H
#define KESTRIM_TESTS_FIT_WRITER_H

#include <cmath>
#include <cstdint>
#include <vector>

enum {
    FIT_ENUM = 0x00,
    FIT_SINT8 = 0x01,
    FIT_UINT8 = 0x02,
    FIT_SINT16 = 0x83,
    FIT_UINT16 = 0x84,
    FIT_SINT32 = 0x85,
    FIT_UINT32 = 0x86,
    FIT_STRING = 0x07,
    FIT_FLOAT32 = 0x88,
    FIT_UINT32Z = 0x8C,
    FIT_BYTE = 0x0D,
};

enum {
    FIT_MESG_FILE_ID = 0,
    FIT_MESG_SPORT = 12,
    FIT_MESG_SESSION = 18,
    FIT_MESG_RECORD = 20,
    FIT_MESG_EVENT = 21,
};

struct FitFieldSpec {
    uint8_t number;
    uint8_t size;
    uint8_t base_type; /* for a developer field: its developer data index */
};

struct FitLocalType {
    bool big_endian = false;
    std::vector<FitFieldSpec> fields; /* developer fields after the others */
};

struct FitWriter {
    std::vector<unsigned char> data; /* the records, without header or CRC */
    FitLocalType local[16];
};

inline void fit_put(std::vector<unsigned char>* out, uint64_t value, int size, bool big_endian)
{
    for (int i = 0; i < size; ++i) {
        int shift = 8 * (big_endian ? size - 1 - i : i);
        out->push_back(shift < 64 ? static_cast<unsigned char>(value >> shift) : 0);
    }
}

/* A definition message for local type local; developer fields, if any,
   set the header's developer flag. */
inline void fit_define(FitWriter* w, int local, uint16_t global, bool big_endian,
                       const std::vector<FitFieldSpec>& fields,
                       const std::vector<FitFieldSpec>& developer = {})
{
    w->data.push_back(static_cast<unsigned char>(0x40 | (developer.empty() ? 0 : 0x20) | local));
    w->data.push_back(0);
    w->data.push_back(big_endian ? 1 : 0);
    fit_put(&w->data, global, 2, big_endian);
    w->data.push_back(static_cast<unsigned char>(fields.size()));
    for (const FitFieldSpec& f : fields) {
        w->data.push_back(f.number);
        w->data.push_back(f.size);
        w->data.push_back(f.base_type);
    }
    if (!developer.empty()) {
        w->data.push_back(static_cast<unsigned char>(developer.size()));
        for (const FitFieldSpec& f : developer) {
            w->data.push_back(f.number);
            w->data.push_back(f.size);
            w->data.push_back(f.base_type);
        }
    }
    w->local[local].big_endian = big_endian;
    w->local[local].fields = fields;
    w->local[local].fields.insert(w->local[local].fields.end(), developer.begin(), developer.end());
}

/* The fields' values, one a field in the definition's order, each written
   in its field's size (a string field gets its value's low bytes). */
inline void fit_values(FitWriter* w, int local, const std::vector<uint64_t>& values)
{
    const FitLocalType& type = w->local[local];
    for (size_t i = 0; i < type.fields.size(); ++i)
        fit_put(&w->data, i < values.size() ? values[i] : 0, type.fields[i].size, type.big_endian);
}

inline void fit_data(FitWriter* w, int local, const std::vector<uint64_t>& values)
{
    w->data.push_back(static_cast<unsigned char>(local));
    fit_values(w, local, values);
}

/* A data message of local type 0-3 timed offset (0-31) past the last. */
inline void fit_compressed(FitWriter* w, int local, int offset, const std::vector<uint64_t>& values)
{
    w->data.push_back(static_cast<unsigned char>(0x80 | local << 5 | (offset & 0x1F)));
    fit_values(w, local, values);
}

/* CRC-16 with the reflected polynomial 0xA001, from crc, a bit at a time. */
inline uint16_t fit_crc_bitwise(uint16_t crc, const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

/* The whole file: a header of header_size bytes (12, or 14 with its CRC),
   the records and the CRC of both. */
inline std::vector<unsigned char> fit_file(const FitWriter& w, int header_size = 14)
{
    std::vector<unsigned char> file;
    file.push_back(static_cast<unsigned char>(header_size));
    file.push_back(0x20);           /* protocol 2.0 */
    fit_put(&file, 2132, 2, false); /* profile 21.32 */
    fit_put(&file, w.data.size(), 4, false);
    file.insert(file.end(), {'.', 'F', 'I', 'T'});
    if (header_size >= 14)
        fit_put(&file, fit_crc_bitwise(0, file.data(), 12), 2, false);
    while (static_cast<int>(file.size()) < header_size)
        file.push_back(0);
    file.insert(file.end(), w.data.begin(), w.data.end());
    fit_put(&file, fit_crc_bitwise(0, file.data(), file.size()), 2, false);
    return file;
}

/* Degrees as semicircles, as a sint32 field's raw value. */
inline uint64_t fit_semicircles(double degrees)
{
    return static_cast<uint64_t>(
        static_cast<int64_t>(std::llround(degrees * (2147483648.0 / 180.0))));
}

#endif
