/*
 * Scans a profile's zones for the first match and returns a pointer into that vector, which
 * changing the vector can invalidate.
 */
#include "Trailwick3D/Plan/VanProfile.h"

namespace trailwick::plan {

const Box3* VanProfile::zoneBox(Zone zone) const {
    for (const ZoneBox& z : zones) {
        if (z.zone == zone) return &z.boxM;
    }
    return nullptr;
}

}  // namespace trailwick::plan
