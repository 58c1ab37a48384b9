/*
 * test_keys.cpp - the table of keys: each key in one row only, each
 * action reached by a key, the pointer's rows apart from the keys', and
 * the manual's entries made from it.
 */
#include "state/keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// The test walks every row of KEY_ROWS once. For each key code it counts how many rows hold it and
// collects the actions reached, then checks those counts after the walk. Pointer rows are skipped
// before counting, so their codes never enter rows_of_key.
TEST(KeyTable, EachKeyIsInOneRowAndRunsItsActionEveryActionHasAKey)
{
    std::map<int, int> rows_of_key;
    std::set<int> actions;
    for (int i = 0; i < KEY_ROW_COUNT; ++i) {
        const KeyRow& row = KEY_ROWS[i];
        EXPECT_NE(std::string(row.help), "") << i;
        // A row's keys are read up to the first zero code, so the slot at index KEY_ROW_KEYS must
        // hold 0 even when every earlier slot is used; otherwise the loop below would run past the
        // row.
        EXPECT_EQ(row.keys[KEY_ROW_KEYS].code, 0) << "a row's keys end in a 0: row " << i;
        // Rows with a pointer entry carry no key codes and no manual text, and the continue keeps
        // them out of both the key counts and the action set.
        if (row.pointer != nullptr) {
            EXPECT_EQ(row.keys[0].code, 0) << row.pointer << ": the pointer has no keys";
            EXPECT_EQ(row.manual, nullptr) << row.pointer << ": the manual has its own section";
            continue;
        }
        EXPECT_NE(row.keys[0].code, 0) << "row " << i << " has no key";
        EXPECT_NE(row.manual, nullptr) << key_row_label(row);
        for (const KeyBinding* key = row.keys; key->code != 0; ++key) {
            rows_of_key[key->code] += 1;
            EXPECT_NE(key->action, ACTION_NONE) << key->code;
            // The lookup by code must give back the action the row lists, so the table and
            // key_action agree key by key.
            EXPECT_EQ(key_action(key->code), key->action) << key_name(key->code, false);
            actions.insert(key->action);
        }
    }
    // A count above 1 means two rows claim one code, while key_action can return only one action
    // for it.
    for (const auto& [code, rows] : rows_of_key)
        EXPECT_EQ(rows, 1) << key_name(code, false) << " is in more than one row";
    for (int action = ACTION_NONE + 1; action < ACTION_COUNT; ++action)
        EXPECT_EQ(actions.count(action), 1u) << "action " << action << " has no key";

    /* The keys of no row, characters and the others, do nothing. */
    for (int code = 0; code < KEY_CODE_SPECIAL + 0x100; ++code) {
        // Every code below KEY_CODE_SPECIAL + 0x100 that no row holds must map to ACTION_NONE; the
        // -1 after the loop checks a code below that range.
        if (rows_of_key.count(code) == 0) {
            EXPECT_EQ(key_action(code), ACTION_NONE) << code;
        }
    }
    EXPECT_EQ(key_action(-1), ACTION_NONE);
}

TEST(KeyTable, RowsAreNamedByTheirKeysShortInTheListsLongInTheManual)
{
    const struct {
        int code;
        const char *shown, *long_name;
    } names[] = {
        {'b', "b", "b"},
        {' ', "space", "space"},
        {'-', "-", "-"},
        {KEY_CODE_F1, "F1", "F1"},
        {KEY_CODE_PAGE_UP, "PgUp", "Page Up"},
        {KEY_CODE_PAGE_DOWN, "PgDn", "Page Down"},
        {KEY_CODE_LEFT, "Left", "Left"},
        {KEY_CODE_HOME, "Home", "Home"},
    };
    for (const auto& n : names) {
        // false asks for the short name used in the lists and true for the long one used in the
        // manual; of these codes only Page Up and Page Down differ.
        EXPECT_EQ(key_name(n.code, false), n.shown) << n.code;
        EXPECT_EQ(key_name(n.code, true), n.long_name) << n.code;
    }
    std::set<std::string> labels;
    for (int i = 0; i < KEY_ROW_COUNT; ++i)
        labels.insert(key_row_label(KEY_ROWS[i]));
    for (const char* label : {"b B / ?", ". > , <", "+ = - _", "PgUp PgDn", "arrows", "space",
                              "q Q", "left drag", "wheel", "F1", "Home"})
        EXPECT_EQ(labels.count(label), 1u) << label;
}

/* The manual's tags name the row's keys, bold, apart by ", ", and by
   " and " where an action has two keys. */
TEST(KeyTable, TheManualsEntriesAreMadeBetweenTheMarkersOnly)
{
    std::string roff = manual_key_list();
    for (const char* tag :
         {"\n.BR b \", \" B \", \" / \", \" ?\n", "\n.BR . \", \" > \" and \" , \", \" <\n",
          "\n.BR + \", \" = \" and \" \\- \", \" _\n", "\n.BR \"Page Up\" \", \" \"Page Down\"\n",
          "\n.BR Left \", \" Right \", \" Up \", \" Down\n", "\n.B space\n", "\n.B F1\n",
          "\n.BR q \", \" Q\n"})
        EXPECT_NE(roff.find(tag), std::string::npos) << tag << "\n" << roff;
    int entries = 0, key_rows = 0;
    // Each ".TP\n" begins one manual entry, and searching again from at + 1 steps past the match
    // just found, so entries ends as the number of entries.
    for (size_t at = roff.find(".TP\n"); at != std::string::npos; at = roff.find(".TP\n", at + 1))
        ++entries;
    for (int i = 0; i < KEY_ROW_COUNT; ++i)
        key_rows += KEY_ROWS[i].pointer == nullptr;
    EXPECT_EQ(entries, key_rows) << "an entry a row of keys; the pointer's rows are not keys";

    std::string begin = std::string(MANUAL_KEYS_BEGIN) + "\n";
    std::string end = std::string(MANUAL_KEYS_END) + "\n";
    // The page holds a stale entry between the begin and end markers, and only that part may be
    // replaced: the text before and after must come through unchanged.
    std::string page = ".SH KEYS\nLetters.\n" + begin + ".TP\n.B z\nold\n" + end + ".SH NEXT\n";
    std::string made;
    ASSERT_TRUE(with_manual_keys(page, &made));
    EXPECT_EQ(made, ".SH KEYS\nLetters.\n" + begin + roff + end + ".SH NEXT\n");
    std::string again;
    // Run on its own output it must change nothing, which shows the markers survive a rebuild.
    ASSERT_TRUE(with_manual_keys(made, &again));
    EXPECT_EQ(again, made) << "made twice, the same";

    const std::string unmarked[] = {
        ".SH KEYS\n.TP\n.B z\n",        /* no markers */
        ".SH KEYS\n" + begin + ".TP\n", /* no end */
        ".SH KEYS\n" + end + begin,     /* the end before the beginning */
        "x" + begin + end,              /* a marker inside a line */
    };
    // For each badly marked page with_manual_keys must return false and leave out as it was.
    for (const std::string& bad : unmarked) {
        std::string out = "untouched";
        EXPECT_FALSE(with_manual_keys(bad, &out)) << bad;
        EXPECT_EQ(out, "untouched");
    }
}

} // namespace
