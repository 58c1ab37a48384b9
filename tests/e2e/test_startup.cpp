/*
 * test_startup.cpp - the real kestrim in a real window: its start-up
 * transcript with no argument, a missing file and a small track, and its
 * window; its options, which end it before any window.
 */
#include "support/kestrim_run.h"

#include "base/clock.h"
#include "state/keys.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The lines kestrim prints after it opens no file, shared by the no-argument and missing-file
// tests. Each test puts its own head before it and compares the whole output exactly, so the
// transcript ends at "start: none" with no statistics after it.
const char EMPTY_LOAD_TAIL[] = "calculate center of gravity\n"
                               "no frames: division by zero, centre of gravity left at 0\n"
                               "double: X = 0.000000 Y = 0.000000 Z = 0.000000\n"
                               "openGL: X = 0.000000 Y = 0.000000 Z = 0.000000\n"
                               "fill in all curve fitting stuff\n"
                               "checking if any frames do not have curves\n"
                               "CubicFrames size = 0\n"
                               "LinearFrames size = 0\n"
                               "BesselFrames size = 0\n"
                               "heights: none in the file, 1.0 m\n"
                               "fixes: 0 (0 skipped)\n"
                               "start: none\n";

// The window must be titled "Trevan" and sit at 200,200 with a size of 600 by 600. A failed
// geometry read stops only this helper, before the unset fields of g are read; the calling test
// goes on to kill the viewer.
void expect_trevan_window(KestrimRun* run)
{
    EXPECT_EQ(e2e_window_name(run->display.d, run->window), "Trevan");
    E2eGeometry g;
    ASSERT_TRUE(e2e_window_geometry(run->display.d, run->window, &g));
    EXPECT_EQ(g.width, 600);
    EXPECT_EQ(g.height, 600);
    EXPECT_EQ(g.x, 200);
    EXPECT_EQ(g.y, 200);
}

// With no file name the viewer still goes through a load, with an empty name. That is why the
// "Reading coordinates from " and "Could not open file " lines end in a space before their
// newline.
TEST(Startup, WithoutAnArgumentPrintsTheUsageAndRunsEmpty)
{
    KestrimRun run;
    ASSERT_TRUE(start_kestrim(&run, {})) << run.viewer.p.out;
    EXPECT_EQ(run.viewer.p.out, std::string("format is: dravelin filename\n"
                                            "file parsed\n"
                                            "size of Frames = 0\n"
                                            "Reading coordinates from \n"
                                            "Could not open file \n") +
                                    EMPTY_LOAD_TAIL);
    expect_trevan_window(&run);
    e2e_kill(&run.viewer.p);
    expect_no_sanitizer_report(run);
}

// The given path is echoed in four lines: the file line, the reading line and the failure line all
// carry it before the shared empty tail.
TEST(Startup, WithAMissingFileReportsItAndRunsEmpty)
{
    KestrimRun run;
    ASSERT_TRUE(start_kestrim(&run, {"/nonexistent/ride.track"})) << run.viewer.p.out;
    EXPECT_EQ(run.viewer.p.out, std::string("file /nonexistent/ride.track\n"
                                            "file parsed\n"
                                            "size of Frames = 0\n"
                                            "Reading coordinates from /nonexistent/ride.track\n"
                                            "Could not open file /nonexistent/ride.track\n") +
                                    EMPTY_LOAD_TAIL);
    expect_trevan_window(&run);
    e2e_kill(&run.viewer.p);
    expect_no_sanitizer_report(run);
}

// The expected centre is the mean of the three fixes' earth-centred positions, and the display
// centre is that mean less the block origin, times 0.001. For X, the mean is 12961917.391892 / 3 =
// 4320639.130631, which gives (4320639.130631 - 4320000) * 0.001 = 0.639131.
TEST(Startup, LoadsATrackAndPrintsItsCentres)
{
    std::string track = source_path("tests/fixtures/three-fixes.track");
    KestrimRun run;
    ASSERT_TRUE(start_kestrim(&run, {track})) << run.viewer.p.out;

    /* The fixes' positions from PROJ's cs2cs at height 1 m; display units
       count from the ten-kilometre blocks of the first fix. */
    const double ecef[3][3] = {{4321090.258902, 1097417.123259, 4545902.086406},
                               {4320639.157186, 1097929.714516, 4546205.032680},
                               {4320187.975804, 1098442.198016, 4546507.957957}};
    const double block[3] = {4320000.0, 1090000.0, 4540000.0};
    double mean[3], scaled[3];
    for (int axis = 0; axis < 3; ++axis) {
        mean[axis] = (ecef[0][axis] + ecef[1][axis] + ecef[2][axis]) / 3;
        scaled[axis] = (mean[axis] - block[axis]) * 0.001;
    }

    const std::string& out = run.viewer.p.out;
    std::string head = "file " + track +
                       "\nfile parsed\nsize of Frames = 0\n"
                       "Reading coordinates from " +
                       track + "\ncalculate center of gravity\n";
    // The prefix must match exactly before anything is parsed, so that sscanf below starts right
    // at the "double:" line.
    ASSERT_EQ(out.substr(0, head.size()), head) << out;
    double raw_read[3], scaled_read[3];
    // sscanf returns 6 only when both centre lines were read in full; "\n" in the format also
    // skips any whitespace between the two lines.
    ASSERT_EQ(sscanf(out.c_str() + head.size(),
                     "double: X = %lf Y = %lf Z = %lf\nopenGL: X = %lf Y = %lf Z = %lf\n",
                     &raw_read[0], &raw_read[1], &raw_read[2], &scaled_read[0], &scaled_read[1],
                     &scaled_read[2]),
              6)
        << out;
    for (int axis = 0; axis < 3; ++axis) {
        // The two tolerances are the same 2 mm: 0.002 m in the raw centre, and 0.000002 after the
        // scaling by 0.001.
        EXPECT_NEAR(raw_read[axis], mean[axis], 0.002) << axis;
        EXPECT_NEAR(scaled_read[axis], scaled[axis], 0.000002) << axis;
    }
    /* What was read, in one line after the load's. */
    std::string read = "read " + track + " (track): 3 fixes in 1 track, 1 segment\n";
    // The comparison runs to the end of the output, so any extra line after "recorded speed" fails
    // it. If the curve-fitting line is absent, find returns npos and substr throws
    // std::out_of_range, which gtest reports as a failure of the test.
    EXPECT_EQ(out.substr(out.find("fill in all curve fitting stuff\n")),
              "fill in all curve fitting stuff\n"
              "checking if any frames do not have curves\n"
              "Frame #0 is empty \nFrame #2 is empty \n"
              "CubicFrames size = 1\nLinearFrames size = 1\nBesselFrames size = 0\n"
              "heights: none in the file, 1.0 m\n" +
                  read +
                  /* The statistics: the distance is geod's (test_statistics.cpp). */
                  "fixes: 3 (0 skipped)\n"
                  "start: 2010-08-05 14:23:59 UTC\n"
                  "elapsed: 0:00:20\n"
                  "distance: 1.494 km\n"
                  "end: 2010-08-05 14:24:19 UTC\n"
                  "moving time: 0:00:20\n"
                  "moving speed: 268.9 km/h\n"
                  "max speed: 268.9 km/h\n"
                  "recorded speed: 2.4 to 5.6 km/h\n");
    expect_trevan_window(&run);
    e2e_kill(&run.viewer.p);
    expect_no_sanitizer_report(run);
}

/* Generous: the first line comes 5 s after the first picture, later under ASan. */
const double FPS_LINE_SECONDS = 60.0;

/* The output after the statistics block's last line. */
std::string after_statistics(const std::string& out)
{
    // The search starts at the newline before "recorded speed", so a "recorded speed" at the very
    // start of the output is not found. An output without that line gives an empty string.
    size_t at = out.find("\nrecorded speed: ");
    return at == std::string::npos ? "" : out.substr(out.find('\n', at + 1) + 1);
}

TEST(Startup, WithFpsPrintsTheFramesOfEveryFiveSecondsAfterTheStatistics)
{
    KestrimRun run;
    std::string track = source_path("tests/fixtures/three-fixes.track");
    ASSERT_TRUE(start_kestrim(&run, {"--fps", track})) << run.viewer.p.out;
    // The FPS line may arrive well after start-up, so the wait polls the output up to
    // FPS_LINE_SECONDS.
    ASSERT_TRUE(e2e_wait_output(&run.viewer.p, " FPS\n", FPS_LINE_SECONDS)) << run.viewer.p.out;
    std::string line = after_statistics(run.viewer.p.out);
    // Only the first line after the statistics is kept: the FPS line must come directly after
    // them.
    line = line.substr(0, line.find('\n') + 1);
    std::smatch m;
    // Both the seconds and the rate must be printed with exactly one decimal digit, so the whole
    // line is matched, including its newline.
    ASSERT_TRUE(std::regex_match(line, m,
                                 std::regex("([0-9]+) frames in ([0-9]+\\.[0-9]) seconds = "
                                            "([0-9]+\\.[0-9]) FPS\n")))
        << run.viewer.p.out;
    // The printed seconds are rounded, so the rate is allowed 0.05 plus 1%. For example, 300
    // frames over an unrounded 5.04 s print as 5.0 s and a rate of 59.5, while 300 / 5.0 gives 60.
    // The difference of 0.5 is within 0.05 + 0.6.
    double frames = std::stod(m[1].str()), seconds = std::stod(m[2].str());
    EXPECT_GE(frames, 1);
    EXPECT_GE(seconds, 5.0);
    /* The rate is the frames over the unrounded seconds. */
    EXPECT_NEAR(std::stod(m[3].str()), frames / seconds, 0.05 + frames / seconds * 0.01) << line;
    // Without the benchmark variable no first-picture line appears at all.
    EXPECT_EQ(run.viewer.p.out.find("first picture"), std::string::npos) << run.viewer.p.out;
    e2e_kill(&run.viewer.p);
    expect_no_sanitizer_report(run);
}

/* The benchmark's line: once, after the statistics, counted from the
   monotonic clock's reading it was given; nothing for a value that is no
   reading. */
TEST(Startup, TheBenchmarksVariableTellsTheFirstPictureOnce)
{
    // A current monotonic reading is taken just before the viewer starts, so the time the viewer
    // measures from it must be positive. "yes" parses as no reading, and the viewer must stay
    // silent.
    const struct {
        std::string value;
        bool printed;
    } cases[] = {{std::to_string(monotonic_seconds()), true}, {"yes", false}};
    for (const auto& c : cases) {
        KestrimRun run;
        std::string track = source_path("tests/fixtures/three-fixes.track");
        // The last argument puts env before the viewer's command, so the variable is set for the
        // viewer alone and not for this test process.
        ASSERT_TRUE(start_kestrim(&run, {"--fps", track}, KESTRIM_START_SECONDS,
                                  {"env", "KESTRIM_BENCH_FIRST_PICTURE=" + c.value}))
            << run.viewer.p.out;
        /* Frames have been drawn once the --fps line is there. */
        ASSERT_TRUE(e2e_wait_output(&run.viewer.p, " FPS\n", FPS_LINE_SECONDS)) << run.viewer.p.out;
        std::string after = after_statistics(run.viewer.p.out);
        if (!c.printed) {
            EXPECT_EQ(after.find("first picture"), std::string::npos) << after;
        } else {
            double seconds = -1;
            // The first-picture line must be the very first one after the statistics, because
            // sscanf matches from the start of that text.
            ASSERT_EQ(sscanf(after.c_str(), "first picture after %lf s\n", &seconds), 1) << after;
            EXPECT_TRUE(std::isfinite(seconds) && seconds > 0) << after;
            // The search starts at 1, past the match at 0, so a second first-picture line anywhere
            // later fails the test.
            EXPECT_EQ(after.find("first picture", 1), std::string::npos) << after;
        }
        e2e_kill(&run.viewer.p);
        expect_no_sanitizer_report(run);
    }
}

/* Runs kestrim with no display at all: an option that opened a window
   would fail here. */
int run_without_display(const std::vector<std::string>& args, std::string* out)
{
    // env -u removes DISPLAY before running the binary, so any attempt to open a window fails.
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", KESTRIM_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    int code = -1;
    std::string err;
    e2e_run(nullptr, argv, 30, out, &err, &code);
    // Sanitizer findings are looked for in stderr even though only stdout and the exit status are
    // returned.
    EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
    return code;
}

std::string project_version()
{
    // The version is taken from the build file itself, so these tests follow the version without
    // being edited.
    std::ifstream in(source_path("CMakeLists.txt"));
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    size_t at = all.find("project(kestrim VERSION ");
    EXPECT_NE(at, std::string::npos);
    // sizeof counts the literal's terminating NUL, so 25 - 1 moves past the 24 characters of the
    // prefix.
    at += sizeof "project(kestrim VERSION " - 1;
    // The version ends at the first space or closing parenthesis, whichever comes first.
    return all.substr(at, all.find_first_of(" )", at) - at);
}

TEST(Options, HelpAndVersionPrintAndExitWithoutAWindow)
{
    for (const char* help : {"-h", "--help"}) {
        std::string out;
        EXPECT_EQ(run_without_display({help}, &out), 0) << help;
        // 15 is the length of "usage: kestrim ", so only the beginning of the help text is pinned
        // down.
        EXPECT_EQ(out.compare(0, 15, "usage: kestrim "), 0) << out;
        EXPECT_NE(out.find("kestrim-import"), std::string::npos) << out;
        EXPECT_NE(out.find("man kestrim"), std::string::npos) << out;
    }
    std::string out;
    EXPECT_EQ(run_without_display({"--version"}, &out), 0);
    EXPECT_EQ(out, "kestrim " + project_version() + "\n");
}

TEST(Options, AnUnknownOptionIsNamedWithTheUsageAndStatusTwo)
{
    // Single-dash words such as -display and -geometry must be refused here too, with the usage
    // text and status 2.
    for (const char* option : {"-x", "--bogus", "-display", "-geometry"}) {
        std::string out;
        // A file name follows each option, so the refusal does not depend on the file being
        // absent.
        EXPECT_EQ(run_without_display({option, "ride.track"}, &out), 2) << option;
        std::string said = std::string("kestrim: unknown option ") + option + "\nusage: kestrim ";
        EXPECT_EQ(out.compare(0, said.size(), said), 0) << out;
    }
}

TEST(Options, AfterTwoDashesAFileMayBeginWithADash)
{
    E2eTempDir dir;
    std::string name = "-geometry"; /* freeglut would take it for its option */
    std::string path = dir.path + "/" + name;
    std::ofstream(path) << "D=2010-08-05T14:25:08,P=45.7720898 14.3575674,V=0.385\n";
    // Running from the temporary directory makes the bare name "-geometry" a path relative to it.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    KestrimRun run;
    bool started = start_kestrim(&run, {"--", name});
    // The test goes back to the source directory before the ASSERT on the start. A failed start
    // therefore does not leave later tests in a directory that E2eTempDir removes.
    ASSERT_EQ(chdir(KESTRIM_SOURCE_DIR), 0);
    ASSERT_TRUE(started) << run.viewer.p.out << e2e_stderr(run.viewer.p);
    // The 16 characters are the file line plus the "f" of "file parsed", which shows the name was
    // taken as a file and the load went on.
    EXPECT_EQ(run.viewer.p.out.compare(0, 16, "file -geometry\nf"), 0) << run.viewer.p.out;
    EXPECT_NE(run.viewer.p.out.find("Reading coordinates from -geometry\n"
                                    "calculate center of gravity\n"),
              std::string::npos)
        << run.viewer.p.out;
    expect_trevan_window(&run);
    e2e_kill(&run.viewer.p);
    expect_no_sanitizer_report(run);
}

TEST(ManualPage, NamesTheVersionOfTheBuild)
{
    std::ifstream in(source_path("docs/kestrim.1"));
    std::string first;
    std::getline(in, first);
    // The first line of the manual page must hold the quoted name and version, the same string
    // that --version prints.
    EXPECT_NE(first.find("\"Kestrim " + project_version() + "\""), std::string::npos) << first;
}

/* Every long option --help names has one entry in the manual: an option
   described twice reads as two options, and one left out is not there. */
TEST(ManualPage, DescribesEachOptionOfTheHelpOnce)
{
    std::string help, err;
    ASSERT_TRUE(e2e_run(nullptr, {KESTRIM_BINARY, "--help"}, 30, &help, &err)) << err;
    std::set<std::string> options;
    // A help line counts as an option when it is indented and optionally starts with a short form
    // "-x, ". Only the long name after "--" is kept.
    std::regex option_in_help("^ +(?:-[a-z], )?--([a-z][a-z-]*)");
    for (const std::string& line : e2e_lines(help)) {
        std::smatch m;
        if (std::regex_search(line, m, option_in_help))
            options.insert(m[1]);
    }
    // Requiring at least five names catches a help format the pattern no longer matches, which
    // would otherwise pass with nothing to check.
    ASSERT_GE(options.size(), 5u) << help;
    std::map<std::string, int> entries;
    std::ifstream in(source_path("docs/kestrim.1"));
    // In roff source a dash is written "\-", so the pattern matches the backslashes literally, and
    // the captured name may still hold "\-".
    std::regex entry("^\\.B[IR]? (?:\\\\-[a-z] \", \" )?\\\\-\\\\-([a-z][a-z\\\\-]*)");
    std::string line, previous;
    while (std::getline(in, line)) {
        std::smatch m;
        // Only a line directly after ".TP" is an entry's tag; mentions of an option anywhere else
        // do not count.
        if (previous == ".TP" && std::regex_search(line, m, entry)) {
            // Removing the backslashes turns a name such as "a\-b" into "a-b", the spelling --help
            // uses.
            std::string name = std::regex_replace(m[1].str(), std::regex("\\\\"), "");
            ++entries[name];
        }
        previous = line;
    }
    // operator[] gives 0 for an option with no entry, so both a missing entry (0) and a doubled
    // one (2) fail.
    for (const std::string& option : options)
        EXPECT_EQ(entries[option], 1) << "--" << option;
}

/* The KEYS entries of docs/kestrim.1 are made from the table of keys: an
   entry written there by hand, or a row of the table changed without
   making them again, shows here. */
TEST(ManualPage, KeyEntriesAreTheTablesAndNameEachKeyOnce)
{
    std::string page = e2e_read_file(source_path("docs/kestrim.1"));
    std::string made;
    // with_manual_keys rebuilds the page with the table's key entries and fails when the begin
    // marker is absent.
    ASSERT_TRUE(with_manual_keys(page, &made)) << "no line " << MANUAL_KEYS_BEGIN;
    // The whole page is compared, so a hand edit anywhere between the markers, or a changed table
    // row, shows up here.
    EXPECT_TRUE(made == page)
        << "docs/kestrim.1's keys are not the table's: cmake --build --preset release "
           "--target manual_keys makes them again";

    /* Read back: the bold words of each tag between the markers are the
       keys, and they are the table's, each once. */
    std::multiset<std::string> in_page, in_table;
    // Both markers must be present, with the begin marker first, before the text between them is
    // read.
    size_t from = page.find(MANUAL_KEYS_BEGIN), to = page.find(MANUAL_KEYS_END);
    ASSERT_LT(from, to);
    std::string previous;
    std::regex argument("\"([^\"]*)\"|(\\S+)");
    for (const std::string& line : e2e_lines(page.substr(from, to - from))) {
        // A tag is either .B, a single bold key, or .BR, which alternates bold keys with roman
        // text between them.
        if (previous == ".TP" && (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0)) {
            std::string args = line.substr(line.find(' ') + 1);
            // The arguments alternate bold and roman, so only the even-numbered ones, counting
            // from 0, are keys. A quoted argument is taken whole, spaces included.
            int n = 0;
            for (std::sregex_iterator m(args.begin(), args.end(), argument), end; m != end; ++m)
                if (n++ % 2 == 0) /* bold, the key; then the roman between keys */
                    in_page.insert(std::regex_replace(
                        (*m)[1].matched ? (*m)[1].str() : (*m)[2].str(), std::regex("\\\\-"), "-"));
        } else if (previous == ".TP") {
            // Every ".TP" tag between the markers must name keys; any other tag line is reported.
            ADD_FAILURE() << "a tag that names no key: " << line;
        }
        previous = line;
    }
    // Each row's key list ends at an entry whose code is 0.
    for (int i = 0; i < KEY_ROW_COUNT; ++i)
        for (const KeyBinding* key = KEY_ROWS[i].keys; key->code != 0; ++key)
            in_table.insert(key_name(key->code, true));
    // Multisets keep duplicates, so a key that is named twice in the page, or listed twice in the
    // table, makes them differ.
    EXPECT_EQ(in_page, in_table);
}

} // namespace
