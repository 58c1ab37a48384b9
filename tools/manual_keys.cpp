/*
 * manual_keys.cpp - writes the manual page with its KEYS entries made from
 * the table of keys (src/state/keys.cpp), between the marker lines
 * MANUAL_KEYS_BEGIN and MANUAL_KEYS_END.  The build makes the installed
 * page with it; the target manual_keys makes docs/kestrim.1 again after
 * the table has changed (a test fails until then).
 *
 *   kestrim_manual_keys IN OUT      (OUT may be IN)
 */
#include "state/keys.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kestrim_manual_keys IN OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    std::string made;
    if (!in.is_open() || !with_manual_keys(page.str(), &made)) {
        fprintf(stderr, "kestrim_manual_keys: %s: cannot be read, or has no line \"%s\"\n", argv[1],
                MANUAL_KEYS_BEGIN);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << made;
    out.close();
    if (!out) {
        fprintf(stderr, "kestrim_manual_keys: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
