/*
 * test_geodesy.cpp - Earth-centred coordinates against an independent
 * source; the geoid grid whole, missing and cut short.  The reference
 * values come from PROJ, at height 1 m:
 *   echo "LON LAT 1" | cs2cs +proj=longlat +datum=WGS84 +to +proj=geocent +datum=WGS84 -f %.6f
 */
#include "track/geodesy.h"

#include "support/harness.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct GeocentricCase {
    const char* place;
    double latitude, longitude;
    double x, y, z;
};

const double MILLIMETRE = 0.001;

TEST(GeodeticToEcef, MatchesProjToAMillimetre)
{
    const GeocentricCase cases[] = {
        {"Cerknica, Slovenia", 45.75, 14.25, 4321090.258902, 1097417.123259, 4545902.086406},
        {"Central Park, New York", 40.78125, -73.96875, 1335653.958004, -4648408.728444,
         4144059.632037},
        {"Melbourne, Australia", -37.71875, 144.9375, -4134856.155659, 2901984.439397,
         -3880798.168099},
        {"equator, prime meridian", 0.0, 0.0, 6378138.000000, 0.0, 0.0},
        {"north pole", 90.0, 0.0, 0.0, 0.0, 6356753.314245},
        {"south pole", -90.0, 0.0, 0.0, 0.0, -6356753.314245},
        {"antimeridian east", 0.0, 180.0, -6378138.000000, 0.0, 0.0},
        {"antimeridian west", 0.0, -180.0, -6378138.000000, 0.0, 0.0},
        {"equator, 90 east", 0.0, 90.0, 0.0, 6378138.000000, 0.0},
        {"Southern Ocean", -60.25, -45.5, 2223952.047037, -2263110.044680, -5514352.132856},
        {"near the north pole", 89.5, 100.125, -9817.567454, 54976.557179, 6356509.637385},
    };
    for (const GeocentricCase& c : cases) {
        double x, y, z;
        geodetic_to_ecef(c.latitude, c.longitude, 1.0, &x, &y, &z);
        EXPECT_NEAR(x, c.x, MILLIMETRE) << c.place;
        EXPECT_NEAR(y, c.y, MILLIMETRE) << c.place;
        EXPECT_NEAR(z, c.z, MILLIMETRE) << c.place;
    }
}

/* Where PROJ keeps the grid on this system. */
std::string real_geoid_grid()
{
    std::vector<std::string> folders;
    for (const char* name : {"PROJ_DATA", "PROJ_LIB"})
        if (getenv(name) != nullptr)
            folders.push_back(getenv(name));
    folders.push_back("/usr/share/proj");
    folders.push_back("/usr/local/share/proj");
    for (const std::string& folder : folders) {
        std::string path = folder + "/egm96_15.gtx";
        if (access(path.c_str(), R_OK) == 0)
            return path;
    }
    return "";
}

/* In a process of its own, as the grid is looked for once a process:
   PROJ's data folder holding its database and the first `bytes` of the
   real grid (none for 0), what geodesy says of it and the undulation at Cerknica on stderr;
   exits 0 when the grid was taken, 1 when not. */
[[noreturn]] void look_for_grid(const std::string& real, long bytes)
{
    std::string folder = e2e_temp_root() + "/kestrim-geoid-XXXXXX";
    if (mkdtemp(&folder[0]) == nullptr)
        _exit(2);
    std::string grid = folder + "/egm96_15.gtx";
    if (bytes > 0) {
        std::ifstream from(real, std::ios::binary);
        std::string part(static_cast<size_t>(bytes), '\0');
        from.read(&part[0], bytes);
        std::ofstream(grid, std::ios::binary) << part.substr(0, from.gcount());
    }
    /* PROJ's database beside it, as in its own folder. */
    std::string database = real.substr(0, real.rfind('/')) + "/proj.db";
    if (symlink(database.c_str(), (folder + "/proj.db").c_str()) != 0)
        _exit(2);
    setenv("PROJ_DATA", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1); /* PROJ's folder of the user's own grids */
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    bool found = geoid_grid_found();
    printf("undulation at Cerknica: %.1f m\n", geoid_undulation(45.77, 14.36));
    fflush(stdout);
    remove(grid.c_str());
    remove((folder + "/proj.db").c_str());
    rmdir(folder.c_str());
    _exit(found ? 0 : 1);
}

/* A grid PROJ opens by its header but cannot read is no geoid: said as a
   missing one is, and no undulation taken from it. */
TEST(GeoidGrid, AGridCutShortIsSaidUnusableAndGivesNoUndulation)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    std::string real = real_geoid_grid();
    ASSERT_FALSE(real.empty()) << "egm96_15.gtx (Debian package proj-data)";
    std::ifstream measure(real, std::ios::binary | std::ios::ate);
    long whole = static_cast<long>(measure.tellg());
    const std::string missing = "geoid grid egm96_15.gtx not found (Debian package proj-data): "
                                "altitudes are taken as heights above the ellipsoid\n"
                                "undulation at Cerknica: 0.0 m\n";
    const std::string unusable = "geoid grid egm96_15.gtx unreadable (Debian package proj-data): "
                                 "altitudes are taken as heights above the ellipsoid\n"
                                 "undulation at Cerknica: 0.0 m\n";
    const struct {
        const char* name;
        long bytes;
        int code;
        std::string said;
    } cases[] = {
        {"the whole grid", whole, 0, "^undulation at Cerknica: 46\\.[0-9] m\n$"},
        {"no grid", 0, 1, "^" + e2e_literally(missing) + "$"},
        {"its first 100 kB", 100000, 1, "^" + e2e_literally(unusable) + "$"},
        {"all but its last value", whole - 4, 1, "^" + e2e_literally(unusable) + "$"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(look_for_grid(real, c.bytes), testing::ExitedWithCode(c.code), c.said)
            << c.name;
}

} // namespace
