/*
 * read_position.cpp - the position of the reader under way.
 *
 * Entry points: read_position.
 */
#include "read_position.h"

thread_local size_t read_position = 0; /* moved on by the readers */
