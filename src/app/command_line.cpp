/*
 * command_line.cpp - the viewer's options, its usage and its version.
 *
 * Entry points: parse_command_line(), print_usage(), print_version().
 */
#include "command_line.h"

#include "../base/messages.h"
#include "../state/keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef KESTRIM_VERSION
// The version --version prints when the build defines no KESTRIM_VERSION of its own.
#define KESTRIM_VERSION "unknown"
#endif

// USAGE ends at "In the window:" because print_usage() puts the key table's text straight after it
// and then USAGE_END, so a line added at the end here lands above the keys.
static const char USAGE[] =
    "usage: kestrim [OPTION]... [--] FILE|FOLDER...\n"
    "Shows recorded GPS tracks in 3D in a window. FILE is a GPS file, opened\n"
    "directly (GPX, TCX, FIT, KML, IGC, NMEA: gpsbabel converts it), or a\n"
    "track file, one fix a line:\n"
    "  D=2010-08-05T14:25:08,P=45.7720898 14.3575674,V=0.385,A=551.0\n"
    "(UTC time, latitude and longitude in degrees, speed in mph, altitude in m).\n"
    "A FOLDER gives every GPS file in it and its subfolders; the tracks of\n"
    "several files are shown in the order they began.\n"
    "kestrim-import converts a GPS file into a track file once, to keep.\n"
    "\n"
    "Options:\n"
    "      --format NAME  FILE is of gpsbabel's format NAME (gpsbabel -h lists them)\n"
    "      --stats        print the statistics and exit, without a window\n"
    "      --units NAME   every figure in metric (km, km/h, m; the default) or\n"
    "                     imperial units (mi, mph, ft)\n"
    "      --screenshot OUT.png\n"
    "                     draw FILE's start view into OUT.png and exit; without\n"
    "                     a display that opens, in a private Xvfb of its own\n"
    "      --keys LIST    keys pressed before that picture, as \"b 2 k i F1 PgUp\"\n"
    "      --force        let that picture replace a file that is not a PNG\n"
    "      --fps          print the frames drawn in every 5 seconds\n"
    "      --no-lod       draw every point at every zoom (slower on long tracks)\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "      --             end of the options: the next arguments are files\n"
    "\n"
    "In the window:\n";

/* The usage after the window's main controls, which the table of keys lists. */
static const char USAGE_END[] = "\nThe manual: man kestrim (docs/kestrim.1 in the source tree).\n";

// The caller prints "kestrim: PROBLEM ARGUMENT", so a problem is worded to run on into its
// argument, as "unknown option --foo". Everything but these fields is zeroed, and units stay
// metric.
static CommandLine bad_usage(const char* argument, const char* problem)
{
    CommandLine command = {};
    command.action = COMMAND_BAD_USAGE;
    command.units = UNITS_METRIC;
    command.wrong_argument = argument;
    command.problem = problem;
    return command;
}

/* A key of a --keys list that cannot be pressed, kept for the message. */
static char refused_key[32];

/* The names of the arrows and pages in a --keys list. */
static const struct {
    const char* name;
    NamedKey key;
} NAMED_KEYS[] = {
    {"Left", KEY_LEFT},    {"Right", KEY_RIGHT},    {"Up", KEY_UP},     {"Down", KEY_DOWN},
    {"PgUp", KEY_PAGE_UP}, {"PgDn", KEY_PAGE_DOWN}, {"Home", KEY_HOME},
};

// A name must match a table entry whole and in case: the lengths are compared first, so "Le" and
// "Lefty" fail, and "left" falls through to read_key's other tests, which refuse it.
static bool read_named_key(const char* name, size_t length, KeyPress* key)
{
    for (const auto& named : NAMED_KEYS)
        if (strlen(named.name) == length && strncmp(named.name, name, length) == 0) {
            key->named = named.key;
            return true;
        }
    return false;
}

/* One key of a --keys list: a character, F1 to F12, or an arrow or page
   key by name.  q would end the viewer before its picture, and p write
   another one. */
static bool read_key(const char* name, size_t length, KeyPress* key)
{
    // All three fields are cleared first, so the one field set below is the only one that names
    // the key.
    key->character = 0;
    key->function_key = 0;
    key->named = KEY_NONE;
    if (read_named_key(name, length, key))
        return true;
    if (length == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        // Only printable ASCII from '!' to '~' is taken, so space and control characters are
        // refused; q, Q and p are refused, but P passes.
        if (c == 'q' || c == 'Q' || c == 'p' || c < '!' || c > '~')
            return false;
        key->character = c;
        return true;
    }
    // Only "F" and a digit 1 to 9, two or three characters long, get past this test: "F0", "F" and
    // "F123" are refused here, and "F13" to "F99" by the range check below.
    if (name[0] != 'F' || length > 3 || name[1] < '1' || name[1] > '9')
        return false;
    // The digits are copied into a terminated buffer because name is not terminated at length; for
    // "F1" the buffer is "1", and for "F12" it is "12".
    char digits[3] = {name[1], length == 3 ? name[2] : '\0', '\0'};
    char* end = nullptr;
    long number = strtol(digits, &end, 10);
    key->function_key = static_cast<int>(number);
    // A key is accepted only when strtol read every digit and the number is 1 to 12: "F1x" stops
    // at 'x', and "F13" reads 13, out of range.
    return *end == '\0' && number >= 1 && number <= 12;
}

/* The keys of a --keys list, separated by spaces; null when they can all
   be pressed, else what is wrong, with the argument at fault in *wrong. */
static const char* read_keys(const char* list, CommandLine* command, const char** wrong)
{
    // Clearing the count makes a second --keys replace the first list rather than add to it.
    command->key_count = 0;
    const char* at = list;
    while (*at != '\0') {
        if (*at == ' ' || *at == '\t') {
            ++at;
            continue;
        }
        // The key runs to the next space or tab or to the end of the list, and is read in place by
        // its length.
        size_t length = strcspn(at, " \t");
        // The count is checked before a key past MAX_KEYS is read, so keys[] is never written past
        // its end. The whole list is named as wrong.
        if (command->key_count == MAX_KEYS) {
            *wrong = list;
            return "at most 32 keys, not";
        }
        if (!read_key(at, length, &command->keys[command->key_count])) {
            // The key is copied into the static buffer because wrong_argument is printed after
            // this call returns; a key longer than 31 characters is cut short.
            snprintf(refused_key, sizeof refused_key, "%.*s", static_cast<int>(length), at);
            *wrong = refused_key;
            return "keys are one character but q and p, F1 to F12, or Left Right Up Down "
                   "PgUp PgDn Home, not";
        }
        command->key_count += 1;
        at += length;
    }
    return nullptr;
}

// A single pass reads the arguments. --help and --version end it at once, so a fault after them
// goes unseen, while one before them has already returned. The checks that tie --stats,
// --screenshot, --keys and --force together wait until every argument is read, so those options
// may come in any order.
CommandLine parse_command_line(int argc, char** argv)
{
    CommandLine command = {};
    command.action = COMMAND_VIEW;
    command.units = UNITS_METRIC;
    const char* stats_option = nullptr; /* the --stats given, to name when no file follows */
    const char* keys_option = nullptr;  /* the --keys given, to name without --screenshot */
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // A lone "-" and an empty argument are files, as is every argument after "--".
        bool is_option = !options_ended && argument[0] == '-' && argument[1] != '\0';
        if (!is_option) {
            // path keeps the first file only, while paths collects every file, the first included.
            if (command.path == nullptr)
                command.path = argument;
            command.paths.push_back(argument);
        } else if (strcmp(argument, "--") == 0) {
            options_ended = true;
        } else if (strcmp(argument, "-h") == 0 || strcmp(argument, "--help") == 0) {
            command.action = COMMAND_HELP;
            return command;
        } else if (strcmp(argument, "--version") == 0) {
            command.action = COMMAND_VERSION;
            return command;
        } else if (strcmp(argument, "--format") == 0) {
            if (i + 1 >= argc)
                return bad_usage(argument, "a gpsbabel format name must follow");
            command.format = argv[++i];
        } else if (strcmp(argument, "--stats") == 0) {
            stats_option = argument;
        } else if (strcmp(argument, "--screenshot") == 0) {
            // An empty output name is refused here, while --format and --keys take an empty value;
            // an empty key list gives no keys.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return bad_usage(argument, "a PNG file name must follow");
            command.screenshot = argv[++i];
        } else if (strcmp(argument, "--keys") == 0) {
            if (i + 1 >= argc)
                return bad_usage(argument, "a list of keys must follow");
            keys_option = argument;
            const char* wrong = nullptr;
            const char* problem = read_keys(argv[++i], &command, &wrong);
            if (problem != nullptr)
                return bad_usage(wrong, problem);
        } else if (strcmp(argument, "--force") == 0) {
            command.force = true;
        } else if (strcmp(argument, "--fps") == 0) {
            command.fps_report = true;
        } else if (strcmp(argument, "--no-lod") == 0) {
            command.no_lod = true;
        } else if (strcmp(argument, "--units") == 0) {
            if (i + 1 >= argc)
                return bad_usage(argument, "metric or imperial must follow");
            // After ++i, argv[i] is the unrecognised units name, so the message names that word
            // rather than "--units".
            if (!units_named(argv[++i], &command.units))
                return bad_usage(argv[i], "units are metric or imperial, not");
        } else {
            return bad_usage(argument, "unknown option");
        }
    }
    // The action becomes COMMAND_STATS only after the loop, so --help or --version anywhere still
    // wins. --stats with --screenshot is refused whichever comes first.
    if (stats_option != nullptr) {
        if (command.path == nullptr)
            return bad_usage(stats_option, "a file must be given to");
        if (command.screenshot != nullptr)
            return bad_usage("--screenshot", "one of --stats and");
        command.action = COMMAND_STATS;
    }
    if (command.screenshot != nullptr && command.path == nullptr)
        return bad_usage("--screenshot", "a file must be given to");
    if (keys_option != nullptr && command.screenshot == nullptr)
        return bad_usage(keys_option, "--screenshot must be given for");
    if (command.force && command.screenshot == nullptr)
        return bad_usage("--force", "--screenshot must be given for");
    return command;
}

void print_usage()
{
    // The key table's text is placed between USAGE, which ends at "In the window:", and USAGE_END.
    say("%s%s%s", USAGE, key_list_text(KEY_LIST_USAGE).c_str(), USAGE_END);
}

void print_version()
{
    say("kestrim %s\n", KESTRIM_VERSION);
}
