/*
 * app.h - the program from its command line to its end.
 *
 * Entry points: run_kestrim().
 */
#ifndef KESTRIM_APP_H
#define KESTRIM_APP_H

/* Runs kestrim with main()'s arguments (command_line.h): the viewer, or
   --stats, --screenshot, --help, --version. Returns only with an exit
   status for main(); the viewer ends in GLUT's main loop. */
int run_kestrim(int argc, char** argv);

#endif
