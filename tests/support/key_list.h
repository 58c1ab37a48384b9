/*
 * key_list.h - the lists of controls the viewer prints and shows, read
 * back from their text, and the table of keys's rows to compare them with.
 *
 * Entry points: ListedControl, read_key_list(), table_controls().
 */
#ifndef KESTRIM_TEST_KEY_LIST_H
#define KESTRIM_TEST_KEY_LIST_H

#include "state/keys.h"

#include <sstream>
#include <string>
#include <vector>

/* One control of a list: its keys as named there, and its help joined
   into one line. */
struct ListedControl {
    std::string label, help;
    bool operator==(const ListedControl& o) const
    {
        return label == o.label && help == o.help;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ListedControl& c)
{
    return out << "[" << c.label << "] " << c.help;
}

/* The controls of text, a line a control: indent spaces, the label, and
   from column on the help, which lines of column spaces continue. */
inline std::vector<ListedControl> read_key_list(const std::string& text, size_t indent,
                                                size_t column)
{
    std::vector<ListedControl> controls;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, column, std::string(column, ' ')) == 0 && !controls.empty()) {
            controls.back().help += " " + line.substr(column);
            continue;
        }
        std::string label = line.substr(indent, column - indent);
        label.erase(label.find_last_not_of(' ') + 1);
        controls.push_back({label, line.size() > column ? line.substr(column) : ""});
    }
    return controls;
}

/* The rows of the table as a list shows them; only the main ones of --help. */
inline std::vector<ListedControl> table_controls(bool usage_only)
{
    std::vector<ListedControl> controls;
    for (int i = 0; i < KEY_ROW_COUNT; ++i)
        if (!usage_only || KEY_ROWS[i].in_usage)
            controls.push_back({key_row_label(KEY_ROWS[i]), KEY_ROWS[i].help});
    return controls;
}

#endif
