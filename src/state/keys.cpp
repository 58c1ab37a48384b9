/*
 * keys.cpp - the table of the window's controls, and the texts made from
 * it: the help panel's lines, --help's key list and the manual's KEYS.
 *
 * The rows run in the order the panel lists them: the pointer, the curves
 * and colours, the panels, the view, the replay, then the original
 * program's keys.  A row is a line of the panel and an entry of the
 * manual; its keys may run different actions (". >" up, ", <" down).
 * Where a key has a shifted twin on the same key cap (. >, - _, 1 !), both
 * answer, so that Shift held makes no difference.
 *
 * Entry points: see keys.h.
 */
#include "keys.h"

/* clang-format off */
const KeyRow KEY_ROWS[] = {
    {"left drag", nullptr, {},
     "act in the mode: at start orbit the text overlay; Move, Scale, Rotate from the menus",
     true, nullptr},
    {"middle button", nullptr, {}, "menu: Move, Scale, Rotate (trackball)", true, nullptr},
    {"right button", nullptr, {}, "menu: Move, Scale, Reset, Exit", true, nullptr},
    {nullptr, nullptr,
     {{'b', ACTION_TOGGLE_CURVES}, {'B', ACTION_TOGGLE_CURVES}, {'/', ACTION_TOGGLE_CURVES},
      {'?', ACTION_TOGGLE_CURVES}},
     "raw fixes or the fitted curves", true,
     R"(show a curve list instead of the raw fixes, or the fixes again)"},
    {nullptr, nullptr,
     {{'1', ACTION_CURVES_LINEAR}, {'2', ACTION_CURVES_CUBIC}, {'3', ACTION_CURVES_BESSEL},
      {'!', ACTION_CURVES_LINEAR}, {'@', ACTION_CURVES_CUBIC}, {'#', ACTION_CURVES_BESSEL}},
     "curves: linear, cubic, Bessel", true,
     R"(choose the linear, cubic or Bessel curve list)"},
    {nullptr, nullptr, {{'v', ACTION_TOGGLE_TANGENTS}, {'V', ACTION_TOGGLE_TANGENTS}},
     "tangent lines or one Bessel segment", false,
     R"(draw every tangent handle instead of the Bessel segment of the curve index)"},
    {nullptr, nullptr,
     {{'.', ACTION_CURVE_INDEX_UP}, {'>', ACTION_CURVE_INDEX_UP},
      {',', ACTION_CURVE_INDEX_DOWN}, {'<', ACTION_CURVE_INDEX_DOWN}},
     "that segment: next, previous frame", false,
     R"(move the curve index up or down)"},
    {nullptr, nullptr,
     {{'+', ACTION_THRESHOLD_UP}, {'=', ACTION_THRESHOLD_UP},
      {'-', ACTION_THRESHOLD_DOWN}, {'_', ACTION_THRESHOLD_DOWN}},
     "colour bands wider, narrower", true,
     R"(widen or narrow the colour bands: the threshold one more or one less (not below 1))"},
    {nullptr, nullptr, {{'k', ACTION_NEXT_COLOURING}},
     "colouring: spacing, speed, recorded speed, height", true,
     R"(colour the points by the spacing between samples (the start), the speed
from distance and time, the recorded speed (V=) or the height; in the
spacing colouring the raw fixes stay red)"},
    {nullptr, nullptr,
     {{'t', ACTION_NEXT_TRACK}, {'T', ACTION_PREVIOUS_TRACK}, {'a', ACTION_ALL_TRACKS}},
     "select the next, previous track; all tracks", true,
     R"(select the next or the previous track of those opened, wrapping, or none
again: the others are drawn pale, the selected one over them, and the
statistics panel shows its figures above those of all; with several
tracks, k also colours each track in a hue of its own ("by track"))"},
    {nullptr, nullptr, {{'x', ACTION_RELIEF_HIGHER}, {'X', ACTION_RELIEF_LOWER}},
     "relief twice as high, half as high", true,
     R"(draw the relief twice or half as high, from 1x to 64x: each fix's height
above the lowest fix is multiplied)"},
    {nullptr, nullptr, {{'i', ACTION_TOGGLE_INFO_PANEL}}, "the track's statistics", true,
     R"(show or hide the statistics panel)"},
    {nullptr, nullptr, {{'o', ACTION_TOGGLE_ALL_PANELS}}, "hide or show all drawn over the track",
     false,
     R"(hide or show everything drawn over the track but the frames per second)"},
    {nullptr, nullptr, {{KEY_CODE_F1, ACTION_TOGGLE_HELP_PANEL}},
     "every control in a panel, on or off", true,
     R"(show or hide the help panel, every control and what it does)"},
    {"wheel", nullptr, {}, "zoom about the pointer", false, nullptr},
    {nullptr, nullptr,
     {{KEY_CODE_PAGE_UP, ACTION_ZOOM_IN}, {KEY_CODE_PAGE_DOWN, ACTION_ZOOM_OUT}},
     "zoom about the middle of the window", false,
     R"(zoom in or out about the middle of the window, as the wheel does)"},
    {nullptr, "arrows",
     {{KEY_CODE_LEFT, ACTION_TURN_LEFT}, {KEY_CODE_RIGHT, ACTION_TURN_RIGHT},
      {KEY_CODE_UP, ACTION_TURN_UP}, {KEY_CODE_DOWN, ACTION_TURN_DOWN}},
     "turn about the screen's axes", false,
     R"(turn the track by 10\(de about the screen's axes through the centre of the
view)"},
    {nullptr, nullptr, {{'u', ACTION_NORTH_UP}}, "north up, seen from straight above", false,
     R"(north up: the track seen from straight above its centre, local north up
the screen)"},
    {nullptr, nullptr, {{' ', ACTION_TOGGLE_REPLAY}}, "replay the ride by its times, or pause",
     true,
     R"(replay the ride: a magenta marker with a trail of the last minute travels
the track by the fixes' times, on the fitted cubic between two fixes, at
60 times real time to start; space again pauses it (paused at the end, it
starts again from the beginning).  A step of time over ten of the track's
usual steps and over 30 s, a pause in the recording, is crossed at once;
so is a step back in time (a clock set back), so that fixes play in file
order, and their number is said once a load)"},
    {nullptr, nullptr, {{'[', ACTION_REPLAY_SLOWER}, {']', ACTION_REPLAY_FASTER}},
     "replay half or twice as fast", true,
     R"(replay half or twice as fast, from 1 to 3600 times real time)"},
    {nullptr, nullptr, {{'{', ACTION_REPLAY_TO_START}, {'}', ACTION_REPLAY_TO_END}},
     "replay from the start, or at the end", true,
     R"(the replay's marker to the first or the last fix)"},
    {nullptr, nullptr, {{'g', ACTION_TOGGLE_FOLLOWING}}, "keep the replay's marker in the middle",
     true,
     R"(keep the replay's marker at the middle of the view, every control still
working; again, the view turns about the track's centre once more)"},
    {nullptr, nullptr, {{'j', ACTION_TOGGLE_COMMON_START}},
     "tracks together: common start or common clock", true,
     R"(with several tracks, each has its marker: on the common clock (at start)
each is where it was at the clock's time, shown while it records, and a
time no track records is crossed at once; from a common start each plays
its own time from 0, so that rides of one route race each other, and a
finished one stands at its end.  The panel lists the tracks furthest
along, and from a common start the leader's lead over the second; the
replay goes back to the start of the new play)"},
    {nullptr, nullptr, {{KEY_CODE_HOME, ACTION_RESET_VIEW}}, "reset the view, as r", false,
     R"(reset the view, as
.B r)"},
    {nullptr, nullptr, {{'l', ACTION_TOGGLE_LIGHTING}}, "lighting: points in the material's colour",
     false,
     R"(toggle lighting)"},
    {nullptr, nullptr, {{'m', ACTION_NEXT_MATERIAL}}, "material: red, grey (with lighting)", false,
     R"(switch the material between grey and red)"},
    {nullptr, nullptr,
     {{'s', ACTION_TOGGLE_SMOOTH_SHADING}, {'c', ACTION_TOGGLE_CARTOON}},
     "smooth shading, cartoon lights", false,
     R"(toggle smooth shading, or cartoon rendering (two coloured lights))"},
    {nullptr, nullptr, {{'f', ACTION_TOGGLE_POLYGON_MODE}}, "polygon mode (no polygons are drawn)",
     false,
     R"(switch the polygon mode)"},
    {nullptr, nullptr, {{'n', ACTION_REDRAW}, {'N', ACTION_REDRAW}}, "draw again", false,
     R"(redraw)"},
    {nullptr, nullptr, {{'r', ACTION_RESET_VIEW}}, "reset the view", true,
     R"(reset the view)"},
    /* NOTE: h prints the original program's own help text, ORIGINAL_HELP in
       base/original_lines.h, kept word for word on purpose: its upper-case keys
       (most of which do nothing here) and its misspelling "perspetive"
       included.  This row describes it; it does not replace it. */
    {nullptr, nullptr, {{'h', ACTION_PRINT_HELP}}, "the original short help on standard output",
     true,
     R"(print the original program's short help text on standard output, kept as
it was written)"},
    {nullptr, nullptr, {{'p', ACTION_WRITE_PICTURE}}, "the window as a PNG in this folder", true,
     R"(write the window's picture as a PNG into the current folder, under the first
name
.BI kestrim\- TRACK \- N .png
that no file has
.RI ( TRACK ,
the track file's name without its extension;
.BI kestrim\- N .png
without a track); a file that is there is never written over)"},
    {nullptr, nullptr, {{'q', ACTION_QUIT}, {'Q', ACTION_QUIT}}, "quit", true,
     R"(quit (exit status 0))"},
};
/* clang-format on */

const int KEY_ROW_COUNT = sizeof KEY_ROWS / sizeof KEY_ROWS[0];

// A roff comment line marking where the generated key list starts in the manual page;
// with_manual_keys() looks for it as a whole line, followed by a newline, and keeps it in place so
// the page can be regenerated again.
const char MANUAL_KEYS_BEGIN[] =
    ".\\\" keys: made from src/state/keys.cpp (cmake --build BUILD --target manual_keys)";
// The closing marker: everything between the two marker lines is replaced, and this line and what
// follows it are kept.
const char MANUAL_KEYS_END[] = ".\\\" keys: end";

// Scans the rows in table order, and each row's keys until a binding whose code is 0; rows written
// with {} stop at once. The first match wins, so a code bound in two rows would run the earlier
// row's action.
KeyAction key_action(int code)
{
    // Code 0 ends every key list and so can never name a key; zero and negative codes are answered
    // at once, without the scan.
    if (code <= 0)
        return ACTION_NONE;
    for (int i = 0; i < KEY_ROW_COUNT; ++i)
        for (const KeyBinding* key = KEY_ROWS[i].keys; key->code != 0; ++key)
            if (key->code == code)
                return key->action;
    return ACTION_NONE;
}

// Names the keys that print nothing readable by themselves; long_name only changes the page keys,
// "PgUp" in the panel and usage lists, "Page Up" in the manual.
std::string key_name(int code, bool long_name)
{
    switch (code) {
    case ' ': return "space";
    case KEY_CODE_F1: return "F1";
    case KEY_CODE_LEFT: return "Left";
    case KEY_CODE_RIGHT: return "Right";
    case KEY_CODE_UP: return "Up";
    case KEY_CODE_DOWN: return "Down";
    case KEY_CODE_PAGE_UP: return long_name ? "Page Up" : "PgUp";
    case KEY_CODE_PAGE_DOWN: return long_name ? "Page Down" : "PgDn";
    case KEY_CODE_HOME: return "Home";
    default: break;
    }
    // Any other code below KEY_CODE_SPECIAL is its own character, for example 'b' gives "b" and
    // '/' gives "/"; 0, negatives and unnamed special codes give "?".
    if (code > 0 && code < KEY_CODE_SPECIAL)
        return std::string(1, static_cast<char>(code));
    return "?";
}

// The pointer text comes first (mouse rows), then a row's own shown text ("arrows" for the four
// arrow keys), else the keys' short names joined by single spaces: the b row gives "b B / ?", the
// page row "PgUp PgDn".
std::string key_row_label(const KeyRow& row)
{
    if (row.pointer != nullptr)
        return row.pointer;
    if (row.shown != nullptr)
        return row.shown;
    std::string label;
    for (const KeyBinding* key = row.keys; key->code != 0; ++key)
        label += (label.empty() ? "" : " ") + key_name(key->code, false);
    return label;
}

/* ------------------------------------------------------------ text lists */

/* The shapes of the two lists: where the label starts, where the help
   starts, and the longest line. */
struct ListShape {
    // indent is the spaces before the label, help_column the 0-based column where the help text
    // starts on every line, width the longest line in characters.
    int indent, help_column, width;
};

// Panel lines: the label at column 0, the help from column 14, lines up to 60 characters.
static const ListShape PANEL_SHAPE = {0, 14, 60};
// --help lines: labels indented by 2, the help from column 17, lines up to 79 characters so they
// fit an 80-column terminal.
static const ListShape USAGE_SHAPE = {2, 17, 79};

/* text in lines of at most width - column characters, broken at spaces;
   each line after the first begins with column spaces. */
static std::string wrapped(const std::string& text, int column, int width)
{
    std::string out, line;
    size_t at = 0;
    // Words are split at every single space, so two spaces in a row give an empty word that is
    // kept as an extra space.
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // The test counts the first line as starting at column too, which holds because
        // key_list_text() places it there. With column 14 and width 60, a 40-character line plus a
        // 6-letter word needs 14 + 40 + 1 + 6 = 61 > 60, so the line breaks. A word longer than
        // the room is put alone on a line, not split.
        if (!line.empty() && column + line.size() + 1 + word.size() > static_cast<size_t>(width)) {
            // The finished line ends with a newline, and the next starts with column spaces so it
            // lines up under the first help line.
            out += line + "\n" + std::string(column, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line gets no newline; key_list_text() adds one per row. Empty text gives an empty
    // string.
    return out + line;
}

std::string key_list_text(KeyList list)
{
    // Any list other than the panel gets the usage shape.
    const ListShape& shape = list == KEY_LIST_PANEL ? PANEL_SHAPE : USAGE_SHAPE;
    std::string text;
    for (int i = 0; i < KEY_ROW_COUNT; ++i) {
        const KeyRow& row = KEY_ROWS[i];
        // The panel lists every row; --help lists only the rows marked for it.
        if (list == KEY_LIST_USAGE && !row.in_usage)
            continue;
        std::string label = std::string(shape.indent, ' ') + key_row_label(row);
        // Pads the label with spaces to help_column - 1 characters, or cuts a longer one, so that
        // after the one space the help starts exactly at help_column. For example the usage label
        // "  left drag" (11 characters) is padded to 16.
        label.resize(static_cast<size_t>(shape.help_column - 1), ' ');
        text += label + " " + wrapped(row.help, shape.help_column, shape.width) + "\n";
    }
    return text;
}

/* ------------------------------------------------------------ the manual */

/* A key's name as an argument of a roff font macro. */
static std::string roff_key(int code)
{
    // Hyphens become \- so roff prints a minus sign (the '-' key gives "\-"). A name with a space,
    // "Page Up", is quoted so it stays one macro argument.
    std::string name = key_name(code, true), out;
    for (char c : name)
        out += c == '-' ? "\\-" : std::string(1, c);
    return name.find(' ') == std::string::npos ? out : "\"" + out + "\"";
}

/* The row's keys, bold, for its .TP tag: "b, B, /, ?"; where some action
   has more than one key, the actions' keys apart: ". , > and , , <". */
static std::string roff_tag(const KeyRow& row)
{
    // Stays true only when no two keys of the row share an action; the t row (t, T, a) keeps it
    // true, while the b row, all four keys toggling the curves, makes it false.
    bool one_key_an_action = true;
    for (const KeyBinding* key = row.keys; key->code != 0; ++key)
        for (const KeyBinding* other = row.keys; other != key; ++other)
            if (other->action == key->action)
                one_key_an_action = false;
    std::string args;
    int count = 0;
    // Marks keys already written so that each appears once, as keys are gathered action by action.
    bool done[KEY_ROW_KEYS] = {};
    for (int i = 0; row.keys[i].code != 0; ++i) {
        if (done[i])
            continue;
        bool first_of_action = true;
        // When one_key_an_action is true the action test is off and this loop takes every key in
        // order, so the row becomes one comma list. Otherwise it takes the keys of key i's action,
        // and later actions start a new group.
        for (int j = i; row.keys[j].code != 0; ++j) {
            if (done[j] || (!one_key_an_action && row.keys[j].action != row.keys[i].action))
                continue;
            // The separators are quoted roman arguments between the bold keys. Tracing the ". > ,
            // <" row: '.', then ", " and '>', then for the down action " and " and ',', then ", "
            // and '<'.
            if (count > 0)
                args += first_of_action && !one_key_an_action ? " \" and \" " : " \", \" ";
            args += roff_key(row.keys[j].code);
            done[j] = true;
            first_of_action = false;
            ++count;
        }
    }
    // A lone key needs only .B; with several, .BR alternates bold keys and roman separators. Every
    // row that has manual text has at least one key, so count is never 0 here.
    return (count == 1 ? ".B " : ".BR ") + args;
}

// Each row with manual text becomes one .TP paragraph: its bold key tag, then the text on the
// lines below. The mouse and wheel rows have none and are skipped.
std::string manual_key_list()
{
    std::string roff;
    for (int i = 0; i < KEY_ROW_COUNT; ++i) {
        const KeyRow& row = KEY_ROWS[i];
        if (row.manual == nullptr)
            continue;
        roff += ".TP\n" + roff_tag(row) + "\n" + row.manual + "\n";
    }
    return roff;
}

bool with_manual_keys(const std::string& page, std::string* out)
{
    std::string begin = std::string(MANUAL_KEYS_BEGIN) + "\n";
    std::string end = std::string(MANUAL_KEYS_END) + "\n";
    size_t from = page.find(begin);
    // The begin marker must open a line: either at the very start of the page or right after a
    // newline; otherwise the page is refused and out is left untouched.
    if (from == std::string::npos || (from > 0 && page[from - 1] != '\n'))
        return false;
    // The list is inserted just after the begin marker's newline.
    from += begin.size();
    size_t to = page.find(end, from);
    // to is at least from, which lies past the begin marker's newline, so page[to - 1] always
    // exists. When the end marker directly follows, that character is the begin marker's own
    // newline.
    if (to == std::string::npos || page[to - 1] != '\n')
        return false;
    *out = page.substr(0, from) + manual_key_list() + page.substr(to);
    return true;
}
