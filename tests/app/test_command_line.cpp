/*
 * test_command_line.cpp - what the viewer makes of its arguments.
 */
#include "app/command_line.h"
#include "support/key_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A path is compared only for COMMAND_VIEW and COMMAND_STATS, and wrong only when it is non-null.
// A null wrong lets a case that names no single argument be refused without checking which one.
struct ArgumentCase {
    std::vector<std::string> args; /* after the program's name */
    CommandAction action;
    const char* path;  /* expected, or null */
    const char* wrong; /* expected, or null */
};

// kept and argv are static because the CommandLine returned can point into these strings. A
// result's strings therefore stay good only until the next parse() call, so each result is checked
// before another parse. argv ends with a null entry like main's, and that entry is not counted in
// argc.
CommandLine parse(std::vector<std::string> args)
{
    static std::vector<std::string> kept;
    kept = args;
    kept.insert(kept.begin(), "kestrim");
    static std::vector<char*> argv;
    argv.clear();
    for (std::string& a : kept)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return parse_command_line(static_cast<int>(kept.size()), argv.data());
}

// Each case is parsed on its own; its expectations cover the action, the first path, and the
// argument blamed for bad usage.
TEST(CommandLine, ReadsTheFileTheOptionsAndTheEndOfOptions)
{
    const ArgumentCase cases[] = {
        {{}, COMMAND_VIEW, nullptr, nullptr},
        {{"ride.track"}, COMMAND_VIEW, "ride.track", nullptr},
        {{"-h"}, COMMAND_HELP, nullptr, nullptr},
        {{"--help"}, COMMAND_HELP, nullptr, nullptr},
        {{"ride.track", "--help"}, COMMAND_HELP, nullptr, nullptr},
        {{"--version"}, COMMAND_VERSION, nullptr, nullptr},
        {{"-x"}, COMMAND_BAD_USAGE, nullptr, "-x"},
        {{"--bogus", "ride.track"}, COMMAND_BAD_USAGE, nullptr, "--bogus"},
        /* GLUT's own options are not taken: they are unknown here. */
        {{"-display", ":0", "ride.track"}, COMMAND_BAD_USAGE, nullptr, "-display"},
        {{"-geometry"}, COMMAND_BAD_USAGE, nullptr, "-geometry"},
        {{"--", "-x.track"}, COMMAND_VIEW, "-x.track", nullptr},
        {{"--", "--help"}, COMMAND_VIEW, "--help", nullptr},
        {{"--", "--"}, COMMAND_VIEW, "--", nullptr},
        {{"-"}, COMMAND_VIEW, "-", nullptr}, /* a file named "-" */
        /* Several files: the first is path, all are paths. */
        {{"a.gpx", "b.track"}, COMMAND_VIEW, "a.gpx", nullptr},
        {{"a.gpx", "--", "b.track"}, COMMAND_VIEW, "a.gpx", nullptr},
        {{"--format", "gpx", "ride.txt"}, COMMAND_VIEW, "ride.txt", nullptr},
        {{"ride.txt", "--format", "nmea"}, COMMAND_VIEW, "ride.txt", nullptr},
        {{"ride.txt", "--format"}, COMMAND_BAD_USAGE, nullptr, "--format"},
        /* The statistics alone, wherever the option stands. */
        {{"--stats", "ride.track"}, COMMAND_STATS, "ride.track", nullptr},
        {{"ride.gpx", "--stats", "--format", "gpx"}, COMMAND_STATS, "ride.gpx", nullptr},
        {{"--stats"}, COMMAND_BAD_USAGE, nullptr, "--stats"},
        {{"--stats", "--help"}, COMMAND_HELP, nullptr, nullptr},
        {{"--", "--stats"}, COMMAND_VIEW, "--stats", nullptr},
        {{"--stats", "a.track", "b.track"}, COMMAND_STATS, "a.track", nullptr},
        {{"--units", "imperial", "ride.track"}, COMMAND_VIEW, "ride.track", nullptr},
        {{"--stats", "x", "--units", "metric"}, COMMAND_STATS, "x", nullptr},
        {{"--units", "furlongs", "--stats", "x"}, COMMAND_BAD_USAGE, nullptr, "furlongs"},
        {{"--units", "Imperial", "x"}, COMMAND_BAD_USAGE, nullptr, "Imperial"},
        {{"x", "--units"}, COMMAND_BAD_USAGE, nullptr, "--units"},
    };
    // name is the arguments joined with a leading space each, e.g. " --bogus ride.track", and is
    // printed beside any failed check.
    for (const ArgumentCase& c : cases) {
        std::string name;
        for (const std::string& a : c.args)
            name += " " + a;
        CommandLine command = parse(c.args);
        EXPECT_EQ(command.action, c.action) << name;
        if (c.action == COMMAND_VIEW || c.action == COMMAND_STATS) {
            EXPECT_STREQ(command.path, c.path) << name;
        }
        if (c.wrong != nullptr) {
            EXPECT_STREQ(command.wrong_argument, c.wrong) << name;
        }
    }
    // --format's value is passed through as given, not checked here, and it is null when the
    // option is absent.
    EXPECT_STREQ(parse({"--format", "garmin_fit", "x"}).format, "garmin_fit");
    EXPECT_EQ(parse({"x"}).format, nullptr);
    /* Every file and folder, in order, options among them or not. */
    CommandLine several = parse({"a", "--units", "imperial", "b", "--", "-c"});
    // paths holds every non-option in order, whether options stand between them or not. "-c" after
    // "--" is a path, so there are three: a, b, -c.
    EXPECT_EQ(several.action, COMMAND_VIEW);
    EXPECT_STREQ(several.path, "a");
    ASSERT_EQ(several.paths.size(), 3u);
    EXPECT_STREQ(several.paths[1], "b");
    EXPECT_STREQ(several.paths[2], "-c");
    // Beside wrong_argument, a refused option also gets a reason in problem.
    EXPECT_STREQ(parse({"-q"}).problem, "unknown option");
    EXPECT_EQ(parse({"x"}).units, UNITS_METRIC);
    EXPECT_EQ(parse({"--units", "imperial", "x"}).units, UNITS_IMPERIAL);
    // With --units given twice, the later value wins.
    EXPECT_EQ(parse({"--units", "imperial", "--units", "metric", "x"}).units, UNITS_METRIC);
}

/* --screenshot OUT with the one file, and the keys of --keys before it. */
TEST(CommandLine, ReadsTheScreenshotAndTheKeysPressedBeforeIt)
{
    // A screenshot run is an ordinary view with one file; without --keys and --force, key_count is
    // 0 and force is false.
    CommandLine shot = parse({"--screenshot", "out.png", "ride.track"});
    EXPECT_EQ(shot.action, COMMAND_VIEW);
    EXPECT_STREQ(shot.screenshot, "out.png");
    EXPECT_STREQ(shot.path, "ride.track");
    EXPECT_EQ(shot.key_count, 0);
    EXPECT_FALSE(shot.force);
    // --force is accepted together with --screenshot; the refused table shows it is not accepted
    // alone.
    EXPECT_TRUE(parse({"--force", "--screenshot", "out.png", "ride.track"}).force);
    EXPECT_EQ(parse({"ride.track"}).screenshot, nullptr);

    // Each list is split on spaces and tabs. An empty list gives no keys, and named keys are
    // written as the number the test expects for each, e.g. PgUp as "#5".
    const struct {
        const char* list;
        std::string pressed; /* characters, Fn for a function key, #n for a named key */
    } lists[] = {
        {"b 2 k i", "b 2 k i"},
        {"  x\tX  ", "x X"},
        {"F1 F12 + ?", "F1 F12 + ?"},
        {"PgUp PgDn Home Left Right Up Down", "#5 #6 #7 #1 #2 #3 #4"},
        {"", ""},
    };
    for (const auto& l : lists) {
        // --keys comes before --screenshot here, because the refused table shows it is turned down
        // after it or without it.
        CommandLine command = parse({"--keys", l.list, "--screenshot", "o.png", "t.track"});
        ASSERT_EQ(command.action, COMMAND_VIEW) << l.list << ": " << command.problem;
        std::string pressed;
        // Each key is rebuilt as its character if it has one, else its named key, else its
        // function key. Keys are joined with one space, so "  x\tX  " comes back as "x X".
        for (int i = 0; i < command.key_count; ++i) {
            const KeyPress& key = command.keys[i];
            pressed += pressed.empty() ? "" : " ";
            if (key.character != 0)
                pressed += static_cast<char>(key.character);
            else if (key.named != KEY_NONE)
                pressed += "#" + std::to_string(key.named);
            else
                pressed += "F" + std::to_string(key.function_key);
        }
        EXPECT_EQ(pressed, l.pressed) << l.list;
    }

    // The list holds MAX_KEYS + 1 keys, one more than allowed, so it must be refused. Its case
    // leaves wrong null, because no single key is to blame.
    std::string many;
    for (int i = 0; i <= MAX_KEYS; ++i)
        many += "b ";
    // Every case must end in COMMAND_BAD_USAGE; wrong, when given, is the argument blamed. It is
    // the key itself for a bad key and the option for a misplaced one.
    const ArgumentCase refused[] = {
        {{"--screenshot"}, COMMAND_BAD_USAGE, nullptr, "--screenshot"},
        {{"--screenshot", "", "t.track"}, COMMAND_BAD_USAGE, nullptr, "--screenshot"},
        {{"--screenshot", "o.png"}, COMMAND_BAD_USAGE, nullptr, "--screenshot"},
        {{"--stats", "--screenshot", "o.png", "t.track"},
         COMMAND_BAD_USAGE,
         nullptr,
         "--screenshot"},
        {{"--keys", "b", "t.track"}, COMMAND_BAD_USAGE, nullptr, "--keys"},
        {{"--force", "t.track"}, COMMAND_BAD_USAGE, nullptr, "--force"},
        {{"--screenshot", "o.png", "t.track", "--keys"}, COMMAND_BAD_USAGE, nullptr, "--keys"},
        /* q would quit before the picture, p write another. */
        {{"--keys", "b q", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "q"},
        {{"--keys", "Q", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "Q"},
        {{"--keys", "p", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "p"},
        {{"--keys", "bk", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "bk"},
        {{"--keys", "F0", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "F0"},
        {{"--keys", "F13", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "F13"},
        {{"--keys", "F1x", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "F1x"},
        {{"--keys", "PgUpx", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "PgUpx"},
        {{"--keys", "pgup", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "pgup"},
        {{"--keys", "\x01", "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, "\x01"},
        {{"--keys", many, "--screenshot", "o.png", "t"}, COMMAND_BAD_USAGE, nullptr, nullptr},
    };
    for (const ArgumentCase& c : refused) {
        std::string name;
        for (const std::string& a : c.args)
            name += " " + a;
        CommandLine command = parse(c.args);
        EXPECT_EQ(command.action, COMMAND_BAD_USAGE) << name;
        if (c.wrong != nullptr) {
            EXPECT_STREQ(command.wrong_argument, c.wrong) << name;
        }
    }
}

/* The usage lists the table's main controls, row by row, between its
   options and the manual's name: a line written into it by hand would
   show here. */
TEST(Usage, ListsTheMainControlsOfTheTableAndNothingElse)
{
    // print_usage() writes to standard output, so that stream is captured for the length of the
    // call.
    testing::internal::CaptureStdout();
    print_usage();
    std::string usage = testing::internal::GetCapturedStdout();
    // The 15 characters compared are exactly "usage: kestrim ".
    EXPECT_EQ(usage.compare(0, 15, "usage: kestrim "), 0) << usage;
    const std::string head = "\nIn the window:\n", tail = "\nThe manual: man kestrim";
    // The key block is the text between "In the window:" and the manual line, and both markers
    // must be present, in that order.
    size_t from = usage.find(head), to = usage.find(tail);
    ASSERT_NE(from, std::string::npos) << usage;
    ASSERT_NE(to, std::string::npos) << usage;
    from += head.size();
    ASSERT_LT(from, to);
    std::string keys = usage.substr(from, to - from);
    // The block must equal the table's main controls exactly, so a row added or dropped by hand
    // fails here. The second check keeps both sides from matching by being empty.
    EXPECT_EQ(read_key_list(keys, 2, 17), table_controls(true)) << keys;
    EXPECT_GE(table_controls(true).size(), 10u) << "the main controls, at least";
    std::istringstream lines(usage);
    std::string line;
    // Every line of the usage, not just the key block, must fit in 79 characters.
    while (std::getline(lines, line))
        EXPECT_LE(line.size(), 79u) << line;
    // A few rows are checked as literal text, including their spacing and, for quit, the end of
    // the block's last line.
    for (const char* row : {"  left drag      act", "  b B / ?        ", "  q Q            quit\n"})
        EXPECT_NE(keys.find(row), std::string::npos) << row;
}

} // namespace
