/*
 * geodesy.cpp - WGS 84 conversion with GeographicLib, the EGM96 geoid with
 * PROJ.
 *
 * The geoid grid is the one Debian's proj-data ships (egm96_15.gtx, a
 * 15-minute grid that PROJ interpolates bilinearly).  It is opened on
 * first use and read at its first, middle and last rows, so that a file
 * cut short is no geoid; a PROJ pipeline of one vertical grid shift gives
 * the undulation at about 80 ns a point.
 *
 * Distances between fixes are geodesics on the ellipsoid, as PROJ's geod
 * gives them (GeographicLib's algorithm, good to nanometres).
 *
 * A PROJ object is not to be used by two threads at once: a helper thread
 * reads the grid through one of its own, made from the same definition
 * once the load has looked for the grid, so that it gives the same
 * undulations to the last bit.
 *
 * Entry points: geodetic_to_ecef(), geodesic_distance(), geoid_undulation(),
 * geoid_grid_found(), geoid_grid_settled(), geoid_undulation_on_helper().
 */
#include "geodesy.h"

#include "../base/messages.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <proj.h>

#include <atomic>
#include <cmath>
#include <cstdio>

const char GEOID_NAME[] = "EGM96";

static const char GEOID_GRID[] = "egm96_15.gtx";
static const double RADIANS_PER_DEGREE = M_PI / 180.0;
static const double UNDULATION_LIMIT = 1000.0; /* metres: the geoid strays 110 m at most */
/* Latitude and longitude of places in the grid's first, middle and last
   rows, each at the far end of its row. */
static const double GRID_PROBES[][2] = {{-90.0, 180.0}, {0.0, 180.0}, {90.0, 180.0}};

static PJ_CONTEXT* geoid_context = nullptr; /* opened on first use */
static PJ* geoid_shift = nullptr;           /* orthometric to ellipsoidal heights */
static bool geoid_looked_for = false;
static std::atomic<bool> geoid_settled(false); /* looked for, and geoid_shift set for good */

void geodetic_to_ecef(double latitude, double longitude, double height, double* x, double* y,
                      double* z)
{
    GeographicLib::Geocentric::WGS84().Forward(latitude, longitude, height, *x, *y, *z);
}

double geodesic_distance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    double metres = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(latitude1, longitude1, latitude2, longitude2, metres);
    return metres;
}

/* The shift of the grid at one place, in metres: NaN where it cannot be
   read. */
static double grid_shift_at(double latitude, double longitude)
{
    PJ_COORD place =
        proj_coord(longitude * RADIANS_PER_DEGREE, latitude * RADIANS_PER_DEGREE, 0, 0);
    PJ_COORD shifted = proj_trans(geoid_shift, PJ_FWD, place);
    double undulation = shifted.xyz.z;
    return std::isfinite(undulation) && fabs(undulation) < UNDULATION_LIMIT ? undulation : NAN;
}

/* PROJ opens a grid by its header and reads its rows when asked: a file
   cut short or damaged past the header opens as if sound.  The grid runs
   from south to north, so its first and last rows and one between them
   show whether all of it is there. */
static bool grid_reads_everywhere()
{
    for (const auto& place : GRID_PROBES)
        if (std::isnan(grid_shift_at(place[0], place[1])))
            return false;
    return true;
}

static void say_no_geoid(const char* why)
{
    say("geoid grid %s %s (Debian package proj-data): altitudes are taken as heights above "
        "the ellipsoid\n",
        GEOID_GRID, why);
}

/* The pipeline of the grid's shift, as PROJ is given it. */
static void grid_definition(char* definition, size_t size)
{
    snprintf(definition, size, "+proj=vgridshift +grids=%s +multiplier=1", GEOID_GRID);
}

static void look_for_geoid_grid()
{
    geoid_looked_for = true;
    geoid_context = proj_context_create();
    proj_log_level(geoid_context, PJ_LOG_NONE); /* the one line below says it */
    char definition[96];
    grid_definition(definition, sizeof definition);
    geoid_shift = proj_create(geoid_context, definition);
    if (geoid_shift == nullptr) {
        say_no_geoid("not found");
        return;
    }
    if (!grid_reads_everywhere()) {
        proj_destroy(geoid_shift);
        geoid_shift = nullptr;
        say_no_geoid("unreadable");
    }
}

static void find_geoid_grid()
{
    look_for_geoid_grid();
    geoid_settled.store(true, std::memory_order_release);
}

bool geoid_grid_settled()
{
    return geoid_settled.load(std::memory_order_acquire);
}

/* A helper thread's own reading of the grid, let go when the thread ends. */
struct HelperGeoid {
    PJ_CONTEXT* context = nullptr;
    PJ* shift = nullptr;
    bool made = false;
    ~HelperGeoid()
    {
        if (shift != nullptr)
            proj_destroy(shift);
        if (context != nullptr)
            proj_context_destroy(context);
    }
};

bool geoid_undulation_on_helper(double latitude, double longitude, double* undulation)
{
    static thread_local HelperGeoid own;
    if (!geoid_grid_settled())
        return false;
    if (geoid_shift == nullptr) {
        *undulation = 0.0;
        return true;
    }
    if (!own.made) {
        own.made = true;
        own.context = proj_context_create();
        if (own.context != nullptr) {
            proj_log_level(own.context, PJ_LOG_NONE);
            char definition[96];
            grid_definition(definition, sizeof definition);
            own.shift = proj_create(own.context, definition);
        }
    }
    if (own.shift == nullptr)
        return false;
    PJ_COORD place =
        proj_coord(longitude * RADIANS_PER_DEGREE, latitude * RADIANS_PER_DEGREE, 0, 0);
    double shift = proj_trans(own.shift, PJ_FWD, place).xyz.z;
    shift = std::isfinite(shift) && fabs(shift) < UNDULATION_LIMIT ? shift : NAN;
    *undulation = std::isnan(shift) ? 0.0 : shift;
    return true;
}

bool geoid_grid_found()
{
    if (!geoid_looked_for)
        find_geoid_grid();
    return geoid_shift != nullptr;
}

double geoid_undulation(double latitude, double longitude)
{
    if (!geoid_grid_found())
        return 0.0;
    double undulation = grid_shift_at(latitude, longitude);
    return std::isnan(undulation) ? 0.0 : undulation;
}
