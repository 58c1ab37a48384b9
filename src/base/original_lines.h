/*
 * original_lines.h - the lines the original program printed, kept word for
 * word.
 *
 * Users and their scripts know the viewer by these lines, misspellings
 * and odd spacing included: they are printed exactly so and must not be
 * "corrected".  Each is a printf format for say() (messages.h).
 *
 * Entry points: the ORIGINAL_* formats below.
 */
#ifndef KESTRIM_ORIGINAL_LINES_H
#define KESTRIM_ORIGINAL_LINES_H

/* Start-up, before the load. */
/* NOTE: the original program's text: no file was given (it was "dravelin"). */
#define ORIGINAL_NO_FILE "format is: dravelin filename\n"
/* NOTE: the original program's text: the file given. */
#define ORIGINAL_FILE "file %s\n"
/* NOTE: the original program's text; with the next, printed where the
   original printed them, before the load (so the size reads 0). */
#define ORIGINAL_FILE_PARSED "file parsed\n"
/* NOTE: the original program's text. */
#define ORIGINAL_FRAMES_SIZE "size of Frames = %d\n"

/* The track file. */
/* NOTE: the original program's text. */
#define ORIGINAL_READING_COORDINATES "Reading coordinates from %s\n"
/* NOTE: the original program's text. */
#define ORIGINAL_COULD_NOT_OPEN "Could not open file %s\n"

/* The centre of gravity. */
/* NOTE: the original program's text, "center" included. */
#define ORIGINAL_CENTRE_OF_GRAVITY "calculate center of gravity\n"
/* NOTE: the original program's text: the centre in metres. */
#define ORIGINAL_CENTRE_DOUBLE "double: X = %f Y = %f Z = %f\n"
/* NOTE: the original program's text: the centre in display units. */
#define ORIGINAL_CENTRE_OPENGL "openGL: X = %f Y = %f Z = %f\n"

/* The curves. */
/* NOTE: the original program's text. */
#define ORIGINAL_CURVE_FITTING "fill in all curve fitting stuff\n"
/* NOTE: the original program's text. */
#define ORIGINAL_CHECKING_FRAMES "checking if any frames do not have curves\n"
/* NOTE: the original program's text, the space before the newline included. */
#define ORIGINAL_FRAME_EMPTY "Frame #%d is empty \n"
/* NOTE: the original program's text: a curve list's name and size. */
#define ORIGINAL_LIST_SIZE "%s size = %i\n"
/* NOTE: the original program's names of the three curve lists. */
#define ORIGINAL_CUBIC_LIST "CubicFrames"
#define ORIGINAL_LINEAR_LIST "LinearFrames"
#define ORIGINAL_BESSEL_LIST "BesselFrames"
/* NOTE: the original program's text: the < and > keys. */
#define ORIGINAL_CURVE_INDEX "curve index: %i\n"
/* NOTE: the original program's text: the + and - keys. */
#define ORIGINAL_THRESHOLD "threshold: %i\n"

/* Keys and the pointer. */
/* NOTE: the original program's text. */
#define ORIGINAL_LIGHTING_ENABLED "lighting enabled\n"
/* NOTE: the original program's text. */
#define ORIGINAL_LIGHTING_DISABLED "lighting disabled\n"
/* NOTE: the original program's text. */
#define ORIGINAL_SMOOTH_SHADING "toggling smooth shading\n"
/* NOTE: the original program's text: the window position pressed. */
#define ORIGINAL_MOUSE_CLICKED "mouse clicked at %d %d\n"
/* NOTE: the original program's text, the comma included (none above). */
#define ORIGINAL_MOUSE_MOVED "mouse moved at %d, %d\n"
/* NOTE: the original program's text: the eye's place after a mode. */
#define ORIGINAL_EYE "ex = %f, ey = %f\n"

/* NOTE: the original program's help of the h key, "perspetive" and the
   missing "be" included, its last line without a newline; it names
   upper-case keys of its own day, which the key table's help replaces. */
#define ORIGINAL_HELP                                                                              \
    "F - draw in polygons\n"                                                                       \
    "N - draw in normals\n"                                                                        \
    "L - toggle lighting\n"                                                                        \
    "M - toggle material\n"                                                                        \
    "V - toggle perspetive\n"                                                                      \
    "S - toggle smooth shading\n"                                                                  \
    "C - toggle cartoon rendering\n"                                                               \
    "R - reset model\n"                                                                            \
    "Q - quit program\n"                                                                           \
    "\nTranslations and Transformations can accessed by right clicking"

#endif
