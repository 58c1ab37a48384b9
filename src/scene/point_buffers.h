/*
 * point_buffers.h - a long run of points in GL buffer objects, with its
 * levels of detail (level_of_detail.h), drawn as GL points.
 *
 * The positions and colours of every level live in the GL's buffers alone:
 * the client keeps only the levels' numbers and the chunks' boxes.
 *
 * Entry points: PointBuffers, fill_point_buffers(), colour_point_buffers(),
 * free_point_buffers(), draw_point_buffers(), draw_point_range().
 */
#ifndef KESTRIM_POINT_BUFFERS_H
#define KESTRIM_POINT_BUFFERS_H

#include "../detail/level_of_detail.h"

#include <cstddef>
#include <vector>

struct PointBuffers {
    PointLevels levels;
    std::vector<size_t> level_offset; /* first point of each level in the buffers */
    unsigned position_buffer;         /* GL buffer of x, y, z floats; 0: none */
    unsigned colour_buffer;           /* GL buffer of r, g, b, a bytes; 0: none */
};

/* The count points xyz (display units) and their levels into new buffers,
   the coarsest level spaced about coarsest apart; the old ones freed.  The
   points come in pieces (segments) beginning at piece_starts, rising, each
   thinned on its own (build_piece_levels()). */
void fill_point_buffers(PointBuffers* buffers, const float* xyz, size_t count,
                        const std::vector<size_t>& piece_starts, double coarsest);

/* The colours of the points, four bytes each in the order of xyz, for
   every level. */
void colour_point_buffers(PointBuffers* buffers, const unsigned char* rgba);

/* The GL buffers given back; the buffers hold nothing. */
void free_point_buffers(PointBuffers* buffers);

/* Draws the points under the current matrices and viewport, in their
   colours when coloured, else in the current colour: with pixels > 0 at
   the coarsest level that leaves no point further than pixels from a drawn
   one, leaving out what is wholly outside the view; with pixels <= 0,
   every point. */
void draw_point_buffers(const PointBuffers& buffers, bool coloured, double pixels);

/* Draws the points first to first + count (of level 0, every one) as
   draw_point_buffers() draws the whole: with pixels > 0 only those of the
   chunks not wholly outside the view. */
void draw_point_range(const PointBuffers& buffers, bool coloured, size_t first, size_t count,
                      double pixels);

#endif
