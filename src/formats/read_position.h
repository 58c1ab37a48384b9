/*
 * read_position.h - how far the reader under way has come through its
 * bytes, for whoever shows the progress of a long read.
 *
 * The readers move it on as they walk the bytes: the XML scan at each
 * piece it hands expat, the line-based readers at each line.  A reader
 * that walks the bytes twice (NMEA, for its first date) starts it again,
 * so whoever follows it keeps the farthest it has seen.
 *
 * Entry points: read_position.
 */
#ifndef KESTRIM_READ_POSITION_H
#define KESTRIM_READ_POSITION_H

#include <cstddef>

/* Bytes from the start the reader under way has walked: each thread's
   own, so that readers walking files side by side keep theirs apart. */
extern thread_local size_t read_position;

#endif
