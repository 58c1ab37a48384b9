/*
 * units.cpp - the user's choice of units and the names of each system.
 *
 * Entry points: see units.h.
 */
#include "units.h"

#include <cstring>

static Units user_units = UNITS_METRIC; /* set from the command line */

static const UnitNames NAMES[] = {
    {"km", METRES_PER_KM, "km/h", METRES_PER_KM, "m", 1.0},
    {"mi", METRES_PER_MILE, "mph", METRES_PER_MILE, "ft", METRES_PER_FOOT},
};

const UnitNames& unit_names(Units units)
{
    return NAMES[units == UNITS_IMPERIAL ? 1 : 0];
}

bool units_named(const char* name, Units* units)
{
    const struct {
        const char* name;
        Units units;
    } names[] = {{"metric", UNITS_METRIC}, {"imperial", UNITS_IMPERIAL}};
    for (const auto& n : names)
        if (strcmp(name, n.name) == 0) {
            *units = n.units;
            return true;
        }
    return false;
}

void set_units(Units units)
{
    user_units = units;
}

Units chosen_units()
{
    return user_units;
}
