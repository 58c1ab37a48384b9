/*
 * keys.h - the table of the window's controls: every key, the action it
 * runs, its line of help and its entry in the manual, and the pointer's
 * controls beside them.  The key switch of the window (view/input.cpp),
 * the help panel (F1), the key list of --help and the manual's KEYS
 * section are all made from it, so that they say the same.
 *
 * Entry points: KeyAction, KeyRow, KEY_ROWS, KEY_ROW_COUNT, KEY_CODE_*,
 * key_action(), key_name(), key_row_label(), key_list_text(),
 * manual_key_list(), with_manual_keys(), MANUAL_KEYS_BEGIN,
 * MANUAL_KEYS_END.
 */
#ifndef KESTRIM_KEYS_H
#define KESTRIM_KEYS_H

#include <string>

/* What a key does; the window runs a handler for each (view/input.cpp). */
enum KeyAction {
    ACTION_NONE = 0, /* a key of no row: nothing */
    ACTION_PRINT_HELP,
    ACTION_QUIT,
    ACTION_WRITE_PICTURE,
    ACTION_RESET_VIEW,
    ACTION_TOGGLE_LIGHTING,
    ACTION_TOGGLE_SMOOTH_SHADING,
    ACTION_TOGGLE_CARTOON,
    ACTION_NEXT_MATERIAL,
    ACTION_TOGGLE_POLYGON_MODE,
    ACTION_REDRAW,
    ACTION_TOGGLE_TANGENTS,
    ACTION_TOGGLE_CURVES,
    ACTION_CURVES_LINEAR,
    ACTION_CURVES_CUBIC,
    ACTION_CURVES_BESSEL,
    ACTION_CURVE_INDEX_UP,
    ACTION_CURVE_INDEX_DOWN,
    ACTION_THRESHOLD_UP,
    ACTION_THRESHOLD_DOWN,
    ACTION_RELIEF_HIGHER,
    ACTION_RELIEF_LOWER,
    ACTION_NEXT_COLOURING,
    ACTION_TOGGLE_INFO_PANEL,
    ACTION_TOGGLE_ALL_PANELS,
    ACTION_TOGGLE_HELP_PANEL,
    ACTION_ZOOM_IN,
    ACTION_ZOOM_OUT,
    ACTION_TURN_LEFT,
    ACTION_TURN_RIGHT,
    ACTION_TURN_UP,
    ACTION_TURN_DOWN,
    ACTION_NORTH_UP,
    ACTION_TOGGLE_REPLAY,
    ACTION_REPLAY_SLOWER,
    ACTION_REPLAY_FASTER,
    ACTION_REPLAY_TO_START,
    ACTION_REPLAY_TO_END,
    ACTION_TOGGLE_FOLLOWING,
    ACTION_TOGGLE_COMMON_START,
    ACTION_NEXT_TRACK,
    ACTION_PREVIOUS_TRACK,
    ACTION_ALL_TRACKS,
    ACTION_COUNT
};

/* A key's code: a character is its own code, 1 to 255; the keys without
   one are KEY_CODE_SPECIAL plus GLUT's number of the key (checked where
   GLUT is known, in view/input.cpp). */
enum {
    KEY_CODE_SPECIAL = 0x100,
    KEY_CODE_F1 = KEY_CODE_SPECIAL + 1,
    KEY_CODE_LEFT = KEY_CODE_SPECIAL + 100,
    KEY_CODE_UP = KEY_CODE_SPECIAL + 101,
    KEY_CODE_RIGHT = KEY_CODE_SPECIAL + 102,
    KEY_CODE_DOWN = KEY_CODE_SPECIAL + 103,
    KEY_CODE_PAGE_UP = KEY_CODE_SPECIAL + 104,
    KEY_CODE_PAGE_DOWN = KEY_CODE_SPECIAL + 105,
    KEY_CODE_HOME = KEY_CODE_SPECIAL + 106,
};

enum { KEY_ROW_KEYS = 6 }; /* keys a row may have */

/* A key and what it does. */
struct KeyBinding {
    int code; /* 0 ends a row's keys */
    KeyAction action;
};

/* One control: a line of the help panel, and an entry of the manual. */
struct KeyRow {
    const char* pointer;               /* "wheel": a control of the pointer; null for keys */
    const char* shown;                 /* the keys as the panel names them; null: each key */
    KeyBinding keys[KEY_ROW_KEYS + 1]; /* none for the pointer's controls */
    const char* help;                  /* what it does, in a line of the panel and --help */
    bool in_usage;                     /* one of the main controls --help lists */
    const char* manual;                /* the manual's entry (roff); null: not in its KEYS */
};

extern const KeyRow KEY_ROWS[];
extern const int KEY_ROW_COUNT;

/* The action of the key of code (a character or a KEY_CODE_*);
   ACTION_NONE for a key of no row. */
KeyAction key_action(int code);

/* The name of the key of code: the character itself, "space", "F1",
   "PgUp"; or, long, as the manual names it: "Page Up". */
std::string key_name(int code, bool long_name);

/* How the panel and --help name the row's controls: "b B / ?". */
std::string key_row_label(const KeyRow& row);

/* The rows in lines of text, each the label in a column of its own and the
   help wrapped beside it; the help panel's lines or --help's. */
enum KeyList { KEY_LIST_PANEL, KEY_LIST_USAGE };
std::string key_list_text(KeyList list);

/* The manual's key entries, .TP by .TP, as roff. */
std::string manual_key_list();

/* The lines that mark the manual's key entries in docs/kestrim.1. */
extern const char MANUAL_KEYS_BEGIN[];
extern const char MANUAL_KEYS_END[];

/* page (the manual's roff) with the lines between its key markers made
   from the table into *out; false, *out untouched, where page has no
   markers. */
bool with_manual_keys(const std::string& page, std::string* out);

#endif
