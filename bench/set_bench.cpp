/*
 * set_bench.cpp - a year of rides for the benchmark, and the viewer opening
 * them as one set.
 *
 *   generate-set  FILES GPX rides of POINTS timed fixes each, one a day,
 *                 each along one of a few routes of a few kilometres in
 *                 one town (there and back on alternate days), with a few
 *                 metres of GPS noise: a year of commutes, so that the
 *                 same streets are recorded again and again.  The same
 *                 seed gives the same rides; --one writes them all as the
 *                 tracks of one GPX file instead.
 *   set           the real viewer opening the folder (kestrim FOLDER):
 *                 from its start to its first picture, its peak memory
 *                 and bytes a fix, its --fps rate at rest; beside it, the
 *                 floor of the set (every file read and parsed by expat as
 *                 the GPX floor does it, one after the other on one
 *                 thread; the best of three), and the files opened one by one (kestrim FILE,
 *                 each in a process of its own): the sum of their times to
 *                 the first picture and the largest peak, over a sample of
 *                 at most SAMPLE files spread over the set, scaled up to
 *                 all of them.
 *   set-one       the viewer opening the one file of the same rides: its
 *                 first picture, peak memory and bytes a fix.
 *
 * Entry points: generate_ride_set(), run_set_bench(), run_set_one_bench().
 */
#include "bench_common.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

static const double METRES_PER_DEGREE = 111320.0;
static const double PI = 3.14159265358979323846;
static const double TOWN_LATITUDE = 46.0514, TOWN_LONGITUDE = 14.5060; /* a town's centre */
static const time_t FIRST_DAY = 1672556400; /* 2023-01-01 07:00 UTC, the first ride's hour */
static const int ROUTES = 5;
static const double HOME_NORTH = -400.0, HOME_EAST = 250.0; /* metres from the centre */
static const double STEP_METRES = 10.0;                     /* between two places of a route */
static const double BLOCK_METRES = 350.0;    /* a street's length, before a turn maybe */
static const double ROUTE_SHORTEST = 3000.0; /* metres */
static const double ROUTE_LONGEST = 7000.0;
static const double NOISE_METRES = 3.0;   /* the receiver's error, drifting slowly */
static const double JITTER_METRES = 0.7;  /* and from one fix to the next */
static const double NOISE_MEMORY = 0.985; /* of the drift from one second to the next */
enum { FLOOR_RUNS = 3 };

/* A route: places every STEP_METRES along streets, and their heights. */
struct Route {
    std::vector<double> north, east, height; /* metres from the town's centre; metres */
};

/* Streets of BLOCK_METRES, mostly straight on at a junction, sometimes a
   turn to either side, from home, near the centre. */
static Route make_route(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> bend(0.0, 0.01);
    Route route;
    double north = HOME_NORTH, east = HOME_EAST;
    double heading = unit(random) * 2 * PI;
    double length = ROUTE_SHORTEST + unit(random) * (ROUTE_LONGEST - ROUTE_SHORTEST);
    double hill = 10 + unit(random) * 30, wave = 1500 + unit(random) * 2000;
    double along = 0, to_junction = BLOCK_METRES;
    for (; along <= length; along += STEP_METRES) {
        route.north.push_back(north);
        route.east.push_back(east);
        route.height.push_back(295 + hill * sin(2 * PI * along / wave));
        if ((to_junction -= STEP_METRES) <= 0) {
            to_junction = BLOCK_METRES * (0.5 + unit(random));
            double turn = unit(random);
            heading += turn < 0.25 ? PI / 2 : turn < 0.5 ? -PI / 2 : 0;
        }
        heading += bend(random);
        north += STEP_METRES * cos(heading);
        east += STEP_METRES * sin(heading);
    }
    return route;
}

/* The route's place at distance metres along it (from its end when
   reversed), between its two nearest places. */
static void place_on(const Route& route, double metres, bool reversed, double* north, double* east,
                     double* height)
{
    double last = static_cast<double>(route.north.size() - 1);
    double at = std::min(last, std::max(0.0, metres / STEP_METRES));
    if (reversed)
        at = last - at;
    size_t i = std::min(static_cast<size_t>(at), route.north.size() - 2);
    double f = at - static_cast<double>(i);
    *north = route.north[i] + f * (route.north[i + 1] - route.north[i]);
    *east = route.east[i] + f * (route.east[i + 1] - route.east[i]);
    *height = route.height[i] + f * (route.height[i + 1] - route.height[i]);
}

/* How far along the route each of the ride's fixes is: one a second, at
   a pace that varies and stops at times, the whole route in points fixes. */
static std::vector<double> ride_progress(double length, long points, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> along(static_cast<size_t>(points));
    double pace = 1.0, covered = 0;
    for (long i = 0; i < points; ++i) {
        pace = std::max(0.0, std::min(2.0, pace + (unit(random) - 0.5) * 0.1));
        if (unit(random) < 0.002)
            pace = 0; /* a red light */
        if (pace == 0 && unit(random) < 0.05)
            pace = 0.5;
        along[static_cast<size_t>(i)] = covered;
        covered += pace;
    }
    for (double& metres : along)
        metres *= covered > 0 ? length / covered : 0;
    return along;
}

static void write_ride(FILE* out, const Route& route, long ride, long points, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    bool back = ride % 2 == 1; /* home again on alternate days */
    time_t start = FIRST_DAY + ride * 86400 + static_cast<time_t>(unit(random) * 1200);
    double length = STEP_METRES * static_cast<double>(route.north.size() - 1);
    std::vector<double> along = ride_progress(length, points, random);
    double drift_north = noise(random) * NOISE_METRES, drift_east = noise(random) * NOISE_METRES;
    double keep = NOISE_MEMORY, fresh = NOISE_METRES * sqrt(1 - NOISE_MEMORY * NOISE_MEMORY);
    fprintf(out, "<trk><name>ride %ld</name><trkseg>\n", ride + 1);
    for (long i = 0; i < points; ++i) {
        double north, east, height;
        place_on(route, along[static_cast<size_t>(i)], back, &north, &east, &height);
        drift_north = keep * drift_north + fresh * noise(random);
        drift_east = keep * drift_east + fresh * noise(random);
        north += drift_north + JITTER_METRES * noise(random);
        east += drift_east + JITTER_METRES * noise(random);
        double latitude = TOWN_LATITUDE + north / METRES_PER_DEGREE;
        double longitude =
            TOWN_LONGITUDE + east / (METRES_PER_DEGREE * cos(TOWN_LATITUDE * PI / 180));
        time_t when = start + i;
        tm utc;
        gmtime_r(&when, &utc);
        fprintf(out,
                "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele>"
                "<time>%04d-%02d-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
                latitude, longitude, height + 0.3 * noise(random), utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    }
    fputs("</trkseg></trk>\n", out);
}

static const char GPX_START[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<gpx version=\"1.1\" creator=\"kestrim_bench\" "
                                "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

static bool finish_file(FILE* out, const std::string& path)
{
    fputs("</gpx>\n", out);
    if (fclose(out) != 0) {
        perror(path.c_str());
        return false;
    }
    return true;
}

int generate_ride_set(const char* where, long files, long points, unsigned seed, bool one_file)
{
    std::mt19937 random(seed);
    std::vector<Route> routes;
    for (int r = 0; r < ROUTES; ++r)
        routes.push_back(make_route(random));
    if (!one_file && mkdir(where, 0755) != 0 && errno != EEXIST) {
        perror(where);
        return 1;
    }
    FILE* out = nullptr;
    std::string path = where;
    for (long ride = 0; ride < files; ++ride) {
        if (out == nullptr || !one_file) {
            if (!one_file) {
                char name[32];
                snprintf(name, sizeof name, "/ride-%05ld.gpx", ride + 1);
                path = std::string(where) + name;
            }
            out = fopen(path.c_str(), "w");
            if (out == nullptr) {
                perror(path.c_str());
                return 1;
            }
            fputs(GPX_START, out);
        }
        /* The rides of a day's pair take the same route, there and back. */
        const Route& route = routes[static_cast<size_t>((ride / 2 * 7 + ride / 10) % ROUTES)];
        write_ride(out, route, ride, points, random);
        if (!one_file && !finish_file(out, path))
            return 1;
    }
    if (one_file && out != nullptr && !finish_file(out, path))
        return 1;
    return 0;
}

/* ------------------------------------------------------------ measuring */

/* The GPX files of the folder, in the order of their names. */
static std::vector<std::string> gpx_files_in(const char* folder)
{
    std::vector<std::string> paths;
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return paths;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gpx") == 0)
            paths.push_back(std::string(folder) + "/" + name);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

/* Every file read and parsed by expat, one after the other on one thread. */
static double set_floor(const std::vector<std::string>& files, double* cpu)
{
    double seconds = 0;
    *cpu = 0;
    for (const std::string& path : files) {
        double file_cpu = 0;
        seconds += gpx_floor_seconds(path.c_str(), &file_cpu);
        *cpu += file_cpu;
    }
    return seconds;
}

/* At most sample files, spread evenly over the set. */
static std::vector<std::string> sample_of(const std::vector<std::string>& files, size_t sample)
{
    if (files.size() <= sample)
        return files;
    std::vector<std::string> taken;
    for (size_t k = 0; k < sample; ++k)
        taken.push_back(files[k * files.size() / sample]);
    return taken;
}

int run_set_bench(const char* kestrim, const char* folder, size_t sample)
{
    std::vector<std::string> files = gpx_files_in(folder);
    if (files.empty()) {
        fprintf(stderr, "kestrim_bench: no GPX files in %s\n", folder);
        return 1;
    }
    report("set_files", static_cast<double>(files.size()));
    /* The best of a few, as the GPX floor is taken: the first also brings
       the files into the page cache, where the viewer finds them. */
    double floor = 1e30, floor_cpu = 1e30;
    for (int run = 0; run < FLOOR_RUNS; ++run) {
        double cpu = 0;
        floor = std::min(floor, set_floor(files, &cpu));
        floor_cpu = std::min(floor_cpu, cpu);
    }
    report("set_floor", floor);
    report("set_floor_cpu", floor_cpu);

    ViewerOpening set = open_in_viewer(kestrim, {"--fps", folder}, true);
    report("set_fixes", static_cast<double>(set.fixes));
    report("set_first_picture", set.first_picture);
    report("set_first_picture_over_floor", set.first_picture / floor);
    report("set_peak_mb", set.peak_bytes / 1e6);
    report("set_peak_bytes_per_fix", set.peak_bytes / std::max(1L, set.fixes));
    report("set_resident_bytes_per_fix", set.resident_bytes / std::max(1L, set.fixes));
    report("set_fps_rest", set.rest_fps);

    /* The files opened one by one: the floor of the same files beside. */
    std::vector<std::string> some = sample_of(files, sample);
    double alone = 0, largest_peak = 0, some_floor = 0;
    for (const std::string& path : some) {
        ViewerOpening one = open_in_viewer(kestrim, {path}, false);
        alone += one.first_picture;
        largest_peak = std::max(largest_peak, one.peak_bytes);
        double cpu = 0;
        some_floor += gpx_floor_seconds(path.c_str(), &cpu);
    }
    double scale = static_cast<double>(files.size()) / static_cast<double>(some.size());
    report("one_by_one_sampled", static_cast<double>(some.size()));
    report("one_by_one_first_pictures", alone * scale);
    report("one_by_one_largest_peak_mb", largest_peak / 1e6);
    report("one_by_one_over_set", alone * scale / set.first_picture);
    report("one_by_one_floor_sampled", some_floor * scale);
    return set.fixes > 0 ? 0 : 1;
}

int run_set_one_bench(const char* kestrim, const char* gpx)
{
    ViewerOpening one = open_in_viewer(kestrim, {gpx}, false);
    report("one_file_fixes", static_cast<double>(one.fixes));
    report("one_file_first_picture", one.first_picture);
    report("one_file_peak_mb", one.peak_bytes / 1e6);
    report("one_file_peak_bytes_per_fix", one.peak_bytes / std::max(1L, one.fixes));
    report("one_file_resident_bytes_per_fix", one.resident_bytes / std::max(1L, one.fixes));
    return one.fixes > 0 ? 0 : 1;
}
