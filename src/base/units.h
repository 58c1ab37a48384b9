/*
 * units.h - the user's units, and the size of every unit the viewer
 * shows a figure in.
 *
 * One choice, made once at start (--units), holds for all that is shown:
 * the statistics, the replay's lines, the colour legend and the scale
 * bar.  Metric shows km, km/h and m; imperial mi, mph and ft.  Heights,
 * climbs and the spacing of samples take the short unit (m or ft).
 *
 * Entry points: Units, METRES_PER_KM, METRES_PER_MILE, METRES_PER_FOOT,
 * SECONDS_PER_HOUR, UnitNames, unit_names(), units_named(), set_units(),
 * chosen_units().
 */
#ifndef KESTRIM_UNITS_H
#define KESTRIM_UNITS_H

enum Units {
    UNITS_METRIC,   /* km, km/h, m */
    UNITS_IMPERIAL, /* mi, mph, ft */
};

static const double METRES_PER_KM = 1000.0;
static const double METRES_PER_MILE = 1609.344; /* the international mile; of the V= field too */
static const double METRES_PER_FOOT = 0.3048;
static const double SECONDS_PER_HOUR = 3600.0;

/* The names and sizes of one system of units. */
struct UnitNames {
    const char* distance;             /* "km", "mi" */
    double metres_per_distance;       /* of one */
    const char* speed;                /* "km/h", "mph" */
    double metres_per_speed_distance; /* a speed of one is this many metres an hour */
    const char* height;               /* "m", "ft": heights, climbs, spacings */
    double metres_per_height;         /* of one */
};

/* Of either system. */
const UnitNames& unit_names(Units units);

/* "metric" or "imperial" into *units; false for any other name. */
bool units_named(const char* name, Units* units);

/* The user's choice from now on; metric at start. */
void set_units(Units units);
Units chosen_units();

#endif
