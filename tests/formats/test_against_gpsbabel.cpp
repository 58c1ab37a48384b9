/*
 * test_against_gpsbabel.cpp - the native readers against gpsbabel, which
 * the viewer has read every file through so far: every shared GPX track,
 * and the TCX and KML fixtures, must give the same fixes in the same order
 * with the same places, heights, times (to the second) and speeds as
 * gpsbabel's unicsv output of the file's tracks.
 */
#include "formats/gpx.h"
#include "formats/kml.h"
#include "formats/recorded.h"
#include "formats/tcx.h"
#include "formats/text_values.h"
#include "formats/xml_fixtures.h"
#include "support/harness.h"
#include "support/kestrim_run.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* One row of gpsbabel's unicsv: NaN where the column is missing or empty. */
struct BabelFix {
    // time holds UTC seconds from field_time, and same_fix compares it only to the whole second; a
    // NaN speed means gpsbabel gave none, and same_fix then skips the speed.
    double latitude, longitude, altitude, speed, time;
};

/* The fields of a CSV line; quotes keep their commas. */
std::vector<std::string> csv_fields(const std::string& line)
{
    // Starting with one empty field makes "a,,b" give three fields, the middle one empty, and an
    // empty line give one empty field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        // Quote marks are dropped from the text, and a comma between them stays inside the field:
        // "x,y",3 gives x,y and 3. Carriage returns are dropped so that CR LF line ends leave no
        // stray character.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else if (c != '\r')
            fields.back() += c;
    }
    return fields;
}

double field_number(const std::vector<std::string>& fields, int column)
{
    // A column the header lacks (-1), or one past the end of a short row, gives NaN.
    if (column < 0 || column >= (int)fields.size())
        return NAN;
    return read_number(fields[column].data(), fields[column].size());
}

/* The UTC seconds of unicsv's "2010/02/01" and "12:31:38.545". */
double field_time(const std::vector<std::string>& fields, int date, int time)
{
    if (date < 0 || time < 0 || date >= (int)fields.size() || time >= (int)fields.size() ||
        fields[date].empty())
        return NAN;
    // "2010/02/01" and "12:31:38.545" become "2010/02/01T12:31:38.545Z", and the loop below turns
    // the slashes into dashes for read_iso_time.
    std::string iso = fields[date] + "T" + fields[time] + "Z";
    for (char& c : iso)
        if (c == '/')
            c = '-';
    return read_iso_time(iso.data(), iso.size());
}

// The first matching header cell wins; -1 means absent, which field_number and field_time turn
// into NaN.
int column_of(const std::vector<std::string>& header, const char* name)
{
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name)
            return (int)i;
    return -1;
}

std::vector<BabelFix> parse_unicsv(const std::string& csv)
{
    std::istringstream in(csv);
    std::string line;
    std::vector<BabelFix> fixes;
    // No output at all gives no fixes, which the size checks in expect_same_as_gpsbabel then
    // catch.
    if (!std::getline(in, line))
        return fixes;
    std::vector<std::string> header = csv_fields(line);
    // Columns are found by header name, so gpsbabel's column order does not matter, and a missing
    // column leaves NaN in every row.
    int latitude = column_of(header, "Latitude"), longitude = column_of(header, "Longitude");
    int altitude = column_of(header, "Altitude"), speed = column_of(header, "Speed");
    int date = column_of(header, "Date"), time = column_of(header, "Time");
    // Every later line becomes one fix, in output order, and is later paired with ours by index.
    while (std::getline(in, line)) {
        std::vector<std::string> f = csv_fields(line);
        fixes.push_back(BabelFix{field_number(f, latitude), field_number(f, longitude),
                                 field_number(f, altitude), field_number(f, speed),
                                 field_time(f, date, time)});
    }
    return fixes;
}

/* gpsbabel's tracks of the file at path, read as format. */
bool gpsbabel_fixes(const std::string& format, const std::string& path,
                    std::vector<BabelFix>* fixes, std::string* problem)
{
    std::string out, err;
    // -t asks for tracks only; "-F -" sends the unicsv to standard output, which comes back in
    // out.
    if (!e2e_run(nullptr, {"gpsbabel", "-t", "-i", format, "-f", path, "-o", "unicsv", "-F", "-"},
                 60, &out, &err)) {
        *problem = "gpsbabel failed: " + err;
        return false;
    }
    *fixes = parse_unicsv(out);
    return true;
}

bool gpsbabel_runs()
{
    // A successful run of gpsbabel -V is taken to mean it is installed; both tests skip otherwise.
    return e2e_run(nullptr, {"gpsbabel", "-V"}, 30);
}

/* unicsv writes places to 6 decimals, heights to 1 and speeds to 2. */
::testing::AssertionResult same_fix(const ReadFix& ours, const BabelFix& theirs)
{
    // Two NaNs match, so a height both sides lack is equal. A NaN against a number fails, because
    // fabs of NaN compares false.
    auto near = [](double a, double b, double within) {
        return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= within;
    };
    // Each tolerance is half a unit of unicsv's last digit plus a margin: 5.1e-7 for 6 decimals,
    // 0.051 for 1, 0.0051 for 2. Times are floored, so 38.0 and 38.9 seconds match, but 38.9 and
    // 39.0 do not.
    bool same = near(ours.latitude, theirs.latitude, 5.1e-7) &&
                near(ours.longitude, theirs.longitude, 5.1e-7) &&
                near(ours.altitude, theirs.altitude, 0.051) &&
                near(std::floor(ours.time), std::floor(theirs.time), 0) &&
                (std::isnan(theirs.speed) || near(ours.speed, theirs.speed, 0.0051));
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "ours " << ours.latitude << " " << ours.longitude << " alt " << ours.altitude << " t "
           << std::fixed << ours.time << " v " << ours.speed << "; gpsbabel's " << theirs.latitude
           << " " << theirs.longitude << " alt " << theirs.altitude << " t " << theirs.time << " v "
           << theirs.speed;
}

void expect_same_as_gpsbabel(Reader reader, const std::string& format, const std::string& path)
{
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << path;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Recorded r = read_text(reader, bytes);
    ASSERT_TRUE(r.result.ok) << r.result.problem;
    std::vector<ReadFix> ours = all_fixes(r);
    std::vector<BabelFix> theirs;
    std::string problem;
    ASSERT_TRUE(gpsbabel_fixes(format, path, &theirs, &problem)) << problem;
    // The counts must match before fixes are paired by index; ASSERT returns here, so the loop
    // never reads past either vector.
    ASSERT_EQ(ours.size(), theirs.size());
    // Without this check, two empty readings would pass with nothing compared.
    ASSERT_FALSE(ours.empty());
    int differing = 0;
    // Only the first five differing fixes are reported, so one consistent offset cannot flood the
    // output; same_fix runs again to get its message.
    for (size_t i = 0; i < ours.size() && differing < 5; ++i)
        if (!same_fix(ours[i], theirs[i])) {
            ADD_FAILURE() << "fix " << i << ": " << same_fix(ours[i], theirs[i]).message();
            ++differing;
        }
}

std::vector<std::string> shared_gpx_files()
{
    std::string folder = source_path("../shared/data/tracks");
    std::vector<std::string> files;
    // Only names longer than four characters that end in ".gpx" are kept, and the match is
    // case-sensitive.
    for (const std::string& name : e2e_entries(folder))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gpx") == 0)
            files.push_back(folder + "/" + name);
    return files;
}

TEST(FormatsAgainstGpsbabel, EverySharedGpxTrack)
{
    if (!gpsbabel_runs())
        GTEST_SKIP() << e2e_missing_program_message("gpsbabel");
    std::vector<std::string> files = shared_gpx_files();
    if (files.empty())
        GTEST_SKIP() << "no shared GPX tracks in " << source_path("../shared/data/tracks");
    for (const std::string& path : files)
        expect_same_as_gpsbabel(read_gpx, "gpx", path);
}

TEST(FormatsAgainstGpsbabel, TcxAndKmlFixtures)
{
    if (!gpsbabel_runs())
        GTEST_SKIP() << e2e_missing_program_message("gpsbabel");
    // The fixtures are strings in the test, so each is written to a file here because gpsbabel
    // reads a path.
    E2eTempDir dir("kestrim-formats");
    ASSERT_FALSE(dir.path.empty());
    struct Case {
        const char* text;
        const char* file;
        const char* format;
        Reader reader;
    } cases[] = {
        {TCX_ACTIVITY, "/activity.tcx", "gtrnctr", read_tcx},
        {KML_TRACKS, "/tracks.kml", "kml", read_kml},
    };
    for (const Case& c : cases) {
        std::string path = dir.path + c.file;
        // The temporary stream is destroyed at the end of this statement, which flushes the text
        // before gpsbabel opens the file.
        std::ofstream(path) << c.text;
        expect_same_as_gpsbabel(c.reader, c.format, path);
    }
}

} // namespace
