/*
 * level_of_detail.h - coarser copies of a long run of points, and the copy
 * each part of the window needs.
 *
 * The points are cut into chunks of DETAIL_CHUNK_POINTS in their order,
 * each with its bounding box.  Level 0 keeps every point; each coarser
 * level keeps, chunk by chunk, a point of the level below only when it
 * lies at least the level's spacing from the last point it kept, the
 * spacing doubling from level to level.  So every point lies within the
 * level's radius of one it kept.  Each frame a chunk wholly outside the
 * view is left out, and every other chunk is drawn at the coarsest level
 * whose radius the view makes shorter than a given number of pixels.
 *
 * Points may come in pieces (the segments of a track): a coarser level
 * keeps the first and the last point of each piece where it meets the
 * next, and thins each piece on its own, so that no kept point stands for
 * points of another piece and no spacing is measured across a break.
 *
 * Tracks that pass the same place again and again (a year of commutes)
 * keep a copy of the road each at every such level.  So the points are
 * also gathered by tiles of space, and merged levels keep one point per
 * occupied cell of a grid of their spacing, whichever track or piece the
 * cell's points come from: the one nearest the eye of the start view (the
 * highest), which wins the pixel there when every point is drawn.  A
 * merged level is kept only where it draws markedly fewer points than the
 * chunks' level the same view would draw, so a track that never comes
 * back has none.  Each frame a tile in view is drawn at the coarsest
 * merged level its box allows (within a share of the tolerance for points
 * coloured each its own), when that level is kept, and only the chunks
 * with points in a tile drawn so by none are drawn by chunk.
 *
 * Plain numbers only: the drawing side (point_buffers.h) puts the levels
 * in GL buffers.
 *
 * Entry points: DETAIL_CHUNK_POINTS, MERGED_TOLERANCE_SHARE, DetailLevel, DetailBox, PointLevels,
 * build_point_levels(), build_piece_levels(), DetailView, chunk_level(), DetailRun, detail_runs(),
 * level_point_count(), detail_level_count(), detail_level().
 */
#ifndef KESTRIM_LEVEL_OF_DETAIL_H
#define KESTRIM_LEVEL_OF_DETAIL_H

#include <cstddef>
#include <vector>

enum { DETAIL_CHUNK_POINTS = 4096 };

/* A merged point stands for points of other tracks, of other colours by
   value, and each pixel shows the highest point on it: coloured points
   keep to this share of the tolerance the chunks' levels keep to, so that
   a merged point less often moves off a pixel whose colour it alone
   decided.  Merged levels are weighed at it. */
static const double MERGED_TOLERANCE_SHARE = 0.5;

struct DetailLevel {
    double radius;              /* every point lies within this distance of a kept one */
    std::vector<unsigned> kept; /* numbers of the kept points, chunk after chunk; level 0: none */
    std::vector<size_t> chunk_first; /* where each chunk's (merged: tile's) kept points start,
                                        then the end */
};

struct DetailBox {
    float min[3], max[3]; /* min > max on an axis: the chunk has no finite point */
};

struct PointLevels {
    size_t count;                    /* points at level 0 */
    std::vector<DetailBox> boxes;    /* of each chunk */
    std::vector<DetailLevel> levels; /* levels[0] keeps every point; coarser after it */
    /* The merged levels, finer after coarser, kept points in rising order
       within each tile; one that saves too little keeps no point and no
       chunk_first, only its radius; none at all when none saves enough. */
    std::vector<DetailLevel> merged;
    std::vector<DetailBox> tile_boxes;    /* of each tile's finite points */
    std::vector<size_t> chunk_tile_first; /* where each chunk's tiles start in chunk_tiles */
    std::vector<unsigned> chunk_tiles;    /* the tiles each chunk has points in */
};

/* The levels of count points xyz (x, y, z after one another), the coarsest
   with a spacing of about coarsest (a length of the points' own units). */
void build_point_levels(const float* xyz, size_t count, double coarsest, PointLevels* levels);

/* The same for points in pieces: piece_starts holds, strictly rising, the
   number of the first point of each piece (0, or none, for the first). */
void build_piece_levels(const float* xyz, size_t count, const std::vector<size_t>& piece_starts,
                        double coarsest, PointLevels* levels);

/* The chunks' levels and then the merged ones are numbered together:
   level 0 to levels.size() - 1, then merged[0] on.  How many there are,
   and one of them. */
size_t detail_level_count(const PointLevels& levels);
const DetailLevel& detail_level(const PointLevels& levels, int level);

/* Points of a level (in that numbering): count at level 0. */
size_t level_point_count(const PointLevels& levels, int level);

/* How the window shows the points. */
struct DetailView {
    double clip[16];      /* projection times modelview, column-major, as GL keeps them */
    double width, height; /* of the viewport, pixels */
    double nearest;       /* the least eye distance (clip w) of a point in view */
};

/* The level chunk is drawn at so that no point is more than pixels from
   a drawn one; -1 when the chunk is wholly outside the view. */
int chunk_level(const PointLevels& levels, size_t chunk, const DetailView& view, double pixels);

/* One draw: count points of a level (numbered as detail_level()'s) from
   its point first. */
struct DetailRun {
    int level;
    size_t first, count;
};

/* The draws of the tiles and chunks in view, neighbouring ones of one
   level in one; the merged levels keep to merged_share of pixels (1 when
   the points are drawn in one colour, where a merged point changes no
   pixel's colour). */
void detail_runs(const PointLevels& levels, const DetailView& view, double pixels,
                 std::vector<DetailRun>* runs, double merged_share = MERGED_TOLERANCE_SHARE);

#endif
