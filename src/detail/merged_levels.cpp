/*
 * merged_levels.cpp - one point per occupied cell, whichever track it
 * comes from, tile by tile.
 *
 * The tiles are a grid of TILE_CELLS of the coarsest spacing along an
 * edge, from the least corner of the points; the cells of every merged
 * level nest in them, each spacing half the next coarser one.  The points
 * are sorted into their tiles by counting, so that the work of a tile
 * needs room for its own points only, beside a number a point.  Within a tile each point's finest
 * cell is a Morton code, so that dropping three bits gives the cell of the
 * next coarser level and keeps the order: the cells are sorted once, at
 * the finest level, and every coarser level is one pass over the finer.
 * A cell keeps its highest point (nearest the eye of the start view,
 * which looks down), the first in order among equals: the one that wins
 * the pixel under the depth test when every point is drawn.
 *
 * Entry points: see merged_levels.h.
 */
#include "merged_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

/* Cells of the coarsest spacing along a tile's edge: about a sixtieth of
   the extent a tile, when the coarsest is a thousandth of it. */
static const int TILE_CELLS = 16;
/* Merged levels coarser and finer than the coarsest spacing: the coarser
   serve a moving view, the finer a view at rest zoomed in a little. */
static const int COARSER_STEPS = 2, FINER_STEPS = 6;
/* Bits of a finest cell's number along one axis within its tile. */
static const int CELL_BITS = 4 + FINER_STEPS;
static_assert((1 << (CELL_BITS - FINER_STEPS)) == TILE_CELLS, "a tile holds TILE_CELLS cells");
/* No more tiles than this on the grid over the points' box: else the
   points spread too far for their spacing, and nothing is merged. */
static const double MOST_GRID_TILES = 1 << 22;
/* A merged level that keeps more than this share of the points the
   chunks' level of its radius keeps is not worth its memory. */
static const double MOST_MERGED_SHARE = 0.6;
static const unsigned NO_TILE = std::numeric_limits<unsigned>::max();

/* The grid of tiles over the points' box. */
struct TileGrid {
    double origin[3];
    double per_finest; /* finest cells a unit of length */
    long long dims[3];
    std::vector<unsigned> tile_of_slot; /* the tile of each place on the grid, or NO_TILE */
};

/* A cell and the point it holds. */
struct CellPoint {
    uint32_t cell;
    uint32_t point;
};

static int merged_level_count()
{
    return COARSER_STEPS + 1 + FINER_STEPS;
}

/* The spacing of merged level m, coarser first. */
static double merged_spacing(double coarsest, int m)
{
    return ldexp(coarsest, COARSER_STEPS - m);
}

static bool finite_point(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

/* The grid over the chunks' boxes; false when there is no finite point
   or the grid would be too large. */
static bool make_grid(const PointLevels& levels, double coarsest, TileGrid* grid)
{
    double low[3], high[3];
    for (int k = 0; k < 3; ++k) {
        low[k] = std::numeric_limits<double>::infinity();
        high[k] = -low[k];
    }
    for (const DetailBox& box : levels.boxes)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], static_cast<double>(box.min[k]));
            high[k] = std::max(high[k], static_cast<double>(box.max[k]));
        }
    if (!(low[0] <= high[0]))
        return false;
    double tile = coarsest * TILE_CELLS, slots = 1;
    for (int k = 0; k < 3; ++k) {
        double along = floor((high[k] - low[k]) / tile) + 1;
        slots *= along;
        if (!(slots <= MOST_GRID_TILES))
            return false;
        grid->origin[k] = low[k];
        grid->dims[k] = static_cast<long long>(along);
    }
    grid->per_finest = 1 / merged_spacing(coarsest, merged_level_count() - 1);
    grid->tile_of_slot.assign(static_cast<size_t>(slots), NO_TILE);
    return true;
}

/* The finest cell of a finite point along each axis, counted from the
   grid's origin. */
static void finest_cell(const TileGrid& grid, const float* p, long long cell[3])
{
    for (int k = 0; k < 3; ++k) {
        long long most_cell = (grid.dims[k] << CELL_BITS) - 1;
        /* From the least corner, so not below 0 but by rounding: the cast
           cuts towards 0, as floor would. */
        double c = (p[k] - grid.origin[k]) * grid.per_finest;
        cell[k] = c <= 0 ? 0 : std::min(static_cast<long long>(c), most_cell);
    }
}

static size_t grid_slot(const TileGrid& grid, const long long cell[3])
{
    long long x = cell[0] >> CELL_BITS, y = cell[1] >> CELL_BITS, z = cell[2] >> CELL_BITS;
    return static_cast<size_t>((z * grid.dims[1] + y) * grid.dims[0] + x);
}

/* The ten bits of x spread to every third place. */
static uint32_t spread_bits(uint32_t x)
{
    static_assert(CELL_BITS <= 10, "ten bits a axis fill 30 of 32");
    x &= 0x3ffu;
    x = (x | (x << 16)) & 0x030000ffu;
    x = (x | (x << 8)) & 0x0300f00fu;
    x = (x | (x << 4)) & 0x030c30c3u;
    x = (x | (x << 2)) & 0x09249249u;
    return x;
}

/* The Morton code of a finest cell within its tile. */
static uint32_t cell_code(const long long cell[3])
{
    uint32_t mask = (1u << CELL_BITS) - 1;
    return spread_bits(static_cast<uint32_t>(cell[0]) & mask) |
           (spread_bits(static_cast<uint32_t>(cell[1]) & mask) << 1) |
           (spread_bits(static_cast<uint32_t>(cell[2]) & mask) << 2);
}

/* The tile of point i, or NO_TILE when it is not finite or its tile has
   no number yet. */
static unsigned tile_of_point(const TileGrid& grid, const float* xyz, size_t i)
{
    const float* p = xyz + 3 * i;
    if (!finite_point(p))
        return NO_TILE;
    long long cell[3];
    finest_cell(grid, p, cell);
    return grid.tile_of_slot[grid_slot(grid, cell)];
}

/* Numbers for the occupied tiles, in the order of their first points,
   and their boxes into levels. */
static void number_tiles(const float* xyz, size_t count, TileGrid* grid, PointLevels* levels)
{
    for (size_t i = 0; i < count; ++i) {
        const float* p = xyz + 3 * i;
        if (!finite_point(p))
            continue;
        long long cell[3];
        finest_cell(*grid, p, cell);
        unsigned* tile = &grid->tile_of_slot[grid_slot(*grid, cell)];
        if (*tile == NO_TILE) {
            *tile = static_cast<unsigned>(levels->tile_boxes.size());
            DetailBox box;
            for (int k = 0; k < 3; ++k)
                box.min[k] = box.max[k] = p[k];
            levels->tile_boxes.push_back(box);
        }
        DetailBox* box = &levels->tile_boxes[*tile];
        for (int k = 0; k < 3; ++k) {
            box->min[k] = std::min(box->min[k], p[k]);
            box->max[k] = std::max(box->max[k], p[k]);
        }
    }
}

/* The points of every tile, tile after tile, each tile's in rising
   order; *tile_first: where each tile's start, then the end.  The tiles
   are found again rather than kept a point each, to spare the room. */
static std::vector<uint32_t> points_by_tile(const float* xyz, size_t count, const TileGrid& grid,
                                            size_t tiles, std::vector<size_t>* tile_first)
{
    tile_first->assign(tiles + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        unsigned tile = tile_of_point(grid, xyz, i);
        if (tile != NO_TILE)
            ++(*tile_first)[tile + 1];
    }
    for (size_t t = 0; t < tiles; ++t)
        (*tile_first)[t + 1] += (*tile_first)[t];
    std::vector<uint32_t> points((*tile_first)[tiles]);
    std::vector<size_t> next(tile_first->begin(), tile_first->end() - 1);
    for (size_t i = 0; i < count; ++i) {
        unsigned tile = tile_of_point(grid, xyz, i);
        if (tile != NO_TILE)
            points[next[tile]++] = static_cast<uint32_t>(i);
    }
    return points;
}

/* The tiles each chunk has points in. */
static void chunk_tiles(const float* xyz, size_t count, const TileGrid& grid, PointLevels* levels)
{
    size_t chunks = levels->boxes.size();
    levels->chunk_tile_first.assign(1, 0);
    std::vector<unsigned> seen;
    for (size_t c = 0; c < chunks; ++c) {
        size_t first = c * DETAIL_CHUNK_POINTS;
        size_t end = std::min(first + DETAIL_CHUNK_POINTS, count);
        seen.clear();
        for (size_t i = first; i < end; ++i) {
            unsigned tile = tile_of_point(grid, xyz, i);
            if (tile != NO_TILE && (seen.empty() || seen.back() != tile))
                seen.push_back(tile);
        }
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        levels->chunk_tiles.insert(levels->chunk_tiles.end(), seen.begin(), seen.end());
        levels->chunk_tile_first.push_back(levels->chunk_tiles.size());
    }
}

/* True when point a wins a cell over point b: higher, or as high and first. */
static bool wins_over(const float* xyz, uint32_t a, uint32_t b)
{
    float za = xyz[3 * static_cast<size_t>(a) + 2], zb = xyz[3 * static_cast<size_t>(b) + 2];
    return za > zb || (za == zb && a < b);
}

/* The cells of a level into those of the next coarser, in place: each
   keeps the winner of the finer cells in it. */
static void coarsen(const float* xyz, std::vector<CellPoint>* cells)
{
    size_t out = 0;
    for (size_t k = 0; k < cells->size(); ++k) {
        CellPoint c = (*cells)[k];
        c.cell >>= 3;
        if (out > 0 && (*cells)[out - 1].cell == c.cell) {
            if (wins_over(xyz, c.point, (*cells)[out - 1].point))
                (*cells)[out - 1].point = c.point;
        } else {
            (*cells)[out++] = c;
        }
    }
    cells->resize(out);
}

/* The finest cells of a tile's points, each its winner, in the order of
   the cells: the cell and the point packed in one number, sorted as such
   (much faster than sorting by the points' heights), then each run of one
   cell walked for its winner. */
static std::vector<CellPoint> finest_cells(const float* xyz, const TileGrid& grid,
                                           const uint32_t* points, size_t count)
{
    std::vector<uint64_t> packed(count);
    for (size_t k = 0; k < count; ++k) {
        long long cell[3];
        finest_cell(grid, xyz + 3 * static_cast<size_t>(points[k]), cell);
        packed[k] = (static_cast<uint64_t>(cell_code(cell)) << 32) | points[k];
    }
    std::sort(packed.begin(), packed.end());
    std::vector<CellPoint> cells;
    for (uint64_t item : packed) {
        CellPoint c{static_cast<uint32_t>(item >> 32), static_cast<uint32_t>(item)};
        if (!cells.empty() && cells.back().cell == c.cell) {
            if (wins_over(xyz, c.point, cells.back().point))
                cells.back().point = c.point;
        } else {
            cells.push_back(c);
        }
    }
    return cells;
}

/* The kept points of one tile at every merged level, added to the levels. */
static void merge_tile(const float* xyz, const TileGrid& grid, const uint32_t* points, size_t count,
                       std::vector<DetailLevel>* merged)
{
    std::vector<CellPoint> cells = finest_cells(xyz, grid, points, count);
    for (int m = merged_level_count() - 1; m >= 0; --m) {
        if (m < merged_level_count() - 1)
            coarsen(xyz, &cells);
        DetailLevel* level = &(*merged)[m];
        for (const CellPoint& c : cells)
            level->kept.push_back(c.point);
        level->chunk_first.push_back(level->kept.size());
    }
}

bool merged_level_worth(const PointLevels& levels, double radius, size_t kept)
{
    size_t against = levels.count;
    for (size_t k = 0; k < levels.levels.size(); ++k)
        if (levels.levels[k].radius <= radius / MERGED_TOLERANCE_SHARE)
            against = level_point_count(levels, static_cast<int>(k));
    return static_cast<double>(kept) <= MOST_MERGED_SHARE * static_cast<double>(against);
}

/* The merged levels, those not worth their memory emptied, but for their
   radius; with none worth it, none at all and no tiles. */
static void keep_worthy(PointLevels* levels, std::vector<DetailLevel>* merged)
{
    bool any = false;
    for (DetailLevel& level : *merged) {
        if (merged_level_worth(*levels, level.radius, level.kept.size())) {
            /* Each tile's drawn in their order, as every point would be. */
            for (size_t t = 0; t + 1 < level.chunk_first.size(); ++t)
                std::sort(level.kept.begin() + level.chunk_first[t],
                          level.kept.begin() + level.chunk_first[t + 1]);
            level.kept.shrink_to_fit();
            any = true;
        } else {
            level.kept = std::vector<unsigned>();
            level.chunk_first = std::vector<size_t>();
        }
    }
    if (any)
        levels->merged = std::move(*merged);
    if (levels->merged.empty()) {
        levels->tile_boxes.clear();
        levels->chunk_tile_first.clear();
        levels->chunk_tiles.clear();
    }
}

void build_merged_levels(const float* xyz, size_t count, double coarsest, PointLevels* levels)
{
    levels->merged.clear();
    levels->tile_boxes.clear();
    levels->chunk_tile_first.clear();
    levels->chunk_tiles.clear();
    TileGrid grid;
    if (count < 2 || !(coarsest > 0) || !std::isfinite(coarsest) ||
        count > std::numeric_limits<uint32_t>::max() || !make_grid(*levels, coarsest, &grid))
        return;
    number_tiles(xyz, count, &grid, levels);
    chunk_tiles(xyz, count, grid, levels);
    std::vector<size_t> tile_first;
    std::vector<uint32_t> points =
        points_by_tile(xyz, count, grid, levels->tile_boxes.size(), &tile_first);
    grid.tile_of_slot = std::vector<unsigned>();
    std::vector<DetailLevel> merged(static_cast<size_t>(merged_level_count()));
    for (int m = 0; m < merged_level_count(); ++m) {
        /* Any two points of a cell are closer than its diagonal. */
        merged[m].radius = sqrt(3.0) * merged_spacing(coarsest, m);
        merged[m].chunk_first.assign(1, 0);
    }
    for (size_t t = 0; t + 1 < tile_first.size(); ++t)
        merge_tile(xyz, grid, points.data() + tile_first[t], tile_first[t + 1] - tile_first[t],
                   &merged);
    keep_worthy(levels, &merged);
}
