/*
 * kestrim.cpp - the entry point: hands over to the program (app.h).
 *
 * Usage: kestrim [OPTION]... [--] TRACKFILE (command_line.h)
 */
#include "../app/app.h"

int main(int argc, char** argv)
{
    return run_kestrim(argc, argv);
}
