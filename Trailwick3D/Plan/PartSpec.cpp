/*
 * Holds the one table that ties each number member's JSON name to its place in PartSpec and its
 * valid range, so that code can loop over the members instead of naming them. PartJson reads and
 * writes from it, so a number left out here is dropped from files without an error.
 */
#include "Trailwick3D/Plan/PartSpec.h"

namespace trailwick::plan {

// The array's length is part of the type: a new row needs the 18 raised here and in the header. A
// length above the row count would leave null member pointers at the end.
const std::array<PartNumberField, 18>& partNumberFields() {
    constexpr double big = 1e6;
    static const std::array<PartNumberField, 18> fields{{
        {"dryMassKg", &PartSpec::dryMassKg, 0, 20000},
        {"fluidCapacityL", &PartSpec::fluidCapacityL, 0, 5000},
        {"fluidDensityKgPerL", &PartSpec::fluidDensityKgPerL, 0, 5},
        {"fillLevel01", &PartSpec::fillLevel01, 0, 1},
        {"drawW", &PartSpec::drawW, 0, 100000},
        {"hoursPerDay", &PartSpec::hoursPerDay, 0, 24},
        {"dutyCycle01", &PartSpec::dutyCycle01, 0, 1},
        {"peakW", &PartSpec::peakW, 0, 100000},
        {"capacityAh", &PartSpec::capacityAh, 0, 100000},
        {"massPer100AhKg", &PartSpec::massPer100AhKg, 0, 1000},
        {"nominalV", &PartSpec::nominalV, 0, 1000},
        {"efficiency01", &PartSpec::efficiency01, 0, 1},
        {"idleW", &PartSpec::idleW, 0, 10000},
        {"chargeA", &PartSpec::chargeA, 0, 10000},
        {"ratedW", &PartSpec::ratedW, 0, 100000},
        {"vmpV", &PartSpec::vmpV, 0, 1000},
        {"iscA", &PartSpec::iscA, 0, 1000},
        {"price", &PartSpec::price, 0, big},
    }};
    return fields;
}

}  // namespace trailwick::plan
