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
 * A PROJ object serves one thread: a helper thread (reading a file of a
 * set ahead, or a piece of a long file) opens the grid again in a context
 * of its own, from the same definition, so that it gives the same
 * undulations to the last bit, once the grid has been looked for (by
 * whichever thread asked first, under a lock).  The line saying the grid
 * is missing is said by the load's own thread, when it first asks, so
 * that it stands where a read on one thread says it.
 *
 * Entry points: geodetic_to_ecef(), geodesic_distance(), geoid_undulation(),
 * geoid_grid_found(), geoid_grid_settled(), geoid_undulation_on_helper(),
 * geoid_undulation_quietly(), forget_thread_geoid().
 */
#include "geodesy.h"

#include "../base/messages.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <proj.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

const char GEOID_NAME[] = "EGM96";

static const char GEOID_GRID[] = "egm96_15.gtx";
static const double RADIANS_PER_DEGREE = M_PI / 180.0;
static const double UNDULATION_LIMIT = 1000.0; /* metres: the geoid strays 110 m at most */
/* Latitude and longitude of places in the grid's first, middle and last
   rows, each at the far end of its row. */
static const double GRID_PROBES[][2] = {{-90.0, 180.0}, {0.0, 180.0}, {90.0, 180.0}};

static PJ_CONTEXT* geoid_context = nullptr; /* opened on first use */
static PJ* geoid_shift = nullptr;           /* orthometric to ellipsoidal heights */
static std::atomic<bool> geoid_looked_for{false};
static std::mutex geoid_looking;         /* one thread looks for the grid */
static const char* unsaid_why = nullptr; /* why there is no grid, not said yet */

/* A helper thread's own copy of the grid shift, opened on its first use. */
static thread_local PJ_CONTEXT* thread_context = nullptr;
static thread_local PJ* thread_shift = nullptr;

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
static double grid_shift_at(PJ* shift, double latitude, double longitude)
{
    PJ_COORD place =
        proj_coord(longitude * RADIANS_PER_DEGREE, latitude * RADIANS_PER_DEGREE, 0, 0);
    PJ_COORD shifted = proj_trans(shift, PJ_FWD, place);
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
        if (std::isnan(grid_shift_at(geoid_shift, place[0], place[1])))
            return false;
    return true;
}

static void say_no_geoid(const char* why)
{
    say("geoid grid %s %s (Debian package proj-data): altitudes are taken as heights above "
        "the ellipsoid\n",
        GEOID_GRID, why);
}

/* The grid shift's pipeline, in context. */
static PJ* open_grid_shift(PJ_CONTEXT* context)
{
    proj_log_level(context, PJ_LOG_NONE); /* the one line of say_no_geoid() says it */
    char definition[96];
    snprintf(definition, sizeof definition, "+proj=vgridshift +grids=%s +multiplier=1", GEOID_GRID);
    return proj_create(context, definition);
}

/* Looks for the grid and checks it; why it is no geoid is kept, for the
   next geoid_grid_found() to say. */
static void find_geoid_grid()
{
    geoid_context = proj_context_create();
    geoid_shift = open_grid_shift(geoid_context);
    if (geoid_shift == nullptr) {
        unsaid_why = "not found";
        return;
    }
    if (!grid_reads_everywhere()) {
        proj_destroy(geoid_shift);
        geoid_shift = nullptr;
        unsaid_why = "unreadable";
    }
}

/* The grid looked for once, whichever thread asks first. */
static void look_for_geoid_grid()
{
    if (geoid_looked_for.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(geoid_looking);
    if (geoid_looked_for.load(std::memory_order_relaxed))
        return;
    find_geoid_grid();
    geoid_looked_for.store(true, std::memory_order_release);
}

bool geoid_grid_found()
{
    look_for_geoid_grid();
    if (unsaid_why != nullptr) {
        say_no_geoid(unsaid_why);
        unsaid_why = nullptr;
    }
    return geoid_shift != nullptr;
}

double geoid_undulation(double latitude, double longitude)
{
    if (!geoid_grid_found())
        return 0.0;
    double undulation = grid_shift_at(geoid_shift, latitude, longitude);
    return std::isnan(undulation) ? 0.0 : undulation;
}

double geoid_undulation_quietly(double latitude, double longitude)
{
    look_for_geoid_grid();
    if (geoid_shift == nullptr)
        return 0.0;
    if (thread_shift == nullptr) {
        if (thread_context == nullptr)
            thread_context = proj_context_create();
        thread_shift = open_grid_shift(thread_context);
        if (thread_shift == nullptr)
            return 0.0;
    }
    double undulation = grid_shift_at(thread_shift, latitude, longitude);
    return std::isnan(undulation) ? 0.0 : undulation;
}

bool geoid_grid_settled()
{
    return geoid_looked_for.load(std::memory_order_acquire);
}

/* A set's helper's own reading of the grid, let go when the thread ends. */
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
        if (own.context != nullptr)
            own.shift = open_grid_shift(own.context);
    }
    if (own.shift == nullptr)
        return false;
    double shift = grid_shift_at(own.shift, latitude, longitude);
    *undulation = std::isnan(shift) ? 0.0 : shift;
    return true;
}

void forget_thread_geoid()
{
    if (thread_shift != nullptr)
        proj_destroy(thread_shift);
    if (thread_context != nullptr)
        proj_context_destroy(thread_context);
    thread_shift = nullptr;
    thread_context = nullptr;
}
